#include "WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace WindowPlacement {

namespace {
// Moves its window back onto the screen when it is shown, and when it is resized while still
// where this keeper last put it (a window the user has moved stays where the user put it).
class OnScreenKeeper : public QObject {
public:
    static constexpr const char* Name = "OnScreenKeeper";
    explicit OnScreenKeeper(QWidget& window) : QObject(&window), window_(window) {
        setObjectName(QLatin1String(Name));
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool shown = event->type() == QEvent::Show;
        const bool grown =
            event->type() == QEvent::Resize && window_.isVisible() && window_.pos() == placedAt_;
        if (watched == &window_ && (shown || grown)) {
            if (const QScreen* screen = window_.screen()) {
                placedAt_ = keptOnScreen(QRect(window_.pos(), window_.frameGeometry().size()),
                                         screen->availableGeometry());
                window_.move(placedAt_);
            }
        }
        return false;
    }

private:
    QWidget& window_;
    QPoint placedAt_;
};
} // namespace

QWidget* findOpenWindow(const QString& objectName) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == objectName && w->isVisible())
            return w;
    }
    return nullptr;
}

void besideMain(QWidget& window, const QWidget* mainWindow, int dropBy, OffScreen offScreen) {
    if (!mainWindow)
        return;
    const QRect frame = mainWindow->frameGeometry();
    window.move(frame.x() + frame.width(), frame.y() + dropBy);
    if (offScreen == OffScreen::Left)
        return;
    // Its size is known when it is shown; a table window also grows with its first rows.
    if (!window.findChild<QObject*>(QLatin1String(OnScreenKeeper::Name),
                                    Qt::FindDirectChildrenOnly))
        window.installEventFilter(new OnScreenKeeper(window));
}

QPoint keptOnScreen(const QRect& wanted, const QRect& screen) {
    const int x = qMax(screen.left(), qMin(wanted.left(), screen.right() + 1 - wanted.width()));
    const int y = qMax(screen.top(), qMin(wanted.top(), screen.bottom() + 1 - wanted.height()));
    return {x, y};
}

void below(QWidget& window, const QWidget& above) {
    const QRect frame = above.frameGeometry();
    window.move(frame.x(), frame.y() + frame.height());
}

void overMain(QWidget& window, const QWidget* mainWindow, QPoint offset) {
    if (mainWindow)
        window.move(mainWindow->frameGeometry().topLeft() + offset);
}

void centredOverMain(QWidget& window, const QWidget* mainWindow, int dropBy) {
    if (!mainWindow)
        return;
    const QRect main = mainWindow->frameGeometry();
    window.move(main.x() + (main.width() - window.width()) / 2, main.y() + dropBy);
}

void screenTopLeft(QWidget& window) {
    if (const QScreen* screen = window.screen())
        window.move(screen->availableGeometry().topLeft());
}

} // namespace WindowPlacement
