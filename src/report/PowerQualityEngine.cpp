/*
 * Runs one pass of a recording through the power quality figures. The constructor settles the
 * nominal voltage, frequency, demand block and target power factor from the setup, writing a note
 * for each setting it cannot use, and picks the unbalance method from the wiring. add() turns each
 * row into a RowView (timeline step, local time, per-phase volts, supply-absent flag, voltage
 * unbalance) and hands that same view to the EN 50160 assessment, the event detector, the demand
 * meter and the phase balance, while the frequency and per-quantity summaries take the raw row.
 * finish() gathers their results once into result_, after which add() ignores rows, and appends
 * the notes a reader needs.
 */
#include "PowerQualityEngine.h"

#include "ReportText.h"
#include "WiringPhases.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double SupplyAbsentShare = 0.05;
// Mean voltages further than this from the nominal point at a wrong nominal, not at the supply.
constexpr double NominalDoubtShare = 0.25;

// Gives the sentence shown when no voltage unbalance can be reported. Any named wiring other than
// 3P3W2M, 3P3W3M and 3P4W falls through to the single-phase text.
QString noUnbalanceReason(const std::optional<Wiring>& wiring) {
    if (!wiring)
        return QStringLiteral("Fewer than three phase voltages were read: no unbalance.");
    if (*wiring == Wiring::P3P3W2M)
        return QStringLiteral("3P3W2M measures two of the three line voltages and currents: "
                              "their unbalance cannot be told.");
    if (*wiring == Wiring::P3P3W3M || *wiring == Wiring::P3P4W)
        return QStringLiteral("No row had all three phases readable.");
    return QStringLiteral("Single-phase wiring (%1): no three-phase unbalance.")
        .arg(WiringPhases::name(*wiring));
}

// Numbers the counted phases from 1, so {true, false, true} gives "1, 3". An all-false array gives
// "none".
QString phaseList(const std::array<bool, ReportRow::PhaseCount>& phases) {
    QStringList names;
    for (std::size_t p = 0; p < phases.size(); ++p)
        if (phases[p])
            names << QString::number(p + 1);
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}
} // namespace

PowerQualityEngine::PowerQualityEngine(const ReportSetup& setup)
    : setup_(setup), clock_(setup.zone), timeline_(setup.intervalMs),
      summaries_(setup.percentiles) {
    // With no wiring named, the default nominal is taken as for 3P4W. A positive chosen nominal
    // overrides it; a zero or negative one is only noted, and the default is kept.
    const Wiring assumed = setup_.wiring.value_or(Wiring::P3P4W);
    nominalVoltage_ = WiringPhases::defaultNominal(assumed);
    if (setup_.nominalVoltage && *setup_.nominalVoltage > 0)
        nominalVoltage_ = *setup_.nominalVoltage;
    else if (setup_.nominalVoltage)
        notes_ << QStringLiteral("A nominal voltage of %1 V cannot be used; %2 V is.")
                      .arg(*setup_.nominalVoltage)
                      .arg(nominalVoltage_);
    // Written as !(x > 0) so that NaN is rejected along with zero and negative values. Resetting
    // the optional makes finish() take the frequency from the readings.
    if (setup_.nominalFrequency && !(*setup_.nominalFrequency > 0)) {
        notes_ << QStringLiteral("A nominal frequency of %1 Hz cannot be used; it is taken from "
                                 "the readings.")
                      .arg(*setup_.nominalFrequency);
        setup_.nominalFrequency.reset();
    }
    // Only 15, 30 or 60 minutes pass. Any other value falls back to 15 before the demand meter is
    // built below.
    if (!isDemandBlock(setup_.demandBlockMinutes)) {
        notes_ << QStringLiteral("Demand blocks of %1 min cannot be used; 15 min are.")
                      .arg(setup_.demandBlockMinutes);
        setup_.demandBlockMinutes = 15;
    }
    // The target must lie in (0, 1]; NaN fails this test too.
    if (!(setup_.targetPf > 0 && setup_.targetPf <= 1)) {
        notes_ << QStringLiteral("A target power factor of %1 cannot be used; 0.95 is.")
                      .arg(setup_.targetPf);
        setup_.targetPf = 0.95;
    }

    // A named wiring fixes the counted phases for the whole recording. An unnamed one starts with
    // none counted, and add() switches phases on as their readings appear.
    if (setup_.wiring) {
        counted_ = WiringPhases::counted(*setup_.wiring);
        // Only 3P3W3M and 3P4W get a method, so other named wirings leave unbalance_ empty and
        // add() never computes one for them. An unnamed wiring is treated like 3P4W.
        if (*setup_.wiring == Wiring::P3P3W3M)
            unbalance_ = Unbalance::Method::LineVoltageSequence;
        else if (*setup_.wiring == Wiring::P3P4W)
            unbalance_ = Unbalance::Method::DeviationFromMean;
    } else {
        unbalance_ = Unbalance::Method::DeviationFromMean;
    }
    const QString reason = noUnbalanceReason(setup_.wiring);
    const bool singlePhase =
        setup_.wiring && (*setup_.wiring == Wiring::P1P2W || *setup_.wiring == Wiring::P1P3W);
    // The sub-assessments are emplaced only after every setting has been corrected, so each is
    // built from the values that finish() reports.
    en50160_.emplace(nominalVoltage_, setup_.nominalFrequency, unbalance_, !singlePhase, reason);
    events_.emplace(nominalVoltage_);
    demand_.emplace(setup_.demandBlockMinutes);
    balance_.emplace(unbalance_, reason, setup_.percentiles);
}

void PowerQualityEngine::add(const ReportRow& row) {
    // Rows added after finish() are dropped, because result_ is already set.
    if (result_)
        return;
    const double absentBelow = nominalVoltage_ * SupplyAbsentShare;
    // A phase counts from its first reading above the supply-absent level and is never switched
    // off. A later row can therefore add a phase but cannot remove one.
    if (!setup_.wiring)
        for (std::size_t p = 0; p < counted_.size(); ++p) {
            const double v = row.value(ReportRow::Voltage[p]);
            if (!counted_[p] && !std::isnan(v) && v > absentBelow)
                counted_[p] = true;
        }

    RowView view(row);
    view.step = timeline_.advance(row.timeMs);
    view.localMs = clock_.localMs(row.timeMs);
    view.intervalMs = timeline_.intervalMs();
    view.counted = counted_;
    bool any = false, allAbsent = true, allRead = true;
    for (std::size_t p = 0; p < counted_.size(); ++p) {
        // Uncounted phases get NaN, so no consumer of the view sees their voltages.
        const double v = counted_[p] ? row.value(ReportRow::Voltage[p])
                                     : std::numeric_limits<double>::quiet_NaN();
        view.volts[p] = v;
        if (!counted_[p])
            continue;
        any = true;
        allRead = allRead && !std::isnan(v);
        // allAbsent needs every counted phase to be readable and below the level. At 230 V,
        // readings of 3, 2 and 4 V mark the supply absent, but 3 V, NaN and 4 V do not.
        allAbsent = allAbsent && !std::isnan(v) && v < absentBelow;
    }
    // any guards the case where no phase counts yet, in which allAbsent would stay true with
    // nothing checked. Unbalance also needs all phases counted and readable.
    view.supplyAbsent = any && allAbsent;
    // Without a supply the few volts left say nothing about its balance.
    if (unbalance_ && any && allRead && !view.supplyAbsent &&
        std::all_of(counted_.begin(), counted_.end(), [](bool c) { return c; }))
        view.voltageUnbalancePct =
            Unbalance::pct(*unbalance_, view.volts[0], view.volts[1], view.volts[2]);

    frequency_.add(row.value(ReportRow::Frequency));
    en50160_->add(view);
    events_->add(view);
    demand_->add(view);
    balance_->add(view);
    // The summaries take the raw row, so voltages of uncounted phases are still tallied here and
    // are only dropped in finish() through counted_.
    summaries_.add(row);
}

PowerQualityResult PowerQualityEngine::finish() {
    // A second call returns a copy of the stored figures without finishing the sub-assessments
    // again.
    if (result_)
        return *result_;
    PowerQualityResult& r = result_.emplace();
    const qint64 interval = timeline_.intervalMs();

    r.wiring = setup_.wiring;
    r.phases = counted_;
    r.nominalVoltage = nominalVoltage_;
    // Only a positive chosen nominal is reported as chosen; a rejected one is reported as coming
    // from the wiring.
    r.nominalVoltageChosen = setup_.nominalVoltage && *setup_.nominalVoltage > 0;
    r.nominalVoltageKind = WiringPhases::voltageKind(setup_.wiring.value_or(Wiring::P3P4W));
    r.nominalFrequencyChosen = setup_.nominalFrequency.has_value();
    // Without a usable setting, the frequency chosen from the readings is used. It must be set
    // here, before the EN 50160 finish below is judged against it.
    r.nominalFrequency = setup_.nominalFrequency.value_or(frequency_.chosen());
    r.frequencyReadings = frequency_.count();
    r.targetPf = setup_.targetPf;

    r.rows = timeline_.rows();
    r.firstMs = timeline_.earliestMs();
    r.lastMs = timeline_.latestMs();
    r.intervalMs = interval;
    r.intervalGiven = timeline_.intervalGiven();
    r.gaps = timeline_.gaps();
    r.timeWentBack = timeline_.timeWentBack();

    r.en50160 = en50160_->finish(r.nominalFrequency, interval);
    r.events = events_->finish(interval);
    r.demand = demand_->finish(interval);
    r.balance = balance_->finish();
    r.quantities = summaries_.finish(counted_);

    r.powerFactor.targetPf = setup_.targetPf;
    r.powerFactor.energyWeighted = PowerFactor::energyWeighted(r.demand.pfKwh, r.demand.pfKvarh);
    // A negative reactive energy over the recording marks the power factor as leading.
    r.powerFactor.leading = r.demand.pfKvarh < 0;
    // A capacitor size is given only when the demand meter found a peak.
    if (r.demand.peakKw)
        r.powerFactor.capacitorKvar = PowerFactor::capacitorKvar(*r.demand.peakKw, r.demand.pfKwh,
                                                                 r.demand.pfKvarh, setup_.targetPf);

    r.notes = notes_;
    if (!setup_.wiring)
        r.notes << QStringLiteral("The recording does not name its wiring: phases %1 count, as "
                                  "their voltages were read above 5 % of the nominal.")
                       .arg(phaseList(counted_));
    // This is the mean of all counted-phase voltage readings, weighted by count. A mean of 228 V
    // over 100 readings and 232 V over 300 gives (22800 + 69600) / 400 = 231 V.
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t p = 0; p < counted_.size(); ++p)
        if (const auto& s = r.quantities[std::size_t(ReportRow::Voltage[p])].summary; s) {
            sum += s->mean * double(s->count);
            n += s->count;
        }
    // The note is added when that mean lies more than 25 % from the nominal; at 230 V that means
    // outside 172.5 to 287.5 V, as with a mean of 400 V.
    if (n > 0 && std::abs(sum / double(n) - nominalVoltage_) > NominalDoubtShare * nominalVoltage_)
        r.notes << QStringLiteral("The voltages read (mean %1 V) lie far from the nominal %2 V: "
                                  "check the nominal voltage (line-to-line for 3P3W wirings, "
                                  "phase-to-neutral otherwise).")
                       .arg(ReportText::number(sum / double(n), 1))
                       .arg(nominalVoltage_);
    // The note about the interval is written only when the interval was inferred and a positive
    // step was found.
    if (!r.intervalGiven && interval > 0)
        r.notes << QStringLiteral("The recording does not give its interval: %1, the shortest "
                                  "step between two rows, is taken.")
                       .arg(ReportText::duration(double(interval) / 1000));
    if (r.gaps > 0)
        r.notes << QStringLiteral("The data breaks off %1 time(s) (a step of more than %2): the "
                                  "missing time counts as neither load nor supply.")
                       .arg(r.gaps)
                       .arg(ReportText::duration(double(timeline_.gapThresholdMs()) / 1000));
    if (r.timeWentBack > 0)
        r.notes << QStringLiteral("The time goes back %1 time(s) between two rows: each is "
                                  "taken as a break in the data.")
                       .arg(r.timeWentBack);
    return r;
}
