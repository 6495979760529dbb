/*
 * Turns a LiveReading into the choices and texts the live pages show: which page is shown, the
 * wiring, the phase rows, the shown phase, and the THD, harmonic and energy texts. Number
 * formatting is left to DisplayRules. The code here decides which reading fields feed which text,
 * steered by the selector bytes WireType, ViewPhase, AuxItem, HarmonicOrder and HarmonicPhase.
 * Every function works only from its arguments and keeps no state.
 */
#include "PanelRules.h"

#include "DisplayRules.h"

PageChoice PanelRules::choosePage(const LiveReading& reading) {
    // The order decides when several mode bits are set: THD wins over harmonic, and energy never
    // picks a page of its own.
    if (reading.ThdMode)
        return {LivePage::Thd, false};
    if (reading.HarmonicMode)
        return {LivePage::Harmonic, false};
    // The energy flag is carried with the normal page, whose energy block covers the diagram area.
    return {LivePage::Normal, reading.EnergyMode};
}

WiringView PanelRules::wiringFor(std::uint8_t wireType) {
    // The two flags tell whether rows U2 and U3 are shown. For example, 2 gives 3P3W2M with U2
    // shown but not U3. Any value above 3 falls to 3P4W.
    switch (wireType) {
    case 0:
        return {QStringLiteral("1P2W"), false, false, Wiring::P1P2W};
    case 1:
        return {QStringLiteral("1P3W"), true, false, Wiring::P1P3W};
    case 2:
        return {QStringLiteral("3P3W2M"), true, false, Wiring::P3P3W2M};
    case 3:
        return {QStringLiteral("3P3W3M"), true, true, Wiring::P3P3W3M};
    default:
        return {QStringLiteral("3P4W"), true, true, Wiring::P3P4W};
    }
}

QString PanelRules::pictureName(Wiring wiring) {
    switch (wiring) {
    case Wiring::P1P2W:
        return QStringLiteral("P1P2W");
    case Wiring::P1P3W:
        return QStringLiteral("P1P3W");
    case Wiring::P3P3W2M:
        return QStringLiteral("P3P3W2M");
    case Wiring::P3P3W3M:
        return QStringLiteral("P3P3W3M");
    case Wiring::P3P4W:
        // P3P4W breaks out to the return after the switch, so even a value outside the enum still
        // yields a name.
        break;
    }
    return QStringLiteral("P3P4W");
}

PhaseRowTexts PanelRules::phaseRows(const LiveReading& r, const QLocale& locale) {
    PhaseRowTexts rows;
    rows.volts = {DisplayRules::voltage(r.V1, locale), DisplayRules::voltage(r.V2, locale),
                  DisplayRules::voltage(r.V3, locale)};
    rows.amps = {DisplayRules::current(r.I1, locale), DisplayRules::current(r.I2, locale),
                 DisplayRules::current(r.I3, locale)};
    return rows;
}

namespace {
// The values of one phase (or of the totals) as the large labels and the small field use them.
struct PhaseSet {
    float kw, kvar, kva, pf, theta, hz;
};
} // namespace

ShownPhaseTexts PanelRules::shownPhase(const LiveReading& r, const QLocale& locale) {
    ShownPhaseTexts t;
    PhaseSet set{};
    // ViewPhase values 0, 1 and 2 pick phases 1 to 3, and any other value shows the totals.
    // PhaseSet lists theta before hz, so each initializer below follows that order.
    switch (r.ViewPhase) {
    case 0:
        t.UV = DisplayRules::voltage(r.V1, locale);
        t.UA = DisplayRules::current(r.I1, locale);
        set = {r.KW1, r.KVAR1, r.KVA1, r.PF1, r.Theta1, r.Hz1};
        break;
    case 1:
        t.UV = DisplayRules::voltage(r.V2, locale);
        t.UA = DisplayRules::current(r.I2, locale);
        set = {r.KW2, r.KVAR2, r.KVA2, r.PF2, r.Theta2, r.Hz2};
        break;
    case 2:
        t.UV = DisplayRules::voltage(r.V3, locale);
        t.UA = DisplayRules::current(r.I3, locale);
        set = {r.KW3, r.KVAR3, r.KVA3, r.PF3, r.Theta3, r.Hz3};
        break;
    default:
        // The totals have no single voltage or current; the meter shows zeros there.
        t.UV = QStringLiteral("0.0 V");
        t.UA = QStringLiteral("0.0 A");
        set = {r.TKW, r.TKVAR, r.TKVA, r.TPF, r.TTheta, r.Hz};
        break;
    }
    t.P = DisplayRules::activePower(set.kw, locale);
    t.Q = DisplayRules::reactivePower(set.kvar, locale);
    t.S = DisplayRules::apparentPower(set.kva, locale);

    // AuxItem 0, 1 and 2 show the shown phase's power factor, angle and frequency. Any other value
    // shows I4, which is the same whatever ViewPhase selects.
    switch (r.AuxItem) {
    case 0:
        t.smallName = QStringLiteral("PF:");
        t.smallValue = DisplayRules::powerFactor(set.pf, locale);
        break;
    case 1:
        t.smallName = QStringLiteral("\u03B8:");
        t.smallValue = DisplayRules::tenths(set.theta, locale);
        break;
    case 2:
        t.smallName = QStringLiteral("Hz:");
        t.smallValue = DisplayRules::tenths(set.hz, locale);
        break;
    default:
        t.smallName = QStringLiteral("I4A:");
        t.smallValue = DisplayRules::tenths(r.I4, locale);
        break;
    }
    return t;
}

ThdTexts PanelRules::thd(const LiveReading& r, const QLocale& locale) {
    // The first list holds the THDr values (U1 to U3, then I1 to I3) and the second the THDf
    // values. The decoder zeroes whichever of voltage or current the meter did not report.
    const auto f = [&](float count) { return DisplayRules::thd(count, locale); };
    return {{f(r.ThdrU1), f(r.ThdrU2), f(r.ThdrU3), f(r.ThdrI1), f(r.ThdrI2), f(r.ThdrI3)},
            {f(r.ThdfU1), f(r.ThdfU2), f(r.ThdfU3), f(r.ThdfI1), f(r.ThdfI2), f(r.ThdfI3)}};
}

HarmonicTexts PanelRules::harmonic(const LiveReading& r, const QLocale& locale) {
    HarmonicTexts t;
    t.indexCaption = QString::number(r.HarmonicOrder) + QLatin1Char('!');
    // An order or phase outside the lists selects nothing; the rest of the page still follows
    // the meter.
    t.phaseEntry = r.HarmonicPhase < HarmonicPhases ? int(r.HarmonicPhase) : -1;
    // Orders count from 1 and list entries from 0. Order 1 selects entry 0 and order
    // HarmonicOrders the last entry, while order 0 selects nothing.
    t.indexEntry =
        (r.HarmonicOrder >= 1 && r.HarmonicOrder <= HarmonicOrders) ? r.HarmonicOrder - 1 : -1;
    t.P = DisplayRules::activePower(r.HarmP, locale);
    t.Q = DisplayRules::reactivePower(r.HarmQ, locale);
    t.S = DisplayRules::apparentPower(r.HarmS, locale);
    t.PF = DisplayRules::powerFactor(r.HarmPF, locale);

    const auto phase = [&](const char* caption, float v, float vPct, float i, float iPct) {
        return HarmonicPhaseTexts{QLatin1String(caption), DisplayRules::voltage(v, locale),
                                  DisplayRules::harmonicPercent(vPct, locale),
                                  DisplayRules::current(i, locale),
                                  DisplayRules::harmonicPercent(iPct, locale)};
    };
    // A HarmonicPhase above 2 leaves t.phase as default-constructed.
    switch (r.HarmonicPhase) {
    case 0:
        t.phase = phase("U1", r.HarmV1, r.HarmVPct1, r.HarmI1, r.HarmIPct1);
        break;
    case 1:
        t.phase = phase("U2", r.HarmV2, r.HarmVPct2, r.HarmI2, r.HarmIPct2);
        break;
    case 2:
        t.phase = phase("U3", r.HarmV3, r.HarmVPct3, r.HarmI3, r.HarmIPct3);
        break;
    default:
        break;
    }
    return t;
}

EnergyTexts PanelRules::energy(const LiveReading& r, const QLocale& locale) {
    // The start and stop times arrive already formatted by the decoder and are passed on
    // unchanged.
    return {r.EnergyStartText,
            r.EnergyStopText,
            DisplayRules::energyActive(r.EnergyP, locale),
            DisplayRules::energyReactive(r.EnergyQ, locale),
            DisplayRules::energyApparent(r.EnergyS, locale),
            DisplayRules::powerFactor(r.EnergyPF, locale)};
}
