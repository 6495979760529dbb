#pragma once

#include "Demand.h"
#include "En50160.h"
#include "LocalClock.h"
#include "NominalFrequency.h"
#include "PhaseBalance.h"
#include "PowerEvents.h"
#include "PowerFactor.h"
#include "QuantitySummaries.h"
#include "ReportInput.h"
#include "RowTimeline.h"

#include <QStringList>
#include <array>
#include <optional>

// Everything the power quality report states, computed in one pass over the rows.
struct PowerQualityResult {
    // What the figures were computed against.
    std::optional<Wiring> wiring;                     // nothing: the recording did not say
    std::array<bool, ReportRow::PhaseCount> phases{}; // the phases that count
    double nominalVoltage = 0;
    bool nominalVoltageChosen = false; // by the user, not by the wiring
    QString nominalVoltageKind;        // "phase-to-neutral" or "line-to-line"
    double nominalFrequency = 50;
    bool nominalFrequencyChosen = false; // set, not taken from the median of the rows
    std::size_t frequencyReadings = 0;   // readings above 0 Hz the median was taken of
    double targetPf = 0.95;

    // The rows.
    std::size_t rows = 0;
    std::optional<qint64> firstMs, lastMs; // the earliest and the latest row time
    qint64 intervalMs = 0;                 // given, or the shortest step between rows
    bool intervalGiven = false;
    std::size_t gaps = 0;         // steps longer than the gap threshold
    std::size_t timeWentBack = 0; // rows whose time lies before the row before's

    En50160Result en50160;
    PowerEventsResult events;
    DemandResult demand; // with the energy and the table per day
    PowerFactorResult powerFactor;
    BalanceResult balance;
    std::array<QuantityFigures, ReportRow::QuantityCount> quantities; // wall index order
    const QuantityFigures& neutralCurrent() const {
        return quantities[std::size_t(ReportRow::NeutralCurrent)];
    }

    // What a reader must know to trust the figures: a nominal far from the voltages read, a
    // setting that could not be used, a wiring the recording did not name, gaps.
    QStringList notes;
};

// The report's engine: fed the rows of a recording one at a time, in file order, it keeps only
// running sums, the 10-minute means, the events, the demand blocks and the days, so its memory
// does not grow with the rows except for the float per value the percentiles need (which
// `ReportSetup::percentiles` can leave out).
//
//     PowerQualityEngine engine(setup);
//     for (each row of the file) engine.add(row);
//     const PowerQualityResult result = engine.finish();
//
// Rows may come with gaps, across midnight and across a change of summer time; a row whose time
// lies before the row before's breaks the data as a gap does.
class PowerQualityEngine {
public:
    explicit PowerQualityEngine(const ReportSetup& setup);

    void add(const ReportRow& row);
    // Ends what is open (events, the last row's energy) and returns the figures. Rows added
    // after it are ignored, and a second call returns the same figures.
    PowerQualityResult finish();

    double nominalVoltage() const { return nominalVoltage_; }
    const std::array<bool, ReportRow::PhaseCount>& phases() const { return counted_; }

    static bool isDemandBlock(int minutes) {
        return minutes == 15 || minutes == 30 || minutes == 60;
    }

private:
    ReportSetup setup_;
    QStringList notes_;
    double nominalVoltage_ = 0;
    std::array<bool, ReportRow::PhaseCount> counted_{};
    std::optional<Unbalance::Method> unbalance_;
    std::optional<PowerQualityResult> result_;

    LocalClock clock_;
    RowTimeline timeline_;
    NominalFrequency frequency_;
    std::optional<En50160Assessment> en50160_;
    std::optional<PowerEventDetector> events_;
    std::optional<DemandMeter> demand_;
    std::optional<PhaseBalance> balance_;
    QuantitySummaries summaries_;
};
