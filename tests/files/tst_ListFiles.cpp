/*
 * Tests the tab-separated list files the program saves and opens. ListFileWriter writes a
 * RealTimeList from a GridModel, a DataList from a RecordTable, or a .mes file without title
 * lines. ListFileReader::OpenListFile reads any of these back into a RecordTable split over four
 * pages. The helpers build grids and tables whose cells encode their column and row, so a shifted
 * column shows up as a wrong value. The cases cover title lines, line-end styles, files read in
 * parts through Reading, empty and header-only files, short or blank lines, and failed saves that
 * must leave an existing file untouched.
 */
#include "GridModel.h"
#include "ListFileReader.h"
#include "ListFileWriter.h"
#include "RecordingRow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as empty bytes, so a later comparison fails rather than the
// helper.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// QVERIFY only returns from this helper on failure, so the calling test goes on and fails at its
// next check instead.
void writeText(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A real-time list of `samples` rows whose values tell their column and row apart.
void fillList(GridModel& grid, int samples) {
    // Grid row 0 holds the column names, and samples follow from row 1.
    grid.setGridColumns(RecordingRow::ColumnCount);
    for (int c = 0; c < RecordingRow::ColumnCount; ++c)
        grid.setCellText(0, c, RecordingRow::headerTexts()[c]);
    for (int r = 1; r <= samples; ++r) {
        // Dates and times are built by appending r to a fixed prefix, so they are real dates and
        // times only for r from 1 to 9. The long test compares them as texts only.
        QStringList cells{QString::number(r), QStringLiteral("2026/05/2%1").arg(r),
                          QStringLiteral("15:30:5%1").arg(r)};
        // Value columns read "c.r", so column 3 of row 2 gives "3.2".
        for (int c = 3; c < RecordingRow::ColumnCount; ++c)
            cells << QStringLiteral("%1.%2").arg(c).arg(r);
        grid.addRow(cells);
    }
}

RecordTable sampleTable(int records) {
    RecordTable t;
    // The title texts carry extra blanks and a tab, so the round trip shows they are kept exactly.
    t.wireType = QStringLiteral("   3P4W  ");
    t.dateTime = QStringLiteral("2026/05/24 15:30:00");
    t.interval = QStringLiteral("Interval\t 5 Sec");
    for (int r = 0; r < records; ++r) {
        RecordTable::Row row;
        for (int p = 0; p < RecordTable::PageCount; ++p) {
            row[p][0] = QString::number(r + 1);
            for (int k = 1; k <= RecordTable::LastColumn; ++k)
                row[p][k] = QStringLiteral("%1-%2-%3")
                                .arg(RecordTable::pageName(RecordTable::Page(p)))
                                .arg(k)
                                .arg(r + 1);
        }
        // UT column 8 is cleared so that it compares as empty after the round trip.
        row[RecordTable::UT][8].clear();
        row[RecordTable::U1][0] =
            QString::number(100 + r); // record numbers as the meter stored them
        t.addRow(row);
    }
    return t;
}

} // namespace

class ListFilesTest : public QObject {
    Q_OBJECT
private slots:
    void realTimeListOfThreeSamplesHasTitleHeaderAndRowLines();
    void realTimeListReadsBackOnItsPages();
    void dataListRoundTripKeepsEveryCell();
    void dataListReadAndSavedAgainIsTheSameFile_data();
    void dataListReadAndSavedAgainIsTheSameFile();
    void headerOnlyFileGivesNoRows();
    void lineEndsAndListKindsReadAlike_data();
    void lineEndsAndListKindsReadAlike();
    void fileLongerThanAPartReadsAlikeAcrossItsParts_data();
    void fileLongerThanAPartReadsAlikeAcrossItsParts();
    void emptyFileSaysSo_data();
    void emptyFileSaysSo();
    void unknownFirstLineIsReadAsDataList();
    void shortLineStopsReadingAndNamesTheLine_data();
    void shortLineStopsReadingAndNamesTheLine();
    void blankLinesEndTheFileQuietlyOnlyAtItsEnd_data();
    void blankLinesEndTheFileQuietlyOnlyAtItsEnd();
    void unreadableFileIsReported();
    void mesFileHoldsGridLinesOnly();
    void failedSavesSayWhyAndKeepTheOldFile();

private:
    // One temporary folder lives as long as the test object, and each slot uses its own file names
    // inside it.
    QTemporaryDir dir_;
};

void ListFilesTest::realTimeListOfThreeSamplesHasTitleHeaderAndRowLines() {
    GridModel grid;
    fillList(grid, 3);
    const QString path = dir_.filePath(QStringLiteral("three.tlg"));
    // The interval is given in milliseconds, so 5000 becomes "5sec" in the title.
    const auto result = ListFileWriter::WriteRealTimeList(path, grid, QStringLiteral("3P4W"), 5000);
    QVERIFY2(result.ok, qPrintable(result.error));

    const QByteArray bytes = readAll(path);
    QVERIFY(bytes.endsWith("\r\n"));
    QList<QByteArray> lines = bytes.split('\n');
    // Splitting at the line ends gives ten texts: five title lines (the fifth empty), the header
    // line, three table lines, and the empty text after the final CR LF.
    QCOMPARE(lines.size(), 10);
    QCOMPARE(lines.last(), QByteArray());
    lines.removeLast();
    for (const QByteArray& line : lines)
        QVERIFY(line.endsWith('\r'));
    for (QByteArray& line : lines)
        line.chop(1);
    QCOMPARE(lines[0], QByteArray("RealTimeList"));
    QCOMPARE(lines[1], QByteArray("Wire Type :\t3P4W"));
    // The start in the title comes from the first sample's date and time, joined by two blanks.
    QCOMPARE(lines[2], QByteArray("Date & Time :\t2026/05/21  15:30:51"));
    QCOMPARE(lines[3], QByteArray("Interval :\t5sec"));
    QCOMPARE(lines[4], QByteArray());
    QVERIFY(lines[5].startsWith("No.s\tDate\tTime\tV1\t"));
    // The header and the three table lines each end with a tab after their last field, giving 34
    // tabs for No.s, Date, Time and 31 values.
    for (int i = 5; i < 9; ++i) {
        QVERIFY(lines[i].endsWith('\t'));
        QCOMPARE(lines[i].count('\t'), 34);
    }
    QVERIFY(lines[8].startsWith("3\t2026/05/23\t15:30:53\t3.3\t"));
}

// Reading back spreads each list line over four pages. Every page starts with the sample number,
// U1 to U3 take eight values each and UT takes seven, which leaves UT column 8 empty. The wiring
// title is kept as its whole line.
void ListFilesTest::realTimeListReadsBackOnItsPages() {
    GridModel grid;
    fillList(grid, 3);
    const QString path = dir_.filePath(QStringLiteral("pages.tlg"));
    QVERIFY(ListFileWriter::WriteRealTimeList(path, grid, QStringLiteral("1P3W"), 1000).ok);

    const auto read = ListFileReader::OpenListFile(path);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.header.format, ListFileReader::Kind::RealTimeList);
    QCOMPARE(read.table.wireType, QStringLiteral("Wire Type :\t1P3W"));
    QCOMPARE(read.table.interval, QStringLiteral("Interval :\t1sec"));
    QCOMPARE(read.table.recordCount(), 3);
    for (int r = 0; r < 3; ++r) {
        for (int p = 0; p < RecordTable::PageCount; ++p)
            QCOMPARE(read.table.cell(r, RecordTable::Page(p), 0), QString::number(r + 1));
        // Page U2 holds V2 ... Theta2 (list columns 11..18); UT holds I4 and the totals (27..33).
        for (int k = 1; k <= 8; ++k) {
            QCOMPARE(read.table.cell(r, RecordTable::U1, k),
                     QStringLiteral("%1.%2").arg(k + 2).arg(r + 1));
            QCOMPARE(read.table.cell(r, RecordTable::U2, k),
                     QStringLiteral("%1.%2").arg(k + 10).arg(r + 1));
            QCOMPARE(read.table.cell(r, RecordTable::U3, k),
                     QStringLiteral("%1.%2").arg(k + 18).arg(r + 1));
        }
        for (int k = 1; k <= 7; ++k)
            QCOMPARE(read.table.cell(r, RecordTable::UT, k),
                     QStringLiteral("%1.%2").arg(k + 26).arg(r + 1));
        QCOMPARE(read.table.cell(r, RecordTable::UT, 8), QString());
    }
}

void ListFilesTest::dataListRoundTripKeepsEveryCell() {
    const RecordTable table = sampleTable(4);
    const QString path = dir_.filePath(QStringLiteral("data.tlg"));
    QVERIFY(ListFileWriter::WriteDataList(path, table).ok);

    const QList<QByteArray> lines = readAll(path).split('\n');
    QCOMPARE(lines[0], QByteArray("DataList\r"));
    QVERIFY(lines[5].startsWith("U1No.s\tV1\tI1\tKW1\tKVAR1\tKVA1\tPF1\tHz1\tTheta1\tV2\t"));
    QVERIFY(lines[5].endsWith("I4\tKW\tKVAR\tKVA\tPF\tHz\tTheta\t\t\r"));
    QCOMPARE(lines[6].count('\t'), 33);

    // Every cell on every page must come back unchanged. This includes column 0, which differs
    // between pages because U1 holds 100+r.
    const auto read = ListFileReader::OpenListFile(path);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.header.format, ListFileReader::Kind::DataList);
    QCOMPARE(read.table.wireType, table.wireType);
    QCOMPARE(read.table.dateTime, table.dateTime);
    QCOMPARE(read.table.interval, table.interval);
    QCOMPARE(read.table.recordCount(), table.recordCount());
    for (int r = 0; r < table.recordCount(); ++r)
        for (int p = 0; p < RecordTable::PageCount; ++p)
            for (int k = 0; k <= RecordTable::LastColumn; ++k)
                QCOMPARE(read.table.cell(r, RecordTable::Page(p), k),
                         table.cell(r, RecordTable::Page(p), k));
}

// A DataList file read and saved again comes back byte for byte as the program writes it: from
// the cells' places in an ASCII file, from copied cells in a Latin-1 one, and from lines that end
// without a tab or in LF alone.
void ListFilesTest::dataListReadAndSavedAgainIsTheSameFile_data() {
    QTest::addColumn<bool>("latin1Cell");
    QTest::addColumn<bool>("bareLineEnds");
    QTest::newRow("as saved") << false << false;
    QTest::newRow("a Latin-1 cell") << true << false;
    QTest::newRow("lines without a last tab, LF alone") << false << true;
}

void ListFilesTest::dataListReadAndSavedAgainIsTheSameFile() {
    QFETCH(bool, latin1Cell);
    QFETCH(bool, bareLineEnds);
    RecordTable table = sampleTable(3);
    if (latin1Cell) {
        // The row is swapped in by clearing the copied pages and adding every row again, which
        // keeps the title fields.
        RecordTable::Row row = table.row(1);
        row[RecordTable::U2][3] = QStringLiteral("50 \u00b0C");
        RecordTable changed = table;
        changed.pages = {};
        for (int r = 0; r < table.recordCount(); ++r)
            changed.addRow(r == 1 ? row : table.row(r));
        table = changed;
    }
    const QString saved = dir_.filePath(QStringLiteral("saved.tlg"));
    QVERIFY(ListFileWriter::WriteDataList(saved, table).ok);
    const QByteArray expected = readAll(saved);
    // The degree sign must reach the file only in the Latin-1 case.
    QCOMPARE(expected.contains('\xb0'), latin1Cell);

    QByteArray given = expected;
    if (bareLineEnds)
        given.replace("\t\r\n", "\n").replace("\r\n", "\n");
    const QString path = dir_.filePath(QStringLiteral("given.tlg"));
    writeText(path, given);
    const auto read = ListFileReader::OpenListFile(path);
    QVERIFY2(read.ok, qPrintable(read.error));
    const QString again = dir_.filePath(QStringLiteral("again.tlg"));
    QVERIFY(ListFileWriter::WriteDataList(again, read.table).ok);
    // Saving what was read must give exactly the bytes written the first time.
    QCOMPARE(readAll(again), expected);
}

// A file with a header line and no records reads as ok and not empty, with no rows and a note
// saying it holds no records. Title texts such as the blank date are kept as written.
void ListFilesTest::headerOnlyFileGivesNoRows() {
    const QString path = dir_.filePath(QStringLiteral("empty.tlg"));
    writeText(path,
              "RealTimeList\r\nWire Type :\t3P4W\r\nDate & Time :\t  \r\nInterval :\t1sec\r\n\r\n"
              "No.s\tDate\tTime\t\r\n");
    const auto read = ListFileReader::OpenListFile(path);
    QVERIFY(read.ok);
    QCOMPARE(read.table.recordCount(), 0);
    QCOMPARE(read.table.dateTime, QStringLiteral("Date & Time :\t  "));
    QVERIFY(!read.empty);
    QVERIFY2(read.note.contains(QLatin1String("holds no records")), qPrintable(read.note));
}

// One list of three samples, saved as a RealTimeList file with each kind of line end, and as a
// ".mes" file (a rollover file or the kept rows of an unsaved list, without title lines).
void ListFilesTest::lineEndsAndListKindsReadAlike_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<int>("kind");
    QTest::newRow("CR LF") << "crlf.tlg" << QByteArray("\r\n")
                           << int(ListFileReader::Kind::RealTimeList);
    QTest::newRow("LF") << "lf.tlg" << QByteArray("\n") << int(ListFileReader::Kind::RealTimeList);
    QTest::newRow("CR alone") << "cr.tlg" << QByteArray("\r")
                              << int(ListFileReader::Kind::RealTimeList);
    QTest::newRow(".mes, CR LF") << "0524153052.mes" << QByteArray("\r\n")
                                 << int(ListFileReader::Kind::Mes);
    QTest::newRow(".mes, CR alone")
        << "cr.mes" << QByteArray("\r") << int(ListFileReader::Kind::Mes);
    // An editor that added a line to a CR file: LF after the first line, CR after the others.
    QTest::newRow("CR alone, LF once")
        << "mixed.tlg" << QByteArray("\r") << int(ListFileReader::Kind::RealTimeList);
}

void ListFilesTest::lineEndsAndListKindsReadAlike() {
    QFETCH(QString, name);
    QFETCH(QByteArray, lineEnd);
    QFETCH(int, kind);
    GridModel grid;
    fillList(grid, 3);
    const QString path = dir_.filePath(name);
    const bool mes = kind == int(ListFileReader::Kind::Mes);
    QVERIFY(mes ? ListFileWriter::WriteMesFile(path, grid).ok
                : ListFileWriter::WriteRealTimeList(path, grid, QStringLiteral("3P4W"), 1000).ok);
    // The writer always uses CR LF, and each one is replaced by the row's line end.
    QByteArray bytes = readAll(path).replace("\r\n", lineEnd);
    if (name.startsWith(QLatin1String("mixed")))
        bytes[bytes.indexOf('\r')] = '\n';
    writeText(path, bytes);

    const auto read = ListFileReader::OpenListFile(path);
    QVERIFY2(read.ok, qPrintable(read.error));
    // A well-formed file gives no note, whatever its line-end style.
    QVERIFY(read.note.isEmpty());
    QCOMPARE(int(read.header.format), kind);
    QCOMPARE(read.table.recordCount(), 3);
    // The dates go with the rows, the values on their pages: V1 of row 3 under V1, not the date.
    QCOMPARE(read.table.dateTime, QStringLiteral("Date & Time :\t2026/05/21  15:30:51"));
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(read.table.cell(r, RecordTable::U1, 0), QString::number(r + 1));
        QCOMPARE(read.table.cell(r, RecordTable::U1, 1), QStringLiteral("3.%1").arg(r + 1));
        QCOMPARE(read.table.cell(r, RecordTable::UT, 7), QStringLiteral("33.%1").arg(r + 1));
    }
    // A .mes file has no title lines and so no wiring, yet its start below still comes from its
    // first row.
    QCOMPARE(read.table.wireType, mes ? QString() : QStringLiteral("Wire Type :\t3P4W"));
    // What the head tells is read from the same lines, whatever their ends.
    QCOMPARE(read.header.start, QDateTime(QDate(2026, 5, 21), QTime(15, 30, 51)));
    // intervalSeconds is empty for a .mes file and counted as 0 here, while the title "1sec" gives
    // 1.
    QCOMPARE(read.header.intervalSeconds.value_or(0.0), mes ? 0.0 : 1.0);
    QCOMPARE(read.header.wiringText, mes ? QString() : QStringLiteral("3P4W"));
}

void ListFilesTest::fileLongerThanAPartReadsAlikeAcrossItsParts_data() {
    // A file is read a part at a time: a line end last in a part, a line cut by the end of a
    // part, and a non-ASCII cell in a later part must read as they do in a short file.
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<bool>("endLastInPart"); // a line end is the last byte of the first part
    QTest::addColumn<int>("latin1Record");   // a record whose V1 ends in a degree sign, or 0
    QTest::newRow("CR LF, the CR last in a part") << QByteArray("\r\n") << true << 0;
    QTest::newRow("CR alone, last in a part") << QByteArray("\r") << true << 0;
    QTest::newRow("LF, lines cut by the parts") << QByteArray("\n") << false << 0;
    QTest::newRow("a Latin-1 cell in a later part") << QByteArray("\r\n") << false << 4500;
}

void ListFilesTest::fileLongerThanAPartReadsAlikeAcrossItsParts() {
    QFETCH(QByteArray, lineEnd);
    QFETCH(bool, endLastInPart);
    QFETCH(int, latin1Record);
    constexpr int Records = 6000; // about 1.3 parts
    GridModel grid;
    fillList(grid, Records);
    const QString path = dir_.filePath(QStringLiteral("long.tlg"));
    QVERIFY(ListFileWriter::WriteRealTimeList(path, grid, QStringLiteral("3P4W"), 1000).ok);
    QByteArray bytes = readAll(path).replace("\r\n", lineEnd);
    // The file must be longer than one part, or the part-boundary cases would test nothing.
    QVERIFY(bytes.size() > ListFileReader::Reading::PartBytes);
    // For CR LF the CR is chosen, so that case puts the CR last in one part and the LF first in
    // the next.
    const char last = lineEnd.back() == '\n' && lineEnd.size() == 2 ? '\r' : lineEnd.back();
    if (endLastInPart) {
        // Blanks after the header row move the line end before the part's end onto it.
        const qsizetype end = bytes.lastIndexOf(last, ListFileReader::Reading::PartBytes - 1);
        qsizetype headerRowEnd = 0;
        // The sixth line end closes the header row, after five title lines. The blanks go just
        // before it, padding only the header text and shifting every later byte.
        for (int i = 0; i < 6; ++i)
            headerRowEnd = bytes.indexOf(last, headerRowEnd + 1);
        bytes.insert(headerRowEnd, QByteArray(ListFileReader::Reading::PartBytes - 1 - end, ' '));
        QCOMPARE(bytes.at(ListFileReader::Reading::PartBytes - 1), last);
    }
    if (latin1Record > 0) {
        // The chosen record's V1 field is found by its surrounding tabs, and the degree-sign byte
        // goes just before its closing tab.
        const QByteArray v1 = "\t3." + QByteArray::number(latin1Record) + "\t";
        const qsizetype at = bytes.indexOf(v1);
        QVERIFY(at > ListFileReader::Reading::PartBytes);
        bytes.insert(at + v1.size() - 1, '\xb0');
    }
    writeText(path, bytes);

    // Read whole, and a step at a time with the steps' cells joined as a window joins them.
    const auto whole = ListFileReader::OpenListFile(path);
    QVERIFY2(whole.ok, qPrintable(whole.error));
    ListFileReader::Reading reading(path);
    RecordTable stepped;
    while (!reading.done()) {
        // Each step reads more records, and takeRecords hands over only those not yet taken, as
        // the record count checked below requires.
        reading.readMore(700);
        const RecordTable part = reading.takeRecords();
        for (int p = 0; p < RecordTable::PageCount; ++p)
            stepped.pages[p].appendAll(part.pages[p]);
        stepped.rowTimes.appendAll(part.rowTimes);
    }
    // The stepped reading reports its outcome through result, just as OpenListFile does.
    QVERIFY2(reading.result().ok, qPrintable(reading.result().error));
    for (const RecordTable* read :
         std::initializer_list<const RecordTable*>{&whole.table, &stepped}) {
        QCOMPARE(read->recordCount(), Records);
        for (int r = 0; r < Records; ++r) {
            const QString n = QString::number(r + 1);
            QCOMPARE(read->cell(r, RecordTable::U1, 0), n);
            QCOMPARE(read->cell(r, RecordTable::U1, 1),
                     QStringLiteral("3.") + n + (r + 1 == latin1Record ? u"\u00b0"_qs : QString()));
            QCOMPARE(read->cell(r, RecordTable::UT, 7), QStringLiteral("33.") + n);
            // rowTimes holds a date then a time per record, so index 2r+1 is record r's time text.
            QCOMPARE(read->rowTimes.text(2 * r + 1), QStringLiteral("15:30:5") + n);
        }
    }
}

// A file with no bytes and a file with only blank lines both count as empty: ok, with the empty
// flag and a note, not an error.
void ListFilesTest::emptyFileSaysSo_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("no bytes") << QByteArray();
    QTest::newRow("blank lines") << QByteArray("\r\n\r\n");
}

void ListFilesTest::emptyFileSaysSo() {
    QFETCH(QByteArray, content);
    const QString path = dir_.filePath(QStringLiteral("nothing.tlg"));
    writeText(path, content);
    const auto read = ListFileReader::OpenListFile(path);
    QVERIFY(read.ok);
    QVERIFY(read.empty);
    QVERIFY2(read.note.contains(QLatin1String("is empty")), qPrintable(read.note));
    QCOMPARE(read.table.recordCount(), 0);
}

// A first line that names neither kind is read as a DataList. The 33 fields, "42" then f1 to f32,
// are spread so that U1 takes 42 and f1 to f8, U2 starts at f9 and UT ends at f31. Column 0 on the
// later pages reads "1", not any field from the file.
void ListFilesTest::unknownFirstLineIsReadAsDataList() {
    const QString path = dir_.filePath(QStringLiteral("other.tlg"));
    QByteArray line = "42";
    for (int f = 1; f < 33; ++f)
        line += "\tf" + QByteArray::number(f);
    writeText(path, "Something else\r\nw\r\nd\r\ni\r\n\r\nheader\r\n" + line + "\t\r\n");
    const auto read = ListFileReader::OpenListFile(path);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.header.format, ListFileReader::Kind::DataList);
    QCOMPARE(read.table.recordCount(), 1);
    QCOMPARE(read.table.cell(0, RecordTable::U1, 0), QStringLiteral("42"));
    QCOMPARE(read.table.cell(0, RecordTable::U2, 0), QStringLiteral("1"));
    QCOMPARE(read.table.cell(0, RecordTable::U2, 1), QStringLiteral("f9"));
    QCOMPARE(read.table.cell(0, RecordTable::UT, 7), QStringLiteral("f31"));
    QCOMPARE(read.table.cell(0, RecordTable::UT, 8), QString());
}

// The minimum field count is 34 for a real-time list line and 32 for a data list line, and lines
// with exactly that many read fine.
void ListFilesTest::shortLineStopsReadingAndNamesTheLine_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<int>("fields");
    QTest::newRow("real-time list") << QByteArray("RealTimeList") << 34;
    QTest::newRow("data list") << QByteArray("DataList") << 32;
}

void ListFilesTest::shortLineStopsReadingAndNamesTheLine() {
    QFETCH(QByteArray, kind);
    QFETCH(int, fields);
    // Builds n tab-separated fields with no trailing tab, ended by CR LF.
    auto line = [](int n) {
        QByteArray l;
        for (int f = 0; f < n; ++f)
            l += QByteArray::number(f) + '\t';
        l.chop(1);
        return l + "\r\n";
    };
    const QString path =
        dir_.filePath(QStringLiteral("short-%1.tlg").arg(QString::fromLatin1(kind)));
    // Two good lines with exactly the fields needed, then one field short.
    writeText(path, kind + "\r\nw\r\nd\r\ni\r\n\r\nh\r\n" + line(fields) + line(fields) +
                        line(fields - 1) + line(fields));
    const auto read = ListFileReader::OpenListFile(path);
    QVERIFY(!read.ok);
    QCOMPARE(read.errorLine, 9);
    QVERIFY2(read.error.contains(QLatin1String("Line 9")), qPrintable(read.error));
    QCOMPARE(read.table.recordCount(), 2);
}

void ListFilesTest::blankLinesEndTheFileQuietlyOnlyAtItsEnd_data() {
    QTest::addColumn<QByteArray>("kind"); // empty: a ".mes" file, with no title lines
    QTest::addColumn<QByteArray>("tail"); // after two records, each ended by CR LF
    QTest::addColumn<int>("errorLine");   // 0: read without a word
    QTest::newRow("data list, one more CR LF") << QByteArray("DataList") << QByteArray("\r\n") << 0;
    QTest::newRow("real-time list, three more")
        << QByteArray("RealTimeList") << QByteArray("\r\n\r\n\r\n") << 0;
    QTest::newRow(".mes, LF and CR") << QByteArray() << QByteArray("\n\r") << 0;
    QTest::newRow("data list, blanks on the last lines")
        << QByteArray("DataList") << QByteArray("  \r\n\t\r\n ") << 0;
    QTest::newRow("an empty line before a record")
        << QByteArray("DataList") << QByteArray("\r\nrecord\r\n") << 9;
    QTest::newRow("an empty line before a record in a .mes file")
        << QByteArray() << QByteArray("\r\nrecord\r\n\r\n") << 4;
}

void ListFilesTest::blankLinesEndTheFileQuietlyOnlyAtItsEnd() {
    QFETCH(QByteArray, kind);
    QFETCH(QByteArray, tail);
    QFETCH(int, errorLine);
    const bool mes = kind.isEmpty();
    const int fields = kind == "DataList" ? 33 : 35; // the fields needed and the empty last one
    QByteArray record;
    for (int f = 0; f < fields - 1; ++f)
        record += QByteArray::number(f) + '\t';
    QByteArray text =
        mes ? QByteArray("No.s\tDate\tTime\tV1\t\r\n") : kind + "\r\nw\r\nd\r\ni\r\n\r\nh\r\n";
    text += record + "\r\n" + record + "\r\n";
    // replace changes the fetched tail in place, putting a full record line where it says
    // "record".
    text += tail.replace("record", record);
    const QString path = dir_.filePath(QStringLiteral("tail.%1").arg(mes ? "mes" : "tlg"));
    writeText(path, text);

    const auto read = ListFileReader::OpenListFile(path);
    QCOMPARE(read.table.recordCount(), 2);
    QCOMPARE(read.errorLine, errorLine);
    QCOMPARE(read.ok, errorLine == 0);
    QCOMPARE(read.error.isEmpty(), errorLine == 0);
    QVERIFY(read.note.isEmpty());
}

// A file that cannot be opened is not ok, has no error line, and its error names the file.
void ListFilesTest::unreadableFileIsReported() {
    const auto read = ListFileReader::OpenListFile(dir_.filePath(QStringLiteral("missing.tlg")));
    QVERIFY(!read.ok);
    QCOMPARE(read.errorLine, 0);
    QVERIFY(read.error.contains(QLatin1String("missing.tlg")));
}

void ListFilesTest::mesFileHoldsGridLinesOnly() {
    GridModel grid;
    fillList(grid, 2);
    const QString path = dir_.filePath(QStringLiteral("0524153052.mes"));
    QList<int> progress;
    // The callback is called once per written line, receiving 0, 1 and 2 for the header and two
    // rows.
    QVERIFY(ListFileWriter::WriteMesFile(path, grid, [&](int r) { progress << r; }).ok);
    const QList<QByteArray> lines = readAll(path).split('\n');
    QCOMPARE(lines.size(), 4); // three lines and the empty text after the last CR LF
    QVERIFY(lines[0].startsWith("No.s\tDate\tTime\tV1\t"));
    QVERIFY(lines[2].startsWith("2\t"));
    QVERIFY(lines[2].endsWith("\t\r"));
    QCOMPARE(progress, (QList<int>{0, 1, 2}));
}

// A grid holding only its header row is refused with "no recorded rows", and the file already
// there keeps its bytes. A missing folder is named in the error, and no file appears.
void ListFilesTest::failedSavesSayWhyAndKeepTheOldFile() {
    GridModel headerOnly;
    fillList(headerOnly, 0);
    GridModel full;
    fillList(full, 2);

    const QString existing = dir_.filePath(QStringLiteral("keep.tlg"));
    writeText(existing, "earlier save\r\n");
    auto noRows =
        ListFileWriter::WriteRealTimeList(existing, headerOnly, QStringLiteral("3P4W"), 1000);
    QVERIFY(!noRows.ok);
    QVERIFY(noRows.error.contains(QLatin1String("no recorded rows")));
    QCOMPARE(readAll(existing), QByteArray("earlier save\r\n"));

    const QString noFolder = dir_.filePath(QStringLiteral("absent/list.tlg"));
    auto missing = ListFileWriter::WriteRealTimeList(noFolder, full, QStringLiteral("3P4W"), 1000);
    QVERIFY(!missing.ok);
    QVERIFY2(missing.error.contains(QLatin1String("absent")), qPrintable(missing.error));
    QVERIFY(!QFile::exists(noFolder));

    // A folder in the place of the file: the write fails and says where.
    const QString folderInTheWay = dir_.filePath(QStringLiteral("taken.tlg"));
    // A folder is made at the file's path, so opening that path for writing fails.
    QVERIFY(QDir().mkpath(folderInTheWay));
    auto blocked = ListFileWriter::WriteDataList(folderInTheWay, sampleTable(1));
    QVERIFY(!blocked.ok);
    QVERIFY2(blocked.error.contains(QLatin1String("taken.tlg")), qPrintable(blocked.error));
}

QTEST_GUILESS_MAIN(ListFilesTest)
#include "tst_ListFiles.moc"
