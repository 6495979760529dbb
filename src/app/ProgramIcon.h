#pragma once

#include <QIcon>
#include <QString>

// The program's icon on every window it opens (the task bar and the window switcher show it):
// the icon theme's, under the launcher's name, as the system or the installed package provides
// it; the drawing built into the program where no theme has it (the build tree, a bare system).
namespace ProgramIcon {
// The icon under `name` from the icon themes, or else the built-in one. `installedIcons` is an
// icons folder to look in beside the system's (the prefix the program was installed to); it is
// left out when empty or missing.
QIcon find(const QString& name, const QString& installedIcons);
// The built-in drawing, at the sizes window systems ask for.
QIcon builtIn();
// Sets the icon of every window of the application (a QGuiApplication must exist).
void apply();
} // namespace ProgramIcon
