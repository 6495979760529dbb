#pragma once

#include "Printout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QSizeF>
#include <array>

class QPainter;
class QPaintDevice;

// A printout laid out on the pages of one paint device (a printer, or the printer in preview).
//
// Text: one line after another from the top of the printable area, a new page when the next line
// would not fit. A line wider than the page is not cut: the whole printout is drawn smaller, by
// one factor for all its pages, so that its widest line fits the page width and the columns of
// every page line up alike. Tabs move to the next tab stop (every 14 average character widths).
// A text printout of more than one page carries its page number, "n / N", at the foot of every
// page after the first; the room for it is kept free on every page, and a printout that fits on
// one page has no foot at all.
// A picture: scaled to fit the printable area, keeping its proportions, at its top-left.
class PrintPages {
public:
    // `area`: the printable area in device units; the painter's origin is its top-left corner.
    PrintPages(const Printout& printout, QPaintDevice& device, QSizeF area);

    int pageCount() const;
    // For text: lines drawn on each full page, and the factor the font is drawn at (1 unless a
    // line is wider than the page).
    int linesPerPage() const { return linesPerPage_; }
    qreal scale() const { return scale_; }
    QFont font() const { return font_; }
    // The number of lines on pages 0..page.
    int linesThrough(int page) const;
    // The page number at the foot of page `page` (0-based) of `count` pages: "2 / 3".
    static QString pageNumberText(int page, int count);

    void paintPage(QPainter& painter, int page) const;

private:
    void paintPageNumber(QPainter& painter, int page) const;
    qreal lineWidth(const QString& line) const;
    qreal nextTabStop(qreal x) const;
    qreal advance(QChar c) const;

    const Printout& printout_;
    QPaintDevice& device_;
    QSizeF area_;
    QFont font_;
    QFontMetricsF metrics_;
    qreal ascent_ = 0;
    qreal lineSpacing_ = 1;
    qreal tabStop_ = 1;
    qreal scale_ = 1;
    int linesPerPage_ = 1;
    bool numbered_ = false; // more than one page: room for the page number at the foot
    // Advances of the Latin-1 characters (all a list or table holds) at hand, others looked up.
    mutable std::array<qreal, 256> latin1Advances_;
    mutable QHash<char16_t, qreal> advances_;
};
