/*
 * Unit tests drive a MeterModel through its answer() and feed() entry points with byte frames
 * built by frame() and keyFrame(), and read each reply back at fixed offsets through FrameReader.
 * Every test builds its own Fixture, whose model takes its time from a QDateTime the test moves by
 * hand, so clock, energy and BCD answers come out exactly. Key frames change the model's state
 * (wiring, page, harmonic selection, hold, MAX) without answering, and a following live request
 * shows the effect in the 141-byte live frame. Data-driven tests pair a _data table with a body
 * through QFETCH, and setNoise(0) is used wherever two frames must match exactly.
 */
#include "FrameReader.h"
#include "MeterModel.h"

#include <QTest>
#include <cmath>

using Fault = MeterModel::Fault;

// A model on a clock the test moves by hand.
struct Fixture {
    // The energy and clock tests compare BCD bytes against this exact instant, so changing it
    // means changing their expected hex.
    QDateTime now{QDate(2016, 5, 24), QTime(15, 30, 52)};
    // The lambda captures this, so the model reads now afresh on each call and sees every later
    // change the test makes to it.
    MeterModel model{[this] { return now; }};

    // Gives an empty array when the model sends no reply, so a silent command and an empty answer
    // look the same here.
    QByteArray ask(const QByteArray& f) {
        const auto reply = model.answer(f);
        return reply ? reply->bytes : QByteArray();
    }
    // Requests the live frame; under a fault that leaves it unanswered this wraps an empty array.
    FrameReader live() { return FrameReader{ask(frame('E', 1))}; }
    // Each key frame must get no reply. QVERIFY returns only from press, so a failed check is
    // recorded but the caller goes on.
    void press(std::uint32_t mask, int times = 1) {
        for (int k = 0; k < times; ++k)
            QVERIFY(!model.answer(keyFrame(mask)));
    }
};

class MeterModelTest : public QObject {
    Q_OBJECT
private slots:
    void liveFrameCarriesItsMarksAndState();
    void valuesLookLikeARealInstallation();
    void wiringZeroesTheUnusedPhases_data();
    void wiringZeroesTheUnusedPhases();
    void capacitiveAndExportingLoadsSetTheSignBits();
    void hookupMistakesMoveTheMeasuredCurrents_data();
    void hookupMistakesMoveTheMeasuredCurrents();
    void hookupMistakesAreReadFromTheirNames_data();
    void hookupMistakesAreReadFromTheirNames();
    void twoWattmetersTakeTheirAnglesAgainstLine3();
    void keysChangeWhatTheMeterShows_data();
    void keysChangeWhatTheMeterShows();
    void modeBitsFollowThePage_data();
    void modeBitsFollowThePage();
    void thdPageReportsTheChosenQuantity();
    void harmonicPageShowsTheSelectedOrder();
    void harmonicSelectionIgnoresValuesOutOfRange();
    void energyPageCountsFromItsStartTime();
    void holdFreezesTheValues();
    void maxKeepsTheLargestValuesUntilLeft();
    void clockAnswersInBcdAndRunsOn();
    void clockSetIgnoresBytesThatAreNotBcd();
    void intervalIsReadAndStored();
    void commandsWithoutAnswerStaySilent();
    void feedFindsFramesInAnySplit();
    void faultsChangeTheAnswers_data();
    void faultsChangeTheAnswers();
    void stallCutsOnlyTheRecordSetDownload();
};

// State right after construction: byte 1 is the wiring (4), bytes 2 and 3 start at 0, the harmonic
// order at byte 94 is 1, its phase at byte 95 is 0 and the mode byte 138 is clear.
void MeterModelTest::liveFrameCarriesItsMarksAndState() {
    Fixture t;
    const FrameReader r = t.live();
    QCOMPARE(r.f.size(), 141);
    QCOMPARE(r.byte(0), 0x45);
    QCOMPARE(r.byte(139), 0x55);
    QCOMPARE(r.byte(140), 0xAA);
    QCOMPARE(r.byte(1), 4); // 3P4W at start
    QCOMPARE(r.byte(2), 0);
    QCOMPARE(r.byte(3), 0);
    QCOMPARE(r.byte(94), 1);
    QCOMPARE(r.byte(95), 0);
    QCOMPARE(r.byte(138), 0);
}

// Checks each of the three phases for physical consistency, then the totals that phase(3) reads.
void MeterModelTest::valuesLookLikeARealInstallation() {
    Fixture t;
    const FrameReader r = t.live();
    for (int k = 0; k < 3; ++k) {
        const auto ph = r.phase(k);
        QVERIFY2(ph.v > 2200 && ph.v < 2400, qPrintable(QString::number(ph.v)));
        QVERIFY(ph.i > 10 && ph.i < 500);
        QVERIFY(ph.hz > 495 && ph.hz < 505);
        QVERIFY(std::abs(ph.pf) > 500 &&
                std::abs(ph.pf) < 1000); // a real load, not purely resistive
        // Apparent power is V times I (0.1 V x 0.1 A = 0.01 VA; counts are 0.1 VA).
        QVERIFY(std::abs(ph.s - ph.v * ph.i / 10) < ph.s * 0.01);
        // P, Q and S form the power triangle, and PF is P over S.
        QVERIFY(std::abs(std::hypot(ph.p, ph.q) - ph.s) < ph.s * 0.01);
        // PF is held in thousandths: P at 0.9 of S gives 900.
        QVERIFY(std::abs(std::abs(ph.p) / ph.s * 1000 - std::abs(ph.pf)) < 5);
        // Theta is in tenths of a degree: 258 is 25.8 degrees, whose cosine 0.900 matches a PF of
        // 900.
        QVERIFY(std::abs(std::cos(std::abs(ph.theta) / 10 * M_PI / 180) * 1000 - std::abs(ph.pf)) <
                5);
    }
    const auto total = r.phase(3);
    // Each phase is rounded on its own, so the total may differ from their sum by a few counts.
    QVERIFY(std::abs(total.p - (r.phase(0).p + r.phase(1).p + r.phase(2).p)) <= 3);
    QVERIFY(std::abs(total.q - (r.phase(0).q + r.phase(1).q + r.phase(2).q)) <= 3);
    QVERIFY(total.hz > 495 && total.hz < 505);
    QVERIFY(r.u16(92) > 0); // unbalanced loads leave a neutral current

    // A little noise: two frames are not byte for byte the same.
    QVERIFY(t.live().f != t.live().f);
}

// Each row gives the wiring code that byte 1 reports, which of the three phases carry values,
// whether voltages are line to line (about 400 V) and whether a neutral current is reported.
void MeterModelTest::wiringZeroesTheUnusedPhases_data() {
    QTest::addColumn<int>("wiring");
    QTest::addColumn<QList<bool>>("used");
    QTest::addColumn<bool>("lineVoltage");
    QTest::addColumn<bool>("neutral");
    QTest::newRow("1P2W") << 0 << QList<bool>{true, false, false} << false << false;
    QTest::newRow("1P3W") << 1 << QList<bool>{true, true, false} << false << false;
    QTest::newRow("3P3W2M") << 2 << QList<bool>{true, true, false} << true << false;
    QTest::newRow("3P3W3M") << 3 << QList<bool>{true, true, true} << true << false;
    QTest::newRow("3P4W") << 4 << QList<bool>{true, true, true} << false << true;
}

void MeterModelTest::wiringZeroesTheUnusedPhases() {
    QFETCH(int, wiring);
    QFETCH(QList<bool>, used);
    QFETCH(bool, lineVoltage);
    QFETCH(bool, neutral);
    Fixture t;
    // Reached with the WIRING key, which steps 3P4W -> 1P2W -> 1P3W -> ...
    t.press(MeterModel::KeyWiring, (wiring + 1) % 5);
    const FrameReader r = t.live();
    QCOMPARE(int(r.byte(1)), wiring);
    for (int k = 0; k < 3; ++k) {
        const auto ph = r.phase(k);
        // Phase blocks are 19 bytes from byte 16, so phase 3's starts at 54; their last bytes, 34,
        // 53 and 72, hold the sign bits.
        const QByteArray block = r.f.mid(16 + 19 * k, 19);
        if (!used[k]) {
            // Voltage sits at u16(4 + 4k) and current at u16(6 + 4k), both zero on an unused
            // phase.
            QCOMPARE(r.u16(4 + 4 * k), 0);
            QCOMPARE(r.u16(6 + 4 * k), 0);
            QCOMPARE(block, QByteArray(19, 0));
            continue;
        }
        // Line to line is about 230 V x 1.732 = 398 V, or 3980 counts, inside 3800 to 4200.
        if (lineVoltage)
            QVERIFY2(ph.v > 3800 && ph.v < 4200, qPrintable(QString::number(ph.v)));
        else
            QVERIFY(ph.v > 2200 && ph.v < 2400);
        QVERIFY(ph.i > 0 && ph.s > 0);
    }
    // Only the 3P4W row expects a neutral current.
    QCOMPARE(r.u16(92) > 0, neutral);
    const auto total = r.phase(3);
    QVERIFY(total.p > 0);
    QVERIFY(std::abs(total.p - (r.phase(0).p + r.phase(1).p + r.phase(2).p)) <= 3);
}

// The last byte of each phase block holds sign bits: 0x00 for inductive and importing, 0x0E when
// Q, PF and angle are negative, bit 0 when P is negative.
void MeterModelTest::capacitiveAndExportingLoadsSetTheSignBits() {
    Fixture t;
    FrameReader r = t.live();
    QCOMPARE(r.byte(34), 0x00); // phase 1 inductive, importing
    QCOMPARE(r.byte(53), 0x00);
    QCOMPARE(r.byte(72), 0x0E); // phase 3 capacitive: Q, PF and angle negative, P positive
    QVERIFY(r.phase(2).q < 0 && r.phase(2).p > 0);

    PhaseLoad exporting = t.model.load(1);
    exporting.exporting = true;
    // At 40 A phase 2's negative power outweighs the other two, so the total at phase(3) and bit 0
    // of byte 91 show export too.
    exporting.amps = 40; // larger than the rest, so the totals export too
    t.model.setLoad(1, exporting);
    r = t.live();
    QCOMPARE(r.byte(53), 0x01);
    QVERIFY(r.phase(1).p < 0);
    QVERIFY(r.bit(91, 0));
    QVERIFY(r.phase(3).p < 0);
}

namespace {
// fmod keeps the sign, and the result lands in (-180, 180]: 190 gives -170, -180 gives 180, 540
// gives 180.
double wrapped(double degrees) {
    degrees = std::fmod(degrees, 360.0);
    return degrees > 180 ? degrees - 360 : degrees <= -180 ? degrees + 360 : degrees;
}
} // namespace

void MeterModelTest::hookupMistakesMoveTheMeasuredCurrents_data() {
    // For each input: the conductor whose current it then measures, how far its angle moves from
    // that conductor's own, and whether its voltage lead is off.
    QTest::addColumn<QStringList>("mistakes");
    QTest::addColumn<QList<int>>("currentOf");
    QTest::addColumn<QList<double>>("turn");
    QTest::addColumn<QList<bool>>("noVoltage");
    QTest::newRow("phase 2 reversed")
        << QStringList{"reversed=2"} << QList<int>{0, 1, 2} << QList<double>{0, 180, 0}
        << QList<bool>{false, false, false};
    QTest::newRow("1 and 3 swapped")
        << QStringList{"swapped=1,3"} << QList<int>{2, 1, 0} << QList<double>{-120, 0, 120}
        << QList<bool>{false, false, false};
    QTest::newRow("clamp 2 on phase 1")
        << QStringList{"clamp-on=2,1"} << QList<int>{0, 0, 2} << QList<double>{0, -120, 0}
        << QList<bool>{false, false, false};
    QTest::newRow("no voltage on 1") << QStringList{"no-voltage=1"} << QList<int>{0, 1, 2}
                                     << QList<double>{0, 0, 0} << QList<bool>{true, false, false};
    // Mistakes combine: input 1 keeps its own current turned round, while inputs 2 and 3 read each
    // other's.
    QTest::newRow("1 reversed, 2 and 3 swapped")
        << QStringList{"reversed=1", "swapped=2,3"} << QList<int>{0, 2, 1}
        << QList<double>{180, 120, -120} << QList<bool>{false, false, false};
}

void MeterModelTest::hookupMistakesMoveTheMeasuredCurrents() {
    QFETCH(QStringList, mistakes);
    QFETCH(QList<int>, currentOf);
    QFETCH(QList<double>, turn);
    QFETCH(QList<bool>, noVoltage);
    Fixture t;
    // Without noise the two frames differ only by the hookup, so currents and voltages can be
    // compared exactly.
    t.model.setNoise(0);
    const FrameReader right = t.live();
    Hookup hookup;
    for (const QString& m : mistakes)
        QVERIFY(Hookup::add(m, hookup));
    t.model.setHookup(hookup);
    const FrameReader wrong = t.live();
    for (int k = 0; k < 3; ++k) {
        const auto was = right.phase(currentOf[k]);
        const auto now = wrong.phase(k);
        // A misplaced clamp moves a current to another input but keeps its magnitude.
        QCOMPARE(now.i, was.i);
        if (noVoltage[k]) {
            // Without its voltage lead an input reports no voltage, power or frequency, while its
            // current is still measured.
            QCOMPARE(now.v, 0.0);
            QCOMPARE(now.p, 0.0);
            QCOMPARE(now.s, 0.0);
            QCOMPARE(now.hz, 0.0);
            continue;
        }
        QCOMPARE(now.v, right.phase(k).v);
        // Expected angle: the conductor's own angle plus the turn. Reversed, 25.8 + 180 = 205.8
        // wraps to -154.2 degrees.
        const double expected = wrapped(was.theta / 10 + turn[k]);
        // Wrapping the difference makes 179.9 and -180.0 count as 0.1 apart rather than 359.9.
        QVERIFY2(std::abs(wrapped(now.theta / 10 - expected)) < 0.15,
                 qPrintable(QStringLiteral("input %1: %2, not %3")
                                .arg(k + 1)
                                .arg(now.theta / 10)
                                .arg(expected)));
        // The powers follow the angle: P = S cos(Theta), with the sign bits to show it.
        QVERIFY(std::abs(now.p - now.s * std::cos(now.theta / 10 * M_PI / 180)) < now.s * 0.01);
    }
    // The neutral carries what the loads draw, wherever the clamps sit.
    QCOMPARE(wrong.u16(92), right.u16(92));
    // An empty Hookup restores the correct wiring, and with noise at zero the frame must come back
    // byte for byte.
    t.model.setHookup(Hookup{});
    QCOMPARE(t.live().f, right.f);
}

// Rejected: phases outside 1 to 3, a phase swapped with itself, a missing or non-numeric phase and
// an unknown mistake.
void MeterModelTest::hookupMistakesAreReadFromTheirNames_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("understood");
    QTest::newRow("reversed") << "reversed=3" << true;
    QTest::newRow("swapped") << "swapped=3,1" << true;
    QTest::newRow("clamp on") << "clamp-on=1,2" << true;
    QTest::newRow("no voltage") << "no-voltage=2" << true;
    QTest::newRow("phase 0") << "reversed=0" << false;
    QTest::newRow("phase 4") << "no-voltage=4" << false;
    QTest::newRow("swapped with itself") << "swapped=2,2" << false;
    QTest::newRow("swapped alone") << "swapped=2" << false;
    QTest::newRow("no phase") << "reversed" << false;
    QTest::newRow("a word") << "reversed=two" << false;
    QTest::newRow("unknown") << "upside-down=1" << false;
}

void MeterModelTest::hookupMistakesAreReadFromTheirNames() {
    QFETCH(QString, text);
    QFETCH(bool, understood);
    Hookup h;
    QCOMPARE(Hookup::add(text, h), understood);
    // correct() must stay true exactly when add refuses the text, so a refused text leaves the
    // hookup untouched.
    QCOMPARE(h.correct(), !understood);
}

void MeterModelTest::twoWattmetersTakeTheirAnglesAgainstLine3() {
    // 3P3W2M measures U13 with I1 and U23 with I2: a load angle of phi reads phi - 30 and
    // phi + 30, and the two powers add up to the three phases'.
    Fixture t;
    t.model.setNoise(0);
    const PhaseLoad load{230, 10, 0.9, false, false};
    for (int k = 0; k < 3; ++k)
        t.model.setLoad(k, load);
    // acos(0.9) is about 25.84 degrees, so the expected readings are about -4.16 and 55.84.
    const double phi = std::acos(0.9) * 180 / M_PI;
    // 3 x 230 V x 10 A x 0.9 = 6210 W, which is 62100 counts of 0.1 W.
    const double threePhase = 3 * 230 * 10 * 0.9 * 10; // in 0.1 W
    // Wiring is set directly here, not through the WIRING key.
    t.model.setWiring(MeterModel::W3P4W);
    QVERIFY(std::abs(t.live().phase(3).p - threePhase) < 5);
    t.model.setWiring(MeterModel::W3P3W2M);
    const FrameReader r = t.live();
    QVERIFY(std::abs(r.phase(0).theta / 10 - (phi - 30)) < 0.1);
    QVERIFY(std::abs(r.phase(1).theta / 10 - (phi + 30)) < 0.1);
    QVERIFY(std::abs(r.phase(3).p - threePhase) < 5);
}

// Each row names the keys pressed, the live-frame byte to read and the value it must then hold.
void MeterModelTest::keysChangeWhatTheMeterShows_data() {
    QTest::addColumn<QList<std::uint32_t>>("keys");
    QTest::addColumn<int>("frameByte");
    QTest::addColumn<int>("expected");
    using M = MeterModel;
    QTest::newRow("WIRING once") << QList<std::uint32_t>{M::KeyWiring} << 1 << 0;
    QTest::newRow("WIRING five times") << QList<std::uint32_t>(5, M::KeyWiring) << 1 << 4;
    QTest::newRow("RL123 once") << QList<std::uint32_t>{M::KeyRL123} << 3 << 1;
    QTest::newRow("RL123 three times") << QList<std::uint32_t>(3, M::KeyRL123) << 3 << 3;
    QTest::newRow("RL123 wraps") << QList<std::uint32_t>(4, M::KeyRL123) << 3 << 0;
    QTest::newRow("theta/PF") << QList<std::uint32_t>{M::KeyThetaPf} << 2 << 1;
    QTest::newRow("theta/PF twice") << QList<std::uint32_t>(2, M::KeyThetaPf) << 2 << 0;
    QTest::newRow("I4/Hz") << QList<std::uint32_t>{M::KeyI4Hz} << 2 << 2;
    QTest::newRow("I4/Hz twice") << QList<std::uint32_t>(2, M::KeyI4Hz) << 2 << 3;
    QTest::newRow("I4/Hz then theta/PF")
        << QList<std::uint32_t>{M::KeyI4Hz, M::KeyThetaPf} << 2 << 0;
    // Only the mode byte is checked: none of these keys may set a mode bit.
    QTest::newRow("keys without effect")
        << QList<std::uint32_t>{M::KeyLock, M::KeyRead, M::KeyLight, M::KeySet} << 138 << 0;
}

void MeterModelTest::keysChangeWhatTheMeterShows() {
    QFETCH(QList<std::uint32_t>, keys);
    QFETCH(int, frameByte);
    QFETCH(int, expected);
    Fixture t;
    for (std::uint32_t key : keys)
        t.press(key);
    QCOMPARE(int(t.live().byte(frameByte)), expected);
}

// Mode bits in byte 138: MAX 0x01, THD 0x02, MAG 0x10, ENERGY 0x40. THD stays set over two presses
// and clears on the third, MAG replaces THD, and MAX combines with ENERGY.
void MeterModelTest::modeBitsFollowThePage_data() {
    QTest::addColumn<QList<std::uint32_t>>("keys");
    QTest::addColumn<int>("modeBits");
    using M = MeterModel;
    QTest::newRow("normal") << QList<std::uint32_t>{} << 0x00;
    QTest::newRow("MAX") << QList<std::uint32_t>{M::KeyMax} << 0x01;
    QTest::newRow("THD") << QList<std::uint32_t>{M::KeyThd} << 0x02;
    QTest::newRow("THD currents") << QList<std::uint32_t>(2, M::KeyThd) << 0x02;
    QTest::newRow("THD third press") << QList<std::uint32_t>(3, M::KeyThd) << 0x00;
    QTest::newRow("MAG") << QList<std::uint32_t>{M::KeyMag} << 0x10;
    QTest::newRow("MAG twice") << QList<std::uint32_t>(2, M::KeyMag) << 0x00;
    QTest::newRow("ENERGY") << QList<std::uint32_t>{M::KeyEnergy} << 0x40;
    QTest::newRow("ENERGY twice") << QList<std::uint32_t>(2, M::KeyEnergy) << 0x00;
    QTest::newRow("THD then MAG") << QList<std::uint32_t>{M::KeyThd, M::KeyMag} << 0x10;
    QTest::newRow("MAX on the energy page")
        << QList<std::uint32_t>{M::KeyEnergy, M::KeyMax} << 0x41;
}

void MeterModelTest::modeBitsFollowThePage() {
    QFETCH(QList<std::uint32_t>, keys);
    QFETCH(int, modeBits);
    Fixture t;
    for (std::uint32_t key : keys)
        t.press(key);
    QCOMPARE(int(t.live().byte(138)), modeBits);

    // The page bits must survive leaving MAX, so only bit 0 is cleared.
    if (modeBits & 0x01) { // leaving MAX is mask 0 with byte 5 = 1
        QVERIFY(!t.model.answer(keyFrame(0, 1)));
        QCOMPARE(int(t.live().byte(138)), modeBits & ~0x01);
    }
}

// Byte 120 is 1 while the THD page shows voltages and 0 once a second press turns it to currents.
void MeterModelTest::thdPageReportsTheChosenQuantity() {
    Fixture t;
    t.press(MeterModel::KeyThd);
    FrameReader u = t.live();
    QCOMPARE(u.byte(120), 1);
    t.press(MeterModel::KeyThd);
    FrameReader i = t.live();
    QCOMPARE(i.byte(120), 0);
    for (int k = 0; k < 3; ++k) {
        // Big-endian values: THD of the rms at 96 + 4k, of the fundamental at 108 + 4k.
        const qint64 thdrU = u.u32be(96 + 4 * k), thdfU = u.u32be(108 + 4 * k);
        const qint64 thdrI = i.u32be(96 + 4 * k), thdfI = i.u32be(108 + 4 * k);
        QVERIFY(thdrU > 100 && thdrU < 1000); // a few percent on the voltages
        QVERIFY(thdrI > thdrU);               // more on the currents
        QVERIFY(thdrU <= thdfU);              // of the rms never above of the fundamental
        QVERIFY(thdrI <= thdfI);
    }
    // A single-phase wiring shows no distortion on phases it does not use.
    t.press(MeterModel::KeyWiring); // 1P2W
    const FrameReader single = t.live();
    QVERIFY(single.u32be(96) > 0);
    QCOMPARE(single.u32be(100), 0);
    QCOMPARE(single.u32be(112), 0);
}

// The harmonic page's figures at 120, 128 and 132 are read little-endian, unlike the big-endian
// THD and energy pages.
void MeterModelTest::harmonicPageShowsTheSelectedOrder() {
    Fixture t;
    // The arrow is pressed before MAG, so the order at byte 94 must still be 1.
    t.press(MeterModel::KeyUp); // arrows do nothing outside the harmonic page
    QCOMPARE(t.live().byte(94), 1);
    t.press(MeterModel::KeyMag);

    FrameReader r = t.live();
    QCOMPARE(r.byte(138), 0x10);
    QCOMPARE(r.u16(98), 10000); // the fundamental is 100.00 %
    QVERIFY(std::abs(r.u16(96) - r.u16(4)) < 30);
    QVERIFY(r.u32le(120) > 0 && r.u32le(128) >= r.u32le(120));
    QVERIFY(r.u32le(132) > 500 && r.u32le(132) <= 1000);

    struct Step {
        std::uint32_t key;
        int order, phase;
    };
    // Order runs 1 to 63 and phase 0 to 2, both wrapping: Down from 1 gives 63, Up from 63 gives
    // 1, Right from phase 2 gives 0.
    const Step steps[] = {
        {MeterModel::KeyUp, 2, 0},    {MeterModel::KeyUp, 3, 0},    {MeterModel::KeyRight, 3, 1},
        {MeterModel::KeyRight, 3, 2}, {MeterModel::KeyRight, 3, 0}, {MeterModel::KeyLeft, 3, 2},
        {MeterModel::KeyDown, 2, 2},  {MeterModel::KeyDown, 1, 2},  {MeterModel::KeyDown, 63, 2},
        {MeterModel::KeyUp, 1, 2},
    };
    for (const Step& s : steps) {
        t.press(s.key);
        r = t.live();
        QCOMPARE(int(r.byte(94)), s.order);
        QCOMPARE(int(r.byte(95)), s.phase);
    }
    // The steps end on order 1, so two presses reach order 3.
    t.press(MeterModel::KeyUp, 2); // order 3: an odd harmonic well below the fundamental
    r = t.live();
    const int pct = r.u16(98);
    QVERIFY(pct > 50 && pct < 1000);
    QVERIFY(r.u16(102) > pct); // the currents carry more harmonics than the voltages
}

// A silent ('E', 2, order, phase) frame sets the selection directly; a later out-of-range order
// (0, 64) or phase (3) must leave order 5 and phase 2.
void MeterModelTest::harmonicSelectionIgnoresValuesOutOfRange() {
    Fixture t;
    QVERIFY(!t.model.answer(frame('E', 2, 5, 2)));
    FrameReader r = t.live();
    QCOMPARE(r.byte(94), 5);
    QCOMPARE(r.byte(95), 2);
    for (const auto& [order, phase] : {std::pair{0, 1}, {64, 1}, {7, 3}}) {
        t.model.answer(frame('E', 2, order, phase));
        r = t.live();
        QCOMPARE(r.byte(94), 5);
        QCOMPARE(r.byte(95), 2);
    }
}

// The energy page holds its start time in BCD at bytes 110 to 115 and the current time at 116 to
// 121.
void MeterModelTest::energyPageCountsFromItsStartTime() {
    Fixture t;
    t.press(MeterModel::KeyEnergy);
    t.press(MeterModel::KeyStart); // count from now: 2016-05-24 15:30:52
    t.now = t.now.addSecs(3600);
    FrameReader r = t.live();
    QCOMPARE(r.f.mid(110, 6), QByteArray::fromHex("160524153052"));
    QCOMPARE(r.f.mid(116, 6), QByteArray::fromHex("160524163052"));
    // One hour at the total power: the count is the power in watts.
    const double watts = r.phase(3).p / 10;
    // Over exactly one hour the energy count at 96 equals the power in watts, within 2 % for
    // noise.
    QVERIFY(std::abs(r.u32be(96) - watts) < watts * 0.02);
    QVERIFY(r.u32be(104) >= r.u32be(96));
    QVERIFY(r.u16(108) > 500 && r.u16(108) <= 1000);

    // STOP freezes the end time, so ten minutes later it still reads 16:30:52.
    t.press(MeterModel::KeyStop);
    t.now = t.now.addSecs(600);
    r = t.live();
    QCOMPARE(r.f.mid(116, 6), QByteArray::fromHex("160524163052")); // stopped: no longer runs
}

// Bytes 4 to 93 hold the measured values; the frame marks and state bytes are left out of the
// comparison.
void MeterModelTest::holdFreezesTheValues() {
    Fixture t;
    const QByteArray first = t.live().f.mid(4, 90);
    QVERIFY(t.live().f.mid(4, 90) != first);
    t.press(MeterModel::KeyHold);
    QVERIFY(t.model.hold());
    const QByteArray held = t.live().f.mid(4, 90);
    QCOMPARE(t.live().f.mid(4, 90), held);
    t.press(MeterModel::KeyHold);
    QVERIFY(!t.model.hold());
    QVERIFY(t.live().f.mid(4, 90) != held);
}

// Without noise, the held maximum current at u16(6) must not fall when the load drops to 2 A.
void MeterModelTest::maxKeepsTheLargestValuesUntilLeft() {
    Fixture t;
    t.model.setNoise(0);
    t.press(MeterModel::KeyMax);
    const int high = t.live().u16(6);
    PhaseLoad small = t.model.load(0);
    small.amps = 2.0;
    t.model.setLoad(0, small);
    QCOMPARE(t.live().u16(6), high);
    QVERIFY(!t.model.answer(keyFrame(0, 1)));
    // After leaving MAX the current reads live again: 2.0 A is 20 counts.
    QCOMPARE(t.live().u16(6), 20);
}

// The clock answer is 0x43 followed by six BCD bytes, year first.
void MeterModelTest::clockAnswersInBcdAndRunsOn() {
    Fixture t;
    QCOMPARE(t.ask(frame('C', 1)), QByteArray::fromHex("43160524153052"));
    t.now = t.now.addSecs(8);
    // Eight seconds on, 15:30:52 carries into 15:31:00.
    QCOMPARE(t.ask(frame('C', 1)), QByteArray::fromHex("43160524153100"));

    // The set frame carries the new time in bytes 2 to 7; afterwards the clock keeps advancing
    // with the fixture's clock.
    QByteArray set = frame('C', 2);
    set.replace(2, 6, QByteArray::fromHex("091231235959"));
    t.ask(set);
    QCOMPARE(t.ask(frame('C', 1)), QByteArray::fromHex("43091231235959"));
    t.now = t.now.addSecs(2);
    // 1 s to midnight plus 2 s carries through day, month and year into 2010-01-01 00:00:01.
    QCOMPARE(t.ask(frame('C', 1)), QByteArray::fromHex("43100101000001")); // over the new year
}

void MeterModelTest::clockSetIgnoresBytesThatAreNotBcd() {
    Fixture t;
    // Adjacent literals form one string. The three sets are refused for a non-BCD byte, month 13
    // and 30 February, so the clock stays at the fixture's time.
    for (const char* hex : {"1605241530"
                            "5A",
                            "161324153052", "160230120000"}) {
        QByteArray set = frame('C', 2);
        set.replace(2, 6, QByteArray::fromHex(hex));
        t.ask(set);
        QCOMPARE(t.ask(frame('C', 1)), QByteArray::fromHex("43160524153052"));
    }
}

void MeterModelTest::intervalIsReadAndStored() {
    Fixture t;
    // The answer is 0x44 followed by the stored interval, which starts at 0.
    QCOMPARE(t.ask(frame('D', 1)), QByteArray::fromHex("4400"));
    QVERIFY(!t.model.answer(frame('D', 2, 3)));
    QCOMPARE(t.ask(frame('D', 1)), QByteArray::fromHex("4403"));
}

// Setting commands, two 'F' commands and requests the model does not know all give no reply at
// all.
void MeterModelTest::commandsWithoutAnswerStaySilent() {
    Fixture t;
    for (const QByteArray& f :
         {keyFrame(MeterModel::KeyHold), frame('C', 2, 0x16, 1, 1), frame('D', 2, 1),
          frame('E', 2, 3, 1), frame('F', 5), frame('F', 6), frame('A', 1), frame('E', 9)})
        QVERIFY2(!t.model.answer(f), f.toHex(' ').constData());
}

void MeterModelTest::feedFindsFramesInAnySplit() {
    Fixture t;
    // Line noise before a frame, a frame split over two reads, two frames in one read.
    QList<MeterModel::Reply> replies =
        t.model.feed(QByteArray::fromHex("0000ff") + frame('D', 1).left(3));
    QVERIFY(replies.isEmpty());
    // The rest of the first frame plus two whole frames give three replies, in the order the
    // frames arrived.
    replies = t.model.feed(frame('D', 1).mid(3) + frame('F', 1) + frame('E', 1));
    QCOMPARE(replies.size(), 3);
    QCOMPARE(replies[0].bytes, QByteArray::fromHex("4400"));
    QCOMPARE(replies[1].bytes.left(1), QByteArray("F"));
    QCOMPARE(replies[2].bytes.size(), 141);
}

// Each row is one fault with the live answer's length, its marks, its delay and the first byte of
// the counts answer, -1 where none comes.
void MeterModelTest::faultsChangeTheAnswers_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("liveBytes"); // -1: no answer
    QTest::addColumn<QString>("marks"); // bytes 0, 139, 140 right (+) or wrong (-)
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("countsByte0");
    QTest::newRow("none") << int(Fault::None) << 141 << "+++" << 0 << 0x46;
    QTest::newRow("silent") << int(Fault::Silent) << -1 << "---" << 0 << -1;
    QTest::newRow("short") << int(Fault::Short) << 140 << "++" << 0 << 0x46;
    QTest::newRow("unmarked") << int(Fault::Unmarked) << 141 << "---" << 0 << 0x00;
    QTest::newRow("mismarked") << int(Fault::Mismarked) << 141 << "++-" << 0 << 0x46;
    QTest::newRow("noisy") << int(Fault::Noisy) << 146 << "+++" << 0 << 0x46;
    QTest::newRow("slow") << int(Fault::Slow) << 141 << "+++" << 450 << 0x46;
}

void MeterModelTest::faultsChangeTheAnswers() {
    QFETCH(int, fault);
    QFETCH(int, liveBytes);
    QFETCH(QString, marks);
    QFETCH(int, delayMs);
    QFETCH(int, countsByte0);
    Fixture t;
    t.model.setFault(Fault(fault));
    const auto live = t.model.answer(frame('E', 1));
    QCOMPARE(live.has_value(), liveBytes >= 0);
    const auto counts = t.model.answer(frame('F', 1));
    QCOMPARE(counts.has_value(), countsByte0 >= 0);
    if (!live)
        return;
    QCOMPARE(live->bytes.size(), liveBytes);
    QCOMPARE(live->delayMs, delayMs);
    // A delay is either absent or long, more than 200 ms.
    QVERIFY(live->delayMs == 0 || live->delayMs > 200);
    const FrameReader r{live->bytes};
    QCOMPARE(r.byte(0) == 0x45, marks.at(0) == u'+');
    // The end marks are checked only where the frame reaches byte 140.
    if (liveBytes >= 141) {
        QCOMPARE(r.byte(139) == 0x55, marks.at(1) == u'+');
        QCOMPARE(r.byte(140) == 0xAA, marks.at(2) == u'+');
    }
    QCOMPARE(int(std::uint8_t(counts->bytes[0])), countsByte0);

    // The switch works at run time: back to a sound meter.
    t.model.setFault(Fault::None);
    QCOMPARE(t.ask(frame('E', 1)).size(), 141);
}

// With three records a set and the stall at 300 bytes, the set's text is cut at 300 bytes, while
// its 12-byte info and the live frame stay whole.
void MeterModelTest::stallCutsOnlyTheRecordSetDownload() {
    Fixture t;
    t.model.setRecordsPerSet(3);
    t.model.setFault(Fault::Stall, 300);
    QCOMPARE(t.ask(frame('F', 4, 1, 2)), t.model.recordSetText(1).left(300));
    QCOMPARE(t.ask(frame('F', 4, 1, 1)).size(), 12);
    QCOMPARE(t.ask(frame('E', 1)).size(), 141);
}

QTEST_GUILESS_MAIN(MeterModelTest)
#include "tst_MeterModel.moc"
