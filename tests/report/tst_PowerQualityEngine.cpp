#include "PowerQualityEngine.h"
#include "ShareText.h"
#include "WiringPhases.h"

#include <QDateTime>
#include <QTest>
#include <cmath>

// The report's engine over whole recordings: the supply assessment, events, demand blocks and
// energy per day of a synthetic two-day recording, worked out by hand; which phases and which
// nominal each wiring gives; and how the nominal frequency is chosen.
class PowerQualityEngineTest : public QObject {
    Q_OBJECT
private slots:
    void twoDaysAssessTheSupply();
    void twoDaysFindTheirEvents();
    void twoDaysGiveDemandAndEnergyPerDay();
    void twoDaysGiveTheWholeRecordingsFigures();
    void wiringChoosesPhasesAndNominal_data();
    void wiringChoosesPhasesAndNominal();
    void twoMeterWiringLeavesPhaseThreeOut();
    void nominalFrequencyIsNearestTheMedian_data();
    void nominalFrequencyIsNearestTheMedian();
    void summerTimeNeitherAddsNorDropsIntervals();
    void intervalAndPeriodDecideTheAssessment_data();
    void intervalAndPeriodDecideTheAssessment();
    void aNominalFarFromTheReadingsIsNoted();
};

namespace {
constexpr qint64 Minute = 60 * 1000;
// A zone an hour ahead of UTC without summer time: local days and UTC days differ by an hour.
const QTimeZone Zone(3600);

qint64 localTime(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Zone).toMSecsSinceEpoch();
}

// The recording: 3P4W at 60 s from 2026-03-02 06:00 to 2026-03-04 05:59 local time, 2880 minutes
// of which these are special (minute m is 06:00 + m):
//   240..242  dip: V1 115 V;  243  V1 208 V (above 90 %, below the 92 % it must regain)
//   367       TKW is an overload (03-02 12:07)
//   720..779  no rows: the gap 18:00 to 18:59 on 03-02
//   1080      midnight into 03-03
//   1200..1204 interruption: every voltage, current, power and the frequency 0 (03-03 02:00)
//   1620..1634 TKW 30 kW: the 09:00 block of 03-03
//   1640      TKW 60 kW: a spike, within the 09:15 block
//   1920..1922 swell: V2 260 V at 1920 and 1921, V3 255 V at 1921 and 1922 (03-03 14:00)
//   2280..2289 50.6 Hz (03-03 20:00);  2700  52.5 Hz (03-04 03:00)
// Everywhere else: V 230 / 232 / 228, I 10 / 11 / 9 A, I4 1.7 A, TKW 12, TKVAR 9, 50.0 Hz.
constexpr int Minutes = 2880;

ReportRow recordingRow(int m) {
    ReportRow row;
    row.timeMs = localTime(2026, 3, 2, 6, 0) + m * Minute;
    double v1 = 230, v2 = 232, v3 = 228, kw = 12, kvar = 9, hz = 50.0, amps = 1;
    if (m >= 240 && m <= 242)
        v1 = 115;
    if (m == 243)
        v1 = 208;
    if (m >= 1200 && m <= 1204)
        v1 = v2 = v3 = kw = kvar = hz = amps = 0;
    if (m >= 1620 && m <= 1634)
        kw = 30;
    if (m == 1640)
        kw = 60;
    if (m == 1920 || m == 1921)
        v2 = 260;
    if (m == 1921 || m == 1922)
        v3 = 255;
    if (m >= 2280 && m <= 2289)
        hz = 50.6;
    if (m == 2700)
        hz = 52.5;
    const auto& V = ReportRow::Voltage;
    const auto& I = ReportRow::Current;
    row.set(V[0], v1);
    row.set(V[1], v2);
    row.set(V[2], v3);
    row.set(I[0], 10 * amps);
    row.set(I[1], 11 * amps);
    row.set(I[2], 9 * amps);
    row.set(ReportRow::NeutralCurrent, 1.7 * amps);
    row.set(ReportRow::TotalKw, kw);
    row.set(ReportRow::TotalKvar, kvar);
    row.set(ReportRow::Frequency, hz);
    if (m == 367)
        row.setOverload(ReportRow::TotalKw);
    return row;
}

PowerQualityResult twoDays() {
    ReportSetup setup;
    setup.wiring = Wiring::P3P4W;
    setup.intervalMs = Minute;
    setup.zone = Zone;
    PowerQualityEngine engine(setup);
    for (int m = 0; m < Minutes; ++m)
        if (m < 720 || m > 779)
            engine.add(recordingRow(m));
    return engine.finish();
}

const En50160Criterion& criterion(const PowerQualityResult& r, En50160Criterion::Id id) {
    for (const En50160Criterion& c : r.en50160.criteria)
        if (c.id == id)
            return c;
    qFatal("criterion missing");
}
} // namespace

void PowerQualityEngineTest::twoDaysAssessTheSupply() {
    const PowerQualityResult r = twoDays();
    const En50160Result& e = r.en50160;
    QVERIFY(e.assessable);
    QVERIFY(e.indicative); // two days, not a week
    QCOMPARE(e.periodStartMs, localTime(2026, 3, 2, 6, 0));
    QCOMPARE(e.periodEndMs, localTime(2026, 3, 4, 6, 0));
    // 48 h are 288 intervals; the gap empties the six from 18:00 to 19:00.
    QCOMPARE(e.intervals, std::size_t(288));
    QCOMPARE(e.intervalsWithData, std::size_t(282));
    QCOMPARE(ShareText::percent(*e.dataSharePct), QStringLiteral("97.9 %"));
    QCOMPARE(e.nominalVoltage, 230.0);
    QCOMPARE(e.nominalFrequency, 50.0);
    QVERIFY(e.frequencySamples.contains(QStringLiteral("1 min")));

    // V1's 10:00 mean on 03-02 is (3 * 115 + 208 + 6 * 230) / 10 = 193.3 V: outside 207..253 V and
    // below 195.5 V. Every other mean of every phase is inside (the swell's 10-min means are
    // (2 * 260 + 8 * 232) / 10 = 237.6 V and (2 * 255 + 8 * 228) / 10 = 233.4 V; the interrupted
    // minutes are left out of the 02:00 means).
    const En50160Criterion& v95 = criterion(r, En50160Criterion::Id::Voltage95);
    QCOMPARE(v95.within, std::size_t(281));
    QCOMPARE(v95.values, std::size_t(282));
    QVERIFY(v95.pass);
    QCOMPARE(*v95.phaseSharePct[0], 281 * 100.0 / 282);
    QCOMPARE(*v95.phaseSharePct[1], 100.0);
    QCOMPARE(*v95.phaseSharePct[2], 100.0);
    QCOMPARE(v95.low, 207.0);
    QCOMPARE(v95.high, 253.0);
    const En50160Criterion& vAll = criterion(r, En50160Criterion::Id::VoltageAll);
    QCOMPARE(vAll.within, std::size_t(281));
    QCOMPARE(vAll.low, 195.5);
    QVERIFY(!vAll.pass);
    QCOMPARE(ShareText::percent(*vAll.sharePct), QStringLiteral("99.6 %"));

    // Frequency from each 60 s reading: 2880 - 60 (gap) - 5 (interrupted) = 2815, of which the
    // ten at 50.6 Hz and the one at 52.5 Hz are outside 49.5..50.5 Hz and only the 52.5 Hz one
    // outside 47..52 Hz.
    const En50160Criterion& f995 = criterion(r, En50160Criterion::Id::Frequency995);
    QCOMPARE(f995.values, std::size_t(2815));
    QCOMPARE(f995.within, std::size_t(2804));
    QVERIFY(f995.pass); // 99.61 % >= 99.5 %
    const En50160Criterion& fAll = criterion(r, En50160Criterion::Id::FrequencyAll);
    QCOMPARE(fAll.within, std::size_t(2814));
    QVERIFY(!fAll.pass);
    // 99.964 %: never shown as all.
    QCOMPARE(ShareText::percent(*fAll.sharePct), QStringLiteral("99.9 %"));

    // Unbalance: 2 / 230 = 0.87 % in plain minutes; the dip's interval (rows at 40 % and 6.6 %)
    // and the swell's (8.6, 7.4 and 6.7 %) are far above 2 % however they are averaged.
    const En50160Criterion& u = criterion(r, En50160Criterion::Id::Unbalance95);
    QVERIFY(u.assessable);
    QCOMPARE(u.values, std::size_t(282));
    QCOMPARE(u.within, std::size_t(280));
    QVERIFY(u.pass);
    QVERIFY(!e.pass()); // the two "all" criteria fail
    QVERIFY(e.unbalanceMethod.contains(QStringLiteral("magnitudes")));
}

void PowerQualityEngineTest::twoDaysFindTheirEvents() {
    const PowerQualityResult r = twoDays();
    const auto& events = r.events.events;
    QCOMPARE(events.size(), std::size_t(3));

    // Minutes 240..243 below 92 %, back at 244.
    const PowerEvent& dip = events[0];
    QCOMPARE(dip.kind, PowerEvent::Kind::Dip);
    QCOMPARE(dip.phasesText(), QStringLiteral("1"));
    QCOMPARE(dip.startMs, localTime(2026, 3, 2, 10, 0));
    QCOMPARE(dip.durationMs, 4 * Minute);
    QCOMPARE(dip.extremeV, 115.0);
    QCOMPARE(dip.end, PowerEvent::End::Back);

    const PowerEvent& interruption = events[1];
    QCOMPARE(interruption.kind, PowerEvent::Kind::Interruption);
    QCOMPARE(interruption.phasesText(), QStringLiteral("1, 2, 3"));
    QCOMPARE(interruption.startMs, localTime(2026, 3, 3, 2, 0));
    QCOMPARE(interruption.durationMs, 5 * Minute);
    QCOMPARE(interruption.extremeV, 0.0);

    // V2 from 14:00, V3 until 14:02, all back at 14:03.
    const PowerEvent& swell = events[2];
    QCOMPARE(swell.kind, PowerEvent::Kind::Swell);
    QCOMPARE(swell.phasesText(), QStringLiteral("2, 3"));
    QCOMPARE(swell.startMs, localTime(2026, 3, 3, 14, 0));
    QCOMPARE(swell.durationMs, 3 * Minute);
    QCOMPARE(swell.extremeV, 260.0);
    QCOMPARE(swell.extremePhase, 2);

    QCOMPARE(r.events.resolutionMs, Minute);
    QVERIFY(r.events.resolutionNote().contains(QStringLiteral("60 s")));
}

void PowerQualityEngineTest::twoDaysGiveDemandAndEnergyPerDay() {
    const PowerQualityResult r = twoDays();
    const DemandResult& d = r.demand;
    QCOMPARE(d.blockMinutes, 15);
    // 192 blocks in 48 h, less the gap's four. The block of the overload minute is read for 14 of
    // its 15 minutes: complete, at 12 kW.
    QCOMPARE(d.profile.size(), std::size_t(188));
    QCOMPARE(d.loadDuration.size(), std::size_t(188));
    QCOMPARE(*d.peakKw, 30.0);
    QCOMPARE(*d.peakStartMs, localTime(2026, 3, 3, 9, 0));
    // The spike's block: (14 * 12 + 60) / 15; the interruption's: (5 * 0 + 10 * 12) / 15.
    QCOMPARE(d.loadDuration[1], 15.2);
    QCOMPARE(d.loadDuration.back(), 8.0);
    QCOMPARE(d.kwLeftOut.overloads, std::size_t(1));

    // The row before the gap (17:59) and the last row stand for one minute each.
    QCOMPARE(d.days.size(), std::size_t(3));
    struct Day {
        QDate date;
        double hours, kwh, kvarh, peak, pf, minV, maxV;
        qint64 peakAt;
    };
    const Day expected[] = {
        // 1020 minutes read, one of them without TKW: 1019 * 12 / 60 and 1020 * 9 / 60.
        {QDate(2026, 3, 2), 17, 203.8, 153.0, 12, 0.8, 115, 232, localTime(2026, 3, 2, 6, 0)},
        // (1419 * 12 + 15 * 30 + 60 + 5 * 0) / 60 and 1435 * 9 / 60.
        {QDate(2026, 3, 3), 24, 292.3, 215.25, 30, 292.3 / std::hypot(292.3, 215.25), 0, 260,
         localTime(2026, 3, 3, 9, 0)},
        {QDate(2026, 3, 4), 6, 72, 54, 12, 0.8, 228, 232, localTime(2026, 3, 4, 0, 0)},
    };
    for (std::size_t k = 0; k < d.days.size(); ++k) {
        const DayEnergy& day = d.days[k];
        const Day& want = expected[k];
        QCOMPARE(day.date, want.date);
        QCOMPARE(day.seconds, want.hours * 3600);
        QVERIFY(qFuzzyCompare(day.kwh, want.kwh));
        QVERIFY(qFuzzyCompare(day.kvarh, want.kvarh));
        QCOMPARE(*day.peakDemandKw, want.peak);
        QCOMPARE(*day.peakStartMs, want.peakAt);
        QVERIFY(qFuzzyCompare(*day.pf, want.pf));
        QCOMPARE(*day.minV, want.minV);
        QCOMPARE(*day.maxV, want.maxV);
    }
    QVERIFY(qFuzzyCompare(d.kwh, 568.1));
    QVERIFY(qFuzzyCompare(d.kvarh, 422.25));
}

void PowerQualityEngineTest::twoDaysGiveTheWholeRecordingsFigures() {
    const PowerQualityResult r = twoDays();
    // The power factor over the time both TKW and TKVAR read: 568.1 kWh and
    // 152.85 + 215.25 + 54 = 422.1 kvarh.
    QVERIFY(qFuzzyCompare(*r.powerFactor.energyWeighted, 568.1 / std::hypot(568.1, 422.1)));
    // At the 30 kW peak, from tan phi1 = 422.1 / 568.1 to tan phi2 = sqrt(1 - 0.95^2) / 0.95.
    const double tan2 = std::sqrt(1 - 0.95 * 0.95) / 0.95;
    QVERIFY(qFuzzyCompare(*r.powerFactor.capacitorKvar, 30 * (422.1 / 568.1 - tan2)));
    QVERIFY(!r.powerFactor.leading);

    QCOMPARE(r.rows, std::size_t(2820));
    QCOMPARE(r.gaps, std::size_t(1));
    // Current unbalance (11 - 10) / 10 in every row with current; the dip's rows lead the voltage.
    QCOMPARE(r.balance.current.samples, std::size_t(2815));
    QVERIFY(qFuzzyCompare(*r.balance.current.maxPct, 10.0));
    // (115, 232, 228): mean 575 / 3, V1 furthest from it.
    QVERIFY(qFuzzyCompare(*r.balance.voltage.maxPct, (575.0 / 3 - 115) / (575.0 / 3) * 100));
    QCOMPARE(r.neutralCurrent().summary->max, 1.7);
    QCOMPARE(r.quantities[ReportRow::TotalKw].summary->max, 60.0);
    QCOMPARE(r.quantities[ReportRow::TotalKw].overloads, std::size_t(1));
    QVERIFY(r.notes.join(QLatin1Char(' ')).contains(QStringLiteral("breaks off 1 time")));
}

void PowerQualityEngineTest::wiringChoosesPhasesAndNominal_data() {
    QTest::addColumn<QString>("wiring");
    QTest::addColumn<double>("chosen"); // 0: none chosen
    QTest::addColumn<QString>("phases");
    QTest::addColumn<double>("nominal");
    QTest::addColumn<QString>("kind");
    QTest::newRow("3P4W") << "3P4W" << 0.0 << "1, 2, 3" << 230.0 << "phase-to-neutral";
    QTest::newRow("3P3W2M") << "3P3W2M" << 0.0 << "1, 2" << 400.0 << "line-to-line";
    QTest::newRow("3P3W3M") << "3P3W3M" << 0.0 << "1, 2, 3" << 400.0 << "line-to-line";
    QTest::newRow("1P2W") << "1P2W" << 0.0 << "1" << 230.0 << "phase-to-neutral";
    QTest::newRow("1P3W") << "1P3W" << 0.0 << "1, 2" << 230.0 << "phase-to-neutral";
    QTest::newRow("chosen nominal wins")
        << "3P3W3M" << 415.0 << "1, 2, 3" << 415.0 << "line-to-line";
    // Without a wiring a phase counts once its voltage was read above 5 % of the nominal.
    QTest::newRow("no wiring") << "" << 0.0 << "1, 2" << 230.0 << "phase-to-neutral";
}

void PowerQualityEngineTest::wiringChoosesPhasesAndNominal() {
    QFETCH(QString, wiring);
    QFETCH(double, chosen);
    QFETCH(QString, phases);
    QFETCH(double, nominal);
    QFETCH(QString, kind);
    ReportSetup setup;
    setup.wiring = WiringPhases::parse(wiring);
    QCOMPARE(setup.wiring.has_value(), !wiring.isEmpty());
    if (chosen > 0)
        setup.nominalVoltage = chosen;
    setup.zone = Zone;
    PowerQualityEngine engine(setup);
    QCOMPARE(engine.nominalVoltage(), nominal);
    for (int m = 0; m < 3; ++m) {
        ReportRow row;
        row.timeMs = localTime(2026, 3, 2, 6, m);
        row.set(ReportRow::Voltage[0], 230);
        row.set(ReportRow::Voltage[1], 231);
        row.set(ReportRow::Voltage[2], 0); // read, but not above 5 %
        engine.add(row);
    }
    const PowerQualityResult r = engine.finish();
    PowerEvent counted;
    counted.phases = r.phases;
    QCOMPARE(counted.phasesText(), phases);
    QCOMPARE(r.nominalVoltage, nominal);
    QCOMPARE(r.nominalVoltageChosen, chosen > 0);
    QCOMPARE(r.nominalVoltageKind, kind);
    QCOMPARE(r.quantities[std::size_t(ReportRow::Voltage[2])].counted,
             phases.contains(QLatin1Char('3')));
}

void PowerQualityEngineTest::twoMeterWiringLeavesPhaseThreeOut() {
    // 3P3W2M measures U12 and U23 only: the third phase's cells read 0, and once 900 V, as a
    // meter's unconnected input may. Counted, they would make a dip or an interruption of the
    // whole day, a swell, a 0 V minimum, a failed voltage criterion and a 100 % unbalance.
    ReportSetup setup;
    setup.wiring = Wiring::P3P3W2M;
    setup.intervalMs = Minute;
    setup.zone = Zone;
    PowerQualityEngine engine(setup);
    for (int m = 0; m < 24 * 60; ++m) {
        ReportRow row;
        row.timeMs = localTime(2026, 3, 2, 0, 0) + m * Minute;
        row.set(ReportRow::Voltage[0], 400);
        row.set(ReportRow::Voltage[1], 398);
        row.set(ReportRow::Voltage[2], m == 600 ? 900 : 0);
        for (int p = 0; p < 3; ++p)
            row.set(ReportRow::Current[std::size_t(p)], p == 2 ? 0 : 20);
        row.set(ReportRow::TotalKw, 10);
        row.set(ReportRow::TotalKvar, 3);
        row.set(ReportRow::Frequency, 50);
        engine.add(row);
    }
    const PowerQualityResult r = engine.finish();
    QCOMPARE(r.nominalVoltage, 400.0);
    QVERIFY(r.events.events.empty());
    QCOMPARE(*r.demand.days.at(0).minV, 398.0);
    QCOMPARE(*r.demand.days.at(0).maxV, 400.0);
    for (const En50160Criterion& c : r.en50160.criteria) {
        QVERIFY(!c.phaseSharePct[2]);
        if (c.id == En50160Criterion::Id::Unbalance95)
            QVERIFY2(!c.assessable && c.reason.contains(QStringLiteral("two of the three")),
                     qPrintable(c.reason));
        else
            QVERIFY2(c.pass, qPrintable(c.criterion));
    }
    QVERIFY(!r.balance.voltage.applicable);
    QVERIFY(!r.balance.current.applicable);
    for (int w = 16; w < 24; ++w) {
        QVERIFY(!r.quantities[std::size_t(w)].counted);
        QVERIFY(!r.quantities[std::size_t(w)].summary);
    }
    QVERIFY(r.notes.isEmpty());
}

void PowerQualityEngineTest::nominalFrequencyIsNearestTheMedian_data() {
    QTest::addColumn<QList<double>>("readings");
    QTest::addColumn<double>("setting"); // 0: not set
    QTest::addColumn<double>("nominal");
    // The mean of these is 24 Hz, nearer 50; the median of the readings above 0 is 60.
    QTest::newRow("zeros do not pull 60 Hz to 50")
        << QList<double>{0, 0, 0, 59.9, 60.1} << 0.0 << 60.0;
    QTest::newRow("a stray reading does not pull 50 Hz to 60")
        << QList<double>{49.9, 50.0, 50.1, 60.0} << 0.0 << 50.0;
    // An even count: the median is the mean of the two middle readings, 55.1 and 54.9 Hz.
    QTest::newRow("even count, middle above 55") << QList<double>{50.0, 60.2} << 0.0 << 60.0;
    QTest::newRow("even count, middle below 55") << QList<double>{49.8, 60.0} << 0.0 << 50.0;
    QTest::newRow("nothing to go by") << QList<double>{0, qQNaN()} << 0.0 << 50.0;
    QTest::newRow("the setting wins") << QList<double>{50.0, 50.0} << 60.0 << 60.0;
}

void PowerQualityEngineTest::nominalFrequencyIsNearestTheMedian() {
    QFETCH(QList<double>, readings);
    QFETCH(double, setting);
    QFETCH(double, nominal);
    ReportSetup setup;
    setup.wiring = Wiring::P1P2W;
    if (setting > 0)
        setup.nominalFrequency = setting;
    setup.zone = Zone;
    PowerQualityEngine engine(setup);
    for (int k = 0; k < readings.size(); ++k) {
        ReportRow row;
        row.timeMs = localTime(2026, 3, 2, 6, 0) + k * 1000;
        row.set(ReportRow::Voltage[0], 230);
        row.set(ReportRow::Frequency, readings[k]);
        engine.add(row);
    }
    const PowerQualityResult r = engine.finish();
    QCOMPARE(r.nominalFrequency, nominal);
    QCOMPARE(r.en50160.nominalFrequency, nominal);
    QCOMPARE(criterion(r, En50160Criterion::Id::Frequency995).low, nominal * 0.99);
}

void PowerQualityEngineTest::summerTimeNeitherAddsNorDropsIntervals() {
    // On 2026-03-29 Berlin's clocks go from 02:00 to 03:00. Rows every minute from 00:00 to 05:59
    // local time are five hours: 30 intervals of 10 minutes and 20 blocks of 15, all complete.
    const QTimeZone berlin("Europe/Berlin");
    if (!berlin.isValid())
        QSKIP("no time zone data for Europe/Berlin");
    ReportSetup setup;
    setup.wiring = Wiring::P1P2W;
    setup.intervalMs = Minute;
    setup.zone = berlin;
    PowerQualityEngine engine(setup);
    const qint64 start = QDateTime(QDate(2026, 3, 29), QTime(0, 0), berlin).toMSecsSinceEpoch();
    for (int m = 0; m < 300; ++m) {
        ReportRow row;
        row.timeMs = start + m * Minute;
        row.set(ReportRow::Voltage[0], 230);
        row.set(ReportRow::TotalKw, 6);
        engine.add(row);
    }
    const PowerQualityResult r = engine.finish();
    QCOMPARE(r.en50160.intervals, std::size_t(30));
    QCOMPARE(r.en50160.intervalsWithData, std::size_t(30));
    QCOMPARE(r.demand.profile.size(), std::size_t(20));
    QCOMPARE(r.demand.loadDuration.size(), std::size_t(20));
    QCOMPARE(r.demand.days.size(), std::size_t(1));
    QCOMPARE(r.demand.days[0].seconds, 5 * 3600.0);
    QCOMPARE(r.demand.days[0].kwh, 30.0);
    // The first block after the change starts at 03:00 summer time.
    QCOMPARE(r.demand.profile[8].startMs,
             QDateTime(QDate(2026, 3, 29), QTime(3, 0), berlin).toMSecsSinceEpoch());
}

void PowerQualityEngineTest::intervalAndPeriodDecideTheAssessment_data() {
    QTest::addColumn<int>("minutes"); // between rows; the recording does not tell it
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("assessable");
    QTest::addColumn<bool>("indicative");
    QTest::newRow("a week at 10 min") << 10 << 7 << true << false;
    QTest::newRow("six days at 10 min") << 10 << 6 << true << true;
    QTest::newRow("a week at 15 min") << 15 << 7 << false << false;
}

void PowerQualityEngineTest::intervalAndPeriodDecideTheAssessment() {
    QFETCH(int, minutes);
    QFETCH(int, days);
    QFETCH(bool, assessable);
    QFETCH(bool, indicative);
    ReportSetup setup;
    setup.wiring = Wiring::P1P2W;
    setup.zone = Zone;
    PowerQualityEngine engine(setup);
    const int rows = days * 24 * 60 / minutes;
    for (int k = 0; k < rows; ++k) {
        ReportRow row;
        row.timeMs = localTime(2026, 3, 2, 0, 0) + k * minutes * Minute;
        row.set(ReportRow::Voltage[0], 231);
        row.set(ReportRow::TotalKw, 4);
        row.set(ReportRow::Frequency, 50);
        engine.add(row);
    }
    const PowerQualityResult r = engine.finish();
    QCOMPARE(r.intervalMs, minutes * Minute);
    QVERIFY(!r.intervalGiven);
    QCOMPARE(r.en50160.assessable, assessable);
    QCOMPARE(r.en50160.indicative, indicative);
    QCOMPARE(r.en50160.reason.contains(QStringLiteral("15 min")), !assessable);
    QCOMPARE(r.en50160.pass(), assessable);
    // Blocks of 15 minutes from rows every 10 or 15: all complete, all 4 kW.
    QCOMPARE(r.demand.loadDuration.size(), std::size_t(days * 24 * 4));
    QCOMPARE(*r.demand.peakKw, 4.0);
    QCOMPARE(r.demand.kwh, days * 24 * 4.0);
}

void PowerQualityEngineTest::aNominalFarFromTheReadingsIsNoted() {
    // Line-to-line readings against a phase-to-neutral nominal: every mean outside the band, and
    // the reader is told why.
    for (const double chosen : {230.0, 400.0}) {
        ReportSetup setup;
        setup.wiring = Wiring::P3P3W3M;
        setup.nominalVoltage = chosen;
        setup.zone = Zone;
        PowerQualityEngine engine(setup);
        ReportRow row;
        row.timeMs = localTime(2026, 3, 2, 0, 0);
        for (const int w : ReportRow::Voltage)
            row.set(w, 401);
        engine.add(row);
        const QString notes = engine.finish().notes.join(QLatin1Char(' '));
        QCOMPARE(notes.contains(QStringLiteral("far from the nominal 230 V")), chosen == 230);
    }
}

QTEST_GUILESS_MAIN(PowerQualityEngineTest)
#include "tst_PowerQualityEngine.moc"
