#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QVarLengthArray>

#include <memory>
#include <unordered_map>

class QPainter;

// Draws the short texts of value labels (digits, a sign, a separator and a unit) by copying
// pictures of their characters, each drawn once per font, colours and pixel ratio.
//
// A general text layout shapes the text and blends every glyph with the pen on each repaint; the
// few values that change on each polling tick made that the largest cost of a tick. Values need
// no shaping, and copying a ready picture is several times cheaper, the cheapest where a picture
// drawn on the label's own (white) paper can be copied as it is.
class ValueGlyphs {
public:
    // A character stands at a quarter of a pixel where the text drawing places it so (it does
    // unless the font is hinted to whole pixels), else at a whole pixel.
    static constexpr int Phases = 4;
    struct Glyph {
        // Per quarter of a pixel: the ink on a transparent ground, with a pixel to spare all round,
        // and the ink on the paper, just the ink's box.
        QImage clear[Phases];
        QImage solid[Phases];
        QPoint clearAt; // where each picture's top left stands from the pen position on the
        QPoint solidAt; // baseline
        int inkRight = 0; // the ink's right edge from the pen position
        qreal advance = 0;
    };
    struct Placed {
        const Glyph* glyph;
        int x;     // pen position, whole pixels
        int phase; // and quarters
    };
    using Run = QVarLengthArray<Placed, 16>;

    // Shared by every label of the same font, colours and ratio; a label keeps its own while
    // these stay the same.
    static std::shared_ptr<ValueGlyphs> of(const QFont& font, const QColor& ink,
                                           const QColor& paper, qreal ratio);
    bool isFor(const QFont& font, const QColor& ink, const QColor& paper, qreal ratio) const {
        return ratio == ratio_ && ink == ink_ && paper == paper_ && font == font_;
    }

    // Places `text` with its pen starting at `x` on the left; false when a character is missing
    // from the font (the caller then draws through a text layout, which finds a fallback font).
    // `width` is the sum of the advances, kerned as a text layout kerns them.
    bool place(const QString& text, qreal x, Run& run, qreal& width);
    // Draws a run with its baseline at `baseline`. `paper` is the rectangle known to be of the
    // paper colour: characters wholly inside it, none covering ink before it, are copied as they
    // are; otherwise the run is blended on.
    void draw(QPainter& p, const Run& run, int baseline, const QRect& paper) const;

    qreal ascent() const { return metrics_.ascent(); }
    qreal height() const { return metrics_.ascent() + metrics_.descent(); }

    // Made by of().
    ValueGlyphs(const QFont& font, const QColor& ink, const QColor& paper, qreal ratio);

private:
    const Glyph* glyph(QChar c);
    qreal kerning(QChar left, QChar right);
    Glyph drawn(QChar c) const;

    QFont font_;
    QColor ink_;
    QColor paper_;
    qreal ratio_;
    QFontMetricsF metrics_;
    bool quarters_ = true; // whether the text drawing places characters at quarters of a pixel
    // A run holds pointers to its glyphs: the map keeps them where they are as it grows.
    std::unordered_map<char16_t, Glyph> glyphs_;
    QHash<quint32, qreal> kerning_; // by pair of characters
};
