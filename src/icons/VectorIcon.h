#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <functional>

class QPainter;

// Icons drawn with QPainter at whatever size they are shown, so they stay sharp on any screen.
class VectorIcon {
public:
    // Draws the picture into `box` with `ink` as its main colour. Disabled icons are greyed.
    using Drawing = std::function<void(QPainter& painter, const QRectF& box, const QColor& ink)>;

    static QIcon make(Drawing drawing, const QColor& ink = Qt::black);
};
