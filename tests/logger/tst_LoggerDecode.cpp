/*
 * Checks the data logger's decoding without a meter. It covers cutting fields from fixed-position
 * texts, the binary answers to the counts, memory size and set information commands, and record
 * counts derived from a set's byte length. It also covers progress texts, the record set and
 * single record parsers, and the eight-byte command frames. Texts are built as blank byte arrays
 * with values written at 1-based positions, so each test states the layout it relies on. One test
 * also saves a parsed table to a list file and reads it back to check the round trip.
 */
#include "DataLogger.h"
#include "ListFileReader.h"
#include "ListFileWriter.h"
#include "LoggerAnswers.h"
#include "LoggerProgress.h"
#include "MeterModel.h"
#include "RecordSetParser.h"
#include "SingleRecordData.h"

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

// A record set text of blanks with `records` records, fields written in where a test needs them.
QByteArray blankSet(int records) {
    // Header bytes plus one fixed-width block per record; the tests below write 215 and 270 for
    // these two sizes in their arithmetic, so blankSet(2) is 215 + 2 * 270 = 755 blanks.
    return QByteArray(RecordSetHeaderBytes + LoggedRecordBytes * records, ' ');
}

// Writes `text` at a 1-based position.
void put(QByteArray& bytes, int position, const QByteArray& text) {
    // Converts to QByteArray's 0-based index with a same-length replace, so a text that lies
    // inside the array overwrites it without changing its size: put(t, 218, "  30.5") fills
    // indexes 217..222.
    bytes.replace(position - 1, text.size(), text);
}

} // namespace

// Each slot is either a table-driven check, whose _data twin fills the rows QFETCH reads, or a
// single scenario; none of them talks to a meter.
class LoggerDecodeTest : public QObject {
    Q_OBJECT
private slots:
    void extractFieldCutsWholeFieldsOnly_data();
    void extractFieldCutsWholeFieldsOnly();
    void countsAnswer_data();
    void countsAnswer();
    void memorySizeAnswer_data();
    void memorySizeAnswer();
    void setInfoAnswer_data();
    void setInfoAnswer();
    void recordCountsAndLengths_data();
    void recordCountsAndLengths();
    void progressTexts_data();
    void progressTexts();
    void recordSetFieldsLandInTheirColumns();
    void recordSetHeaderTextsKeepTheirBlanks();
    void fractionalRecordCountDropsThePartialRecord();
    void shortTextLeavesCellsEmptyButKeepsTheRows();
    void controlBytesNeverReachTheTableAndASaveReadsBackAsShown_data();
    void controlBytesNeverReachTheTableAndASaveReadsBackAsShown();
    void singleRecordFieldsAtTheirPositions();
    void shortSingleRecordAnswerGivesEmptyFields();
    void framesOfTheLoggerCommands();
};

// Start is 1-based and a field is returned only when all `length` bytes exist. "AB CD" from 3 for
// 3 takes bytes 3..5 and gives " CD". From 4 it would need byte 6 of 5, so it gives an empty
// string rather than the two bytes that are there. Bytes are read as Latin-1, so 0xB0 becomes the
// degree sign.
void LoggerDecodeTest::extractFieldCutsWholeFieldsOnly_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("field");
    QTest::newRow("inside") << QByteArray("AB CD") << 2 << 3 << QStringLiteral("B C");
    QTest::newRow("to the last byte") << QByteArray("AB CD") << 3 << 3 << QStringLiteral(" CD");
    QTest::newRow("past the end") << QByteArray("AB CD") << 4 << 3 << QString();
    QTest::newRow("start past the end") << QByteArray("AB CD") << 9 << 1 << QString();
    QTest::newRow("empty text") << QByteArray() << 1 << 3 << QString();
    QTest::newRow("high byte as Latin-1") << QByteArray("x\xb0y") << 2 << 1 << QStringLiteral("°");
}

void LoggerDecodeTest::extractFieldCutsWholeFieldsOnly() {
    QFETCH(QByteArray, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, field);
    QCOMPARE(ExtractField(text, start, length), field);
}

// An answer is taken only when it starts with 0x46; each byte after it is one count, so 46 03 02
// gives 3 singles and 2 sets, and a missing byte leaves that count unset rather than zero.
void LoggerDecodeTest::countsAnswer_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("singles"); // -1: left as it was
    QTest::addColumn<int>("sets");
    QTest::newRow("3 singles, 2 sets") << QByteArray::fromHex("460302") << 3 << 2;
    QTest::newRow("255 of each") << QByteArray::fromHex("46ffff") << 255 << 255;
    QTest::newRow("other first byte") << QByteArray::fromHex("450302") << -1 << -1;
    QTest::newRow("only the single count") << QByteArray::fromHex("4603") << 3 << -1;
    QTest::newRow("no answer") << QByteArray() << -1 << -1;
}

void LoggerDecodeTest::countsAnswer() {
    QFETCH(QByteArray, answer);
    QFETCH(int, singles);
    QFETCH(int, sets);
    const LoggerCounts c = LoggerAnswers::counts(answer);
    // An unset optional maps to -1, the row value meaning counts() left that field alone.
    QCOMPARE(c.singleRecords ? int(*c.singleRecords) : -1, singles);
    QCOMPARE(c.recordSets ? int(*c.recordSets) : -1, sets);
}

// Each value is four big-endian bytes after the 0x46: 0x00000005 and 0x0000078F give 5 and 1935,
// and a value below 10 is padded to two digits. A value with fewer than four bytes stays unset. A
// value whose top byte is 0x80 or 0xFF, as in the last two rows, is not taken, and nothing after
// it is read either.
void LoggerDecodeTest::memorySizeAnswer_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("size"); // "-": left as it was
    QTest::addColumn<QString>("remain");
    QTest::newRow("5 and 1935") << QByteArray::fromHex("460000000500000"
                                                       "78f")
                                << "05"
                                << "1935";
    QTest::newRow("0 pads to two digits") << QByteArray::fromHex("46000000000000000"
                                                                 "0")
                                          << "00"
                                          << "00";
    QTest::newRow("remain cut short") << QByteArray::fromHex("46000008000000") << "2048"
                                      << "-";
    // The second value alone would read as 1, yet it stays unset because parsing stops at the
    // first value that is refused.
    QTest::newRow("top byte 0x80 stops at once") << QByteArray::fromHex("468000000000000001") << "-"
                                                 << "-";
    QTest::newRow("second value overflows") << QByteArray::fromHex("4600000010ff000001") << "16"
                                            << "-";
}

void LoggerDecodeTest::memorySizeAnswer() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, size);
    QFETCH(QString, remain);
    const MemorySizes m = LoggerAnswers::memorySizes(answer);
    QCOMPARE(m.size.value_or(QStringLiteral("-")), size);
    QCOMPARE(m.remain.value_or(QStringLiteral("-")), remain);
}

// After 0x46 come a four-byte big-endian length, a two-byte year and one byte each for month, day,
// hour, minute and second. 0x00000401 is 1025, and 0x07E0 followed by 07 07 09 05 1E builds the
// text in the row name. A date with only its year bytes stays unset while the length before it is
// kept.
void LoggerDecodeTest::setInfoAnswer_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<qint64>("byteSize"); // -1: left as it was
    QTest::addColumn<QString>("dateTime");
    QTest::newRow("1025 bytes, 2016/07/07 09:05:30") << QByteArray::fromHex("4600000401"
                                                                            "07e0"
                                                                            "070709051e")
                                                     << qint64(1025) << "2016/07/07 09:05:30";
    // 0x01000001 = 16777217 is one more than a float's 24-bit mantissa holds exactly, so the
    // length has to stay an integer to come back equal.
    QTest::newRow("a length single precision cannot hold")
        << QByteArray::fromHex("4601000001"
                               "07e0070709051e")
        << qint64(16777217) << "2016/07/07 09:05:30";
    QTest::newRow("date cut short") << QByteArray::fromHex("4600000401"
                                                           "07e0")
                                    << qint64(1025) << "-";
    // A length whose top byte is 0xFF is refused, and the date after it is not read.
    QTest::newRow("length overflows") << QByteArray::fromHex("46ff000401"
                                                             "07e0070709051e")
                                      << qint64(-1) << "-";
    QTest::newRow("nothing") << QByteArray() << qint64(-1) << "-";
}

void LoggerDecodeTest::setInfoAnswer() {
    QFETCH(QByteArray, answer);
    QFETCH(qint64, byteSize);
    QFETCH(QString, dateTime);
    const SetInfo info = LoggerAnswers::setInfo(answer);
    QCOMPARE(info.byteSize.value_or(-1), byteSize);
    QCOMPARE(info.dateTime.value_or(QStringLiteral("-")), dateTime);
}

// The count is (byteSize - 215) / 270 records. 1025 gives 810 / 270 = 3, and 890 gives 675 / 270 =
// 2.5. 1000 gives 785 / 270 = 2.907407..., printed as the single-precision text 2.907408. Whole
// counts print without decimals.
void LoggerDecodeTest::recordCountsAndLengths_data() {
    QTest::addColumn<qint64>("byteSize");
    QTest::addColumn<QString>("recordsText");
    QTest::newRow("three whole records") << qint64(1025) << "3";
    QTest::newRow("two and a half") << qint64(890) << "2.5";
    QTest::newRow("header only") << qint64(215) << "0";
    QTest::newRow("255 records") << qint64(69065) << "255";
    QTest::newRow("a length that does not fit") << qint64(1000) << "2.907408";
    // Past 8,847,585 bytes the single-precision count is a few thousandths off: the figure shown
    // stays as it is, the bytes waited for must not move.
    QTest::newRow("32768 records and 10 bytes") << qint64(215 + 270 * 32768 + 10) << "32768.04";
    // 215 + 270 * 32768 + 10 = 8847585 and one byte more is 8847586; both print 32768.04, yet
    // expectedBytes() below must give back each length exactly, so the byte wait cannot be rebuilt
    // from the printed figure.
    QTest::newRow("32768 records and 11 bytes") << qint64(215 + 270 * 32768 + 11) << "32768.04";
    QTest::newRow("40000 whole records") << qint64(215 + 270 * 40000) << "40000";
    // 1/270 of a record is too small to show at this size, so the text is 100000, while the byte
    // wait must still include the extra byte.
    QTest::newRow("100000 records and 1 byte") << qint64(215 + 270 * 100000 + 1) << "100000";
    // (2147483647 - 215) / 270 = 7953642.3, printed without its fraction at this size.
    QTest::newRow("the longest a 32-bit answer tells") << qint64(0x7fffffff) << "7953642";
}

void LoggerDecodeTest::recordCountsAndLengths() {
    QFETCH(qint64, byteSize);
    QFETCH(QString, recordsText);
    // Pinning the default locale to C makes the decimal point '.' on any machine, which every
    // recordsText in the rows assumes.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(LoggerAnswers::recordCountText(LoggerAnswers::recordCount(byteSize)), recordsText);
    // ListedSet derives its record figure from byteSize alone, so the list shows and the download
    // waits for the same figure the free functions give.
    ListedSet set;
    set.byteSize = byteSize;
    QCOMPARE(set.recordsText(), recordsText);
    // The download waits for the whole text, never for a byte less or more.
    QCOMPARE(LoggerAnswers::expectedBytes(set.records()), qsizetype(byteSize));
    // And its table takes every whole record, the last one included.
    QCOMPARE(int(set.records()), int((byteSize - 215) / 270));
}

void LoggerDecodeTest::progressTexts_data() {
    QTest::addColumn<double>("done");
    QTest::addColumn<double>("of");
    QTest::addColumn<QString>("text");
    QTest::newRow("573 of 1000") << 573.0 << 1000.0 << "57.3% Completed";
    QTest::newRow("512 of 1025") << 512.0 << 1025.0 << "50.0% Completed";
    QTest::newRow("1030 of 1025 stays at 100") << 1030.0 << 1025.0 << "100.0% Completed";
    QTest::newRow("2 of 2.5 records") << 2.0 << 2.5 << "80.0% Completed";
    QTest::newRow("nothing yet") << 0.0 << 69065.0 << "0.0% Completed";
}

void LoggerDecodeTest::progressTexts() {
    QFETCH(double, done);
    QFETCH(double, of);
    QFETCH(QString, text);
    QCOMPARE(LoggerProgress::completed(done, of, QLocale::c()), text);
    // The loading text has two blanks after "Load"; it is checked with fixed numbers, the same for
    // every row.
    QCOMPARE(LoggerProgress::loading(2, 5), QStringLiteral("Load  2 / 5"));
}

// Marks every field of two records with a text naming its record, page and column, then checks
// each lands in the cell of that page and column, which ties RecordSetParser's field table to the
// table's layout.
void LoggerDecodeTest::recordSetFieldsLandInTheirColumns() {
    QByteArray text = blankSet(2);
    // Every field gets a text of its own: page, column and record, right-aligned in blanks.
    for (int r = 0; r < 2; ++r)
        for (int f = 0; f < RecordSetParser::FieldCount; ++f) {
            const auto& field = RecordSetParser::fields()[f];
            const QByteArray value = QByteArray::number(r + 1) + 'p' +
                                     QByteArray::number(int(field.page)) + 'c' +
                                     QByteArray::number(field.column);
            // Right-aligns the marker in its field: a field at position 300 of width 7 holding
            // "1p0c3" gets it at 302..306 for record 1 and at 572..576 for record 2.
            put(text, field.position + 270 * r + field.width - value.size(), value);
        }
    // These three writes replace the markers of U1 columns 1 and 2, which is why the check loop
    // below skips those columns; blanks around a value are dropped in the cell, and 224 + 270 =
    // 494 is I1 of record 2.
    put(text, 218, "  30.5");          // V1 of record 1: bytes 218..223
    put(text, 488, "-OL   ");          // V1 of record 2: bytes 488..493
    put(text, 224 + 270, " 1 2 .5  "); // I1 of record 2: blanks inside a value go too

    const RecordTable t = RecordSetParser::ParseRecordSet(text, 2);
    QCOMPARE(t.recordCount(), 2);
    QCOMPARE(t.cell(0, RecordTable::U1, 1), QStringLiteral("30.5"));
    QCOMPARE(t.cell(1, RecordTable::U1, 1), QStringLiteral("-OL"));
    QCOMPARE(t.cell(1, RecordTable::U1, 2), QStringLiteral("12.5"));
    for (int r = 0; r < 2; ++r) {
        // Column 0 of every page holds the 1-based record number, not a field from the text.
        for (int page = 0; page < RecordTable::PageCount; ++page)
            QCOMPARE(t.cell(r, RecordTable::Page(page), 0), QString::number(r + 1));
        // Column 8 of UT gets none of the fields written above and stays empty.
        QCOMPARE(t.cell(r, RecordTable::UT, 8), QString());
        for (int f = 0; f < RecordSetParser::FieldCount; ++f) {
            const auto& field = RecordSetParser::fields()[f];
            if (field.page == RecordTable::U1 && field.column <= 2)
                continue;
            QCOMPARE(t.cell(r, field.page, field.column),
                     QStringLiteral("%1p%2c%3").arg(r + 1).arg(int(field.page)).arg(field.column));
        }
    }
}

// Header texts are kept as sent, blanks included. The wiring text is the 19 bytes from 2. The date
// text runs from 23 through the time at 47..54 with the blank at 46 between them. The interval is
// 17 bytes from 57, its last blank kept.
void LoggerDecodeTest::recordSetHeaderTextsKeepTheirBlanks() {
    QByteArray text = blankSet(0);
    put(text, 2, "Wiring : 3P4W");
    put(text, 23, "Start Date : 2016/07/07");
    put(text, 47, "09:05:30");
    put(text, 57, "Interval : 5 Sec");
    const RecordTable t = RecordSetParser::ParseRecordSet(text, 0);
    QCOMPARE(t.wireType, QStringLiteral("Wiring : 3P4W      ")); // 19 bytes as sent
    QCOMPARE(t.dateTime, QStringLiteral("Start Date : 2016/07/07 09:05:30"));
    QCOMPARE(t.interval, QStringLiteral("Interval : 5 Sec "));
    QCOMPARE(t.recordCount(), 0);
}

// 135 extra bytes are half a record of 270; with a count of 2.5 the table takes only the two whole
// records, and progress measured against 2.5 then reads 80.0%, not 100.
void LoggerDecodeTest::fractionalRecordCountDropsThePartialRecord() {
    const QByteArray text = blankSet(2) + QByteArray(135, '9');
    const RecordTable t = RecordSetParser::ParseRecordSet(text, 2.5);
    QCOMPARE(t.recordCount(), 2);
    QCOMPARE(LoggerProgress::completed(t.recordCount(), 2.5, QLocale::c()),
             QStringLiteral("80.0% Completed"));
}

// Rows follow the count asked for, not the length of the text: record 2 is still a row whose
// covered fields are filled, its missing fields are empty, and column 0 still numbers it.
void LoggerDecodeTest::shortTextLeavesCellsEmptyButKeepsTheRows() {
    QByteArray text = blankSet(1);
    put(text, 218, "  30.5");
    text.truncate(215 + 270 + 100); // record 2 ends after its V2 field
    put(text, 488, " 231.0");
    const RecordTable t = RecordSetParser::ParseRecordSet(text, 2);
    QCOMPARE(t.recordCount(), 2);
    QCOMPARE(t.cell(1, RecordTable::U1, 1), QStringLiteral("231.0"));
    QCOMPARE(t.cell(1, RecordTable::UT, 7), QString());
    QCOMPARE(t.cell(1, RecordTable::UT, 0), QStringLiteral("2"));
}

// The first row is a simulated set with one byte dropped, so the fields after it no longer line
// up. The second puts tab, CR, LF, NUL, ESC, DEL and the C1 byte 0x85 into header texts and
// values. Either way no control character may reach a cell or header, and what is shown must come
// back unchanged after a save and reload.
void LoggerDecodeTest::controlBytesNeverReachTheTableAndASaveReadsBackAsShown_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("v1OfRecord1"); // as shown, "-" not checked

    MeterModel meter;
    meter.setRecordSetCount(1);
    meter.setRecordsPerSet(5);
    QByteArray lost = meter.recordSetText(1);
    // One byte lost on the line inside record 2: every later record is shifted by one, and its
    // CR LF lands in the last field of the record before.
    lost.remove(215 + 270 + 100, 1);
    QTest::newRow("a byte lost inside record 2 of 5") << lost << QStringLiteral("-");

    QByteArray controls = blankSet(2);
    put(controls, 2, "3P4W\t\r\n"); // header text 1
    put(controls, 23, QByteArray("2026/12/13\0x", 12));
    put(controls, 47, "09:05\r30");
    put(controls, 57, "10 Min\x7f\x85");
    // The tab is dropped and the digits join, so this V1 reads 230.5 as the row expects.
    put(controls, 218, "2\t30.5");  // V1 of record 1
    put(controls, 224, "1\r\n2.5"); // I1
    put(controls, 233,
        QByteArray("\0\x1b"
                   "1.2",
                   5));                    // KW1
    put(controls, 476 + 270, "-12.5\r\n"); // Theta of record 2
    QTest::newRow("tab, CR, LF, NUL, ESC, DEL and C1 in headers and values")
        << controls << QStringLiteral("230.5");
}

void LoggerDecodeTest::controlBytesNeverReachTheTableAndASaveReadsBackAsShown() {
    QFETCH(QByteArray, text);
    QFETCH(QString, v1OfRecord1);
    // The record count comes from the text's length alone, as it would for bytes received, not
    // from a count the meter sent.
    const int records = LoggerAnswers::wholeRecords(text.size());
    const RecordTable shown = RecordSetParser::ParseRecordSet(text, records);
    QCOMPARE(shown.recordCount(), records);
    if (v1OfRecord1 != u'-')
        QCOMPARE(shown.cell(0, RecordTable::U1, 1), v1OfRecord1);

    // Other_Control is the Unicode category Cc, which covers the C0 bytes, DEL and the C1 range;
    // 0x85 read as Latin-1 is U+0085, inside that range.
    const auto hasControl = [](const QString& s) {
        return std::any_of(s.begin(), s.end(),
                           [](QChar c) { return c.category() == QChar::Other_Control; });
    };
    for (const QString& header : {shown.wireType, shown.dateTime, shown.interval}) {
        QVERIFY2(!hasControl(header), qPrintable(header));
        // Each header must keep visible text once control bytes are gone: the dropped byte lies
        // past the 215 header bytes, and every control byte in the second row sits among printable
        // ones.
        QVERIFY(!header.trimmed().isEmpty());
    }
    for (int r = 0; r < shown.recordCount(); ++r)
        for (int page = 0; page < RecordTable::PageCount; ++page)
            for (int k = 0; k < RecordTable::ColumnCount; ++k)
                QVERIFY2(
                    !hasControl(shown.cell(r, RecordTable::Page(page), k)),
                    qPrintable(
                        QStringLiteral("record %1 page %2 column %3").arg(r + 1).arg(page).arg(k)));

    // The reader must accept the file without a note and give back the same headers and rows, so
    // whatever the parser removed is also what was written.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.tlg"));
    const auto saved = ListFileWriter::WriteDataList(path, shown);
    QVERIFY2(saved.ok, qPrintable(saved.error));
    const auto read = ListFileReader::OpenListFile(path);
    QVERIFY2(read.ok, qPrintable(read.error));
    QVERIFY(read.note.isEmpty());
    QCOMPARE(read.table.wireType, shown.wireType);
    QCOMPARE(read.table.dateTime, shown.dateTime);
    QCOMPARE(read.table.interval, shown.interval);
    QCOMPARE(read.table.recordCount(), shown.recordCount());
    for (int r = 0; r < shown.recordCount(); ++r)
        QCOMPARE(read.table.row(r), shown.row(r));
}

// A 466-byte single record answer with values at fixed 1-based positions. Fields come back raw
// with their blanks, 7 or 8 bytes wide. The date at 38..45 and the time at 47..54 are joined with
// two blanks.
void LoggerDecodeTest::singleRecordFieldsAtTheirPositions() {
    QByteArray a(466, ' ');
    put(a, 15, "3P4W");
    put(a, 38, "16/07/07");
    put(a, 47, "09:05:30");
    put(a, 198, "  230.5");       // 198..204: Voltage[0]
    put(a, 205, "x");             // the byte after a field is not read
    put(a, 405, "   12.3");       // 405..411: I4
    put(a, 458, "  -12.5");       // 458..464: total angle
    // P[1] is eight bytes at 283..290, one wider than the voltage and current fields.
    put(a, 267 + 16, " -1.234 "); // phase 2 active power
    const SingleRecordData d = SingleRecordData::fromAnswer(a);
    QCOMPARE(d.WireType, QStringLiteral("3P4W   "));
    QCOMPARE(d.DateTime, QStringLiteral("16/07/07  09:05:30"));
    QCOMPARE(d.Voltage[0], QStringLiteral("  230.5"));
    QCOMPARE(d.Current[3], QStringLiteral("   12.3"));
    QCOMPARE(d.Theta[3], QStringLiteral("  -12.5"));
    QCOMPARE(d.P[1], QStringLiteral(" -1.234 "));
    // A field that is present but blank gives its blanks, not an empty string.
    QCOMPARE(d.Current[0], QStringLiteral("       "));
}

// A field counts only when all its bytes arrived: 419 bytes end one short of P[3], so it is empty
// while Voltage[2] and Current[3], wholly inside, still give seven blanks; Theta[3] at 458 is far
// past the end.
void LoggerDecodeTest::shortSingleRecordAnswerGivesEmptyFields() {
    QByteArray a(419, ' ');
    put(a, 198, "  230.5");
    put(a, 413, "  1.5");
    const SingleRecordData d = SingleRecordData::fromAnswer(a);
    QCOMPARE(d.Voltage[0], QStringLiteral("  230.5"));
    QCOMPARE(d.Voltage[2], QStringLiteral("       ")); // 336..342: still inside
    QCOMPARE(d.Current[3], QStringLiteral("       ")); // 405..411
    QCOMPARE(d.P[3], QString());                       // 413..420 runs past the end by one
    QCOMPARE(d.Theta[3], QString());
    // With no bytes at all the date and time are both empty and only the two joining blanks
    // remain.
    QCOMPARE(SingleRecordData::fromAnswer({}).DateTime, QStringLiteral("  "));
}

// Every frame is eight bytes starting with 0x46 ('F'), and the second byte picks the command. Set
// info and set data share 04, carry the set number in the third byte and differ in the fourth, 01
// versus 02. A single record request carries its number in the third byte and 02 in the fourth.
void LoggerDecodeTest::framesOfTheLoggerCommands() {
    QCOMPARE(LoggerFrames::Counts().toByteArray(), QByteArray::fromHex("4601000000000000"));
    QCOMPARE(LoggerFrames::SingleRecord(3).toByteArray(), QByteArray::fromHex("4603030200000000"));
    QCOMPARE(LoggerFrames::SetInfo(255).toByteArray(), QByteArray::fromHex("4604ff0100000000"));
    QCOMPARE(LoggerFrames::SetData(2).toByteArray(), QByteArray::fromHex("4604020200000000"));
    QCOMPARE(LoggerFrames::ClearSingleRecords().toByteArray(),
             QByteArray::fromHex("4605000000000000"));
    QCOMPARE(LoggerFrames::ClearRecordSets().toByteArray(),
             QByteArray::fromHex("4606000000000000"));
    QCOMPARE(LoggerFrames::MemorySize().toByteArray(), QByteArray::fromHex("4607000000000000"));
}

// Runs under QCoreApplication, since nothing in these checks needs widgets.
QTEST_GUILESS_MAIN(LoggerDecodeTest)
#include "tst_LoggerDecode.moc"
