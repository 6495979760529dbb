/*
 * Keeps a pixmap of what was last drawn and paints it back on each repaint. Both draw calls start
 * from a fresh canvas, so each one replaces whatever came before.
 */
#include "PictureBox.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

QPixmap PictureBox::canvas(const QColor& fill) const {
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(size() * ratio);
    // The pixmap holds device pixels, but with its ratio set, painting on it uses the widget's own
    // coordinates, so rect() covers it exactly.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(fill);
    return pixmap;
}

void PictureBox::drawStretched(const QImage& picture) {
    drawn_ = canvas(palette().color(QPalette::Window));
    QPainter painter(&drawn_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), picture);
    painter.end();
    // A stretched picture has no text, so the name an earlier banner gave the box is cleared.
    setAccessibleName(QString());
    update();
}

void PictureBox::drawBanner(const QString& text, const QColor& background, qreal pointSize) {
    drawn_ = canvas(background);
    QFont bannerFont = font();
    bannerFont.setPointSizeF(pointSize);
    const QFontMetrics metrics(bannerFont);
    // Centred as a text block: its advance across, its full line height down.
    const int x = (width() - metrics.horizontalAdvance(text)) / 2;
    const int y = (height() - metrics.height()) / 2;
    QPainter painter(&drawn_);
    painter.setFont(bannerFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(x, y + metrics.ascent(), text);
    painter.end();
    // The banner's word is all a screen reader can tell of the box.
    setAccessibleName(text);
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!drawn_.isNull())
        painter.drawPixmap(0, 0, drawn_);
}
