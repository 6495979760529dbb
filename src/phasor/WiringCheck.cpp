/*
 * Runs the wiring check on one phasor model. A Checker walks the elements in a fixed order. It
 * first marks each phase as missing a voltage, carrying current, and judged or not. On three-phase
 * wiring it then looks for swapped and misplaced clamps, then reports reversed ones, then
 * unbalance, a high neutral current and the frequency. The steps share per-phase flags that later
 * steps both read and overwrite. The findings are finally sorted into the order of codes(), then
 * by phase.
 */
#include "WiringCheck.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace {

using Kind = WiringFinding::Kind;
using PhasorAngles::apart;
using PhasorAngles::wrapped;

// A value that would round to zero prints as zero: with one decimal, -0.04 becomes "0.0" rather
// than "-0.0".
QString number(double value, int decimals) {
    // No "-0.0" in a sentence.
    const double shown = std::abs(value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : value;
    return QString::number(shown, 'f', decimals);
}

QString degrees(double value) {
    return number(value, 1) + QStringLiteral("°");
}

QString joined(const QList<double>& values, int decimals) {
    QStringList parts;
    for (double v : values)
        parts << number(v, decimals);
    return parts.join(QStringLiteral(", "));
}

// Largest deviation from the mean, over the mean, in %.
double spreadPercent(const QList<double>& values) {
    // Example: 230, 232 and 228 V have mean 230 and largest deviation 2, so 0.87 %. A mean of zero
    // or less gives 0.
    double sum = 0;
    for (double v : values)
        sum += v;
    const double mean = sum / double(values.size());
    double most = 0;
    for (double v : values)
        most = std::max(most, std::abs(v - mean));
    return mean > 0 ? most / mean * 100.0 : 0.0;
}

// Holds the model and the limits by reference for a single run(). Its parallel flag lists are
// indexed like the model's elements and are filled by classify(), which run() calls before any
// other step.
class Checker {
public:
    Checker(const PhasorModel& model, const WiringLimits& limits)
        : m_(model), limits_(limits), n_(model.elements.size()) {}

    QList<WiringFinding> run() {
        classify();
        leadsAndCurrents();
        directions();
        if (m_.threePhase()) {
            swaps();
            angles();
            unbalance();
        }
        // Reported only after swaps() and angles(). That way a swapped pair, whose reversal
        // swaps() cleared, does not also show as reversed, and a reactive current that angles()
        // turned round does show.
        reportDirections();
        if (m_.hasNeutralCurrent())
            neutral();
        frequency();
        // Stable, so findings with the same code and phase keep the order they were added in; a
        // code's place in codes() decides first, then the phase, with 0 before 1..3.
        std::stable_sort(found_.begin(), found_.end(), [](const auto& a, const auto& b) {
            const qsizetype ca = WiringCheck::codes().indexOf(a.code);
            const qsizetype cb = WiringCheck::codes().indexOf(b.code);
            return ca != cb ? ca < cb : a.phase < b.phase;
        });
        return found_;
    }

private:
    const PhasorElement& e(qsizetype k) const { return m_.elements[k]; }

    void add(const QString& code, int phase, Kind kind, const QString& text,
             QList<WiringFigure> figures) {
        found_ << WiringFinding{code, phase, kind, text, std::move(figures)};
    }

    // Example: voltages 230, 0.4 and 231 give 231 for the second phase.
    double largestOtherVolts(qsizetype k) const {
        double most = 0;
        for (qsizetype j = 0; j < n_; ++j)
            if (j != k)
                most = std::max(most, e(j).volts);
        return most;
    }

    // Missing means below the absolute floor, or below the share of the largest other voltage when
    // some other voltage is present: 0.4 V beside 230 V is under 23 V and missing. Judged needs a
    // voltage, a present current and at least the share of the largest current: beside 100 A, 3 A
    // is under 5 A and not judged.
    void classify() {
        const double largestAmps = m_.largestAmps();
        for (qsizetype k = 0; k < n_; ++k) {
            const double others = largestOtherVolts(k);
            const bool missing = e(k).volts < limits_.voltagePresentVolts ||
                                 (others >= limits_.voltagePresentVolts &&
                                  e(k).volts < limits_.voltageMissingShare * others);
            const bool carries = e(k).amps >= limits_.currentPresentAmps;
            missing_ << missing;
            carries_ << carries;
            judged_ << (!missing && carries &&
                        e(k).amps >= limits_.currentJudgedShare * largestAmps);
            reversed_ << false;
            swapped_ << false;
        }
    }

    void leadsAndCurrents() {
        for (qsizetype k = 0; k < n_; ++k) {
            if (!missing_[k])
                continue;
            const PhasorElement& x = e(k);
            const double others = largestOtherVolts(k);
            // The others' voltage is only quoted when one of them is present; otherwise the
            // sentence names this voltage alone.
            const QString text =
                others >= limits_.voltagePresentVolts
                    ? QStringLiteral("Phase %1 has no voltage: %2 reads %3 V, the others up to "
                                     "%4 V. Is its voltage lead connected?")
                          .arg(x.phase)
                          .arg(x.voltageName, number(x.volts, 1), number(others, 1))
                    : QStringLiteral("Phase %1 has no voltage: %2 reads %3 V. Is its voltage "
                                     "lead connected?")
                          .arg(x.phase)
                          .arg(x.voltageName, number(x.volts, 1));
            add(QStringLiteral("voltage-missing"), x.phase, Kind::Fault, text,
                {{x.voltageName, x.volts, QStringLiteral("V")},
                 {QStringLiteral("others"), others, QStringLiteral("V")}});
            // A current on a phase with no voltage adds a second finding for the same phase.
            if (carries_[k])
                add(QStringLiteral("current-without-voltage"), x.phase, Kind::Fault,
                    QStringLiteral("Phase %1 carries %2 A without a voltage, so its power reads "
                                   "nothing: connect %3 to the conductor its clamp is on.")
                        .arg(x.phase)
                        .arg(number(x.amps, 1), x.voltageName),
                    {{x.currentName, x.amps, QStringLiteral("A")},
                     {x.voltageName, x.volts, QStringLiteral("V")}});
        }
    }

    // Backwards: the current more than 90 degrees from its voltage, unless it is nearly pure
    // reactive and a little noise puts it on either side.
    bool backwards(double loadDegrees) const {
        // Example: at 150 degrees -cos is 0.87, so the current is backwards. At 95 degrees it is
        // 0.09, below the default 0.25, so it is not. With the default, the cut lies near 104.5
        // degrees.
        const double cosine = std::cos(loadDegrees * std::numbers::pi / 180.0);
        return std::abs(loadDegrees) > 90.0 && -cosine >= limits_.directionPowerFactor;
    }

    void directions() {
        // Only judged phases can be reversed; the others keep the false set by classify().
        for (qsizetype k = 0; k < n_; ++k)
            reversed_[k] = judged_[k] && backwards(e(k).loadDegrees());
    }

    void reportDirections() {
        for (qsizetype k = 0; k < n_; ++k) {
            if (!reversed_[k])
                continue;
            const PhasorElement& x = e(k);
            add(QStringLiteral("current-reversed"), x.phase, Kind::Fault,
                QStringLiteral("Phase %1's current runs backwards (Theta %2, %3 kW): its clamp may "
                               "be the wrong way round (its arrow points to the load), unless "
                               "this phase feeds power back.")
                    .arg(x.phase)
                    .arg(degrees(x.theta), number(x.kw, 2)),
                {{QStringLiteral("Theta%1").arg(x.phase), x.theta, QStringLiteral("°")},
                 {QStringLiteral("kW%1").arg(x.phase), x.kw, QStringLiteral("kW")}});
        }
    }

    // Two clamps on each other's phase: with their currents exchanged, every judged phase
    // draws power forwards and the angles agree. Only where something is off without the
    // exchange.
    void swaps() {
        QList<double> load;
        for (qsizetype k = 0; k < n_; ++k)
            load << e(k).loadDegrees();
        // No search when the judged phases already agree as they stand.
        if (agree(load))
            return;
        std::optional<std::pair<qsizetype, qsizetype>> best;
        double bestSpread = 360;
        // Each pair of judged phases is tried with their currents exchanged: phase i's voltage
        // against phase j's current, and the reverse. The pair kept is the one whose exchange
        // leaves every judged phase forwards, with the smallest spread under the limit.
        for (qsizetype i = 0; i < n_; ++i)
            for (qsizetype j = i + 1; j < n_; ++j) {
                if (!judged_[i] || !judged_[j])
                    continue;
                QList<double> exchanged = load;
                exchanged[i] = wrapped(e(i).starDegrees - e(j).currentDegrees);
                exchanged[j] = wrapped(e(j).starDegrees - e(i).currentDegrees);
                const double s = spread(exchanged);
                if (forwards(exchanged) && s < limits_.angleSpreadDegrees && s < bestSpread) {
                    best = std::pair{i, j};
                    bestSpread = s;
                }
            }
        if (!best)
            return;
        const auto [i, j] = *best;
        // A swapped pair loses its reversal, so it is reported once, as swapped, and angles()
        // leaves both phases out.
        swapped_[i] = swapped_[j] = true;
        reversed_[i] = reversed_[j] = false;
        // One finding for each phase of the pair, each naming the other.
        for (const auto& [a, b] : {std::pair{i, j}, std::pair{j, i}})
            add(QStringLiteral("clamps-swapped"), e(a).phase, Kind::Fault,
                QStringLiteral("Phase %1's clamp looks swapped with phase %2's: each current fits "
                               "the other's voltage (Theta %3 and %4).")
                    .arg(e(a).phase)
                    .arg(e(b).phase)
                    .arg(degrees(e(a).theta), degrees(e(b).theta)),
                {{QStringLiteral("Theta%1").arg(e(a).phase), e(a).theta, QStringLiteral("°")},
                 {QStringLiteral("Theta%1").arg(e(b).phase), e(b).theta, QStringLiteral("°")}});
    }

    // The judged phases' angles: every one forwards, all within the spread of each other.
    bool agree(const QList<double>& load) const {
        for (qsizetype k = 0; k < n_; ++k)
            if (judged_[k] && backwards(load[k]))
                return false;
        // With fewer than two judged phases the spread is 0, so they agree unless one is
        // backwards.
        return spread(load) < limits_.angleSpreadDegrees;
    }

    // Every judged phase within 90 degrees of its voltage, as a load draws its current: an
    // exchange that only makes them agree beyond 90 degrees explains nothing.
    bool forwards(const QList<double>& load) const {
        for (qsizetype k = 0; k < n_; ++k)
            if (judged_[k] && std::abs(load[k]) > 90.0)
                return false;
        return true;
    }

    // The widest distance between any two judged phases' load angles; unjudged phases do not
    // count.
    double spread(const QList<double>& load) const {
        double most = 0;
        for (qsizetype i = 0; i < n_; ++i)
            for (qsizetype j = i + 1; j < n_; ++j)
                if (judged_[i] && judged_[j])
                    most = std::max(most, apart(load[i], load[j]));
        return most;
    }

    void angles() {
        // A backwards current is compared the right way round: its direction has its own
        // finding.
        QList<qsizetype> phases;
        QList<double> angle;
        for (qsizetype k = 0; k < n_; ++k) {
            if (!judged_[k] || swapped_[k])
                continue;
            phases << k;
            angle << (reversed_[k] ? wrapped(e(k).loadDegrees() + 180) : e(k).loadDegrees());
        }
        const double limit = limits_.angleSpreadDegrees;
        // A nearly pure reactive current cannot tell its direction by itself; opposite to two
        // phases that agree, and in line with them once turned round, its clamp is reversed.
        if (phases.size() == 3)
            for (qsizetype a = 0; a < 3; ++a) {
                const qsizetype b = (a + 1) % 3, c = (a + 2) % 3;
                const double turned = wrapped(angle[a] + 180);
                // Example with the default 40 degrees: b and c at 10 and 20, a at -165. a is at
                // least 40 from both, and turned round to 15 it lies within 40 of both. So a is
                // marked reversed and taken as 15 from here on.
                if (!reversed_[phases[a]] && apart(angle[b], angle[c]) < limit &&
                    apart(angle[a], angle[b]) >= limit && apart(angle[a], angle[c]) >= limit &&
                    apart(turned, angle[b]) < limit && apart(turned, angle[c]) < limit) {
                    reversed_[phases[a]] = true;
                    angle[a] = turned;
                }
            }
        // A phase is far when it is at least the limit from every other compared phase; a lone
        // phase has nothing to be far from.
        QList<qsizetype> far;
        for (qsizetype a = 0; a < phases.size(); ++a) {
            bool fromAll = phases.size() > 1;
            for (qsizetype b = 0; b < phases.size(); ++b)
                if (a != b && apart(angle[a], angle[b]) < limit)
                    fromAll = false;
            if (fromAll)
                far << a;
        }
        if (far.isEmpty())
            return;
        // The sentences quote each phase's own Theta, not the turned angle used for comparing.
        QList<double> thetas;
        for (qsizetype k : phases)
            thetas << e(k).theta;
        // Example: 10, 15 and 130 degrees leave only the third far, 115 from its nearest, so it
        // alone is named. With two compared phases, or more than one far, a single finding for the
        // whole set lists every Theta instead.
        if (far.size() == 1 && phases.size() == 3) {
            const qsizetype a = far.front();
            const PhasorElement& x = e(phases[a]);
            double nearest = 180;
            QList<double> others;
            for (qsizetype b = 0; b < phases.size(); ++b)
                if (b != a) {
                    nearest = std::min(nearest, apart(angle[a], angle[b]));
                    others << e(phases[b]).theta;
                }
            add(QStringLiteral("angle-implausible"), x.phase, Kind::Fault,
                QStringLiteral("Phase %1's current stands %2 from the others' (Theta %3, the "
                               "others %4°): is its clamp on another phase?")
                    .arg(x.phase)
                    .arg(degrees(nearest), degrees(x.theta), joined(others, 1)),
                {{QStringLiteral("Theta%1").arg(x.phase), x.theta, QStringLiteral("°")},
                 {QStringLiteral("apart"), nearest, QStringLiteral("°")}});
            return;
        }
        QList<WiringFigure> figures;
        for (qsizetype k : phases)
            figures << WiringFigure{QStringLiteral("Theta%1").arg(e(k).phase), e(k).theta,
                                    QStringLiteral("°")};
        add(QStringLiteral("angle-implausible"), 0, Kind::Fault,
            QStringLiteral("The phases' currents stand far apart (Theta %1°): clamps may be on "
                           "other phases.")
                .arg(joined(thetas, 1)),
            figures);
    }

    void unbalance() {
        QList<double> volts, amps;
        bool anyMissing = false;
        // Voltages and currents of all elements count here, judged or not.
        for (qsizetype k = 0; k < n_; ++k) {
            volts << e(k).volts;
            amps << e(k).amps;
            anyMissing = anyMissing || missing_[k];
        }
        // A missing voltage has its own finding; its unbalance would only repeat it.
        if (!anyMissing) {
            const double pct = spreadPercent(volts);
            if (pct > limits_.voltageUnbalancePercent)
                add(QStringLiteral("voltage-unbalance"), 0, Kind::Notice,
                    QStringLiteral("The voltages are %1 % off their mean (more than %2 %): %3 V.")
                        .arg(number(pct, 1), number(limits_.voltageUnbalancePercent, 0),
                             joined(volts, 1)),
                    {{QStringLiteral("unbalance"), pct, QStringLiteral("%")}});
        }
        double sum = 0;
        for (double a : amps)
            sum += a;
        // The current spread is only weighed when the mean current is present. Example: 10, 10 and
        // 16 A have mean 12 and deviation 4, so 33 %, above the default 20 %.
        if (sum / double(amps.size()) >= limits_.currentPresentAmps) {
            const double pct = spreadPercent(amps);
            if (pct > limits_.currentUnbalancePercent)
                add(QStringLiteral("current-unbalance"), 0, Kind::Notice,
                    QStringLiteral("The currents are %1 % off their mean (more than %2 %): %3 A.")
                        .arg(number(pct, 0), number(limits_.currentUnbalancePercent, 0),
                             joined(amps, 1)),
                    {{QStringLiteral("unbalance"), pct, QStringLiteral("%")}});
        }
    }

    void neutral() {
        const double largest = m_.largestAmps();
        const double i4 = m_.neutralAmps;
        // Needs both a present current and more than the share of the largest phase current:
        // beside 20 A, a neutral of 25 A is reported with the default share of 1.0.
        if (i4 < limits_.currentPresentAmps || i4 <= limits_.neutralShare * largest)
            return;
        add(QStringLiteral("neutral-high"), 0, Kind::Notice,
            QStringLiteral("The neutral carries %1 A, more than the largest phase current (%2 A): "
                           "harmonics, or a clamp on the wrong conductor?")
                .arg(number(i4, 1), number(largest, 1)),
            {{QStringLiteral("I4"), i4, QStringLiteral("A")},
             {QStringLiteral("largest"), largest, QStringLiteral("A")}});
    }

    void frequency() {
        // Without a positive frequency in the model, the first phase with a voltage and a positive
        // reading supplies it; once hz is positive, the loop stops changing it.
        double hz = m_.hz;
        bool anyVoltage = false;
        for (qsizetype k = 0; k < n_; ++k) {
            anyVoltage = anyVoltage || !missing_[k];
            if (hz <= 0 && !missing_[k])
                hz = std::max(hz, e(k).hz);
        }
        // Nothing is said when no phase has a voltage or no frequency is known.
        if (!anyVoltage || hz <= 0)
            return;
        // The nearer of 50 and 60 Hz, with 50 on a tie. Example: 52.3 Hz is taken against 50 and,
        // being 2.3 off with the default 1 Hz, is reported as outside 49–51 Hz.
        const double nominal = std::abs(hz - 50) <= std::abs(hz - 60) ? 50 : 60;
        const double tolerance = limits_.frequencyToleranceHz;
        if (std::abs(hz - nominal) <= tolerance)
            return;
        add(QStringLiteral("frequency-off"), 0, Kind::Notice,
            QStringLiteral("The frequency is %1 Hz, outside %2–%3 Hz.")
                .arg(number(hz, 1), number(nominal - tolerance, 0), number(nominal + tolerance, 0)),
            {{QStringLiteral("Hz"), hz, QStringLiteral("Hz")}});
    }

    const PhasorModel& m_;
    const WiringLimits& limits_;
    const qsizetype n_;
    QList<bool> missing_, carries_, judged_, reversed_, swapped_;
    QList<WiringFinding> found_;
};

} // namespace

// run() sorts findings by their position in this list, so this order is the order in which
// findings are listed.
const QStringList& WiringCheck::codes() {
    static const QStringList all{
        QStringLiteral("voltage-missing"),   QStringLiteral("current-without-voltage"),
        QStringLiteral("current-reversed"),  QStringLiteral("clamps-swapped"),
        QStringLiteral("angle-implausible"), QStringLiteral("voltage-unbalance"),
        QStringLiteral("current-unbalance"), QStringLiteral("neutral-high"),
        QStringLiteral("frequency-off"),
    };
    return all;
}

// Builds the model from the reading, then checks it like any other model.
QList<WiringFinding> WiringCheck::check(const LiveReading& reading, const WiringLimits& limits) {
    return check(PhasorModel::of(reading), limits);
}

QList<WiringFinding> WiringCheck::check(const PhasorModel& model, const WiringLimits& limits) {
    return Checker(model, limits).run();
}
