/*
 * Checks the rules that turn a LiveReading into panel texts and choices: which page the mode bits
 * pick, what a wiring byte names and which voltage rows and picture go with it, and how the shown
 * phase, the small field, the harmonic order and phase, THD and energy values are written. Each
 * test fills a reading, calls one PanelRules function and compares the returned texts or flags.
 * The functions get QLocale::c(), so the decimal separator does not depend on the machine.
 * distinctReading gives every phase and the totals their own counts, so a value read from the
 * wrong set fails the comparison.
 */
#include "PanelRules.h"

#include <QTest>

namespace {
// A reading whose phases and totals all differ, so a value taken from the wrong set shows.
LiveReading distinctReading() {
    // The expected texts show the scales. V1 2201 reads "220.1 V" and I1 101 reads "10.1 A", so
    // voltage and current are in tenths. PF1 901 reads "0.901", in thousandths. Hz2 501 reads
    // "50.1" and Theta2 -102 reads "-10.2", both in tenths.
    LiveReading r;
    r.V1 = 2201, r.V2 = 2302, r.V3 = 2403;
    r.I1 = 101, r.I2 = 202, r.I3 = 303;
    r.KW1 = 1001, r.KVAR1 = 1002, r.KVA1 = 1003, r.PF1 = 901, r.Hz1 = 499, r.Theta1 = 101;
    r.KW2 = 2001, r.KVAR2 = -2002, r.KVA2 = 2003, r.PF2 = 902, r.Hz2 = 501, r.Theta2 = -102;
    r.KW3 = 3001, r.KVAR3 = 3002, r.KVA3 = 3003, r.PF3 = -903, r.Hz3 = 502, r.Theta3 = 103;
    // The totals cross the kilo step where the phases do not: TKW 60001 tenths of a watt reads
    // "6.0 kW" and TKVA 70003 reads "7.0 kVa", while TKVAR 4002 stays "400.2 Var".
    r.TKW = 60001, r.TKVAR = 4002, r.TKVA = 70003, r.TPF = 904, r.Hz = 503, r.TTheta = 104;
    r.I4 = 57;
    return r;
}
} // namespace

class PanelRulesTest : public QObject {
    Q_OBJECT
private slots:
    void pageFollowsTheModeBits_data();
    void pageFollowsTheModeBits();
    void wiringChoosesNameRowsAndPicture_data();
    void wiringChoosesNameRowsAndPicture();
    void shownPhaseFillsLargeLabelsAndPowers_data();
    void shownPhaseFillsLargeLabelsAndPowers();
    void smallFieldShowsTheItemOfTheShownSet_data();
    void smallFieldShowsTheItemOfTheShownSet();
    void phaseRowsShowEveryPhase();
    void harmonicListsSelectOnlyEntriesTheyHold_data();
    void harmonicListsSelectOnlyEntriesTheyHold();
    void harmonicPhaseChoosesItsValues_data();
    void harmonicPhaseChoosesItsValues();
    void thdShowsTheSentQuantityAndZerosForTheOther();
    void energyTakesTheTimeTextsAndItsOwnThreshold();
};

void PanelRulesTest::pageFollowsTheModeBits_data() {
    QTest::addColumn<bool>("thd");
    QTest::addColumn<bool>("harmonic");
    QTest::addColumn<bool>("energy");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("energyShown");
    const int N = int(LivePage::Normal), T = int(LivePage::Thd), H = int(LivePage::Harmonic);
    // The rows give the precedence THD over harmonic over normal. The energy block is shown only
    // on the normal page, so any other mode bit hides it.
    QTest::newRow("none") << false << false << false << N << false;
    QTest::newRow("energy") << false << false << true << N << true;
    QTest::newRow("harmonic") << false << true << false << H << false;
    QTest::newRow("harmonic+energy") << false << true << true << H << false;
    QTest::newRow("thd") << true << false << false << T << false;
    QTest::newRow("thd+energy") << true << false << true << T << false;
    QTest::newRow("thd+harmonic: THD wins") << true << true << false << T << false;
    QTest::newRow("all three") << true << true << true << T << false;
}

void PanelRulesTest::pageFollowsTheModeBits() {
    QFETCH(bool, thd);
    QFETCH(bool, harmonic);
    QFETCH(bool, energy);
    QFETCH(int, page);
    QFETCH(bool, energyShown);
    LiveReading r;
    r.ThdMode = thd;
    r.HarmonicMode = harmonic;
    r.EnergyMode = energy;
    // MaxHold is set in every row, so a page that changed with it would fail all rows at once.
    r.MaxHold = true; // has no say in the page
    // The page and the energy flag are compared together as one PageChoice, so PageChoice must
    // support ==.
    QCOMPARE(PanelRules::choosePage(r), (PageChoice{LivePage(page), energyShown}));
}

void PanelRulesTest::wiringChoosesNameRowsAndPicture_data() {
    QTest::addColumn<int>("wireType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("u2");
    QTest::addColumn<bool>("u3");
    QTest::addColumn<QString>("picture");
    // Wire types 0 to 4 each have their own name, and any larger byte (7, 255) falls back to 3P4W.
    // The U2 row shows from type 1 up and the U3 row only from type 3 up. The picture name is "P"
    // followed by the wire name.
    QTest::newRow("0") << 0 << "1P2W" << false << false << "P1P2W";
    QTest::newRow("1") << 1 << "1P3W" << true << false << "P1P3W";
    QTest::newRow("2") << 2 << "3P3W2M" << true << false << "P3P3W2M";
    QTest::newRow("3") << 3 << "3P3W3M" << true << true << "P3P3W3M";
    QTest::newRow("4") << 4 << "3P4W" << true << true << "P3P4W";
    QTest::newRow("7 counts as 3P4W") << 7 << "3P4W" << true << true << "P3P4W";
    QTest::newRow("255") << 255 << "3P4W" << true << true << "P3P4W";
}

void PanelRulesTest::wiringChoosesNameRowsAndPicture() {
    QFETCH(int, wireType);
    QFETCH(QString, name);
    QFETCH(bool, u2);
    QFETCH(bool, u3);
    QFETCH(QString, picture);
    const WiringView view = PanelRules::wiringFor(std::uint8_t(wireType));
    QCOMPARE(view.wireText, name);
    QCOMPARE(view.u2Shown, u2);
    QCOMPARE(view.u3Shown, u3);
    QCOMPARE(PanelRules::pictureName(view.picture), picture);
}

// ViewPhase 0 to 2 picks a phase. 3 and any other value picks the totals, whose voltage and
// current read "0.0".
void PanelRulesTest::shownPhaseFillsLargeLabelsAndPowers_data() {
    QTest::addColumn<int>("viewPhase");
    QTest::addColumn<QStringList>("uvUaPQS");
    QTest::newRow("phase 1") << 0
                             << QStringList{"220.1 V", "10.1 A", "100.1 W", "100.2 Var",
                                            "100.3 VA"};
    QTest::newRow("phase 2") << 1
                             << QStringList{"230.2 V", "20.2 A", "200.1 W", "-200.2 Var",
                                            "200.3 VA"};
    QTest::newRow("phase 3") << 2
                             << QStringList{"240.3 V", "30.3 A", "300.1 W", "300.2 Var",
                                            "300.3 VA"};
    // Worked: TKW 60001 is 6000.1 W and reads "6.0 kW", TKVA 70003 reads "7.0 kVa" with the unit
    // spelled as the code writes it, and TKVAR 4002 stays below the kilo step as "400.2 Var".
    QTest::newRow("totals") << 3 << QStringList{"0.0 V", "0.0 A", "6.0 kW", "400.2 Var", "7.0 kVa"};
    QTest::newRow("any other is totals")
        << 200 << QStringList{"0.0 V", "0.0 A", "6.0 kW", "400.2 Var", "7.0 kVa"};
}

void PanelRulesTest::shownPhaseFillsLargeLabelsAndPowers() {
    QFETCH(int, viewPhase);
    QFETCH(QStringList, uvUaPQS);
    LiveReading r = distinctReading();
    r.ViewPhase = std::uint8_t(viewPhase);
    const ShownPhaseTexts t = PanelRules::shownPhase(r, QLocale::c());
    QCOMPARE((QStringList{t.UV, t.UA, t.P, t.Q, t.S}), uvUaPQS);
}

// AuxItem 0 is the power factor in three decimals, 1 is the angle, 2 is the frequency, and 3 or
// any other value is I4. The PF, angle and frequency follow ViewPhase; I4 does not.
void PanelRulesTest::smallFieldShowsTheItemOfTheShownSet_data() {
    QTest::addColumn<int>("auxItem");
    QTest::addColumn<int>("viewPhase");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("PF of phase 1") << 0 << 0 << "PF:"
                                   << "0.901";
    QTest::newRow("PF of phase 3") << 0 << 2 << "PF:"
                                   << "-0.903";
    QTest::newRow("PF of the totals") << 0 << 3 << "PF:"
                                      << "0.904";
    // U+03B8 is the Greek small theta, written before the colon.
    QTest::newRow("angle of phase 2") << 1 << 1 << QString::fromUtf8("\u03B8:") << "-10.2";
    QTest::newRow("angle of the totals") << 1 << 3 << QString::fromUtf8("\u03B8:") << "10.4";
    QTest::newRow("frequency of phase 2") << 2 << 1 << "Hz:"
                                          << "50.1";
    QTest::newRow("frequency of the totals") << 2 << 3 << "Hz:"
                                             << "50.3";
    QTest::newRow("neutral current") << 3 << 0 << "I4A:"
                                     << "5.7";
    // This row pairs item 9 with phase 2 to show that I4 reads the neutral current whatever phase
    // is shown.
    QTest::newRow("any other item is I4") << 9 << 2 << "I4A:"
                                          << "5.7";
}

void PanelRulesTest::smallFieldShowsTheItemOfTheShownSet() {
    QFETCH(int, auxItem);
    QFETCH(int, viewPhase);
    QFETCH(QString, name);
    QFETCH(QString, value);
    LiveReading r = distinctReading();
    r.AuxItem = std::uint8_t(auxItem);
    r.ViewPhase = std::uint8_t(viewPhase);
    const ShownPhaseTexts t = PanelRules::shownPhase(r, QLocale::c());
    QCOMPARE(t.smallName, name);
    QCOMPARE(t.smallValue, value);
}

void PanelRulesTest::phaseRowsShowEveryPhase() {
    // phaseRows ignores ViewPhase and always writes all three phases, so no phase is set on the
    // reading here.
    const PhaseRowTexts rows = PanelRules::phaseRows(distinctReading(), QLocale::c());
    QCOMPARE(rows.volts, (std::array<QString, 3>{"220.1 V", "230.2 V", "240.3 V"}));
    QCOMPARE(rows.amps, (std::array<QString, 3>{"10.1 A", "20.2 A", "30.3 A"}));
}

void PanelRulesTest::harmonicListsSelectOnlyEntriesTheyHold_data() {
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("phase");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("indexEntry");
    QTest::addColumn<int>("phaseEntry");
    // Order n selects list entry n-1 for orders 1 to 63, and 0 or 64 selects none (-1). Phases 0
    // to 2 select their own entry and 3 selects none. The caption keeps the order followed by "!"
    // even when nothing is selected.
    QTest::newRow("order 0 selects nothing") << 0 << 0 << "0!" << -1 << 0;
    QTest::newRow("order 1") << 1 << 1 << "1!" << 0 << 1;
    QTest::newRow("order 5") << 5 << 2 << "5!" << 4 << 2;
    QTest::newRow("order 63 is the last entry") << 63 << 0 << "63!" << 62 << 0;
    QTest::newRow("order 64 selects nothing") << 64 << 0 << "64!" << -1 << 0;
    QTest::newRow("phase 3 selects nothing") << 7 << 3 << "7!" << 6 << -1;
}

void PanelRulesTest::harmonicListsSelectOnlyEntriesTheyHold() {
    QFETCH(int, order);
    QFETCH(int, phase);
    QFETCH(QString, caption);
    QFETCH(int, indexEntry);
    QFETCH(int, phaseEntry);
    LiveReading r;
    r.HarmonicOrder = std::uint8_t(order);
    r.HarmonicPhase = std::uint8_t(phase);
    // HarmP 10001 reads "1.0 kW" while HarmQ 10000 reads "1000.0 Var", so the kilo step starts
    // just above 1000.0. HarmS -5 keeps its sign as "-0.5 VA".
    r.HarmP = 10001, r.HarmQ = 10000, r.HarmS = -5, r.HarmPF = 931;
    const HarmonicTexts t = PanelRules::harmonic(r, QLocale::c());
    QCOMPARE(t.indexCaption, caption);
    QCOMPARE(t.indexEntry, indexEntry);
    QCOMPARE(t.phaseEntry, phaseEntry);
    // The values are written whatever the lists can show.
    QCOMPARE((QStringList{t.P, t.Q, t.S, t.PF}),
             (QStringList{"1.0 kW", "1000.0 Var", "-0.5 VA", "0.931"}));
}

void PanelRulesTest::harmonicPhaseChoosesItsValues_data() {
    QTest::addColumn<int>("phase");
    QTest::addColumn<QStringList>("captionAndValues");
    // Voltage and current are in tenths and their percentages in hundredths: HarmVPct1 11 reads
    // "0.11 %".
    QTest::newRow("U1") << 0 << QStringList{"U1", "1.1 V", "0.11 %", "1.2 A", "0.12 %"};
    QTest::newRow("U2") << 1 << QStringList{"U2", "2.1 V", "0.21 %", "2.2 A", "0.22 %"};
    QTest::newRow("U3") << 2 << QStringList{"U3", "3.1 V", "0.31 %", "3.2 A", "0.32 %"};
    // An empty list marks the row where no phase values are expected; the test then only checks
    // that phase is empty.
    QTest::newRow("other keeps the frame") << 3 << QStringList{};
}

void PanelRulesTest::harmonicPhaseChoosesItsValues() {
    QFETCH(int, phase);
    QFETCH(QStringList, captionAndValues);
    LiveReading r;
    r.HarmonicOrder = 3;
    r.HarmonicPhase = std::uint8_t(phase);
    r.HarmV1 = 11, r.HarmVPct1 = 11, r.HarmI1 = 12, r.HarmIPct1 = 12;
    r.HarmV2 = 21, r.HarmVPct2 = 21, r.HarmI2 = 22, r.HarmIPct2 = 22;
    r.HarmV3 = 31, r.HarmVPct3 = 31, r.HarmI3 = 32, r.HarmIPct3 = 32;
    const HarmonicTexts t = PanelRules::harmonic(r, QLocale::c());
    if (captionAndValues.isEmpty()) {
        QVERIFY(!t.phase.has_value());
        return;
    }
    QVERIFY(t.phase.has_value());
    QCOMPARE((QStringList{t.phase->caption, t.phase->voltage, t.phase->voltPercent,
                          t.phase->current, t.phase->currentPercent}),
             captionAndValues);
}

void PanelRulesTest::thdShowsTheSentQuantityAndZerosForTheOther() {
    LiveReading r;
    // THD counts are in hundredths: 325 reads "3.25", 1 reads "0.01" and 10000 reads "100.00".
    // Only the voltage fields are set, so the last three texts of each array read "0.00".
    r.ThdrU1 = 325, r.ThdrU2 = 1, r.ThdrU3 = 10000;
    r.ThdfU1 = 327, r.ThdfU2 = 0, r.ThdfU3 = 99;
    const ThdTexts t = PanelRules::thd(r, QLocale::c());
    QCOMPARE(t.thdr, (std::array<QString, 6>{"3.25", "0.01", "100.00", "0.00", "0.00", "0.00"}));
    QCOMPARE(t.thdf, (std::array<QString, 6>{"3.27", "0.00", "0.99", "0.00", "0.00", "0.00"}));
}

void PanelRulesTest::energyTakesTheTimeTextsAndItsOwnThreshold() {
    LiveReading r;
    // Energy has its own threshold: P 999 stays "999.0 W", but Q 1001 becomes "1.001 kVar" and S
    // 123456 becomes "123.456 kVa". Energy uses three decimals in kilo units, unlike the live
    // powers.
    r.EnergyP = 999, r.EnergyQ = 1001, r.EnergyS = 123456, r.EnergyPF = 942;
    r.EnergyStartText = QStringLiteral("StartTime : 2016\\05\\24  15:30:52");
    r.EnergyStopText = QStringLiteral("StopTime : 2016\\01\\02  03:04:05");
    const EnergyTexts t = PanelRules::energy(r, QLocale::c());
    QCOMPARE((QStringList{t.start, t.stop, t.P, t.Q, t.S, t.PF}),
             (QStringList{r.EnergyStartText, r.EnergyStopText, "999.0 W", "1.001 kVar",
                          "123.456 kVa", "0.942"}));
}

// No QApplication is created, because the rules are pure functions of the reading and a locale.
QTEST_APPLESS_MAIN(PanelRulesTest)
#include "tst_PanelRules.moc"
