/*
 * Draws the toolbar pictures with QPainter and hands them out as icons by key. Each drawing
 * function first maps its target box onto a square 24-unit design grid with toGrid, then paints
 * with the shared pen style and palette. The save, print and plot pictures are laid out on a
 * 32-unit grid and shrunk to fit the 24-unit one. forKey looks a key up in a fixed table of these
 * functions and passes the match, with a dark grey ink, to VectorIcon::make; a key not in the
 * table gives a null QIcon.
 */
#include "ToolbarIcons.h"

#include "VectorIcon.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
// Every picture is drawn in a 24 x 24 design grid, scaled to the box it is shown in.
void toGrid(QPainter& p, const QRectF& box) {
    // The shorter side sets the scale, so a picture stays square and centred in a non-square box:
    // a 32 x 24 box gives side 24, a shift of 4 to the right and a scale of 1.
    const qreal side = qMin(box.width(), box.height());
    p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    p.scale(side / 24.0, side / 24.0);
}

// Round caps and joins keep line ends and corners soft at the small sizes icons are shown at.
QPen pen(const QColor& c, qreal width) {
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Palette shared by several pictures; each drawing also uses some one-off colours of its own.
const QColor Paper(255, 255, 255);
const QColor Blue(30, 100, 200);
const QColor Amber(235, 165, 20);
const QColor Green(40, 150, 70);
const QColor Red(205, 40, 40);

void openFile(QPainter& p, const QRectF& box, const QColor& ink) {
    toGrid(p, box);
    // A folder whose front flap is open.
    p.setPen(pen(ink, 1.2));
    p.setBrush(QColor(250, 215, 110));
    QPainterPath back;
    back.moveTo(2, 19);
    back.lineTo(2, 5);
    back.lineTo(8, 5);
    back.lineTo(10, 7);
    back.lineTo(19, 7);
    back.lineTo(19, 10);
    p.drawPath(back);
    // The front flap is painted after the back so it covers the back's lower part.
    p.setBrush(Amber);
    p.drawPolygon(QPolygonF{{2, 19}, {6, 10}, {22, 10}, {18, 19}});
}

void sampling(QPainter& p, const QRectF& box, const QColor& ink) {
    toGrid(p, box);
    // A waveform with the samples taken from it at even steps.
    p.setPen(pen(QColor(150, 150, 150), 1.0));
    p.drawLine(QPointF(2, 21), QPointF(22, 21));
    QPainterPath wave;
    for (int i = 0; i <= 40; ++i) {
        const qreal x = 2 + i * 0.5;
        // One full sine period spans 20 units of x, and the trace runs from x = 2 to 22 in 41
        // points spaced 0.5 apart; at x = 4 the phase is 0.4 pi, sin is about 0.951 and y is about
        // 5.34.
        const qreal y = 12 - 7 * qSin(x / 20.0 * 2 * M_PI);
        // The first point opens the path with moveTo; every later one extends it.
        i == 0 ? wave.moveTo(x, y) : wave.lineTo(x, y);
    }
    p.setPen(pen(Blue, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
    p.setPen(pen(ink, 1.0));
    p.setBrush(Red);
    // The samples reuse the trace's formula so each dot sits on the curve, at x = 4, 8, 12, 16 and
    // 20, with a stem up from the baseline at y = 21.
    for (int i = 0; i < 5; ++i) {
        const qreal x = 4 + i * 4;
        const qreal y = 12 - 7 * qSin(x / 20.0 * 2 * M_PI);
        p.drawLine(QPointF(x, 21), QPointF(x, y));
        p.drawEllipse(QPointF(x, y), 1.5, 1.5);
    }
}

void clock(QPainter& p, const QRectF& box, const QColor& ink) {
    toGrid(p, box);
    // A clock face, and the arrow that sets it.
    p.setPen(pen(ink, 1.4));
    p.setBrush(Paper);
    p.drawEllipse(QPointF(11, 12), 8.5, 8.5);
    // h takes 0, 3, 6 and 9, so four ticks at 0, 90, 180 and 270 degrees; y subtracts the cosine
    // because screen y grows downward, so 0 degrees points up.
    for (int h = 0; h < 12; h += 3) {
        const qreal a = qDegreesToRadians(h * 30.0);
        p.drawLine(QPointF(11 + 6.5 * qSin(a), 12 - 6.5 * qCos(a)),
                   QPointF(11 + 7.8 * qSin(a), 12 - 7.8 * qCos(a)));
    }
    p.setPen(pen(ink, 1.8));
    // The long hand points straight up; the short one points down and to the right.
    p.drawLine(QPointF(11, 12), QPointF(11, 6.5));
    p.drawLine(QPointF(11, 12), QPointF(15, 14));
    p.setPen(pen(Green, 2.0));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree: the arc starts at 200 degrees and sweeps 180
    // degrees.
    p.drawArc(QRectF(13, 13, 10, 10), 200 * 16, 180 * 16);
    p.setBrush(Green);
    p.setPen(pen(Green, 0.8));
    // The arrowhead sits at the right-hand end of the green arc.
    p.drawPolygon(QPolygonF{{23.5, 15}, {20.5, 17.5}, {23.8, 19.4}});
}

void keypad(QPainter& p, const QRectF& box, const QColor& ink) {
    toGrid(p, box);
    // The meter's keypad: a housing with a grid of keys.
    p.setPen(pen(ink, 1.2));
    p.setBrush(QColor(110, 110, 110));
    p.drawRoundedRect(QRectF(3, 2, 18, 20), 2.5, 2.5);
    // One key colour per row.
    const QColor keys[3] = {QColor(255, 128, 0), QColor(255, 230, 0), QColor(0, 192, 192)};
    p.setPen(pen(ink, 0.6));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            p.setBrush(keys[row]);
            // Keys sit on a 5-unit column and 6-unit row pitch; the last key, row 2 and column 2,
            // spans x 15 to 19 and y 16.5 to 21, inside the housing's 3 to 21 by 2 to 22.
            p.drawRoundedRect(QRectF(5 + col * 5, 4.5 + row * 6, 4, 4.5), 1, 1);
        }
}

void list(QPainter& p, const QRectF& box, const QColor& ink) {
    toGrid(p, box);
    // A table of rows, the way the real-time list grows.
    p.setPen(pen(ink, 1.2));
    p.setBrush(Paper);
    p.drawRect(QRectF(2.5, 3.5, 19, 17));
    p.setBrush(Blue);
    // A filled band across the top of the table stands for its header row.
    p.drawRect(QRectF(2.5, 3.5, 19, 4));
    p.setPen(pen(ink, 0.8));
    // Row separators at y = 11.5, 15 and 18.5.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(2.5, 11.5 + i * 3.5), QPointF(21.5, 11.5 + i * 3.5));
    // The column divider starts under the header band.
    p.drawLine(QPointF(8.5, 7.5), QPointF(8.5, 20.5));
}

void graph(QPainter& p, const QRectF& box, const QColor& ink) {
    toGrid(p, box);
    // Axes with a trace running across them.
    p.setPen(pen(ink, 1.5));
    p.drawLine(QPointF(3, 2.5), QPointF(3, 21));
    p.drawLine(QPointF(3, 21), QPointF(22, 21));
    p.setPen(pen(Red, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{{4, 17}, {8, 11}, {12, 14}, {16, 6}, {21, 9}});
}

void spectrum(QPainter& p, const QRectF& box, const QColor& ink) {
    toGrid(p, box);
    // Bars falling off with the order, one over its limit line.
    p.setPen(pen(ink, 1.5));
    p.drawLine(QPointF(2.5, 2.5), QPointF(2.5, 21));
    p.drawLine(QPointF(2.5, 21), QPointF(22, 21));
    // Bar i stands at x = 4.5 + 3i with its top at 20 minus its height; the bar with i == 2
    // (height 11, top at 9) is filled red.
    const qreal heights[] = {16, 4, 11, 7, 5, 3};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(i == 2 ? Red : Blue);
        p.drawRect(QRectF(4.5 + i * 3, 20 - heights[i], 2, heights[i]));
    }
    // The dashed amber line at y = 12 is the limit line.
    p.setPen(QPen(Amber, 1.4, Qt::DashLine));
    p.drawLine(QPointF(4, 12), QPointF(22, 12));
}

void phasorArrow(QPainter& p, const QPointF& from, qreal degrees, qreal length, const QColor& c,
                 qreal width) {
    const qreal a = qDegreesToRadians(degrees);
    // The sine is negated because screen y grows downward, so 0 degrees points right and positive
    // angles turn counter-clockwise.
    const QPointF dir(qCos(a), -qSin(a));
    const QPointF tip = from + dir * length;
    // The head is 3.2 units long and 3.2 wide; the shaft stops at the head's base so its round cap
    // does not show past the tip.
    const QPointF back = tip - dir * 3.2;
    // side is perpendicular to dir, giving the two base corners of the head.
    const QPointF side(-dir.y() * 1.6, dir.x() * 1.6);
    p.setPen(pen(c, width));
    p.drawLine(from, back);
    p.setPen(pen(c, 0.8));
    p.setBrush(c);
    p.drawPolygon(QPolygonF{tip, back + side, back - side});
}

void phasor(QPainter& p, const QRectF& box, const QColor& ink) {
    toGrid(p, box);
    // Three voltages 120 degrees apart and one current lagging behind its voltage.
    const QPointF centre(12, 12);
    p.setPen(pen(QColor(190, 190, 190), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 10.5, 10.5);
    phasorArrow(p, centre, 0, 10, Red, 1.8);
    phasorArrow(p, centre, -120, 10, Amber, 1.8);
    phasorArrow(p, centre, 120, 10, Blue, 1.8);
    // The current is shorter and turned 30 degrees clockwise from the voltage at 0 degrees.
    phasorArrow(p, centre, -30, 6.5, ink, 1.2);
}

// Publish: a meter sending waves to the broker.
void publish(QPainter& p, const QRectF& box, const QColor& ink) {
    toGrid(p, box);
    p.setPen(pen(ink, 1.4));
    p.setBrush(QColor(235, 235, 235));
    p.drawRoundedRect(QRectF(2.5, 12.5, 9, 9), 1.5, 1.5);
    p.setBrush(Blue);
    p.drawRect(QRectF(4.5, 14.5, 5, 2.5));
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(Red, 1.6));
    // Three arcs of radius 5, 9 and 13 around (7, 17), each from 10 to 80 degrees, fan up and to
    // the right from the meter.
    for (const qreal r : {5.0, 9.0, 13.0})
        p.drawArc(QRectF(7 - r, 17 - r, 2 * r, 2 * r), 16 * 10, 16 * 70);
}

// Fleet: three meters on one line to the broker.
void fleet(QPainter& p, const QRectF& box, const QColor& ink) {
    toGrid(p, box);
    p.setPen(pen(ink, 1.2));
    // A feed runs down from the broker to a bus at y = 10, with a drop to each meter at x = 4, 12
    // and 20.
    p.drawLine(QPointF(12, 4), QPointF(12, 10));
    p.drawLine(QPointF(4, 10), QPointF(20, 10));
    for (const qreal x : {4.0, 12.0, 20.0})
        p.drawLine(QPointF(x, 10), QPointF(x, 14));
    p.setBrush(Amber);
    // The broker and the meters are painted after the lines so they cover the line ends.
    p.drawEllipse(QPointF(12, 3.5), 2.5, 2.5);
    p.setBrush(QColor(235, 235, 235));
    for (const qreal x : {4.0, 12.0, 20.0})
        p.drawRoundedRect(QRectF(x - 3.2, 14, 6.4, 7.5), 1.2, 1.2);
    p.setPen(pen(Blue, 1.2));
    for (const qreal x : {4.0, 12.0, 20.0})
        p.drawLine(QPointF(x - 1.8, 17), QPointF(x + 1.8, 17));
}

// Paints in whatever coordinates the caller set up and never calls toGrid itself, so callers run
// toGrid first; the card's top-left corner is cut from (4, 6) to (6, 2), and the four contacts
// start at x = 7, 9.6, 12.2 and 14.8.
void sdCard(QPainter& p, const QColor& ink, const QColor& body) {
    p.setPen(pen(ink, 1.2));
    p.setBrush(body);
    p.drawPolygon(QPolygonF{{6, 2}, {18, 2}, {18, 22}, {4, 22}, {4, 6}});
    p.setBrush(Amber);
    p.setPen(pen(ink, 0.6));
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(7 + i * 2.6, 3.5, 1.6, 4));
}

void dataLogger(QPainter& p, const QRectF& box, const QColor& ink) {
    toGrid(p, box);
    // The meter's memory card, with its label showing stored records.
    sdCard(p, ink, Blue);
    // Paper-coloured lines on the card body stand for the label's records.
    p.setPen(pen(Paper, 1.4));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(7, 12 + i * 3), QPointF(15, 12 + i * 3));
}

void singleRecord(QPainter& p, const QRectF& box, const QColor& ink) {
    toGrid(p, box);
    // One record: a single sheet with one highlighted line.
    p.setPen(pen(ink, 1.2));
    p.setBrush(Paper);
    // The sheet's top-right corner is folded from (15, 2) to (20, 7).
    p.drawPolygon(QPolygonF{{4, 2}, {15, 2}, {20, 7}, {20, 22}, {4, 22}});
    p.drawPolyline(QPolygonF{{15, 2}, {15, 7}, {20, 7}});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 215, 110));
    // The highlight band is painted before the line it marks, so the line shows on top.
    p.drawRect(QRectF(6, 11.5, 12, 3.5));
    p.setPen(pen(ink, 1.0));
    p.drawLine(QPointF(7, 13.2), QPointF(17, 13.2));
    p.setPen(pen(QColor(150, 150, 150), 1.0));
    p.drawLine(QPointF(7, 9), QPointF(13, 9));
    p.drawLine(QPointF(7, 18), QPointF(17, 18));
}

void deleteFile(QPainter& p, const QRectF& box, const QColor& ink) {
    toGrid(p, box);
    // The memory card with a cross: its records are cleared.
    sdCard(p, ink, QColor(120, 140, 170));
    // Wide paper-coloured strokes laid under the red ones outline the cross against the card; the
    // cross reaches past the card's right and bottom edges.
    p.setPen(pen(Paper, 5.0));
    p.drawLine(QPointF(9, 11), QPointF(21, 23));
    p.drawLine(QPointF(21, 11), QPointF(9, 23));
    p.setPen(pen(Red, 2.8));
    p.drawLine(QPointF(9, 11), QPointF(21, 23));
    p.drawLine(QPointF(21, 11), QPointF(9, 23));
}

// Ignores the ink and draws only in fixed colours.
void help(QPainter& p, const QRectF& box, const QColor&) {
    toGrid(p, box);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawEllipse(QPointF(12, 12), 10, 10);
    p.setPen(pen(Paper, 2.4));
    p.setBrush(Qt::NoBrush);
    QPainterPath mark;
    mark.moveTo(8.6, 9.2);
    mark.cubicTo(8.6, 5.2, 15.4, 5.2, 15.4, 9.2);
    mark.cubicTo(15.4, 11.8, 12, 11.8, 12, 14.6);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(Paper);
    p.drawEllipse(QPointF(12, 18), 1.5, 1.5);
}

// Laid out on a 32-unit grid and does no mapping itself; the caller sets the transform.
void save32(QPainter& p) {
    p.setPen(QPen(QColor(20, 40, 90), 1.5));
    p.setBrush(QColor(60, 100, 180));
    QPainterPath body;
    body.moveTo(4, 4);
    body.lineTo(24, 4);
    body.lineTo(28, 8);
    body.lineTo(28, 28);
    body.lineTo(4, 28);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(QRectF(9, 4, 13, 9));
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(17, 6, 3, 5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 17, 16, 11));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.drawLine(QPointF(10, 21), QPointF(22, 21));
    p.drawLine(QPointF(10, 24), QPointF(22, 24));
}

void print32(QPainter& p) {
    p.setPen(QPen(QColor(50, 50, 50), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10));
    p.setBrush(QColor(120, 120, 130));
    p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 19, 14, 10));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.drawLine(QPointF(11, 23), QPointF(21, 23));
    p.drawLine(QPointF(11, 26), QPointF(21, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 200, 80));
    p.drawEllipse(QPointF(25, 15.5), 1.5, 1.5);
}

void plot32(QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3, 3, 26, 26));
    p.setPen(QPen(QColor(200, 200, 200), 1));
    for (int y = 9; y < 29; y += 6)
        p.drawLine(QPointF(4, y), QPointF(28, y));
    QPainterPath curve;
    curve.moveTo(5, 22);
    curve.cubicTo(10, 4, 15, 4, 18, 16);
    curve.cubicTo(21, 26, 25, 20, 27, 9);
    p.setPen(QPen(QColor(200, 40, 40), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
}

// The file buttons of the list and table windows were designed on a 32-unit grid.
void save(QPainter& p, const QRectF& box, const QColor&) {
    toGrid(p, box);
    // 0.75 = 24 / 32 fits the 32-unit layout into the 24-unit grid: the corner (28, 28) lands at
    // (21, 21).
    p.scale(0.75, 0.75);
    save32(p);
}

void print(QPainter& p, const QRectF& box, const QColor&) {
    toGrid(p, box);
    p.scale(0.75, 0.75);
    print32(p);
}

void plot(QPainter& p, const QRectF& box, const QColor&) {
    toGrid(p, box);
    p.scale(0.75, 0.75);
    plot32(p);
}
} // namespace

QIcon ToolbarIcons::forKey(const QString& key) {
    // Built once, on the first call; lookups match the key text exactly, case included.
    static const QHash<QString, void (*)(QPainter&, const QRectF&, const QColor&)> drawings{
        {QStringLiteral("Open"), openFile},       {QStringLiteral("Sampling"), sampling},
        {QStringLiteral("RTC"), clock},           {QStringLiteral("Key"), keypad},
        {QStringLiteral("List"), list},           {QStringLiteral("Graph"), graph},
        {QStringLiteral("SDMemory"), dataLogger}, {QStringLiteral("SingleRecord"), singleRecord},
        {QStringLiteral("Delete"), deleteFile},   {QStringLiteral("Help"), help},
        {QStringLiteral("Save"), save},           {QStringLiteral("Print"), print},
        {QStringLiteral("Plot"), plot},           {QStringLiteral("Spectrum"), spectrum},
        {QStringLiteral("Phasor"), phasor},       {QStringLiteral("Publish"), publish},
        {QStringLiteral("Fleet"), fleet},
    };
    // A key not in the table yields a null function pointer.
    const auto drawing = drawings.value(key);
    // The same dark grey ink goes to every drawing; help, save, print and plot ignore it.
    return drawing ? VectorIcon::make(drawing, QColor(40, 40, 40)) : QIcon();
}
