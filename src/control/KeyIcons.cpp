/*
 * Draws the key panel's pictures as vector paths, each a free function that VectorIcon::make turns
 * into a QIcon. Every function first maps the unit square onto its box, so coordinates and pen
 * widths are fractions of the icon's side and scale with it. icon picks the function for each
 * KeyIcon, or a lambda that fixes the rotation for the four arrows.
 */
#include "KeyIcons.h"

#include "VectorIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
// Maps the unit square onto the largest centred square of the box.
QTransform unitSquare(const QRectF& box) {
    // For a 40 by 20 box, side is 20 and the origin moves to (10, 0), so unit coordinates span 20
    // pixels and the picture stays square and centred.
    const qreal side = qMin(box.width(), box.height());
    QTransform t;
    t.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    t.scale(side, side);
    return t;
}

QPen inkPen(const QColor& ink, qreal width) {
    QPen pen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Non-cosmetic, so widths given in unit-square terms scale with the transform: 0.07 on a
    // 20-pixel icon is 1.4 pixels.
    pen.setCosmetic(false);
    return pen;
}

void arrowHead(QPainter& p, const QRectF& box, const QColor& ink, qreal degrees) {
    p.setTransform(unitSquare(box), true);
    p.translate(0.5, 0.5);
    // The rotation turns clockwise on screen about the centre, so 90 points the head right and 180
    // points it down.
    p.rotate(degrees);
    // Pointing up before rotation.
    QPolygonF head{{0.0, -0.3}, {0.34, 0.22}, {-0.34, 0.22}};
    p.setPen(inkPen(ink, 0.04));
    p.setBrush(ink);
    p.drawPolygon(head);
}

void light(QPainter& p, const QRectF& box, const QColor& ink) {
    p.setTransform(unitSquare(box), true);
    p.setPen(inkPen(ink, 0.07));
    p.setBrush(Qt::NoBrush);
    // Bulb and its base.
    p.drawEllipse(QPointF(0.5, 0.44), 0.19, 0.19);
    p.drawLine(QPointF(0.42, 0.68), QPointF(0.58, 0.68));
    p.drawLine(QPointF(0.44, 0.79), QPointF(0.56, 0.79));
    // Rays.
    for (int i = 0; i < 5; ++i) {
        // Five angles from -180 to 0 in steps of 45. Because screen y grows down, they fan over
        // the top half: left, upper left, up, upper right and right.
        const qreal a = qDegreesToRadians(-180.0 + 45.0 * i);
        p.drawLine(QPointF(0.5 + 0.28 * qCos(a), 0.44 + 0.28 * qSin(a)),
                   QPointF(0.5 + 0.4 * qCos(a), 0.44 + 0.4 * qSin(a)));
    }
}

void enter(QPainter& p, const QRectF& box, const QColor& ink) {
    p.setTransform(unitSquare(box), true);
    p.setPen(inkPen(ink, 0.08));
    p.setBrush(Qt::NoBrush);
    // A flat arc coming down on the right and running out to the left, ending in a head.
    QPainterPath arc;
    arc.moveTo(0.8, 0.2);
    arc.cubicTo(0.8, 0.55, 0.75, 0.62, 0.3, 0.62);
    p.drawPath(arc);
    p.setBrush(ink);
    p.setPen(inkPen(ink, 0.03));
    // The head's base at x 0.34 lies past the arc's end at 0.3, so the line runs into the filled
    // triangle with no gap.
    p.drawPolygon(QPolygonF{{0.12, 0.62}, {0.34, 0.47}, {0.34, 0.77}});
}

void rotation(QPainter& p, const QRectF& box, const QColor& ink) {
    p.setTransform(unitSquare(box), true);
    // A clockwise arrow around three phase dots: the order in which the phases turn.
    p.setPen(inkPen(ink, 0.07));
    p.setBrush(Qt::NoBrush);
    const QPointF centre(0.5, 0.5);
    const qreal radius = 0.33;
    const qreal startDeg = 100, spanDeg = -290; // counter-clockwise positive, as drawArc counts
    p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
              int(startDeg * 16), int(spanDeg * 16));
    // Head at the end of the arc, pointing along the clockwise tangent (screen y grows down).
    const qreal end = qDegreesToRadians(startDeg + spanDeg);
    // Qt's arc angles count counter-clockwise with y upward, so the sine is subtracted here. The
    // end lies at -190 degrees.
    const QPointF at(centre.x() + radius * qCos(end), centre.y() - radius * qSin(end));
    // This is the derivative of that point taken with the angle falling, which is the direction
    // the clockwise arc travels.
    const QPointF along(qSin(end), qCos(end));
    const QPointF across(-along.y(), along.x());
    p.setBrush(ink);
    p.setPen(inkPen(ink, 0.02));
    // The tip sits 0.16 ahead of the arc's end, and the base is 0.24 wide across it.
    p.drawPolygon(QPolygonF{at + along * 0.16, at + across * 0.12, at - across * 0.12});
    for (int i = 0; i < 3; ++i) {
        // At 90, 210 and 330 degrees there is one dot on top and two below, and they are filled
        // because the brush is still ink.
        const qreal a = qDegreesToRadians(90.0 + 120.0 * i);
        p.drawEllipse(QPointF(0.5 + 0.14 * qCos(a), 0.5 - 0.14 * qSin(a)), 0.055, 0.055);
    }
}

void magnifier(QPainter& p, const QRectF& box, const QColor& ink) {
    p.setTransform(unitSquare(box), true);
    p.setPen(inkPen(ink, 0.09));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0.42, 0.42), 0.24, 0.24);
    p.setPen(inkPen(ink, 0.15));
    // The handle starts about 0.25 from the lens centre, just past its 0.24 radius, and the wider
    // pen makes it heavier than the rim.
    p.drawLine(QPointF(0.6, 0.6), QPointF(0.84, 0.84));
}
} // namespace

QIcon KeyIcons::icon(KeyIcon which) {
    switch (which) {
    case KeyIcon::None:
        return {};
    case KeyIcon::ArrowUp:
        return VectorIcon::make(
            [](QPainter& p, const QRectF& b, const QColor& c) { arrowHead(p, b, c, 0); });
    case KeyIcon::ArrowRight:
        return VectorIcon::make(
            [](QPainter& p, const QRectF& b, const QColor& c) { arrowHead(p, b, c, 90); });
    case KeyIcon::ArrowDown:
        return VectorIcon::make(
            [](QPainter& p, const QRectF& b, const QColor& c) { arrowHead(p, b, c, 180); });
    case KeyIcon::ArrowLeft:
        return VectorIcon::make(
            [](QPainter& p, const QRectF& b, const QColor& c) { arrowHead(p, b, c, 270); });
    case KeyIcon::Light:
        return VectorIcon::make(light);
    case KeyIcon::Enter:
        return VectorIcon::make(enter);
    case KeyIcon::RL123:
        return VectorIcon::make(rotation);
    case KeyIcon::Magnifier:
        return VectorIcon::make(magnifier);
    }
    // Reached only for a value outside the enumerators the switch names.
    return {};
}
