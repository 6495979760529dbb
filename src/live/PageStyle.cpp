#include "PageStyle.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStaticText>
#include <QStyle>

namespace {
const QColor CaptionText(0x1c, 0x23, 0x2b);
const QColor SoftText(0x5a, 0x66, 0x72);
const QColor ValueText(0x0d, 0x2a, 0x4a);
const QColor ValueBorder(0x8a, 0x97, 0xa5);
const QColor FrameBorder(0x9a, 0xa6, 0xb2);
const QColor FrameFill(0xf6, 0xf8, 0xfa);
const QColor FrameTitle(0x2a, 0x3a, 0x4c);
constexpr int ValuePadding = 7; // inside the one-pixel border
constexpr int FrameTop = 10;    // room above the frame's border for its title
constexpr int TitleLeft = 12;
constexpr int TitlePadding = 4;

void setTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

// A value in a white box with a thin rounded border; the box's padding is the label's margin.
// A few of these change on every polling tick, so their painting is kept cheap: the box is
// drawn once per size (stroking the rounded border with antialiasing cost more than the text),
// and the text is laid out once per change instead of on every repaint.
class BoxedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const qreal ratio = devicePixelRatio();
        if (box_.size() != size() * ratio) {
            box_ = QPixmap(size() * ratio);
            box_.setDevicePixelRatio(ratio);
            box_.fill(Qt::transparent);
            QPainter b(&box_);
            b.setRenderHint(QPainter::Antialiasing);
            b.setPen(ValueBorder);
            b.setBrush(Qt::white);
            b.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size())).adjusted(0.5, 0.5, -0.5, -0.5),
                              3, 3);
        }
        p.drawPixmap(0, 0, box_);

        if (shown_.text() != text() || shownFont_ != font()) {
            shown_.setText(text());
            shown_.setTextFormat(Qt::PlainText);
            shown_.prepare(QTransform(), font());
            shownFont_ = font();
        }
        const QRect area = contentsRect();
        const QSizeF textSize = shown_.size();
        const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
        qreal x = area.left();
        if (align & Qt::AlignRight)
            x = area.right() + 1 - textSize.width();
        else if (align & Qt::AlignHCenter)
            x = area.left() + (area.width() - textSize.width()) / 2;
        qreal y = area.top();
        if (align & Qt::AlignBottom)
            y = area.bottom() + 1 - textSize.height();
        else if (align & Qt::AlignVCenter)
            y = area.top() + (area.height() - textSize.height()) / 2;
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        p.setClipRect(area);
        p.drawStaticText(QPointF(x, y), shown_);
    }

private:
    QPixmap box_;
    QStaticText shown_;
    QFont shownFont_;
};

// A titled frame: a rounded border on a light fill, its title on the top edge.
class PageFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, FrameTop + 0.5, -0.5, -0.5);
        QRect titleRect;
        if (!title().isEmpty()) {
            const QFontMetrics metrics(font());
            titleRect = QRect(TitleLeft, 0, metrics.horizontalAdvance(title()) + 2 * TitlePadding,
                              metrics.height());
            // The title stands in a gap of the border, as on a group box.
            p.setClipRegion(QRegion(rect()) - titleRect);
        }
        p.setPen(FrameBorder);
        p.setBrush(FrameFill);
        p.drawRoundedRect(box, 5, 5);
        if (titleRect.isNull())
            return;
        p.setClipping(false);
        p.setPen(FrameTitle);
        p.drawText(titleRect, Qt::AlignCenter, title());
    }
};
} // namespace

QLabel* PageStyle::label(QWidget* parent, const QString& objectName, const QString& text,
                         const QRect& geometry, Kind kind, int pointSize) {
    QLabel* l = kind == Kind::Value ? new BoxedLabel(text, parent) : new QLabel(text, parent);
    l->setObjectName(objectName);
    l->setGeometry(geometry);
    QFont font = l->font();
    font.setPointSize(pointSize);
    font.setBold(kind != Kind::Caption);
    l->setFont(font);
    switch (kind) {
    case Kind::Value:
        setTextColour(l, ValueText);
        l->setContentsMargins(ValuePadding, 0, ValuePadding, 0);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // No accessible name of its own: assistive technology then reads the value the label
        // shows, as a sighted user does. The object name stays for finding the label.
        break;
    case Kind::Title:
        setTextColour(l, CaptionText);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case Kind::Caption:
        setTextColour(l, CaptionText);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    return l;
}

QGroupBox* PageStyle::frame(QWidget* parent, const QString& objectName, const QString& title,
                            const QRect& geometry) {
    auto* f = new PageFrame(title, parent);
    f->setObjectName(objectName);
    f->setGeometry(geometry);
    QFont font = f->font();
    font.setBold(true);
    f->setFont(font);
    return f;
}

void PageStyle::soften(QLabel* caption) {
    setTextColour(caption, SoftText);
}
