/*
 * Shared look helpers: centring a window on an area, colouring a button with a style sheet, and
 * reading a medium picture at the size it will be shown.
 */
#include "MenuLook.h"

#include "DiscMenuLog.h"

#include <QImageReader>
#include <QPushButton>
#include <QRect>
#include <QSize>

namespace MenuLook {

void centre(QWidget* window, const QRect& area) {
    const QSize outer = window->frameGeometry().size();
    // Uses the frame size, so the title bar counts: a 516 by 455 frame on a 1920 by 1080 area at
    // (0, 0) goes to (702, 312). Integer division drops a leftover odd pixel.
    window->move(area.x() + (area.width() - outer.width()) / 2,
                 area.y() + (area.height() - outer.height()) / 2);
}

void paintButton(QPushButton* button, const QColor& colour) {
    const QString rgb =
        QStringLiteral("rgb(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
    // Every %1 becomes the same rgb text, e.g. "rgb(100, 200, 200)", for both the fill and the
    // border.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: black;"
                                         " border: 2px outset %1; border-radius: 2px; }"
                                         "QPushButton:pressed { border-style: inset; }"
                                         "QPushButton:focus { border-color: rgb(40, 90, 90); }")
                              .arg(rgb));
}

QImage readPicture(const QString& path, const QSize& size) {
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    QImage picture;
    if (reader.imageCount() > 1) {
        // An icon's sizes are small: each is read whole and the largest scaled.
        do {
            const QImage frame = reader.read();
            if (frame.isNull())
                break;
            // The first readable frame always beats the empty 0 by 0 start; a later frame wins
            // only when it is strictly larger in area.
            if (frame.width() * frame.height() > picture.width() * picture.height())
                picture = frame;
        } while (reader.jumpToNextImage());
        if (!picture.isNull() && size.isValid())
            picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        // The decoder scales as it reads (a JPEG by eighths), so the whole picture is never held.
        if (size.isValid())
            reader.setScaledSize(size);
        picture = reader.read();
    }
    if (picture.isNull())
        qCWarning(lcDiscMenu) << "cannot read the picture" << path << ":" << reader.errorString();
    return picture;
}

} // namespace MenuLook
