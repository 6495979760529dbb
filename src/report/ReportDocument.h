#pragma once

#include "PageDocument.h"
#include "RecordTable.h"
#include "ReportFigures.h"
#include "ReportStatistics.h"

#include <memory>
#include <vector>

class QRectF;

// The power quality report on paper: page 1 the header and one verdict line per check, page 2
// the statistics of the 31 quantities, page 3 the trend plots (voltages, currents, total active
// power, total power factor) drawn by QCustomPlot. It goes through the print service like any
// printout, to a printer, a preview or a PDF file.
class ReportDocument : public PageDocument {
public:
    // One plotted quantity: its name and its samples (NaN where a cell was left out).
    struct Trend {
        QString name;
        std::vector<double> values;
    };
    // A plot of one or more quantities sharing a value axis.
    struct Plot {
        QString title;
        std::vector<Trend> trends;
    };

    static constexpr int PageCount = 3;

    ReportDocument(ReportFigures figures, std::vector<Plot> plots);
    // The figures of `table` and its trends.
    static std::shared_ptr<ReportDocument>
    of(const RecordTable& table, const ReportStatistics::Source& source, double nominalVoltage);

    const ReportFigures& figures() const { return figures_; }
    const std::vector<Plot>& plots() const { return plots_; }

    int pageCount(const QPaintDevice& device, QSizeF area) const override;
    void paintPage(QPainter& painter, const QPaintDevice& device, QSizeF area,
                   int page) const override;

private:
    void paintChecks(QPainter& painter, const QPaintDevice& device, QSizeF area) const;
    void paintStatistics(QPainter& painter, const QPaintDevice& device, QSizeF area) const;
    void paintTrends(QPainter& painter, const QPaintDevice& device, QSizeF area) const;
    void paintPlot(QPainter& painter, const QPaintDevice& device, const Plot& plot,
                   const QRectF& rect) const;

    ReportFigures figures_;
    std::vector<Plot> plots_;
};
