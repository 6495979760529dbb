/*
 * Checks that ReportStatistics::compute turns a record table from reportTable into the expected
 * figures, and that ReportJson and ReportText render those figures as JSON and verdict sentences.
 * Each test builds a table from the row count, column cells and optional wiring, date and interval
 * texts, computes it, and compares the results. Overload cells ("OL", "-OL") and blank cells are
 * counted and never averaged in. main sets the time zone before any test runs, so local times
 * compare with their offset.
 */
#include "ReportJson.h"
#include "ReportStatistics.h"
#include "ReportTables.h"
#include "ReportText.h"

#include <QJsonObject>
#include <QTest>
#include <cstdlib>
#include <ctime>

using namespace Quantity;

// A record table turned into the report's figures: statistics that leave overloads and
// unreadable cells out, the checks, the header read from the table's texts, and the words.
class ReportStatisticsTest : public QObject {
    Q_OBJECT
private slots:
    void smallTableGivesKnownFigures();
    void aSingleRowIsItsOwnSummary();
    void aColumnOfOverloadsHasNoFiguresButIsCounted();
    void realTimeListPowersAreReadInKiloUnits();
    void singlePhaseWiringHasNoUnbalance();
    void withoutAnIntervalThereIsNoEnergyOrTime();
    void headerTextsAreRead_data();
    void headerTextsAreRead();
    void nominalVoltageMovesTheBand();

private:
    static RecordTable smallTable();
};

// Four rows that cover the edge cases: V1 holds one overload and one blank, KW1 only overloads,
// TKW one negative overload, PF one negative factor, and Hz one reading far from 50.
RecordTable ReportStatisticsTest::smallTable() {
    return reportTable(4, {
                              {V1, {"230.0", "OL", "", "250.0"}},
                              {V2, {"240.0", "240.0", "240.0", "240.0"}},
                              {V3, {"220.0", "220.0", "220.0", "220.0"}},
                              {KW1, {"OL", "OL", "-OL", "OL"}},
                              {TKW, {"10.000", "12.500", "-OL", "8.000"}},
                              {PF, {"0.950", "0.850", "-0.950", "0.800"}},
                              {Hz, {"50.0", "50.6", "49.4", "60.0"}},
                          });
}

void ReportStatisticsTest::smallTableGivesKnownFigures() {
    const ReportFigures f = ReportStatistics::compute(smallTable(), {QStringLiteral("t.tlg")});
    QCOMPARE(f.samples, 4);
    QCOMPARE(f.wiring, QStringLiteral("3P4W"));
    // The duration is the row count times the interval: 4 × 60 s = 240 s.
    QCOMPARE(*f.intervalSeconds, 60.0);
    QCOMPARE(*f.durationSeconds, 240.0);

    // V1: the overload and the blank are left out, never read as 0.
    const ReportQuantity& v1 = f.quantities[V1];
    QCOMPARE(v1.overloads, std::size_t(1));
    QCOMPARE(v1.unreadable, std::size_t(1));
    QCOMPARE(v1.summary->count, std::size_t(2));
    QCOMPARE(v1.summary->min, 230.0);
    QCOMPARE(v1.summary->mean, 240.0);
    // Percentiles interpolate between the sorted readable values 230 and 250: p5 = 230 + 0.05 × 20
    // = 231 and p95 = 230 + 0.95 × 20 = 249.
    QCOMPARE(v1.summary->p5, 231.0);
    QCOMPARE(v1.summary->p95, 249.0);
    QCOMPARE(v1.unit, QStringLiteral("V"));
    QCOMPARE(f.overloadCells, std::size_t(6)); // V1 once, KW1 four times, TKW once
    // The one unreadable cell in the whole table is V1's blank.
    QCOMPARE(f.unreadableCells, std::size_t(1));

    // Every readable phase voltage (220, 230, 240, 250) lies within 207..253 V, which is ±10 % of
    // 230 V.
    for (int p = 0; p < 3; ++p)
        QCOMPARE(*f.voltageWithinPct[p], 100.0);
    // V1 counts 2 samples, because its overload and its blank are not counted.
    QCOMPARE(f.voltageSamples[0], std::size_t(2));

    // Samples 1 and 4 have three readable voltages: 10 / 230 and (710 / 3 - 220) / (710 / 3).
    QVERIFY(f.unbalanceApplicable);
    QCOMPARE(f.unbalanceSamples, std::size_t(2));
    // In sample 1, the phases 230, 240 and 220 have a mean of 230 and a largest deviation of 10,
    // about 4.35 %. In sample 4, the phases 250, 240 and 220 have a mean of 236.67 and a largest
    // deviation of 16.67, about 7.04 %.
    const double first = 1000.0 / 230.0, last = (710.0 / 3 - 220) / (710.0 / 3) * 100;
    QCOMPARE(*f.unbalanceMaxPct, last);
    QCOMPARE(*f.unbalanceP95Pct, first + 0.95 * (last - first));

    // Hz: mean 52.5 is nearer 50; only 50.0 is within 49.5..50.5.
    QCOMPARE(f.frequencyNominal, 50.0);
    QCOMPARE(*f.frequencyMin, 49.4);
    QCOMPARE(*f.frequencyMax, 60.0);
    // Only 1 of the 4 readings lies within the band, which gives 25 %.
    QCOMPARE(*f.frequencyWithinPct, 25.0);

    // The peak is at zero-based row 1, and its time is the start plus one interval, so 10:00
    // becomes 10:01.
    QCOMPARE(*f.peakKw, 12.5);
    QCOMPARE(*f.peakSample, 1);
    QCOMPARE(ReportText::isoTime(*f.peakTime), QStringLiteral("2026-05-24T10:01:00+02:00"));
    // Energy uses only the three readable TKW values: 30.5 kW × 60 s / 3600 = 0.508 kWh. The "-OL"
    // row is left out, not counted as 0.
    QCOMPARE(*f.energyKwh, (10 + 12.5 + 8) * 60 / 3600);
    QCOMPARE(f.energySamples, std::size_t(3));

    // The mean keeps the sign of -0.95, while the share below 0.9 goes by magnitude.
    QCOMPARE(*f.pfMean, (0.95 + 0.85 - 0.95 + 0.8) / 4);
    QCOMPARE(*f.pfBelow09Pct, 50.0); // 0.85 and 0.8; -0.95 is 0.95 in size

    const QJsonObject json = ReportJson::toJson(f);
    QCOMPARE(json[QStringLiteral("V1")][QStringLiteral("p95")].toDouble(), 249.0);
    QCOMPARE(json[QStringLiteral("peak_time")].toString(),
             QStringLiteral("2026-05-24T10:01:00+02:00"));
    QCOMPARE(json[QStringLiteral("overload_cells")].toInt(), 6);
    // KW1 holds only overloads, so it has no summary and its mean is written as JSON null.
    QVERIFY(json[QStringLiteral("KW1")][QStringLiteral("mean")].isNull());

    const QStringList verdicts = ReportText::verdicts(f);
    // "2 left out" counts V1's overload together with its blank.
    QVERIFY2(verdicts.contains(QStringLiteral("Voltage V1 within \u00b110 % of 230 V: 100.0 % of 2 "
                                              "samples with a readable value (2 left out)")),
             qPrintable(verdicts.join(u'\n')));
    QVERIFY(verdicts.contains(
        QStringLiteral("Peak total demand: 12.500 kW at 2026-05-24T10:01:00+02:00")));
}

// With one value, every percentile and the min and max are that value. The peak time is the start
// itself, and the energy is 3 kW over 60 s, which is 3/60 kWh.
void ReportStatisticsTest::aSingleRowIsItsOwnSummary() {
    const ReportFigures f =
        ReportStatistics::compute(reportTable(1, {{V1, {"231.5"}}, {TKW, {"3.000"}}}), {});
    const auto& s = *f.quantities[V1].summary;
    QCOMPARE(s.min, 231.5);
    QCOMPARE(s.max, 231.5);
    QCOMPARE(s.p5, 231.5);
    QCOMPARE(s.p95, 231.5);
    QCOMPARE(*f.peakSample, 0);
    QCOMPARE(*f.peakTime, QDateTime(QDate(2026, 5, 24), QTime(10, 0)));
    QCOMPARE(*f.energyKwh, 3.0 / 60);
}

// When no cell is readable, the column still counts its overloads, but it has no summary, peak or
// energy, and the verdict says so.
void ReportStatisticsTest::aColumnOfOverloadsHasNoFiguresButIsCounted() {
    const ReportFigures f =
        ReportStatistics::compute(reportTable(3, {{TKW, {"OL", "OL", "-OL"}}}), {});
    QCOMPARE(f.quantities[TKW].overloads, std::size_t(3));
    QVERIFY(!f.quantities[TKW].summary);
    QVERIFY(!f.peakKw);
    QVERIFY(!f.energyKwh);
    QVERIFY(ReportText::verdicts(f).contains(
        QStringLiteral("Peak total demand: no readable TKW sample")));
}

// A RealTimeList table reads plain powers as units and divides them by 1000: "532.1" becomes
// 0.5321 kW, while "1.1 k" becomes 1.1 kW. Comma decimals like "230,4" are read too. The same
// cells read as a Logger table give 1100 from "1.1 k".
void ReportStatisticsTest::realTimeListPowersAreReadInKiloUnits() {
    // A real-time list writes powers in units, and above 1000 in kilo-units marked " k".
    const RecordTable table = reportTable(2, {{TKW, {"532.1", "1.1 k"}}, {V1, {"230,4", "230,6"}}});
    const ReportFigures f = ReportStatistics::compute(table, {QString(), TableKind::RealTimeList});
    QCOMPARE(f.quantities[TKW].summary->min, 0.5321);
    QCOMPARE(f.quantities[TKW].summary->max, 1.1);
    QCOMPARE(f.quantities[TKW].unit, QStringLiteral("kW"));
    QCOMPARE(f.quantities[V1].summary->mean, 230.5); // not scaled: only powers are
    const ReportFigures logger = ReportStatistics::compute(table, {QString(), TableKind::Logger});
    QCOMPARE(logger.quantities[TKW].summary->max, 1100.0);
}

// A 1P2W table gets a voltage band figure for V1 only. Unbalance is not applicable, and JSON
// writes null for both.
void ReportStatisticsTest::singlePhaseWiringHasNoUnbalance() {
    const RecordTable table =
        reportTable(2, {{V1, {"230.0", "231.0"}}}, QStringLiteral("Wiring : 1P2W"));
    const ReportFigures f = ReportStatistics::compute(table, {});
    QVERIFY(!f.unbalanceApplicable);
    QVERIFY(!f.unbalanceMaxPct);
    QVERIFY(f.voltageWithinPct[0]);
    QVERIFY(!f.voltageWithinPct[1]); // V2 and V3 are not measured in 1P2W
    QVERIFY(!f.voltageWithinPct[2]);
    QVERIFY(ReportText::verdicts(f).contains(
        QStringLiteral("Voltage unbalance: not applicable (1P2W, single-phase)")));
    const QJsonObject json = ReportJson::toJson(f);
    QVERIFY(json[QStringLiteral("unbalance_max_pct")].isNull());
    QVERIFY(json[QStringLiteral("voltage_within_pct")][QStringLiteral("V2")].isNull());
}

// The arguments after the cells are the wiring, date and interval texts. An empty interval text
// leaves no duration, energy or peak time. The peak row is still found, and the verdict names it
// one-based: row 1 is "sample 2".
void ReportStatisticsTest::withoutAnIntervalThereIsNoEnergyOrTime() {
    // A ".mes" file has no interval line.
    const RecordTable table =
        reportTable(2, {{TKW, {"1.000", "2.000"}}}, QString(),
                    QStringLiteral("Date & Time :\t2026/05/24  10:00:00"), QString());
    const ReportFigures f = ReportStatistics::compute(table, {});
    QVERIFY(!f.energyKwh);
    QVERIFY(!f.durationSeconds);
    QVERIFY(!f.peakTime);
    QCOMPARE(*f.peakSample, 1);
    const QStringList verdicts = ReportText::verdicts(f);
    QVERIFY(verdicts.contains(
        QStringLiteral("Energy: not given, the interval between samples is unknown")));
    QVERIFY(verdicts.contains(QStringLiteral("Peak total demand: 2.000 kW at sample 2")));
}

// Each row gives the raw header texts and what they should parse to. The expected empty wiring
// with 3P5W shows that a wiring outside the known set is dropped. Texts with no value give no
// start or interval, and value_or then compares them as an invalid time or 0.
void ReportStatisticsTest::headerTextsAreRead_data() {
    QTest::addColumn<QString>("wiringText");
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<QString>("intervalText");
    QTest::addColumn<QString>("wiring");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<double>("seconds");
    const QDateTime at(QDate(2026, 5, 24), QTime(15, 30, 52));
    QTest::newRow("real-time list") << "Wire Type :\t3P3W3M"
                                    << "Date & Time :\t2026/05/24  15:30:52"
                                    << "Interval :\t5sec"
                                    << "3P3W3M" << at << 5.0;
    QTest::newRow("logger record set") << "Wiring : 1P3W             "
                                       << "  Start Date : 2026/05/24 15:30:52"
                                       << "Interval : 2 Min  "
                                       << "1P3W" << at << 120.0;
    QTest::newRow("fraction of a second") << ""
                                          << ""
                                          << "Interval :\t0.5sec"
                                          << "" << QDateTime() << 0.5;
    QTest::newRow("nothing to read") << "Wire Type :\t"
                                     << "Date & Time :\t  "
                                     << "Interval :\tsec"
                                     << "" << QDateTime() << 0.0;
    QTest::newRow("a minute and a half, a wiring the report does not know")
        << "Wiring : 3P5W"
        << "Start Date : 2026/05/24 15:30:52"
        << "Interval : 1.5 Min"
        << "" << at << 90.0;
}

// Three rows are used, so the duration is 3 × interval. timeOf(2) is checked as start plus two
// intervals only when both the start and the interval are known.
void ReportStatisticsTest::headerTextsAreRead() {
    QFETCH(QString, wiringText);
    QFETCH(QString, dateText);
    QFETCH(QString, intervalText);
    QFETCH(QString, wiring);
    QFETCH(QDateTime, start);
    QFETCH(double, seconds);
    const ReportFigures f =
        ReportStatistics::compute(reportTable(3, {}, wiringText, dateText, intervalText), {});
    QCOMPARE(f.wiring, wiring);
    QCOMPARE(f.start.value_or(QDateTime()), start);
    QCOMPARE(f.intervalSeconds.value_or(0.0), seconds);
    QCOMPARE(f.durationSeconds.value_or(0.0), 3 * seconds);
    // The last sample stands two intervals after the first.
    QCOMPARE(f.timeOf(2).value_or(QDateTime()),
             start.isValid() && seconds > 0 ? start.addMSecs(qint64(2000 * seconds)) : QDateTime());
}

// The third argument of compute is the nominal voltage. The ±10 % bands are 198..242 at 220 V,
// 216..264 at 240 V, 108..132 at 120 V and 360..440 at 400 V.
void ReportStatisticsTest::nominalVoltageMovesTheBand() {
    // 230 V readings are within 10 % of 220 V and 240 V but not of 120 V or 400 V.
    const RecordTable table = reportTable(2, {{V1, {"230.0", "230.0"}}});
    QCOMPARE(*ReportStatistics::compute(table, {}, 220).voltageWithinPct[0], 100.0);
    QCOMPARE(*ReportStatistics::compute(table, {}, 240).voltageWithinPct[0], 100.0);
    QCOMPARE(*ReportStatistics::compute(table, {}, 120).voltageWithinPct[0], 0.0);
    QCOMPARE(*ReportStatistics::compute(table, {}, 400).voltageWithinPct[0], 0.0);
}

// The time zone is set and tzset is called before qExec, so every local QDateTime built in the
// tests uses Berlin time, which is +02:00 in May.
int main(int argc, char* argv[]) {
    // Times are checked with their UTC offset.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    ReportStatisticsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ReportStatistics.moc"
