#pragma once

#include "PageDocument.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The spectrum on paper: page 1 the title, what was swept (date and time, port, wiring,
// standard, status) and the two charts; then the THD, TDD and K-factor table and the verdict
// lines, as text, over as many pages as they need.
class SpectrumDocument : public PageDocument {
public:
    struct Content {
        QString title;
        QStringList header;         // "Swept: ...", "Port: ...", one item a line
        QStringList figureHeadings; // the table's column headings
        QList<QStringList> figureRows;
        QString verdictHeading;
        QStringList verdict;
        QList<QImage> charts;
    };

    explicit SpectrumDocument(Content content) : content_(std::move(content)) {}
    const Content& content() const { return content_; }

    int pageCount(const QPaintDevice& device, QSizeF area) const override;
    void paintPage(QPainter& painter, const QPaintDevice& device, QSizeF area,
                   int page) const override;

private:
    // The table and verdict lines that fit on one page of `area`.
    int linesPerPage(const QPaintDevice& device, QSizeF area) const;
    int textLineCount() const;

    Content content_;
};
