/*
 * Moves secondary top-level windows into place next to other windows. The reference is each
 * window's frameGeometry, title bar and border included. findOpenWindow finds a visible top-level
 * window by its objectName, so callers can place one window below another.
 */
#include "WindowPlacement.h"

#include <QApplication>
#include <QWidget>

namespace WindowPlacement {

QWidget* findOpenWindow(const QString& objectName) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == objectName && w->isVisible())
            return w;
    }
    return nullptr;
}

void besideMain(QWidget& window, const QWidget* mainWindow, int dropBy) {
    if (!mainWindow)
        return;
    const QRect frame = mainWindow->frameGeometry();
    window.move(frame.x() + frame.width(), frame.y() + dropBy);
}

void below(QWidget& window, const QWidget& above) {
    const QRect frame = above.frameGeometry();
    window.move(frame.x(), frame.y() + frame.height());
}

} // namespace WindowPlacement
