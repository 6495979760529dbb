#pragma once

#include "PageDocument.h"
#include "RecordTable.h"
#include "ReportBuilder.h"
#include "ReportStatistics.h"

#include <memory>
#include <vector>

class QRectF;

// The power quality report on paper, the verdicts first and then the details:
//   page 1  the cover: site data, the recording, and one verdict per question (EN 50160, events,
//           peak demand, energy, power factor and capacitor bank);
//   page 2  the supply assessment table and the events;
//   page 3  the demand profile, the load duration curve and the table per day;
//   page 4  the checks and the statistics of the 31 quantities, with what each left out;
//   page 5  the trend plots over the rows' own times.
// Every page keeps a margin of 15 mm inside the printer's. Plots are drawn by QCustomPlot. It goes
// through the print service like any printout, to a printer, a preview or a PDF file.
class ReportDocument : public PageDocument {
public:
    using Trend = ReportTrend;
    using Plot = ReportPlot;

    enum Page { CoverPage, SupplyPage, DemandPage, StatisticsPage, TrendsPage, PageCount };
    static constexpr double MarginMm = 15;

    explicit ReportDocument(ReportResult result);
    // The report of `table` with its plots.
    static std::shared_ptr<ReportDocument> of(const RecordTable& table,
                                              const ReportStatistics::Source& source,
                                              const ReportChoices& choices);

    const ReportResult& result() const { return result_; }
    const ReportFigures& figures() const { return result_.figures; }
    const std::vector<Plot>& plots() const { return result_.plots; }

    int pageCount(const QPaintDevice& device, QSizeF area) const override;
    void paintPage(QPainter& painter, const QPaintDevice& device, QSizeF area,
                   int page) const override;

    // Events listed on paper at most; the JSON holds them all.
    static constexpr int EventRows = 22;

private:
    void paintCover(QPainter& painter, const QPaintDevice& device, QSizeF area) const;
    void paintSupply(QPainter& painter, const QPaintDevice& device, QSizeF area) const;
    void paintDemand(QPainter& painter, const QPaintDevice& device, QSizeF area) const;
    void paintStatistics(QPainter& painter, const QPaintDevice& device, QSizeF area) const;
    void paintTrends(QPainter& painter, const QPaintDevice& device, QSizeF area) const;

    ReportResult result_;
};
