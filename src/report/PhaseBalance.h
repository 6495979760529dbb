#pragma once

#include "ReportInput.h"
#include "RowView.h"
#include "Unbalance.h"

#include <QString>
#include <deque>
#include <optional>

// The unbalance of the three voltages or currents over the recording, row by row.
struct UnbalanceFigures {
    bool applicable = false;
    QString method;          // how it was estimated, or why it does not apply
    std::size_t samples = 0; // rows with all three values readable (and a mean above 0)
    std::optional<double> meanPct, maxPct;
    std::optional<double> p95Pct; // nothing when percentiles were not kept
    CellsLeftOut leftOut;         // rows in which one of the three held no number
};

struct BalanceResult {
    UnbalanceFigures voltage;
    // Largest deviation of a phase current from the mean of the three, over that mean.
    UnbalanceFigures current;
};

// Voltage and current unbalance per row, for wirings that measure all three phases.
class PhaseBalance {
public:
    // `voltageMethod`: nothing when the wiring's voltages give no unbalance. `reason` says why
    // none applies, then or when no row had all three phases counted.
    PhaseBalance(std::optional<Unbalance::Method> voltageMethod, QString reason, bool keepValues);
    void add(const RowView& row);
    BalanceResult finish();

private:
    struct Running {
        UnbalanceFigures figures;
        double sum = 0;
        std::deque<double> values; // a percentile of computed ratios needs every digit
        void take(double pct, bool keep);
    };
    std::optional<Unbalance::Method> voltageMethod_;
    QString reason_;
    bool keep_;
    Running voltage_, current_;
};
