#pragma once

#include <QString>

class QWidget;

// Where secondary windows put themselves when they open: beside the main window's right edge, or
// below another window that is open.
namespace WindowPlacement {
// The open top-level window with this objectName, or nullptr.
QWidget* findOpenWindow(const QString& objectName);
// Left edge at the main window's right edge; top at the main window's top plus `dropBy` pixels.
void besideMain(QWidget& window, const QWidget* mainWindow, int dropBy = 0);
// Left-aligned with `above`, just below it.
void below(QWidget& window, const QWidget& above);
} // namespace WindowPlacement
