/*
 * Wraps a caller's drawing function in a QIconEngine, so a QIcon repaints the picture at each
 * requested size and pixel ratio instead of scaling one bitmap. Enabled icons are painted straight
 * onto the target painter. Disabled icons and every pixmap request go through render, which draws
 * into a transparent image and greys it when the mode is Disabled. clone copies the drawing
 * function and ink, so a copied icon draws the same picture.
 */
#include "VectorIcon.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {
class VectorIconEngine : public QIconEngine {
public:
    VectorIconEngine(VectorIcon::Drawing drawing, QColor ink)
        : drawing_(std::move(drawing)), ink_(ink) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // Greying needs pixel access, so a disabled icon is first rendered off-screen at the
        // device's pixel ratio and then drawn into the rect.
        if (mode == QIcon::Disabled) {
            painter->drawPixmap(rect,
                                render(rect.size(), painter->device()->devicePixelRatioF(), mode));
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        drawing_(*painter, QRectF(rect), ink_);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        return render(size, 1.0, mode);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        return render(size, scale, mode);
    }

    QIconEngine* clone() const override { return new VectorIconEngine(drawing_, ink_); }

private:
    // The image is sized in device pixels and the drawing gets that whole box; the pixmap's ratio
    // maps it back to logical size. For example, 24×24 at scale 2 gives a 48×48 image that lays
    // out as 24×24.
    QPixmap render(const QSize& size, qreal scale, QIcon::Mode mode) const {
        QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            drawing_(painter, QRectF(QPointF(), QSizeF(size * scale)), ink_);
        }
        if (mode == QIcon::Disabled)
            greyOut(image);
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    // Disabled icons: every colour turns grey and fades, so an unavailable button reads as such.
    static void greyOut(QImage& image) {
        // Converts to the unpremultiplied format so qRgba writes plain values. The grey spans
        // 96..223 (black becomes 96, white 255/2+96 = 223), and alpha drops to 9/20, so 255
        // becomes 114.
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grey = 96 + qGray(line[x]) / 2;
                line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 9 / 20);
            }
        }
    }

    VectorIcon::Drawing drawing_;
    QColor ink_;
};
} // namespace

QIcon VectorIcon::make(Drawing drawing, const QColor& ink) {
    return QIcon(new VectorIconEngine(std::move(drawing), ink));
}
