#pragma once

#include "PowerQualityEngine.h"
#include "ReportFigures.h"
#include "ReportInput.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// Who the report is for and where the recording was made, as the cover shows them.
struct ReportSite {
    QString site, client, operatorName, notes;
    bool isEmpty() const {
        return site.isEmpty() && client.isEmpty() && operatorName.isEmpty() && notes.isEmpty();
    }
};

// What the user chose for a report; nothing: the recording's own defaults.
struct ReportChoices {
    std::optional<double> nominalVoltage; // nothing: by the wiring (230 V or 400 V line-to-line)
    int demandBlockMinutes = 15;
    double targetPf = 0.95;
    ReportSite site;
};

// A plotted quantity over time: at most a few thousand points whatever the rows, each stretch of
// rows kept as its lowest and highest reading, so a peak is never smoothed away. NaN between two
// points breaks the line (a cell left out, or a gap in the rows).
struct ReportTrend {
    QString name;
    std::vector<double> seconds; // since the epoch
    std::vector<double> values;
};
struct ReportPlot {
    QString title;
    std::vector<ReportTrend> trends;
};

// Everything the report states: the statistics, the power quality figures and the plots.
struct ReportResult {
    ReportFigures figures;
    PowerQualityResult quality;
    ReportSite site;
    std::vector<ReportPlot> plots; // empty unless asked for
    bool timed = true;             // the figures over time stand on the rows' times
};

// What the recording's head tells before the first row.
struct ReportHead {
    QString source;                        // the file name, "set n", "real-time list"
    QString wiringText;                    // "3P4W"; the head's own word, or empty
    std::optional<QDateTime> start;        // from the head
    std::optional<double> intervalSeconds; // from the head
    // False when the rows carry no times of their own and the head gives no interval to count
    // them by: then no figure over time (energy, demand, events, days) is given.
    bool rowsTimed = true;
};

// The report of a stream of rows: fed one row at a time, in file order, it feeds the power
// quality engine and keeps the statistics of today's report as running counts, so nothing grows
// with the rows but the floats the percentiles need and the bounded plots.
class ReportBuilder {
public:
    ReportBuilder(ReportHead head, const ReportChoices& choices, bool plots);
    ~ReportBuilder();
    // The nominal voltage the report checks against: chosen, or by the wiring.
    double nominalVoltage() const { return engine_.nominalVoltage(); }
    ReportBuilder(const ReportBuilder&) = delete;
    ReportBuilder& operator=(const ReportBuilder&) = delete;

    void add(const ReportRow& row);
    ReportResult finish();

    static constexpr int PlotPoints = 2000; // per trend, at most twice this

private:
    struct Tally;
    ReportHead head_;
    ReportChoices choices_;
    PowerQualityEngine engine_;
    std::unique_ptr<Tally> tally_;
};
