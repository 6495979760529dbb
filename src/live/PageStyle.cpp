#include "PageStyle.h"

#include "ValueGlyphs.h"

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

// A titled frame: a rounded border on a light fill, its title on the top edge. The value labels
// inside it repaint on every tick, and the frame repaints beneath each of them, so the frame is
// drawn once per size and then copied.
class PageFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        const qreal ratio = devicePixelRatio();
        if (drawn_.size() != size() * ratio || drawnTitle_ != title() || drawnFont_ != font()) {
            drawn_ = QPixmap(size() * ratio);
            drawn_.setDevicePixelRatio(ratio);
            drawn_.fill(Qt::transparent);
            drawnTitle_ = title();
            drawnFont_ = font();
            QPainter p(&drawn_);
            draw(p);
        }
        QPainter p(this);
        p.drawPixmap(0, 0, drawn_);
    }

private:
    void draw(QPainter& p) const {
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
        p.setFont(font());
        p.setPen(FrameTitle);
        p.drawText(titleRect, Qt::AlignCenter, title());
    }

    QPixmap drawn_;
    QString drawnTitle_;
    QFont drawnFont_;
};

// A value in a white box with a thin rounded border; the box's padding is the label's margin.
// A few of these change on every polling tick, so their painting is kept cheap: the box is
// drawn once per size (stroking the rounded border with antialiasing cost more than the text),
// and the text is copied character by character from ready pictures. Text with a character the
// font lacks goes through the general text layout, which finds a fallback font.
class BoxedLabel : public QLabel {
public:
    BoxedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
        // The label paints every one of its pixels, its corners in the colour behind it, so
        // nothing beneath it is painted again when its value changes.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const qreal ratio = devicePixelRatio();
        const QColor behind = backdrop();
        if (box_.size() != size() * ratio || boxBehind_ != behind) {
            box_ = QPixmap(size() * ratio);
            box_.setDevicePixelRatio(ratio);
            box_.fill(behind);
            boxBehind_ = behind;
            QPainter b(&box_);
            b.setRenderHint(QPainter::Antialiasing);
            b.setPen(ValueBorder);
            b.setBrush(Qt::white);
            b.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size())).adjusted(0.5, 0.5, -0.5, -0.5),
                              3, 3);
        }
        p.drawPixmap(0, 0, box_);

        const QColor colour = palette().color(QPalette::WindowText);
        if (!glyphs_ || !glyphs_->isFor(font(), colour, Qt::white, ratio))
            glyphs_ = ValueGlyphs::of(font(), colour, Qt::white, ratio);
        ValueGlyphs& glyphs = *glyphs_;
        const QString shown = text();
        const QRect area = contentsRect();
        const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
        // Placed from the left first, then moved as a whole where the alignment wants it.
        ValueGlyphs::Run run;
        qreal width = 0;
        const bool copied = glyphs.place(shown, 0, run, width);
        if (!copied && (fallback_.text() != shown || fallbackFont_ != font())) {
            fallback_.setText(shown);
            fallback_.setTextFormat(Qt::PlainText);
            fallback_.prepare(QTransform(), font());
            fallbackFont_ = font();
        }
        const QSizeF textSize = copied ? QSizeF(width, glyphs.height()) : fallback_.size();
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
        p.setClipRect(area);
        if (copied) {
            glyphs.place(shown, x, run, width);
            // Inside the border and clear of its rounded corners, the box is white.
            glyphs.draw(p, run, qRound(y + glyphs.ascent()), rect().adjusted(3, 1, -3, -1));
            return;
        }
        p.setFont(font());
        p.setPen(colour);
        p.drawStaticText(QPointF(x, y), fallback_);
    }

private:
    // The colour the label stands on: its frame's fill, or the background of the nearest widget
    // that paints one.
    QColor backdrop() const {
        for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (dynamic_cast<const PageFrame*>(w))
                return FrameFill;
            if (w->autoFillBackground() || w->isWindow())
                return w->palette().color(w->backgroundRole());
        }
        return palette().color(QPalette::Window);
    }

    QPixmap box_;
    QColor boxBehind_;
    std::shared_ptr<ValueGlyphs> glyphs_;
    QStaticText fallback_;
    QFont fallbackFont_;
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
