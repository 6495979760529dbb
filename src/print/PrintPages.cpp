#include "PrintPages.h"

#include "PageDocument.h"
#include "PrintFonts.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace {
constexpr int TabStopChars = 14;
// Advances are summed per character; kerning can make a drawn line a little wider than that.
constexpr qreal WidthAllowance = 1.01;
// Below the last line of a numbered page: one line left empty, then the page number.
constexpr int FootLines = 2;
} // namespace

PrintPages::PrintPages(const Printout& printout, QPaintDevice& device, QSizeF area)
    : printout_(printout), device_(device), area_(area),
      font_(PrintFonts::font(printout.fontFamily, printout.pointSize)), metrics_(font_, &device) {
    latin1Advances_.fill(-1);
    if (printout_.isPicture() || printout_.isDocument())
        return;
    ascent_ = metrics_.ascent();
    lineSpacing_ = qMax<qreal>(1, metrics_.lineSpacing());
    tabStop_ = qMax<qreal>(1, TabStopChars * metrics_.averageCharWidth());

    qreal widest = 0;
    for (const QString& line : printout_.lines)
        widest = qMax(widest, lineWidth(line));
    widest *= WidthAllowance;
    if (widest > area_.width() && area_.width() > 0)
        scale_ = area_.width() / widest;
    const qreal line = lineSpacing_ * scale_;
    linesPerPage_ = qMax(1, int(std::floor(area_.height() / line)));
    if (printout_.lines.size() > linesPerPage_) {
        numbered_ = true;
        linesPerPage_ = qMax(1, int(std::floor(area_.height() / line)) - FootLines);
    }
}

QString PrintPages::pageNumberText(int page, int count) {
    return QStringLiteral("%1 / %2").arg(page + 1).arg(count);
}

int PrintPages::pageCount() const {
    if (printout_.isDocument())
        return qMax(1, printout_.document->pageCount(device_, area_));
    if (printout_.isPicture())
        return 1;
    // A printout without lines still goes out as one empty page.
    return qMax(1, int((printout_.lines.size() + linesPerPage_ - 1) / linesPerPage_));
}

int PrintPages::linesThrough(int page) const {
    if (printout_.isPicture() || printout_.isDocument())
        return 0;
    return int(qMin<qsizetype>(printout_.lines.size(), qsizetype(page + 1) * linesPerPage_));
}

qreal PrintPages::advance(QChar c) const {
    if (c.unicode() < latin1Advances_.size()) {
        qreal& a = latin1Advances_[c.unicode()];
        if (a < 0)
            a = metrics_.horizontalAdvance(c);
        return a;
    }
    auto it = advances_.constFind(c.unicode());
    if (it != advances_.constEnd())
        return *it;
    const qreal a = metrics_.horizontalAdvance(c);
    advances_.insert(c.unicode(), a);
    return a;
}

qreal PrintPages::nextTabStop(qreal x) const {
    return (std::floor(x / tabStop_) + 1) * tabStop_;
}

qreal PrintPages::lineWidth(const QString& line) const {
    qreal x = 0;
    for (QChar c : line)
        x = c == QLatin1Char('\t') ? nextTabStop(x) : x + advance(c);
    return x;
}

void PrintPages::paintPage(QPainter& painter, int page) const {
    painter.save();
    if (printout_.isDocument()) {
        printout_.document->paintPage(painter, device_, area_, page);
        painter.restore();
        return;
    }
    if (printout_.isPicture()) {
        const QSizeF size = QSizeF(printout_.picture.size()).scaled(area_, Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), size), printout_.picture);
        painter.restore();
        return;
    }
    // An identity scale would still switch the painter to its transformed (slower) text path.
    if (scale_ < 1)
        painter.scale(scale_, scale_);
    painter.setFont(font_);
    painter.setPen(Qt::black);
    const int first = page * linesPerPage_;
    const int last = linesThrough(page);
    qreal baseline = ascent_;
    for (int i = first; i < last; ++i, baseline += lineSpacing_) {
        const QString& line = printout_.lines.at(i);
        // Drawn piece by piece between the tabs; a piece is drawn as it stands, so "&&" stays
        // two ampersands.
        qreal x = 0;
        qsizetype from = 0;
        while (from <= line.size()) {
            qsizetype tab = line.indexOf(QLatin1Char('\t'), from);
            const qsizetype end = tab < 0 ? line.size() : tab;
            const QString piece = line.mid(from, end - from);
            if (!piece.isEmpty())
                painter.drawText(QPointF(x, baseline), piece);
            if (tab < 0)
                break;
            // Measured only where a tab follows: measuring is as dear as drawing.
            x = nextTabStop(x + metrics_.horizontalAdvance(piece));
            from = tab + 1;
        }
    }
    if (numbered_ && page > 0)
        paintPageNumber(painter, page);
    painter.restore();
}

void PrintPages::paintPageNumber(QPainter& painter, int page) const {
    // In the painter's (scaled) coordinates: centred on the page, on the last line it holds.
    const QString text = pageNumberText(page, pageCount());
    const qreal width = area_.width() / scale_;
    const qreal lastBaseline = area_.height() / scale_ - metrics_.descent();
    painter.drawText(QPointF((width - metrics_.horizontalAdvance(text)) / 2, lastBaseline), text);
}
