/*
 * Checks RecordingRow's text forms: power values move to a kilo form above 10000 raw, scaled
 * values keep their sign and leading digit, and a built row puts its number, date, time and 31
 * reading fields in 34 columns. Rows must hold only ASCII under any locale, and the header texts
 * and width samples cover every column.
 */
#include "LiveFields.h"
#include "RecordingRow.h"

#include <QTest>

class RecordingRowTest : public QObject {
    Q_OBJECT
private slots:
    void powerValueSwitchesToKiloAboveTenThousand_data();
    void powerValueSwitchesToKiloAboveTenThousand();
    void scaledValuesKeepALeadingDigitAndTheirSign_data();
    void scaledValuesKeepALeadingDigitAndTheirSign();
    void rowPutsEveryValueInItsColumn();
    void rowsCarryOnlySingleByteSeparators_data();
    void rowsCarryOnlySingleByteSeparators();
    void headersAndWidthSamplesCoverAllColumns();
};

// Units read raw / 10 to one decimal; above 10000 it is raw / 10000 with " k", so 123456 gives
// 12.3456, shown as "12.3 k".
void RecordingRowTest::powerValueSwitchesToKiloAboveTenThousand_data() {
    QTest::addColumn<float>("raw");
    QTest::addColumn<QString>("text");
    QTest::newRow("threshold itself stays in units") << 10000.f << "1000.0";
    QTest::newRow("just above goes to kilo") << 10001.f << "1.0 k";
    QTest::newRow("negative never kilo") << -20000.f << "-2000.0";
    QTest::newRow("large value") << 123456.f << "12.3 k";
    QTest::newRow("units") << 9876.f << "987.6";
    QTest::newRow("zero") << 0.f << "0.0";
    QTest::newRow("negative below one unit") << -3.f << "-0.3";
    // 11500 / 10000 is 1.15, which as a double lies just below 1.15; the text must still round up
    // to 1.2.
    QTest::newRow("half-way kilo rounds up, not to the double below") << 11500.f << "1.2 k";
    QTest::newRow("half-way kilo 14500") << 14500.f << "1.5 k";
    QTest::newRow("half-way kilo 19500") << 19500.f << "2.0 k";
}

void RecordingRowTest::powerValueSwitchesToKiloAboveTenThousand() {
    QFETCH(float, raw);
    QFETCH(QString, text);
    QCOMPARE(RecordingRow::powerValue(raw, QLocale::c()), text);
}

// The text is raw / divisor to the given decimals: -1205 / 10 gives "-120.5".
void RecordingRowTest::scaledValuesKeepALeadingDigitAndTheirSign_data() {
    QTest::addColumn<float>("raw");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("power factor negative") << -998.f << 1000 << 3 << "-0.998";
    QTest::newRow("power factor one") << 1000.f << 1000 << 3 << "1.000";
    QTest::newRow("power factor small") << 5.f << 1000 << 3 << "0.005";
    QTest::newRow("angle") << 1200.f << 10 << 1 << "120.0";
    QTest::newRow("negative angle") << -1205.f << 10 << 1 << "-120.5";
    QTest::newRow("voltage") << 2305.f << 10 << 1 << "230.5";
    QTest::newRow("negative zero is plain zero") << -0.f << 10 << 1 << "0.0";
    // -5 / 10000 is -0.0005, half a thousandth, which must come out as "-0.001".
    QTest::newRow("half a thousandth rounds away from zero") << -5.f << 10000 << 3 << "-0.001";
}

void RecordingRowTest::scaledValuesKeepALeadingDigitAndTheirSign() {
    QFETCH(float, raw);
    QFETCH(int, divisor);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(RecordingRow::scaled(raw, divisor, decimals, QLocale::c()), text);
}

void RecordingRowTest::rowPutsEveryValueInItsColumn() {
    LiveReading r;
    // Each field gets a distinct value so a swapped column shows.
    const auto normal = liveFieldsInWallOrder(r);
    // The reading has 31 fields, each here set to 100 plus its place: 100 to 130.
    for (int i = 0; i < 31; ++i)
        *normal[std::size_t(i)] = float(100 + i);
    const QDateTime now(QDate(2026, 5, 24), QTime(15, 30, 52));
    const QStringList cells = RecordingRow::build(7, r, now, QLocale::c());

    // Three leading cells (row number, date, time) and then the 31 fields.
    QCOMPARE(cells.size(), 34);
    QCOMPARE(cells[0], QStringLiteral("7"));
    QCOMPARE(cells[1], QStringLiteral("2026/05/24"));
    QCOMPARE(cells[2], QStringLiteral("15:30:52"));
    const QStringList headers = RecordingRow::headerTexts();
    // Column c holds field c - 3; for PF1 in column 8 that is raw 105, which reads "0.105", and
    // for KW1 in column 5 raw 102, which reads "10.2".
    for (int c = 3; c < 34; ++c) {
        const float raw = float(100 + c - 3);
        const QString header = headers[c];
        // All raw values stay below the kilo threshold, so power columns read in units too.
        QString expected;
        if (header.startsWith(QLatin1String("PF")))
            expected = QString::number(raw / 1000, 'f', 3);
        else
            expected = QString::number(raw / 10, 'f', 1);
        QVERIFY2(cells[c] == expected, qPrintable(header + ": " + cells[c] + " vs " + expected));
    }
}

void RecordingRowTest::rowsCarryOnlySingleByteSeparators_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("volts_kw_pf");
    // German keeps its decimal comma; the other three locales must give ASCII digits and a point.
    QTest::newRow("German comma") << QLocale(QLocale::German, QLocale::Germany)
                                  << QStringList{"220,5", "1,2 k", "-0,998"};
    QTest::newRow("Arabic") << QLocale(QLocale::Arabic, QLocale::Egypt)
                            << QStringList{"220.5", "1.2 k", "-0.998"};
    QTest::newRow("Persian") << QLocale(QLocale::Persian, QLocale::Iran)
                             << QStringList{"220.5", "1.2 k", "-0.998"};
    QTest::newRow("Pashto") << QLocale(QLocale::Pashto, QLocale::Afghanistan)
                            << QStringList{"220.5", "1.2 k", "-0.998"};
}

// A row is written to files as single-byte text: a separator outside ASCII would come out as "?".
void RecordingRowTest::rowsCarryOnlySingleByteSeparators() {
    QFETCH(QLocale, locale);
    QFETCH(QStringList, volts_kw_pf);
    LiveReading r;
    r.V1 = 2205;
    r.KW1 = 11500;
    r.PF1 = -998;
    const QStringList cells =
        RecordingRow::build(1, r, QDateTime(QDate(2026, 5, 24), QTime(15, 30, 52)), locale);
    // Columns 3, 5 and 8 are V1, KW1 and PF1; 11500 for KW1 goes to the kilo form "1.2 k".
    QCOMPARE((QStringList{cells[3], cells[5], cells[8]}), volts_kw_pf);
    for (const QString& cell : cells)
        QVERIFY2(cell.toLatin1() == cell.toUtf8(), qPrintable(cell));
}

void RecordingRowTest::headersAndWidthSamplesCoverAllColumns() {
    const QStringList& h = RecordingRow::headerTexts();
    const QStringList& w = RecordingRow::widthSamples();
    QCOMPARE(h.size(), 34);
    QCOMPARE(w.size(), 34);
    QCOMPARE(h.first(), QStringLiteral("No.s"));
    // Columns 3 to 10 are the first phase's eight values; the last seven are I4 and the totals.
    QCOMPARE(h.mid(3, 8),
             (QStringList{"V1", "I1", "KW1", "KVAR1", "KVA1", "PF1", "Hz1", "Theta1"}));
    QCOMPARE(h.mid(27), (QStringList{"I4", "TKW", "TKVAR", "TKVA", "PF", "Hz", "Theta"}));
    // Active and reactive power columns are nine letters wide, V1 five, V2 six.
    for (int c : {5, 6, 13, 14, 21, 22, 28, 29})
        QCOMPARE(w[c], QStringLiteral("AAAAAAAAA"));
    QCOMPARE(w[3], QStringLiteral("AAAAA"));
    QCOMPARE(w[11], QStringLiteral("AAAAAA"));
    // KVA1 is six letters wide, not nine like the active and reactive power columns.
    QCOMPARE(w[7], QStringLiteral("AAAAAA"));
}

QTEST_GUILESS_MAIN(RecordingRowTest)
#include "tst_RecordingRow.moc"
