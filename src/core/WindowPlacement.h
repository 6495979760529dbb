#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

// Where secondary windows put themselves when they open: beside the main window's right edge, over
// it, below another window that is open, or at the screen's corner. Every window of the program
// places itself through here.
namespace WindowPlacement {
// The open top-level window with this objectName, or nullptr.
QWidget* findOpenWindow(const QString& objectName);
enum class OffScreen { MovedBack, Left };
// Left edge at the main window's right edge; top at the main window's top plus `dropBy` pixels.
// Unless told to leave it, when it is shown, or grows before the user has moved it, it is moved
// back onto the screen where that would put part of it off the screen.
void besideMain(QWidget& window, const QWidget* mainWindow, int dropBy = 0,
                OffScreen offScreen = OffScreen::MovedBack);
// Where a window of `wanted`'s size goes so that it lies within `screen`, as near to `wanted` as
// can be; a window larger than the screen keeps its top-left corner on it.
QPoint keptOnScreen(const QRect& wanted, const QRect& screen);
// Left-aligned with `above`, just below it.
void below(QWidget& window, const QWidget& above);
// Over the main window: `offset` from the top-left corner of its frame.
void overMain(QWidget& window, const QWidget* mainWindow, QPoint offset);
// Over the main window, centred across it, its top `dropBy` pixels below the main window's top.
void centredOverMain(QWidget& window, const QWidget* mainWindow, int dropBy);
// At the top-left corner of the room its screen leaves for windows.
void screenTopLeft(QWidget& window);
} // namespace WindowPlacement
