/*
 * Turns a drawing callback and an ink colour into a QIcon that is painted afresh at whatever size
 * and scale is asked for. It never uses stored bitmaps. The disabled mode swaps the ink for a
 * translucent grey, so one drawing serves both states.
 */
#include "VectorIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace {
class VectorIconEngine : public QIconEngine {
public:
    VectorIconEngine(VectorIcon::Drawing drawing, QColor ink)
        : drawing_(std::move(drawing)), ink_(ink) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor ink = mode == QIcon::Disabled ? QColor(128, 128, 128, 200) : ink_;
        drawing_(*painter, QRectF(rect), ink);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // For example, 16 by 16 at scale 2 paints a 32 by 32 pixmap, and the device pixel ratio
        // set below makes it lay out as 16 by 16.
        QPixmap pixmap(size * scale);
        pixmap.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixmap's ratio is changed and the pixmap
            // is returned.
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(), size * scale), mode, state);
        }
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QIconEngine* clone() const override { return new VectorIconEngine(drawing_, ink_); }

private:
    VectorIcon::Drawing drawing_;
    QColor ink_;
};
} // namespace

QIcon VectorIcon::make(Drawing drawing, const QColor& ink) {
    return QIcon(new VectorIconEngine(std::move(drawing), ink));
}
