/*
 * Paints a PhasorModel as arrows on a white polar scale. setModel stores a copy, writes a text
 * version of the arrows into the accessible description and asks for a repaint; paintEvent draws
 * from that stored copy. Each paint sizes the font and the circle from the widget and draws the
 * circle, the dashed current ring, the axes and the 30-degree marks. Once a model has been set, it
 * then draws every voltage arrow before any current arrow. Voltages are scaled so the largest
 * reaches VoltageReach of the radius, and currents so the largest reaches CurrentReach, each kind
 * against its own maximum.
 */
#include "PhasorDiagram.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <cmath>
#include <numbers>

namespace {

// A point at `degrees` (counter-clockwise from the right) and `length` from `centre`, on a
// screen whose y grows downwards.
QPointF at(const QPointF& centre, double degrees, double length) {
    const double r = degrees * std::numbers::pi / 180.0;
    // So at(c, 90, 10) gives c + (0, -10), straight above the centre, and at(c, -90, 10) gives c +
    // (0, 10), below it.
    return centre + QPointF(std::cos(r) * length, -std::sin(r) * length);
}

// Draws a shaft from `from` to the base of a triangular head whose point is at `to`; arrows
// shorter than one pixel are not drawn at all.
void arrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& colour, double width,
           bool filledHead) {
    const QLineF line(from, to);
    if (line.length() < 1)
        return;
    // The head grows with the pen width but never takes more than 60% of the arrow: width 3.2
    // gives 4 + 9.6 = 13.6 pixels, cut to 12 on a 20-pixel arrow.
    const double head = std::min(4.0 + 3.0 * width, line.length() * 0.6);
    // back is where the head's base crosses the line; the shaft ends there, so the thick
    // flat-capped pen stays inside the head and does not run through to the point.
    const QPointF back = line.pointAt(1.0 - head / line.length());
    const QLineF normal = QLineF(back, to).normalVector().unitVector();
    // Half the base width is 0.42 of the head length, on each side of the line.
    const QPointF side(normal.dx() * head * 0.42, normal.dy() * head * 0.42);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawLine(from, back);
    QPainterPath tip;
    tip.moveTo(to);
    tip.lineTo(back + side);
    tip.lineTo(back - side);
    tip.closeSubpath();
    // A thin outline pen, so an unfilled head shows as a white triangle with a coloured edge.
    p.setPen(QPen(colour, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(filledHead ? QBrush(colour) : QBrush(Qt::white));
    p.drawPath(tip);
    // Reset so nothing drawn later with this painter is filled with the head's brush.
    p.setBrush(Qt::NoBrush);
}

} // namespace

PhasorDiagram::PhasorDiagram(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PhasorDiagram"));
    setAccessibleName(QStringLiteral("Phasor diagram"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

// Phases 1 and 2 have their own colours; phase 3 and any other number take the default.
QColor PhasorDiagram::phaseColour(int phase) {
    switch (phase) {
    case 1:
        return {200, 30, 30};
    case 2:
        return {185, 135, 0};
    default:
        return {30, 90, 200};
    }
}

void PhasorDiagram::setModel(const PhasorModel& model) {
    model_ = model;
    // From here on, paintEvent draws arrows on every repaint; nothing in this file clears the flag
    // again.
    shown_ = true;
    // Read by assistive technology as what the arrows show.
    QStringList parts;
    // Each element reads as, for example, "U1 230.0 V at 0°, I1 5.0 A at -30.0°"; when angleKnown
    // is false the current's angle becomes "at no known angle", matching the arrow paintEvent
    // leaves out.
    for (const PhasorElement& e : model_.elements)
        parts << QStringLiteral("%1 %2 V at %3°, %4 %5 A %6")
                     .arg(e.voltageName, QString::number(e.volts, 'f', 1),
                          QString::number(e.voltageDegrees, 'f', 0), e.currentName,
                          QString::number(e.amps, 'f', 1),
                          e.angleKnown ? QStringLiteral("at %1°").arg(e.currentDegrees, 0, 'f', 1)
                                       : QStringLiteral("at no known angle"));
    setAccessibleDescription(parts.join(QStringLiteral("; ")));
    update();
}

void PhasorDiagram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QFont font = p.font();
    // The font follows the smaller side, but is never below 9 points: a 420-pixel square gives 420
    // / 38 ≈ 11.1 points.
    font.setPointSizeF(std::max(9.0, std::min(area.width(), area.height()) / 38.0));
    p.setFont(font);
    const QFontMetricsF metrics(font);
    // Room around the circle for the angle marks and the arrows' names.
    const double margin =
        std::max(metrics.height() * 1.6, 12 + metrics.horizontalAdvance(QStringLiteral("180°")));
    const double radius = std::min(area.width(), area.height()) / 2 - margin;
    const QPointF centre = area.center();
    // With less than 20 pixels of radius nothing is painted, not even the scale.
    if (radius < 20)
        return;

    // The scale: a circle, axes, a mark every 30 degrees with the quarter angles named.
    const QColor grid(205, 205, 205);
    p.setPen(QPen(grid, 1));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(grid, 1, Qt::DashLine));
    // The dashed ring marks where the largest current ends.
    p.drawEllipse(centre, radius * CurrentReach, radius * CurrentReach);
    p.setPen(QPen(grid, 1));
    p.drawLine(at(centre, 180, radius), at(centre, 0, radius));
    p.drawLine(at(centre, 90, radius), at(centre, -90, radius));
    p.setPen(QColor(120, 120, 120));
    for (int d = 0; d < 360; d += 30) {
        p.drawLine(at(centre, d, radius), at(centre, d, radius + 5));
        if (d % 90 != 0)
            continue;
        // Marks past 180 are named as negatives, so the four labels read 0°, 90°, 180° and -90°.
        const QString text = QStringLiteral("%1°").arg(d > 180 ? d - 360 : d);
        const QSizeF s = metrics.size(0, text);
        // Clear of the mark: half the text's width beside the circle, half its height above.
        const double away = d % 180 == 0 ? s.width() / 2 : s.height() / 2;
        // The 7 pixels clear the 5-pixel mark with a 2-pixel gap.
        const QPointF c = at(centre, d, radius + 7 + away);
        p.drawText(QRectF(c.x() - s.width() / 2, c.y() - s.height() / 2, s.width(), s.height()),
                   Qt::AlignCenter, text);
    }
    // Before the first setModel only the scale is painted.
    if (!shown_)
        return;

    // A 115 V element beside a 230 V one reaches 0.8 × 115 / 230 = 0.4 of the radius; when the
    // largest is 0, no arrow of that kind is drawn, so the division never sees zero.
    const double volts = model_.largestVolts();
    const double amps = model_.largestAmps();
    QFont bold = font;
    bold.setBold(true);
    p.setFont(bold);
    const QFontMetricsF boldMetrics(bold);
    const auto name = [&](const QString& text, const QPointF& tip, double degrees,
                          const QColor& colour) {
        // Beyond the tip, on the arrow's line, centred.
        const QPointF c = at(tip, degrees, boldMetrics.height() * 0.8);
        const QSizeF s = boldMetrics.size(0, text);
        p.setPen(colour);
        p.drawText(QRectF(c.x() - s.width() / 2, c.y() - s.height() / 2, s.width(), s.height()),
                   Qt::AlignCenter, text);
    };
    // All voltages go first, then all currents, so a current lying along a voltage is painted on
    // top and stays visible.
    for (const PhasorElement& e : model_.elements) {
        const QColor colour = phaseColour(e.phase);
        if (volts > 0 && e.volts > 0) {
            const QPointF tip =
                at(centre, e.voltageDegrees, radius * VoltageReach * e.volts / volts);
            arrow(p, centre, tip, colour, 3.2, true);
            name(e.voltageName, tip, e.voltageDegrees, colour);
        }
    }
    for (const PhasorElement& e : model_.elements) {
        // Currents get a darker shade of the phase colour and an open head, which tells them apart
        // from voltages.
        const QColor colour = phaseColour(e.phase).darker(115);
        // A current without a known angle is left out even when it carries amps.
        if (amps > 0 && e.amps > 0 && e.angleKnown) {
            const QPointF tip = at(centre, e.currentDegrees, radius * CurrentReach * e.amps / amps);
            arrow(p, centre, tip, colour, 1.8, false);
            name(e.currentName, tip, e.currentDegrees, colour);
        }
    }
    // A small dark dot covers the arrows' common tails at the centre.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(centre, 2.5, 2.5);
}
