/*
 * Renders a widget and its children onto a white image `scale` times its size, with a matching
 * pixel ratio so the widget paints at its logical size.
 */
#include "PrintPicture.h"

#include <QPainter>
#include <QWidget>

QImage PrintPicture::of(QWidget& widget, int scale) {
    QImage picture(widget.size() * scale, QImage::Format_RGB32);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::white);
    widget.render(&picture, QPoint(), QRegion(),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return picture;
}
