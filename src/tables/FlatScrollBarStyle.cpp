/*
 * Replaces how scroll bars are measured, hit and drawn: two arrow buttons at the ends and a groove
 * between them whose handle is sized and placed from the slider's range, page step and position.
 * layoutOf computes that split, stretch turns a span along the bar into a rectangle, and
 * subControlRect, hitTestComplexControl and drawComplexControl all build on them, so a click and a
 * paint always agree on where each part is. Any other control goes to the base style. A single
 * instance, made on first use by shared(), is used by every bar that is given it.
 */
#include "FlatScrollBarStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace {
const QColor Track(0xe8, 0xec, 0xf0);
const QColor Button(0xd6, 0xdc, 0xe2);
const QColor Handle(0xb3, 0xbc, 0xc6);
const QColor HandleActive(0x8f, 0x9a, 0xa6); // under the mouse, or dragged

// The parts of a bar along its length, from its start: arrow button, track with the handle,
// arrow button. `along` is the bar's length and the handle is placed by the slider's value.
struct Layout {
    int grooveStart = 0;
    int grooveLength = 0;
    int handleStart = 0;
    int handleLength = 0;
};

// Worked example: a bar 200 px long gives a groove from 16 of 168 px; with minimum 0, maximum 100
// and page step 20 the handle is 168 * 20 / 120 = 28 px, and at value 50 it starts at 16 + 70 =
// 86, as 70 is half of the 140 px it can travel.
Layout layoutOf(const QStyleOptionSlider& bar) {
    const bool vertical = bar.orientation == Qt::Vertical;
    const int along = vertical ? bar.rect.height() : bar.rect.width();
    Layout l;
    l.grooveStart = FlatScrollBarStyle::Extent;
    l.grooveLength = qMax(0, along - 2 * FlatScrollBarStyle::Extent);
    // Taken as 64 bits so that a range spanning most of int, such as from INT_MIN to INT_MAX, does
    // not overflow.
    const qint64 range = qint64(bar.maximum) - bar.minimum;
    // With nothing to scroll, the handle fills the whole groove.
    if (range <= 0) {
        l.handleStart = l.grooveStart;
        l.handleLength = l.grooveLength;
        return l;
    }
    // A page step of 0 counts as 1, so the handle keeps some length.
    const qint64 page = qMax(1, bar.pageStep);
    l.handleLength = int(qint64(l.grooveLength) * page / (range + page));
    // At least HandleMin, but never longer than the groove, so on a bar too short for HandleMin
    // the handle takes the whole groove.
    l.handleLength =
        qBound(qMin(FlatScrollBarStyle::HandleMin, l.grooveLength), l.handleLength, l.grooveLength);
    l.handleStart = l.grooveStart + QStyle::sliderPositionFromValue(
                                        bar.minimum, bar.maximum, bar.sliderPosition,
                                        l.grooveLength - l.handleLength, bar.upsideDown);
    return l;
}

// A stretch along the bar as a rectangle of the bar, mirrored for right-to-left layouts.
QRect stretch(const QStyleOptionSlider& bar, int start, int length) {
    if (bar.orientation == Qt::Vertical)
        return QRect(bar.rect.left(), bar.rect.top() + start, bar.rect.width(), length);
    return QStyle::visualRect(
        bar.direction, bar.rect,
        QRect(bar.rect.left() + start, bar.rect.top(), length, bar.rect.height()));
}
} // namespace

FlatScrollBarStyle::FlatScrollBarStyle()
    // The base is a style of the application's own kind, so arrows look like the rest.
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

// QPointer becomes null if the style is ever deleted, so a later call makes a new one instead of
// returning a dangling pointer; parenting to the application object ties its lifetime to the
// application's.
FlatScrollBarStyle* FlatScrollBarStyle::shared() {
    static QPointer<FlatScrollBarStyle> style;
    if (!style) {
        style = new FlatScrollBarStyle;
        style->setParent(qApp);
    }
    return style;
}

int FlatScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                    const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent:
        return Extent;
    case PM_ScrollBarSliderMin:
        return HandleMin;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect FlatScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                         SubControl sub, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const bool vertical = bar->orientation == Qt::Vertical;
    const int along = vertical ? bar->rect.height() : bar->rect.width();
    const Layout l = layoutOf(*bar);
    switch (sub) {
    case SC_ScrollBarSubLine:
        // Half the bar at most, so on a bar shorter than two buttons the two split it rather than
        // overlap.
        return stretch(*bar, 0, qMin(Extent, along / 2));
    case SC_ScrollBarAddLine:
        return stretch(*bar, along - qMin(Extent, along / 2), qMin(Extent, along / 2));
    case SC_ScrollBarGroove:
        return stretch(*bar, l.grooveStart, l.grooveLength);
    case SC_ScrollBarSlider:
        return stretch(*bar, l.handleStart, l.handleLength);
    // The pages are the groove on either side of the handle; clicking them pages the bar.
    case SC_ScrollBarSubPage:
        return stretch(*bar, l.grooveStart, l.handleStart - l.grooveStart);
    case SC_ScrollBarAddPage:
        return stretch(*bar, l.handleStart + l.handleLength,
                       l.grooveStart + l.grooveLength - l.handleStart - l.handleLength);
    default:
        return {};
    }
}

QStyle::SubControl FlatScrollBarStyle::hitTestComplexControl(ComplexControl control,
                                                             const QStyleOptionComplex* option,
                                                             const QPoint& pos,
                                                             const QWidget* widget) const {
    if (control != CC_ScrollBar || !qstyleoption_cast<const QStyleOptionSlider*>(option))
        return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
    // The handle is tried first, so a press on it drags rather than pages; a point inside none of
    // these parts gives SC_None.
    for (const SubControl sub : {SC_ScrollBarSlider, SC_ScrollBarSubLine, SC_ScrollBarAddLine,
                                 SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
        if (subControlRect(control, option, sub, widget).contains(pos))
            return sub;
    }
    return SC_None;
}

void FlatScrollBarStyle::drawComplexControl(ComplexControl control,
                                            const QStyleOptionComplex* option, QPainter* painter,
                                            const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const bool vertical = bar->orientation == Qt::Vertical;
    painter->fillRect(bar->rect, Track);
    const struct {
        SubControl sub;
        PrimitiveElement arrow;
    } buttons[] = {
        {SC_ScrollBarSubLine, vertical ? PE_IndicatorArrowUp : PE_IndicatorArrowLeft},
        {SC_ScrollBarAddLine, vertical ? PE_IndicatorArrowDown : PE_IndicatorArrowRight},
    };
    for (const auto& button : buttons) {
        const QRect r = subControlRect(control, option, button.sub, widget);
        painter->fillRect(r, Button);
        // Inset by 4 px on each side, and never drawn pressed; the arrow is greyed when the bar is
        // disabled or has nothing to scroll.
        QStyleOption arrow(*option);
        arrow.rect = r.adjusted(4, 4, -4, -4);
        arrow.state &= ~State_Sunken;
        if (!(bar->state & State_Enabled) || bar->minimum == bar->maximum)
            arrow.state &= ~State_Enabled;
        // stretch mirrors horizontal bars in right-to-left layouts, which puts the sub-line button
        // on the right, so its arrow is swapped to point the other way.
        QProxyStyle::drawPrimitive(bar->direction == Qt::RightToLeft && !vertical
                                       ? (button.arrow == PE_IndicatorArrowLeft
                                              ? PE_IndicatorArrowRight
                                              : PE_IndicatorArrowLeft)
                                       : button.arrow,
                                   &arrow, painter, widget);
    }
    // No handle is drawn when there is nothing to scroll; the bar shows only its track and
    // buttons.
    if (bar->minimum < bar->maximum) {
        const bool active = (bar->activeSubControls & SC_ScrollBarSlider) &&
                            (bar->state & (State_MouseOver | State_Sunken));
        painter->fillRect(subControlRect(control, option, SC_ScrollBarSlider, widget),
                          active ? HandleActive : Handle);
    }
}

void FlatScrollBarStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // The handle darkens under the mouse.
    widget->setAttribute(Qt::WA_Hover);
}
