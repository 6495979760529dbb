/*
 * Checks that ListHeader::read turns the first lines of a real-time list, a logger's data list or
 * a .mes file into a format, a start time, a reason when no start is found, an interval in
 * seconds, and a wiring code with its text. A table of heads covers line ends, blanks, case,
 * Latin-1 bytes, decimal commas and broken or missing values. Each head is cut into lines here,
 * read, and checked field by field. It is then rebuilt through fromTexts from the three texts
 * read, and that rebuild must give the same answers. Two more tests step record times with timeOf,
 * and write a real-time head with realTime and read it back.
 */
#include "ListHeader.h"

#include <QTest>

// The head of a list tells its start, its interval and its wiring; one reader for the three kinds
// of list, whatever the file's line ends, blanks and bytes.
class ListHeaderTest : public QObject {
    Q_OBJECT
private slots:
    void headsAreRead_data();
    void headsAreRead();
    void recordTimesStepByTheInterval();
    void aRealTimeListReadsBackWhatItWrote();
};

namespace {
using Format = ListHeader::Format;

// The lines of a file cut at LF only: a CR before it stays on the line, as a reader may leave it.
QList<QByteArrayView> linesOf(const QByteArray& head) {
    // Each view points into head, so the lines live only as long as the caller's QByteArray.
    QList<QByteArrayView> lines;
    const QByteArrayView all(head);
    // A final LF adds no empty line, because the loop stops once at reaches the size; an empty
    // head gives no lines at all.
    for (qsizetype at = 0; at < all.size();) {
        qsizetype end = all.indexOf('\n', at);
        if (end < 0)
            end = all.size();
        lines << all.sliced(at, end - at);
        at = end + 1;
    }
    return lines;
}

// The start that every readable head in the table names, in whatever form it writes it.
const QDateTime At(QDate(2026, 5, 24), QTime(15, 30, 52));
// The table's wiring value when wiringCode is empty, so that an int column can also say "no code".
constexpr int Unknown = -1;
} // namespace

void ListHeaderTest::headsAreRead_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("format");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<double>("seconds"); // 0: unknown
    // The rows expect these codes: 3P4W 4, 1P2W 0, 1P3W 1, 3P3W2M 2, 3P3W3M 3; the other wiring
    // texts in the table give none.
    QTest::addColumn<int>("wiring");
    QTest::addColumn<QString>("wiringText");

    // The column line that follows a real-time head; a file that starts with it reads as .mes. It
    // keeps its trailing tab and CR LF.
    const QByteArray rowHeader = "No.s\tDate\tTime\tV1\tI1\t\r\n";
    QTest::newRow("real-time list, CR LF")
        << QByteArray("RealTimeList\r\nWire Type :\t3P4W\r\nDate & Time :\t2026/05/24  15:30:52\r\n"
                      "Interval :\t5sec\r\n\r\n") +
               rowHeader
        << int(Format::RealTimeList) << At << "" << 5.0 << 4 << "3P4W";
    QTest::newRow("real-time list, fraction of a second, LF")
        << QByteArray("RealTimeList\nWire Type :\t1P2W\nDate & Time :\t2026/05/24  15:30:52\n"
                      "Interval :\t0.5sec\n")
        << int(Format::RealTimeList) << At << "" << 0.5 << 0 << "1P2W";
    // The labels differ from the real-time head, and blanks pad the values on both sides; "2 Min"
    // gives 2 × 60 = 120 seconds.
    QTest::newRow("logger set")
        << QByteArray("DataList\r\nWiring : 1P3W       \r\n  Start Date : 2026/05/24 15:30:52\r\n"
                      "Interval : 2 Min     \r\n\r\n")
        << int(Format::DataList) << At << "" << 120.0 << 1 << "1P3W";
    // A user who writes 1.5 min means a minute and a half, whichever decimal sign.
    QTest::newRow("1.5 min") << QByteArray("DataList\nWiring : 3P4W\nStart Date : 2026/05/24 "
                                           "15:30:52\nInterval : 1.5 min\n")
                             << int(Format::DataList) << At << "" << 90.0 << 4 << "3P4W";
    QTest::newRow("1,5 Min") << QByteArray("DataList\nWiring : 3P4W\nStart Date : 2026/05/24 "
                                           "15:30:52\nInterval : 1,5 Min\n")
                             << int(Format::DataList) << At << "" << 90.0 << 4 << "3P4W";
    // The year 26 becomes 2026, dashes may separate the date, and a time without seconds gets :00;
    // "1 h" is 3600 seconds.
    QTest::newRow("two-digit year, no seconds, another separator")
        << QByteArray("DataList\nWiring : 3P3W2M\nStart Date : 26-05-24 15:30\nInterval : 1 h\n")
        << int(Format::DataList) << QDateTime(QDate(2026, 5, 24), QTime(15, 30)) << "" << 3600.0
        << 2 << "3P3W2M";
    // Labels match in any case, the wiring text comes back upper case, and "secs" counts as
    // seconds.
    QTest::newRow("extra blanks and tabs, lower case")
        << QByteArray("DataList\r\n  wiring :\t  3p3w3m \t\r\n Start Date :\t 2026/05/24 \t "
                      "15:30:52  \r\n interval :   30    secs  \r\n")
        << int(Format::DataList) << At << "" << 30.0 << 3 << "3P3W3M";
    // A first line with neither RealTimeList nor DataList still reads as a DataList.
    QTest::newRow("neither keyword: read as a DataList")
        << QByteArray("List\nWiring : 3P4W\nStart Date : 2026/05/24 15:30:52\nInterval : 10 Sec\n")
        << int(Format::DataList) << At << "" << 10.0 << 4 << "3P4W";
    // Bytes above 0x7F inside the labels and between the date and the time must stop neither the
    // label match nor the date.
    QTest::newRow("Latin-1 bytes in the labels")
        << QByteArray("RealTimeList\r\nVerdrahtung\xE4 :\t3P4W\r\nDatum\xA0& Zeit :\t2026/05/24"
                      "\xA0\xA0"
                      "15:30:52\r\nIntervall \xB5:\t5sec\r\n")
        << int(Format::RealTimeList) << At << "" << 5.0 << 4 << "3P4W";
    // The start comes from the date and time fields of the first record; the second record, a
    // second later, still gives no interval.
    QTest::newRow(".mes: the first record's date and time")
        << rowHeader + "1\t2026/05/24\t15:30:52\t230.1\t1.2\t\r\n2\t2026/05/24\t15:30:53\t\r\n"
        << int(Format::Mes) << At << "" << 0.0 << Unknown << "";
    QTest::newRow(".mes without a record") << rowHeader << int(Format::Mes) << QDateTime()
                                           << "no date and time" << 0.0 << Unknown << "";

    // An empty file falls back to DataList, with the problem text "no date and time".
    QTest::newRow("empty file") << QByteArray() << int(Format::DataList) << QDateTime()
                                << "no date and time" << 0.0 << Unknown << "";
    // The lines that are present are still read: the wiring is known although the date and the
    // interval are not.
    QTest::newRow("missing lines")
        << QByteArray("RealTimeList\r\nWire Type :\t3P4W\r\n") << int(Format::RealTimeList)
        << QDateTime() << "no date and time" << 0.0 << 4 << "3P4W";
    // The letter O in place of zero fails the date, and the problem quotes the line with its
    // double blank cut to one. The wiring "?" keeps its text but gets no code, and an interval
    // without a unit gives none.
    QTest::newRow("garbled date")
        << QByteArray("DataList\nWiring : ?\nStart Date : 2O26/O5/24  15:30:52\nInterval : 5\n")
        << int(Format::DataList) << QDateTime() << "no date in \"Start Date : 2O26/O5/24 15:30:52\""
        << 0.0 << Unknown << "?";
    // An impossible day is named by its date text, and a zero interval counts as no interval.
    QTest::newRow("no such day, interval of nothing")
        << QByteArray("DataList\nWiring : 3P4W\nStart Date : 2026/02/30 15:30:52\nInterval : "
                      "0 Sec\n")
        << int(Format::DataList) << QDateTime() << "no such date: 2026/02/30" << 0.0 << 4 << "3P4W";
    // Hour 25 is refused the same way, and ".5 min", with no leading digit, gives no interval.
    QTest::newRow("no such hour, a fraction with no whole part")
        << QByteArray("DataList\nWiring : 3P4W\nStart Date : 2026/05/24 25:30:52\nInterval : "
                      ".5 min\n")
        << int(Format::DataList) << QDateTime() << "no such time: 25:30:52" << 0.0 << 4 << "3P4W";
    // The wiring text loses its inner blank but still matches no code, and a unit alone gives no
    // interval.
    QTest::newRow("a date without its time, an unknown wiring, a unit without a number")
        << QByteArray("DataList\nWiring : 3P 5W\nStart Date : 2026/05/24\nInterval : sec\n")
        << int(Format::DataList) << QDateTime() << "no time after the date 2026/05/24" << 0.0
        << Unknown << "3P5W";
}

void ListHeaderTest::headsAreRead() {
    QFETCH(QByteArray, head);
    QFETCH(int, format);
    QFETCH(QDateTime, start);
    QFETCH(QString, problem);
    QFETCH(double, seconds);
    QFETCH(int, wiring);
    QFETCH(QString, wiringText);

    // The lines keep their CRs here, so read must drop them itself.
    const QList<QByteArrayView> lines = linesOf(head);
    const ListHeader h = ListHeader::read(lines);
    QCOMPARE(int(h.format), format);
    QCOMPARE(h.start, start);
    QCOMPARE(h.startProblem, problem);
    // value_or(0.0) lets an empty interval meet the table's 0.
    QCOMPARE(h.intervalSeconds.value_or(0.0), seconds);
    QCOMPARE(h.wiringCode ? int(*h.wiringCode) : Unknown, wiring);
    QCOMPARE(h.wiringText, wiringText);

    // The texts themselves stay as the file has them, without their line ends; the same texts
    // held by a table tell the same.
    if (h.format != Format::Mes && lines.size() > 3) {
        QCOMPARE(h.wireType, QString::fromLatin1(lines[1]).remove(QLatin1Char('\r')));
        QCOMPARE(h.dateTime, QString::fromLatin1(lines[2]).remove(QLatin1Char('\r')));
        QCOMPARE(h.interval, QString::fromLatin1(lines[3]).remove(QLatin1Char('\r')));
    }
    // fromTexts sees only the three texts, so for a .mes head the date and time text must itself
    // carry the start found in the first record.
    const ListHeader again = ListHeader::fromTexts(h.wireType, h.dateTime, h.interval);
    QCOMPARE(again.start, h.start);
    QCOMPARE(again.intervalSeconds.value_or(0.0), seconds);
    QCOMPARE(again.wiringText, wiringText);
}

// 1.5 Min is 90 s, so record 0 falls at the start and record 3 falls 3 × 90 = 270 seconds after
// it.
void ListHeaderTest::recordTimesStepByTheInterval() {
    const ListHeader h = ListHeader::fromTexts(QStringLiteral("Wiring : 3P4W"),
                                               QStringLiteral("Start Date : 2026/05/24 15:30:52"),
                                               QStringLiteral("Interval : 1.5 Min"));
    QCOMPARE(h.timeOf(0), At);
    QCOMPARE(h.timeOf(3), At.addSecs(270));
    // A bare "0.5sec" without a label is accepted; 3 × 0.5 s = 1500 ms, so fractions of a second
    // must not be rounded away.
    const ListHeader half = ListHeader::fromTexts({}, h.dateTime, QStringLiteral("0.5sec"));
    QCOMPARE(half.timeOf(3), At.addMSecs(1500));
    // Either fact missing: no time at all rather than a wrong one.
    QVERIFY(!ListHeader::fromTexts({}, h.dateTime, QStringLiteral("5")).timeOf(1).isValid());
    QVERIFY(!ListHeader::fromTexts({}, QString(), h.interval).timeOf(1).isValid());
}

// The interval of 1500 ms becomes "1.5sec", and the date and the time are joined by two blanks
// after a tab. That is the shape of the first table row, so reading it back gives At and code 3
// for 3P3W3M.
void ListHeaderTest::aRealTimeListReadsBackWhatItWrote() {
    const ListHeader h = ListHeader::realTime(
        QStringLiteral("3P3W3M"), QStringLiteral("2026/05/24"), QStringLiteral("15:30:52"), 1500);
    QCOMPARE(h.wireType, QStringLiteral("Wire Type :\t3P3W3M"));
    QCOMPARE(h.dateTime, QStringLiteral("Date & Time :\t2026/05/24  15:30:52"));
    QCOMPARE(h.interval, QStringLiteral("Interval :\t1.5sec"));
    QCOMPARE(h.start, At);
    QCOMPARE(h.intervalSeconds.value_or(0.0), 1.5);
    QCOMPARE(h.wiringCode.value_or(0), std::uint8_t(3));
}

QTEST_GUILESS_MAIN(ListHeaderTest)
#include "tst_ListHeader.moc"
