#include "ValueGlyphs.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr qsizetype MostSets = 64;    // fonts and colours come and go; keep the sets bounded
constexpr qsizetype MostGlyphs = 256; // per set

QList<std::shared_ptr<ValueGlyphs>>& sets() {
    static QList<std::shared_ptr<ValueGlyphs>> made;
    return made;
}

// Fonts and pictures go with the application, not after it, when the fonts they hold are gone.
void forgetSets() {
    sets().clear();
}
} // namespace

std::shared_ptr<ValueGlyphs> ValueGlyphs::of(const QFont& font, const QColor& ink,
                                             const QColor& paper, qreal ratio) {
    // Looked up only when a label's font or colours change; a few sets are ever in use.
    auto& made = sets();
    for (const auto& set : std::as_const(made)) {
        if (set->isFor(font, ink, paper, ratio))
            return set;
    }
    if (made.isEmpty())
        qAddPostRoutine(forgetSets);
    if (made.size() >= MostSets)
        made.removeFirst();
    made.append(std::make_shared<ValueGlyphs>(font, ink, paper, ratio));
    return made.last();
}

ValueGlyphs::ValueGlyphs(const QFont& font, const QColor& ink, const QColor& paper, qreal ratio)
    : font_(font), ink_(ink), paper_(paper), ratio_(ratio), metrics_(font) {
    // Whether the text drawing moves a character by a fraction of a pixel: seen by drawing one
    // at two such places.
    const auto at = [&font](qreal x) {
        QImage image(QSize(32, 32), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(4 + x, 24), QStringLiteral("0"));
        return image;
    };
    quarters_ = at(0) != at(0.5);
}

const ValueGlyphs::Glyph* ValueGlyphs::glyph(QChar c) {
    auto it = glyphs_.find(c.unicode());
    if (it == glyphs_.end())
        it = glyphs_.emplace(c.unicode(), drawn(c)).first;
    return it->second.clear[0].isNull() ? nullptr : &it->second;
}

ValueGlyphs::Glyph ValueGlyphs::drawn(QChar c) const {
    Glyph g;
    if (c.isSurrogate() || !metrics_.inFontUcs4(c.unicode()))
        return g; // left null: no picture
    g.advance = metrics_.horizontalAdvance(c);
    const auto picture = [this, c](QRect box, const QColor& ground, int phase) {
        QImage image(box.size() * ratio_, ground.alpha() == 255 ? QImage::Format_RGB32
                                                                : QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio_);
        image.fill(ground);
        if (!c.isSpace()) {
            QPainter p(&image);
            p.setFont(font_);
            p.setPen(ink_);
            p.drawText(QPointF(-box.left() + qreal(phase) / Phases, -box.top()), QString(c));
        }
        return image;
    };
    QRect ink = metrics_.boundingRect(c).toAlignedRect();
    if (ink.isEmpty()) // a blank: nothing to copy but a pixel of ground
        ink = QRect(0, -1, 1, 1);
    else // moved by a fraction of a pixel, the ink reaches into the next column
        ink.adjust(0, 0, 1, 0);
    g.inkRight = ink.right() + 1;
    g.solidAt = ink.topLeft();
    const QRect spare = ink.adjusted(-1, -1, 1, 1);
    g.clearAt = spare.topLeft();
    for (int phase = 0; phase < Phases; ++phase) {
        g.solid[phase] = picture(ink, paper_, phase);
        g.clear[phase] = picture(spare, Qt::transparent, phase);
    }
    return g;
}

qreal ValueGlyphs::kerning(QChar left, QChar right) {
    const quint32 pair = quint32(left.unicode()) << 16 | right.unicode();
    auto it = kerning_.find(pair);
    if (it == kerning_.end()) {
        if (kerning_.size() >= MostGlyphs * 4)
            kerning_.clear();
        const qreal kern = metrics_.horizontalAdvance(QString(left) + right) -
                           metrics_.horizontalAdvance(left) - metrics_.horizontalAdvance(right);
        it = kerning_.insert(pair, kern);
    }
    return it.value();
}

bool ValueGlyphs::place(const QString& text, qreal x, Run& run, qreal& width) {
    run.clear();
    width = 0;
    if (glyphs_.size() >= MostGlyphs) // only here, where no run holds a glyph
        glyphs_.clear();
    QChar before;
    for (const QChar c : text) {
        const Glyph* g = glyph(c);
        if (!g) {
            run.clear();
            return false;
        }
        if (!before.isNull())
            width += kerning(before, c);
        const qreal pen = x + width;
        const int whole = int(quarters_ ? std::floor(pen) : std::round(pen));
        const int phase = quarters_ ? int(std::floor((pen - whole) * Phases)) : 0;
        run.append({g, whole, std::clamp(phase, 0, Phases - 1)});
        width += g->advance;
        before = c;
    }
    return true;
}

void ValueGlyphs::draw(QPainter& p, const Run& run, int baseline, const QRect& paper) const {
    // Copied as they are only at whole pixel ratios (a picture then covers whole pixels) and when
    // no picture's paper would cover ink drawn before it.
    bool copy = paper_.alpha() == 255 && ratio_ == std::floor(ratio_);
    int inkEnd = std::numeric_limits<int>::min();
    for (const Placed& at : run) {
        if (!copy)
            break;
        const QRect box(QPoint(at.x, baseline) + at.glyph->solidAt,
                        at.glyph->solid[0].deviceIndependentSize().toSize());
        copy = paper.contains(box) && box.left() >= inkEnd;
        inkEnd = std::max(inkEnd, at.x + at.glyph->inkRight);
    }
    for (const Placed& at : run) {
        if (copy)
            p.drawImage(QPoint(at.x, baseline) + at.glyph->solidAt, at.glyph->solid[at.phase]);
        else
            p.drawImage(QPoint(at.x, baseline) + at.glyph->clearAt, at.glyph->clear[at.phase]);
    }
}
