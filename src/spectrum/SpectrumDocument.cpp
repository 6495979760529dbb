/*
 * Lays a spectrum report out for printing. Page 0 holds the title, the header lines and the chart
 * images; the table and verdict then follow as one run of equal-height lines cut into pages.
 * pageCount and paintPage both derive lines per page from lineHeight, so the count and the painted
 * pages agree. Each text page walks the whole run and paints only the lines that fall on it.
 */
#include "SpectrumDocument.h"

#include "PrintFonts.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <functional>

namespace {
const QString Family = QStringLiteral("Arial");

constexpr auto pt = &PrintFonts::point; // points to device units

QFont font(double size, bool bold = false) {
    return PrintFonts::font(Family, size, bold);
}

constexpr double TextSize = 9;

// One line height: the bold text's line spacing plus 2 points, used for every table and verdict
// line, bold or not.
double lineHeight(const QPaintDevice& device) {
    return QFontMetricsF(font(TextSize, true), const_cast<QPaintDevice*>(&device)).lineSpacing() +
           2 * pt(device);
}
} // namespace

int SpectrumDocument::textLineCount() const {
    // The table's heading line, its column headings and rows, a gap, the verdict heading and lines.
    return 2 + int(content_.figureRows.size()) + 1 + 1 + int(content_.verdict.size());
}

int SpectrumDocument::linesPerPage(const QPaintDevice& device, QSizeF area) const {
    // At least one line, so a tiny area never leads to a division by zero in pageCount.
    return std::max(1, int(area.height() / lineHeight(device)));
}

int SpectrumDocument::pageCount(const QPaintDevice& device, QSizeF area) const {
    const int perPage = linesPerPage(device, area);
    // One chart page plus the text pages rounded up: 30 lines at 25 a page gives 1 + (30 + 24) /
    // 25 = 3 pages.
    return 1 + (textLineCount() + perPage - 1) / perPage;
}

void SpectrumDocument::paintPage(QPainter& painter, const QPaintDevice& device, QSizeF area,
                                 int page) const {
    // Paired with a restore on both return paths, so the font changes here do not leak into the
    // caller's painter.
    painter.save();
    const double u = pt(device);
    const double width = area.width();
    if (page == 0) {
        painter.setFont(font(14, true));
        QRectF used;
        // The very tall rectangle keeps the title from being clipped; used returns the height it
        // actually took.
        painter.drawText(QRectF(0, 0, width, 1e6), Qt::AlignLeft | Qt::AlignTop, content_.title,
                         &used);
        double y = used.height() + 4 * u;
        painter.setFont(font(TextSize));
        for (const QString& line : content_.header) {
            painter.drawText(QRectF(0, y, width, 1e6),
                             Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, line, &used);
            y += used.height() + u;
        }
        y += 4 * u;
        // The charts share what is left, one under the other, each kept in its own proportions.
        const int charts = int(content_.charts.size());
        // Each chart gets an equal share of the height left under the header; with no charts the
        // share is 0.
        const double each = charts > 0 ? (area.height() - y) / charts : 0;
        for (const QImage& chart : content_.charts) {
            // A null image is skipped without advancing y, so the next chart moves up into its
            // share.
            if (chart.isNull() || each <= 0)
                continue;
            QSizeF size =
                QSizeF(chart.size()).scaled(QSizeF(width, each - 4 * u), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(QPointF((width - size.width()) / 2, y), size), chart);
            y += each;
        }
        painter.restore();
        return;
    }

    // The text pages: table and verdict as one run of lines, cut into pages.
    const double h = lineHeight(device);
    const int perPage = linesPerPage(device, area);
    const int first = (page - 1) * perPage;
    const int columns = std::max<int>(1, int(content_.figureHeadings.size()));
    const double nameWidth = 60 * u;
    // The name column is fixed at 60 points, and the remaining columns share the rest of the
    // width: with 4 headings, each of the 3 data columns takes a third. With one heading, the
    // divisor is still 1.
    const double columnWidth = (width - nameWidth) / std::max(1, columns - 1);
    int line = 0;
    // Counts every line and paints only those on this page, at their offset within it, so the
    // order of the calls below decides which page each line lands on.
    const auto draw = [&](const std::function<void(double y)>& paint) {
        if (line >= first && line < first + perPage)
            paint((line - first) * h);
        ++line;
    };
    const auto row = [&](const QStringList& cells, bool bold) {
        draw([&](double y) {
            painter.setFont(font(TextSize, bold));
            // Cells beyond the number of headings are not drawn.
            for (int c = 0; c < cells.size() && c < columns; ++c) {
                const double x = c == 0 ? 0 : nameWidth + (c - 1) * columnWidth;
                // Data cells lose 6 points on their right, so right-aligned numbers keep a gap
                // from the next column.
                const double w = c == 0 ? nameWidth : columnWidth - 6 * u;
                painter.drawText(QRectF(x, y, w, h),
                                 (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                                 cells[c]);
            }
        });
    };
    const auto text = [&](const QString& s, bool bold) {
        draw([&](double y) {
            painter.setFont(font(TextSize, bold));
            painter.drawText(QRectF(0, y, width, h), Qt::AlignLeft | Qt::AlignVCenter, s);
        });
    };
    text(QStringLiteral("THD, TDD and K-factor"), true);
    row(content_.figureHeadings, true);
    for (const QStringList& cells : content_.figureRows)
        row(cells, false);
    // The blank gap is a counted line too, as textLineCount expects.
    text(QString(), false);
    text(content_.verdictHeading, true);
    for (const QString& s : content_.verdict)
        text(s, false);
    painter.restore();
}
