/*
 * Tests the CSV export end to end. line quotes fields as RFC 4180 asks and ends each line with CR
 * LF. isoTime prints local time with its offset. liveRow and recordRow turn a live reading or a
 * table record into fields that line up with liveHeader and recordHeader, and writeTable and
 * writeLines put the lines in a file. Text cells that a spreadsheet could run as a formula get a
 * leading apostrophe, while real numbers pass through unchanged. Several tests read the written
 * file back with readWithPythonCsv, so the output is checked by a second CSV reader and not only
 * by this code.
 */
#include "CsvWriter.h"
#include "PythonCsv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

class CsvWriterTest : public QObject {
    Q_OBJECT
private slots:
    void fieldsAreQuotedAsRfc4180Asks_data();
    void fieldsAreQuotedAsRfc4180Asks();
    void formulaLookingTextCellsStayText_data();
    void formulaLookingTextCellsStayText();
    void timesAreIsoLocalWithTheirOffset_data();
    void timesAreIsoLocalWithTheirOffset();
    void liveRowScalesCountsWithAPointWhateverTheLocale();
    void tableCellsBecomeNumbersInKiloUnits_data();
    void tableCellsBecomeNumbersInKiloUnits();
    void tableRowPutsTheFourPagesSideBySide();
    void headersAreTheOnesScriptsRead();
    void recordsCarryTheTimeTheyWereTaken_data();
    void recordsCarryTheTimeTheyWereTaken();
    void fileReadsBackWithPythonsCsvModule();
    void missingFolderIsToldAndNothingWritten();
};

// A field is quoted when it holds a comma, a double quote (which is doubled inside) or a CR or LF.
// An empty field stays bare. Non-ASCII text comes out as UTF-8 bytes, as the degree-sign row
// shows.
void CsvWriterTest::fieldsAreQuotedAsRfc4180Asks_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("plain") << QStringList{"a", "1.5", ""} << QByteArray("a,1.5,\r\n");
    QTest::newRow("comma") << QStringList{"Wiring : 3P4W, 3", "x"}
                           << QByteArray("\"Wiring : 3P4W, 3\",x\r\n");
    QTest::newRow("quote doubled")
        << QStringList{"say \"hi\""} << QByteArray("\"say \"\"hi\"\"\"\r\n");
    QTest::newRow("line break") << QStringList{"a\nb", "c\rd"}
                                << QByteArray("\"a\nb\",\"c\rd\"\r\n");
    QTest::newRow("not ascii") << QStringList{"Theta (\u00b0)"}
                               << QByteArray("Theta (\xc2\xb0)\r\n");
}

void CsvWriterTest::fieldsAreQuotedAsRfc4180Asks() {
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, line);
    QCOMPARE(CsvWriter::line(fields), line);
}

// Each row gives the cell both as line writes it and as it comes out of a table record. The two
// differ only where a leading tab or CR is trimmed from a table cell before the mark is added.
// Text starting with =, +, -, @, a tab or a CR gets an apostrophe unless it reads as a number.
// Quoting is applied after the mark, so the opening quote comes before the apostrophe.
void CsvWriterTest::formulaLookingTextCellsStayText_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("inATable"); // a table cell loses its outer blanks first
    QTest::newRow("equals") << "=1+2" << QByteArray("'=1+2") << QByteArray("'=1+2");
    QTest::newRow("plus") << "+cmd|' /C calc'!A0" << QByteArray("'+cmd|' /C calc'!A0")
                          << QByteArray("'+cmd|' /C calc'!A0");
    QTest::newRow("minus") << "-2+3" << QByteArray("'-2+3") << QByteArray("'-2+3");
    QTest::newRow("at") << "@SUM(A1)" << QByteArray("'@SUM(A1)") << QByteArray("'@SUM(A1)");
    QTest::newRow("an overload text") << "-OL" << QByteArray("'-OL") << QByteArray("'-OL");
    QTest::newRow("tab first") << "\t=1" << QByteArray("'\t=1") << QByteArray("'=1");
    QTest::newRow("CR first, quoted after the mark")
        << "\r=1" << QByteArray("\"'\r=1\"") << QByteArray("'=1");
    QTest::newRow("with a comma, quoted after the mark")
        << "=HYPERLINK(\"x\",1)" << QByteArray("\"'=HYPERLINK(\"\"x\"\",1)\"")
        << QByteArray("\"'=HYPERLINK(\"\"x\"\",1)\"");
    QTest::newRow("a negative number") << "-12.5" << QByteArray("-12.5") << QByteArray("-12.5");
    QTest::newRow("a signed whole number") << "+3" << QByteArray("+3") << QByteArray("+3");
    QTest::newRow("a negative fraction") << "-.5" << QByteArray("-.5") << QByteArray("-.5");
    QTest::newRow("an exponent") << "-1.5e-3" << QByteArray("-1.5e-3") << QByteArray("-1.5e-3");
    QTest::newRow("a lone minus") << "-" << QByteArray("'-") << QByteArray("'-");
    QTest::newRow("an operator inside a text")
        << "3P4W=x" << QByteArray("3P4W=x") << QByteArray("3P4W=x");
    QTest::newRow("a time") << "2026-12-13T07:30:00-03:30"
                            << QByteArray("2026-12-13T07:30:00-03:30")
                            << QByteArray("2026-12-13T07:30:00-03:30");
}

void CsvWriterTest::formulaLookingTextCellsStayText() {
    QFETCH(QString, cell);
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, inATable);
    // The cell sits between two plain fields, so a missed separator or a stray quote shows in the
    // comparison.
    QCOMPARE(CsvWriter::line({QStringLiteral("1"), cell, QStringLiteral("2")}),
             "1," + written + ",2\r\n");
    // A cell of a table read from a file reaches the export the same way.
    RecordTable table;
    RecordTable::Row row;
    // Every other cell is "7", so only the tested cell can differ in the exported row.
    for (auto& page : row)
        for (QString& c : page)
            c = QStringLiteral("7");
    // Column 3 of page U2 is the KW2 field.
    row[RecordTable::U2][3] = cell;
    table.addRow(row);
    const QByteArray line = CsvWriter::line(CsvWriter::recordRow(table, 0, TableKind::Logger, {}));
    // The expected layout is record number 7, then empty wiring and time fields (the table has
    // neither). Next come 8 U1 fields plus V2 and I2, then the cell at KW2, then 5 + 8 + 6 fields
    // and the last UT field, for 34 fields in all.
    QCOMPARE(line, "7,,," + QByteArray("7,").repeated(8 + 2) + inATable + ',' +
                       QByteArray("7,").repeated(5 + 8 + 6) + "7\r\n");
}

// Offsets are fixed seconds east of UTC. For example, -(3*3600+1800) = -12600 s prints as -03:30,
// and UTC prints as +00:00 rather than Z.
void CsvWriterTest::timesAreIsoLocalWithTheirOffset_data() {
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("text");
    const QDate day(2016, 5, 24);
    const QTime time(15, 30, 52);
    QTest::newRow("east") << QDateTime(day, time, QTimeZone(2 * 3600))
                          << "2016-05-24T15:30:52+02:00";
    QTest::newRow("west, half hour")
        << QDateTime(day, time, QTimeZone(-(3 * 3600 + 1800))) << "2016-05-24T15:30:52-03:30";
    QTest::newRow("utc") << QDateTime(day, time, QTimeZone::utc()) << "2016-05-24T15:30:52+00:00";
}

void CsvWriterTest::timesAreIsoLocalWithTheirOffset() {
    QFETCH(QDateTime, at);
    QFETCH(QString, text);
    QCOMPARE(CsvWriter::isoTime(at), text);
}

// The reading holds scaled counts: V1 2305 gives "230.5", KVAR2 123456 gives "12.3456", PF1 -998
// gives "-0.998" and Hz 500 gives "50.0". liveRow must print these with a point even while the
// default locale would use a comma.
void CsvWriterTest::liveRowScalesCountsWithAPointWhateverTheLocale() {
    // The user's locale writes "230,5" on the panel; the file never does.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    LiveReading r;
    r.V1 = 2305;    // 0.1 V
    r.I1 = 123;     // 0.1 A
    r.KW1 = -10000; // 0.1 W: -1 kW
    r.KVAR2 = 123456;
    r.PF1 = -998;
    r.Hz = 500;
    r.TTheta = -0.0f; // a sign bit on a zero count
    const QStringList header = CsvWriter::liveHeader();
    const QStringList row = CsvWriter::liveRow(
        QDateTime(QDate(2016, 5, 24), QTime(1, 2, 3), QTimeZone(3600)), QStringLiteral("1P3W"), r);
    // The locale is restored before any QCOMPARE, because a failing compare returns from the slot
    // and would otherwise leave German as the default for later tests.
    QLocale::setDefault(QLocale::c());

    // There are 33 fields: Time, Wiring and 31 quantities.
    QCOMPARE(header.size(), 33);
    QCOMPARE(row.size(), 33);
    // Fields are looked up by header name so the test does not fix column positions.
    const auto value = [&](const QString& name) { return row.at(header.indexOf(name)); };
    QCOMPARE(row.at(0), QStringLiteral("2016-05-24T01:02:03+01:00"));
    QCOMPARE(value("Wiring"), QStringLiteral("1P3W"));
    QCOMPARE(value("V1 (V)"), QStringLiteral("230.5"));
    QCOMPARE(value("I1 (A)"), QStringLiteral("12.3"));
    QCOMPARE(value("KW1 (kW)"), QStringLiteral("-1.0000"));
    QCOMPARE(value("KVAR2 (kvar)"), QStringLiteral("12.3456"));
    QCOMPARE(value("PF1"), QStringLiteral("-0.998"));
    QCOMPARE(value("Hz (Hz)"), QStringLiteral("50.0"));
    // A negative zero must not print as "-0.0".
    QCOMPARE(value("Theta (deg)"), QStringLiteral("0.0"));
    QCOMPARE(header.last(), QStringLiteral("Theta (deg)"));
}

void CsvWriterTest::tableCellsBecomeNumbersInKiloUnits_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("toKilo");
    QTest::addColumn<QString>("number");
    QTest::newRow("logger text, blanks") << "   230.5" << false << "230.5";
    QTest::newRow("logger kilo text") << "  1.234" << false << "1.234";
    QTest::newRow("decimal comma") << "230,5" << false << "230.5";
    QTest::newRow("units to kilo") << "987.6" << true << "0.9876";
    QTest::newRow("units to kilo, comma") << "987,6" << true << "0.9876";
    QTest::newRow("negative units") << "-2000.0" << true << "-2.0000";
    QTest::newRow("marked kilo stays") << "12.3 k" << true << "12.3";
    QTest::newRow("not a number") << " n/a " << false << "n/a";
    QTest::newRow("empty") << "" << true << "";
}

void CsvWriterTest::tableCellsBecomeNumbersInKiloUnits() {
    QFETCH(QString, cell);
    QFETCH(bool, toKilo);
    QFETCH(QString, number);
    QCOMPARE(CsvWriter::tableNumber(cell, toKilo), number);
}

// A record whose every cell names its page and column, so a misplaced column shows.
static RecordTable namedTable(int records) {
    RecordTable t;
    for (int r = 0; r < records; ++r) {
        RecordTable::Row row;
        for (int page = 0; page < RecordTable::PageCount; ++page) {
            // Column 0 of every page holds the 1-based record number.
            row[page][0] = QString::number(r + 1);
            for (int k = 1; k < RecordTable::ColumnCount; ++k)
                row[page][k] = QStringLiteral("%1%2.%3").arg(page + 1).arg(k).arg(r);
        }
        // UT column 8 is cleared, because the export has no field for it.
        row[RecordTable::UT][8] = QString();
        t.addRow(row);
    }
    return t;
}

void CsvWriterTest::tableRowPutsTheFourPagesSideBySide() {
    const RecordTable t = namedTable(2);
    const QStringList header = CsvWriter::recordHeader();
    const QStringList row = CsvWriter::recordRow(t, 1, TableKind::Logger, {});
    // There are 34 fields: Record, Wiring, Time and 31 quantities.
    QCOMPARE(header.size(), 34);
    QCOMPARE(row.size(), 34);
    QCOMPARE(row.at(0), QStringLiteral("2"));
    QCOMPARE(row.at(header.indexOf("V1 (V)")), QStringLiteral("11.1"));
    QCOMPARE(row.at(header.indexOf("Theta1 (deg)")), QStringLiteral("18.1"));
    QCOMPARE(row.at(header.indexOf("V2 (V)")), QStringLiteral("21.1"));
    QCOMPARE(row.at(header.indexOf("Theta3 (deg)")), QStringLiteral("38.1"));
    QCOMPARE(row.at(header.indexOf("I4 (A)")), QStringLiteral("41.1"));
    QCOMPARE(row.last(), QStringLiteral("47.1")); // UT Theta; UT column 8 is no column here

    // A real-time list read back holds units: its power columns move to kilo-units.
    RecordTable list;
    RecordTable::Row cells;
    for (auto& page : cells)
        page.fill(QStringLiteral("1"));
    cells[RecordTable::U1][3] = QStringLiteral("987.6");  // KW1
    cells[RecordTable::U1][4] = QStringLiteral("12.3 k"); // KVAR1
    cells[RecordTable::UT][2] = QStringLiteral("500.0");  // TKW
    cells[RecordTable::UT][5] = QStringLiteral("0.900");  // PF: not a power
    list.addRow(cells);
    // The RealTimeList kind switches on the conversion to kilo-units for power columns only, while
    // PF keeps its text as written.
    const QStringList listRow = CsvWriter::recordRow(list, 0, TableKind::RealTimeList, {});
    QCOMPARE(listRow.at(header.indexOf("KW1 (kW)")), QStringLiteral("0.9876"));
    QCOMPARE(listRow.at(header.indexOf("KVAR1 (kvar)")), QStringLiteral("12.3"));
    QCOMPARE(listRow.at(header.indexOf("TKW (kW)")), QStringLiteral("0.5000"));
    QCOMPARE(listRow.at(header.indexOf("PF")), QStringLiteral("0.900"));
}

void CsvWriterTest::headersAreTheOnesScriptsRead() {
    // Scripts and spreadsheets find their columns by these names.
    const QByteArray quantities =
        "V1 (V),I1 (A),KW1 (kW),KVAR1 (kvar),KVA1 (kVA),PF1,Hz1 (Hz),Theta1 (deg),V2 (V),I2 (A),"
        "KW2 (kW),KVAR2 (kvar),KVA2 (kVA),PF2,Hz2 (Hz),Theta2 (deg),V3 (V),I3 (A),KW3 (kW),"
        "KVAR3 (kvar),KVA3 (kVA),PF3,Hz3 (Hz),Theta3 (deg),I4 (A),TKW (kW),TKVAR (kvar),"
        "TKVA (kVA),PF,Hz (Hz),Theta (deg)\r\n";
    QCOMPARE(CsvWriter::line(CsvWriter::liveHeader()), "Time,Wiring," + quantities);
    QCOMPARE(CsvWriter::line(CsvWriter::recordHeader()), "Record,Wiring,Time," + quantities);
}

// Times come from one of two sources. When rowTimes is empty, they are the start in dateTime plus
// one interval per record, so the first row's records are 10 s apart. When rowTimes holds a date
// and a time text per record, those are used, gaps included. "26/05/24" is read year first, as
// 2026-05-24. A row whose own date is invalid (month 13) gets an empty time while its neighbours
// keep theirs, and an unreadable interval gives no times at all.
void CsvWriterTest::recordsCarryTheTimeTheyWereTaken_data() {
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QStringList>("rowTimes"); // date and time texts of each row, if the table
                                               // keeps them
    QTest::addColumn<QStringList>("times");
    const QString start = QStringLiteral("Start Date : 26/05/24 15:30:52");
    QTest::newRow("a logger set: its start, then an interval a record")
        << start << "Interval : 10 Sec" << QStringList()
        << QStringList{"2026-05-24T15:30:52", "2026-05-24T15:31:02", "2026-05-24T15:31:12"};
    QTest::newRow("a real-time list: each row's own time, a gap in it kept")
        << "Date & Time :	2026/05/24  15:30:52"
        << "Interval :	1Sec"
        << QStringList{"2026/05/24", "15:30:52", "2026/05/24", "15:30:53", "2026/05/24", "15:31:40"}
        << QStringList{"2026-05-24T15:30:52", "2026-05-24T15:30:53", "2026-05-24T15:31:40"};
    QTest::newRow("a row whose time is no time stays without one")
        << start << "Interval : 10 Sec"
        << QStringList{"2026/05/24", "15:30:52", "2026/13/24", "15:30:53", "2026/05/24", "15:30:54"}
        << QStringList{"2026-05-24T15:30:52", "", "2026-05-24T15:30:54"};
    QTest::newRow("no interval: no times")
        << start << "Interval : ??" << QStringList() << QStringList{"", "", ""};
}

void CsvWriterTest::recordsCarryTheTimeTheyWereTaken() {
    QFETCH(QString, dateTime);
    QFETCH(QString, interval);
    QFETCH(QStringList, rowTimes);
    QFETCH(QStringList, times);
    RecordTable t = namedTable(3);
    // The "Wiring :" prefix and the trailing blanks are dropped from the written field, leaving
    // "3P3W3M".
    t.wireType = QStringLiteral("Wiring : 3P3W3M   ");
    t.dateTime = dateTime;
    t.interval = interval;
    for (const QString& text : rowTimes)
        t.rowTimes.append(text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("times.csv"));
    QString error;
    QVERIFY2(CsvWriter::writeTable(path, t, TableKind::Logger, error), qPrintable(error));
    const auto rows = readWithPythonCsv(path);
    QVERIFY(rows);
    QCOMPARE(rows->size(), 4);
    for (int r = 0; r < 3; ++r) {
        // Row 0 is the header, so record r sits at row r + 1.
        const QStringList& row = rows->at(r + 1);
        QCOMPARE(row.at(1), QStringLiteral("3P3W3M"));
        const QString expected = times.at(r);
        if (expected.isEmpty()) {
            QCOMPARE(row.at(2), QString());
            continue;
        }
        // Local time, with the offset the local zone has then.
        QCOMPARE(row.at(2), CsvWriter::isoTime(QDateTime::fromString(expected, Qt::ISODate)));
    }
}

// A V2 text holding commas and quotes must come back through Python's csv reader as a single
// field, and every row must still have 34 fields.
void CsvWriterTest::fileReadsBackWithPythonsCsvModule() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.csv"));
    RecordTable t = namedTable(3);
    // A meter text that is no number and carries the separator and a quote.
    RecordTable::Row odd = t.row(2);
    odd[RecordTable::U2][1] = QStringLiteral("1,2,\"3\"");
    t = namedTable(2);
    t.addRow(odd);
    QString error;
    QVERIFY2(CsvWriter::writeTable(path, t, TableKind::Logger, error), qPrintable(error));

    const auto rows = readWithPythonCsv(path);
    QVERIFY2(rows, "python3's csv module could not read the file");
    QCOMPARE(rows->size(), 4);
    for (const QStringList& row : *rows)
        QCOMPARE(row.size(), 34);
    QCOMPARE(rows->at(0), CsvWriter::recordHeader());
    QCOMPARE(rows->at(3).at(CsvWriter::recordHeader().indexOf("V2 (V)")),
             QStringLiteral("1,2,\"3\""));
}

// writeLines reports a missing parent folder through error and leaves no file behind.
void CsvWriterTest::missingFolderIsToldAndNothingWritten() {
    QTemporaryDir dir;
    QString error;
    const QString path = dir.filePath(QStringLiteral("no/such/folder.csv"));
    QVERIFY(!CsvWriter::writeLines(path, {QByteArray("x\r\n")}, error));
    QVERIFY2(error.contains(QLatin1String("does not exist")), qPrintable(error));
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(CsvWriterTest)
#include "tst_CsvWriter.moc"
