#pragma once

#include "Quantities.h"
#include "Statistics.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <optional>

// The figures of a power quality report: what the header tells of the recording, the statistics
// of each of the 31 quantities and the checks against the usual limits. Cells that are overloads
// or unreadable are counted and left out of every figure. Powers are in kilo-units whatever the
// table held.
struct ReportQuantity {
    QString name; // "V1", ..., "TKW", "PF", "Hz", "Theta"
    QString unit; // "V", "A", "kW", "kvar", "kVA", "Hz", "deg"; empty for a power factor
    int decimals = 1;
    std::size_t overloads = 0;
    std::size_t unreadable = 0;
    std::optional<Statistics::Summary> summary; // nothing when no cell could be read
};

struct ReportFigures {
    static constexpr int QuantityCount = Quantities::Count;
    static constexpr int PhaseCount = 3;

    // Header.
    QString source; // the file name, "set n", or "real-time list"
    QString wiring; // "3P4W", ...; empty when the table does not say
    bool threePhase = false;
    std::optional<QDateTime> start;        // the first sample, local time
    std::optional<double> intervalSeconds; // between samples
    int samples = 0;
    std::optional<double> durationSeconds; // samples times the interval

    std::array<ReportQuantity, QuantityCount> quantities;
    std::size_t overloadCells = 0;
    std::size_t unreadableCells = 0;

    // Voltage per phase against the nominal; nothing for a phase the wiring does not have or
    // without a readable sample.
    double nominalVoltage = 230;
    std::array<bool, PhaseCount> phaseMeasured{};
    std::array<std::optional<double>, PhaseCount> voltageWithinPct;
    std::array<std::size_t, PhaseCount> voltageSamples{};

    // Unbalance of the three phase voltages, per sample with all three readable.
    bool unbalanceApplicable = false;
    std::size_t unbalanceSamples = 0;
    std::optional<double> unbalanceMaxPct;
    std::optional<double> unbalanceP95Pct;

    // Frequency (the total "Hz" column) against the nearer of 50 and 60 Hz.
    std::optional<double> frequencyMin, frequencyMax;
    double frequencyNominal = 50;
    std::optional<double> frequencyWithinPct;
    std::size_t frequencySamples = 0;

    // Total active power (TKW): the peak and the sample it came at (0 = the first).
    std::optional<double> peakKw;
    std::optional<int> peakSample;
    std::optional<QDateTime> peakTime;

    // Energy: TKW summed over the samples times the interval; nothing without an interval.
    std::optional<double> energyKwh;
    std::size_t energySamples = 0; // samples with a readable TKW

    // Total power factor: its mean as recorded, and the share of samples whose size is below 0.9.
    std::optional<double> pfMean;
    std::optional<double> pfBelow09Pct;
    std::size_t pfSamples = 0;

    // The time of sample `index` when the table gives its start and interval.
    std::optional<QDateTime> timeOf(int index) const;
};
