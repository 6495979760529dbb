#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// What tarnwell's command line asks for before any window is made: the help text, the version,
// or the windows. Windows need a display; without one the program says so in one line and ends,
// instead of letting the platform plugin abort it.
struct StartOptions {
    enum class Action { Run, Help, Version, NoDisplay };

    // `arguments` without the program's name; `env` reads an environment variable. On systems
    // whose windows need no DISPLAY (Windows, macOS) there is always a display.
    static Action choose(const QStringList& arguments,
                         const std::function<QString(const char*)>& env);

    // The --help text; `manual` is the user manual the Help panel opens, `recordings` the folder
    // that holds the recordings.
    static QString help(const QString& manual, const QString& recordings);
    static QString version();
    static QString noDisplay();
};
