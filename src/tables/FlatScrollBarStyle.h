#pragma once

#include <QProxyStyle>

// The grids' scroll bars: flat, opaque parts in the grids' colours, with the desktop style's
// arrows on the buttons. The desktop style draws its bars with translucent lines and gradients,
// which the raster engine cuts into slices for pooled worker threads on every repaint; a list that
// grows by a row each sample repaints its bar each time, and the thread hand-over cost more than
// the row itself. Solid parts are drawn on this thread at a fraction of the cost.
//
// One style serves every grid's bars: a style sheet per bar did the same, but each bar parsed its
// own copy when a window was made and measured itself through it whenever its range changed (once
// for every recorded row).
class FlatScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Breadth of a bar, and the side of its arrow buttons, in pixels.
    static constexpr int Extent = 16;
    // The shortest the handle gets on a long list.
    static constexpr int HandleMin = 24;

    // The style the grids' bars share; it lives as long as the application.
    static FlatScrollBarStyle* shared();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& pos,
                                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

private:
    FlatScrollBarStyle();
};
