#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

// Where secondary windows put themselves when they open: beside the main window's right edge, or
// below another window that is open.
namespace WindowPlacement {
// The open top-level window with this objectName, or nullptr.
QWidget* findOpenWindow(const QString& objectName);
// Left edge at the main window's right edge; top at the main window's top plus `dropBy` pixels.
// When it is shown, or grows before the user has moved it, it is moved back onto the screen where
// that would put part of it off the screen.
void besideMain(QWidget& window, const QWidget* mainWindow, int dropBy = 0);
// Where a window of `wanted`'s size goes so that it lies within `screen`, as near to `wanted` as
// can be; a window larger than the screen keeps its top-left corner on it.
QPoint keptOnScreen(const QRect& wanted, const QRect& screen);
// Left-aligned with `above`, just below it.
void below(QWidget& window, const QWidget& above);
} // namespace WindowPlacement
