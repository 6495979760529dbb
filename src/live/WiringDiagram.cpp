/*
 * Paints a schematic of how the meter's current clamps and voltage taps join the conductors for
 * one of the five wirings. layoutFor turns a Wiring into conductor names, a source symbol and
 * lists of links from sockets to conductors, and conductorYs spaces those conductors vertically.
 * paint then draws the frame, the source and load boxes, the conductors, the socket strip, the
 * leads, the clamps and taps, and finally the sockets, in that order, so each later item lies over
 * the earlier ones. socketColour gives the shared colour of a socket's lead, clamp, tap and
 * socket. paintEvent passes the widget's own wiring to paint.
 */
#include "WiringDiagram.h"

#include <QPainter>
#include <QPainterPath>
#include <array>
#include <vector>

namespace {

// The meter's input sockets, left to right along the bottom edge.
enum Socket { I1, I2, I3, I4, U1, U2, U3, N, SocketCount };

const QColor Red(214, 39, 40);
const QColor Yellow(240, 196, 0);
const QColor Blue(31, 92, 196);
const QColor White(250, 250, 250);
const QColor Black(25, 25, 25);
const QColor Ink(45, 52, 60);
const QColor Paper(255, 255, 255);
const QColor Panel(236, 240, 244);

// Each phase's current and voltage sockets share a colour; N and any value not listed fall to
// Black.
QColor socketColour(int socket) {
    switch (socket) {
    case I1:
    case U1:
        return Red;
    case I2:
    case U2:
        return Yellow;
    case I3:
    case U3:
        return Blue;
    case I4:
        return White;
    default:
        return Black;
    }
}

// The sockets and the clamp and tap columns above them share their x positions, so every lead
// runs straight down and no two leads cross.
int socketX(int socket) {
    // Current sockets sit 30 px apart from 128 and voltage sockets from 252, leaving a wider gap
    // between the groups; for example N (7) is at 252 + 30 * 3 = 342.
    return socket < U1 ? 128 + 30 * socket : 252 + 30 * (socket - U1);
}

constexpr int SocketY = 222;
constexpr int SocketRadius = 9;
constexpr int SourceLeft = 10, SourceRight = 82;
constexpr int LoadLeft = 360, LoadRight = 416;

// conductor indexes both the layout's conductor names and the y positions from conductorYs, so it
// must stay below the conductor count.
struct Link {
    int socket;
    int conductor; // index into the conductors of the wiring
};

struct Layout {
    std::vector<QString> conductors; // names, top to bottom
    enum class Source { Single, Split, Delta, Star } source;
    std::vector<Link> clamps;
    std::vector<Link> taps;
    QString neutralSocketName; // "N", or "U4" where the black socket measures a fourth voltage
};

// P3P4W, and any value outside the enum, leaves the switch and gets the four-wire star layout at
// the end.
Layout layoutFor(Wiring wiring) {
    using S = Layout::Source;
    switch (wiring) {
    case Wiring::P1P2W:
        // The neutral is clamped by I4 and tapped by the black socket, which is labelled U4 for
        // this wiring.
        return {{"A", "N"}, S::Single, {{I1, 0}, {I4, 1}}, {{U1, 0}, {N, 1}}, "U4"};
    case Wiring::P1P3W:
        return {{"A", "N", "B"},
                S::Split,
                {{I1, 0}, {I2, 2}, {I4, 1}},
                {{U1, 0}, {U2, 2}, {N, 1}},
                "N"};
    // Only I1, I2, U1, U2 and N are linked here, so I3, I4 and U3 are drawn greyed as unused.
    case Wiring::P3P3W2M:
        // Two-wattmeter method: currents of A and C, voltages of A and C against B.
        return {{"A", "B", "C"}, S::Delta, {{I1, 0}, {I2, 2}}, {{U1, 0}, {U2, 2}, {N, 1}}, "N"};
    case Wiring::P3P3W3M:
        return {{"A", "B", "C"},
                S::Delta,
                {{I1, 0}, {I2, 1}, {I3, 2}},
                {{U1, 0}, {U2, 1}, {U3, 2}},
                "N"};
    case Wiring::P3P4W:
        break;
    }
    return {{"A", "B", "C", "N"},
            S::Star,
            {{I1, 0}, {I2, 1}, {I3, 2}, {I4, 3}},
            {{U1, 0}, {U2, 1}, {U3, 2}, {N, 3}},
            "N"};
}

// Only two, three or four conductors occur in the layouts; any other count gets the four-row
// spacing of 34 px.
std::vector<int> conductorYs(std::size_t count) {
    switch (count) {
    case 2:
        return {52, 112};
    case 3:
        return {38, 80, 122};
    default:
        return {30, 64, 98, 132};
    }
}

// A lead in the socket's colour with a dark edge, over a white gap so that it reads as passing
// over the conductors it crosses.
void drawLead(QPainter& p, int x, int fromY, int toY, const QColor& colour) {
    // The wide white stroke starts 6 px below fromY, so it blanks the conductors the lead crosses
    // without blanking the conductor the lead starts from; the dark edge and then the coloured
    // core are drawn over it, and reversing the order would hide them.
    p.setPen(QPen(Paper, 9, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(x, fromY + 6, x, toY);
    p.setPen(QPen(Ink, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(x, fromY, x, toY);
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(x, fromY, x, toY);
}

void drawSourceSymbol(QPainter& p, Layout::Source source, const QRectF& box) {
    // The centre is moved 6 px down to leave room for the "SOURCE" caption at the top of the box.
    const QPointF c = box.center() + QPointF(0, 6);
    p.setPen(QPen(Ink, 1.6));
    p.setBrush(Qt::NoBrush);
    const auto sine = [&](QPointF centre, qreal r) {
        p.drawEllipse(centre, r, r);
        QPainterPath wave;
        wave.moveTo(centre.x() - r * 0.6, centre.y());
        // Two cubic halves, one rising and one falling, make one period of a wave spanning 1.2 r
        // inside the circle.
        wave.cubicTo(centre.x() - r * 0.3, centre.y() - r * 0.7, centre.x(), centre.y() - r * 0.7,
                     centre.x(), centre.y());
        wave.cubicTo(centre.x(), centre.y() + r * 0.7, centre.x() + r * 0.3, centre.y() + r * 0.7,
                     centre.x() + r * 0.6, centre.y());
        p.drawPath(wave);
    };
    switch (source) {
    case Layout::Source::Single:
        sine(c, 14);
        break;
    case Layout::Source::Split:
        sine(c - QPointF(0, 15), 11);
        sine(c + QPointF(0, 15), 11);
        break;
    case Layout::Source::Delta: {
        const qreal r = 20;
        QPolygonF triangle;
        // The corners lie on a circle of radius r at 90, -30 and 210 degrees (0.87 approximates
        // cos 30 degrees); repeating the first point closes the unfilled outline.
        triangle << QPointF(c.x(), c.y() - r) << QPointF(c.x() + r * 0.87, c.y() + r * 0.5)
                 << QPointF(c.x() - r * 0.87, c.y() + r * 0.5) << QPointF(c.x(), c.y() - r);
        p.drawPolyline(triangle);
        break;
    }
    case Layout::Source::Star: {
        const qreal r = 20;
        p.drawLine(c, QPointF(c.x(), c.y() - r));
        p.drawLine(c, QPointF(c.x() + r * 0.87, c.y() + r * 0.5));
        p.drawLine(c, QPointF(c.x() - r * 0.87, c.y() + r * 0.5));
        // The brush stays Ink afterwards; paint sets its own brush before its next fill.
        p.setBrush(Ink);
        p.drawEllipse(c, 2.5, 2.5);
        break;
    }
    }
}

void drawClamp(QPainter& p, int x, int y, int socket) {
    const QColor colour = socketColour(socket);
    // The jaws: a ring around the conductor with the hinge gap at the top.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Ink, 5.5, Qt::SolidLine, Qt::RoundCap));
    // Qt arc angles are in sixteenths of a degree: starting at 115 degrees and spanning 310 ends
    // at 65, leaving a 50-degree gap centred at the top.
    p.drawArc(QRectF(x - 8, y - 11, 16, 22), 115 * 16, 310 * 16);
    p.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(x - 8, y - 11, 16, 22), 115 * 16, 310 * 16);
    // The arrow shows the current direction the clamp expects: from the source to the load.
    QPolygonF arrow;
    // The arrow points right, toward the load box on the right of the diagram.
    arrow << QPointF(x + 11, y - 5) << QPointF(x + 19, y) << QPointF(x + 11, y + 5);
    p.setPen(QPen(Ink, 1));
    p.setBrush(colour);
    p.drawPolygon(arrow);
}

void drawSocket(QPainter& p, int socket, const QString& name, bool used) {
    const int x = socketX(socket);
    const QColor colour = socketColour(socket);
    // An unused socket gets a grey outline, centre dot and name, and a non-bold name.
    p.setPen(QPen(used ? Ink : QColor(150, 156, 162), 1.5));
    p.setBrush(colour);
    p.drawEllipse(QPointF(x, SocketY), SocketRadius, SocketRadius);
    p.setBrush(used ? Ink : QColor(120, 126, 132));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(x, SocketY), 3, 3);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(used);
    p.setFont(font);
    p.setPen(used ? Ink : QColor(130, 136, 142));
    p.drawText(QRectF(x - 15, SocketY + 11, 30, 16), Qt::AlignCenter, name);
}

} // namespace

// The object name is the text PanelRules::pictureName gives for the wiring, which PanelRules names
// as the diagram's objectName.
WiringDiagram::WiringDiagram(Wiring wiring, QWidget* parent) : QWidget(parent), wiring_(wiring) {
    setObjectName(PanelRules::pictureName(wiring));
    setFixedSize(DiagramWidth, DiagramHeight);
    setAccessibleName(QStringLiteral("Wiring diagram ") + PanelRules::pictureName(wiring));
}

void WiringDiagram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, wiring_);
}

void WiringDiagram::paint(QPainter& p, Wiring wiring) {
    const Layout layout = layoutFor(wiring);
    const std::vector<int> ys = conductorYs(layout.conductors.size());
    // save and restore keep the pen, brush, font and antialiasing set below, and by the helpers,
    // from leaking into the caller's painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // Paper with a thin frame.
    p.setPen(QPen(QColor(170, 178, 186), 1));
    p.setBrush(Paper);
    // The half-pixel offset puts the antialiased 1 px frame on pixel centres, so it stays sharp.
    p.drawRect(QRectF(0.5, 0.5, DiagramWidth - 1, DiagramHeight - 1));

    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);

    // Source and load boxes spanning the conductors.
    const int top = ys.front() - 20, bottom = ys.back() + 20;
    const QRectF sourceBox(SourceLeft, top, SourceRight - SourceLeft, bottom - top);
    const QRectF loadBox(LoadLeft, top, LoadRight - LoadLeft, bottom - top);
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(Panel);
    p.drawRoundedRect(sourceBox, 5, 5);
    p.drawRoundedRect(loadBox, 5, 5);
    p.setFont(font);
    p.drawText(sourceBox.adjusted(0, 4, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("SOURCE"));
    p.drawText(loadBox, Qt::AlignCenter, QStringLiteral("LOAD"));
    drawSourceSymbol(p, layout.source, sourceBox);

    // Conductors with their names and terminals.
    for (std::size_t k = 0; k < layout.conductors.size(); ++k) {
        const int y = ys[k];
        p.setPen(QPen(Ink, 2.2));
        // Drawn after the boxes, so each conductor's ends and terminal rings sit on the box edges.
        p.drawLine(SourceRight, y, LoadLeft, y);
        p.setBrush(Paper);
        p.setPen(QPen(Ink, 1.4));
        p.drawEllipse(QPointF(SourceRight, y), 3.5, 3.5);
        p.drawEllipse(QPointF(LoadLeft, y), 3.5, 3.5);
        p.setPen(Ink);
        p.drawText(QRectF(SourceRight + 6, y - 16, 16, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   layout.conductors[k]);
    }

    // The meter's socket strip.
    const QRectF meter(socketX(I1) - 26, SocketY - 18, socketX(N) - socketX(I1) + 52, 54);
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(QColor(58, 66, 76));
    p.drawRoundedRect(meter, 7, 7);
    p.setBrush(QColor(226, 231, 236));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(meter.adjusted(4, 4, -4, -4), 5, 5);
    font.setPixelSize(10);
    p.setFont(font);
    p.setPen(QColor(90, 98, 108));
    // The caption fills the space from the source's left edge to 6 px short of the strip,
    // right-aligned against it.
    p.drawText(QRectF(SourceLeft, meter.top(), meter.left() - SourceLeft - 6, meter.height()),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("METER\nINPUTS"));

    // A socket counts as used when any clamp or tap names it; drawSocket greys the rest.
    std::array<bool, SocketCount> used{};
    for (const Link& c : layout.clamps)
        used[c.socket] = true;
    for (const Link& t : layout.taps)
        used[t.socket] = true;

    // Leads first, then the clamps and tap points on top of them.
    const int leadEnd = SocketY - SocketRadius;
    for (const Link& c : layout.clamps)
        drawLead(p, socketX(c.socket), ys[c.conductor] + 11, leadEnd, socketColour(c.socket));
    for (const Link& t : layout.taps)
        drawLead(p, socketX(t.socket), ys[t.conductor], leadEnd, socketColour(t.socket));

    font.setPixelSize(11);
    p.setFont(font);
    static const std::array<const char*, SocketCount> names{"I1", "I2", "I3", "I4",
                                                            "U1", "U2", "U3", "N"};
    for (const Link& c : layout.clamps) {
        const int x = socketX(c.socket), y = ys[c.conductor];
        drawClamp(p, x, y, c.socket);
        p.setPen(Ink);
        // Each clamp's socket name stands above and to the left of its jaws, clear of the arrow on
        // the right.
        p.drawText(QRectF(x - 22, y - 17, 14, 12), Qt::AlignCenter, QLatin1String(names[c.socket]));
    }
    for (const Link& t : layout.taps) {
        const int x = socketX(t.socket), y = ys[t.conductor];
        p.setPen(QPen(Ink, 1.4));
        p.setBrush(socketColour(t.socket));
        p.drawEllipse(QPointF(x, y), 4.5, 4.5);
    }

    for (int s = 0; s < SocketCount; ++s) {
        // Only the N socket takes its name from the layout, so it reads U4 for the single-phase
        // two-wire wiring.
        const QString name =
            s == N ? layout.neutralSocketName : QString::fromLatin1(names[std::size_t(s)]);
        drawSocket(p, s, name, used[std::size_t(s)]);
    }
    p.restore();
}
