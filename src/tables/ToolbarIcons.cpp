/*
 * Draws the toolbar icons in code instead of loading image files. forKey matches a key string to
 * one of three drawing functions. It paints the chosen picture antialiased onto a transparent
 * square pixmap of Size pixels and wraps that pixmap in a QIcon. The drawing functions share no
 * state: each one sets its own pens and brushes on the painter it is given and draws in the 0 to
 * 32 coordinate space that Size fixes. A key other than the three matched gives an empty QIcon,
 * and nothing is painted.
 */
#include "ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ToolbarIcons {
namespace {

// Edge length in pixels of every pixmap. The drawing functions use fixed coordinates that assume
// 32, so changing only this value crops the pictures or leaves margins; it does not scale them.
constexpr int Size = 32;

void drawSave(QPainter& p) {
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

void drawPrint(QPainter& p) {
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

void drawPlot(QPainter& p) {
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

} // namespace

QIcon forKey(const QString& key) {
    // Stays null for an unknown key, and the check below turns that into an empty icon before any
    // pixmap is made.
    void (*draw)(QPainter&) = nullptr;
    if (key == QLatin1String("Save"))
        draw = drawSave;
    else if (key == QLatin1String("Print"))
        draw = drawPrint;
    else if (key == QLatin1String("Plot"))
        draw = drawPlot;
    if (!draw)
        return {};
    QPixmap pixmap(Size, Size);
    // A new QPixmap's contents are uninitialised, so it is filled first; otherwise the corners
    // around the shapes would show leftover pixels instead of transparency.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // The painter is ended before the pixmap is copied into the icon, so all painting is finished
    // on it by then.
    painter.end();
    return QIcon(pixmap);
}

} // namespace ToolbarIcons
