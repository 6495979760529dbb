/*
 * Tests RecordSetCheck, which decides whether downloaded logger bytes are the record set the
 * meter's listing named. setText builds a set from LoggerTexts' header followed by records of
 * blanks and digits. The data rows pair such texts, often cut, padded or shifted, with the listed
 * start and the expected byte count, and the test asserts both acceptance and that a problem text
 * comes exactly with the refusals. The last test checks the wording of refusals and that
 * headerAsText drops control bytes.
 */
#include "LoggerTexts.h"
#include "RecordSetCheck.h"

#include <QTest>

// A downloaded set is shown only when it is the set asked for: its header agrees with the
// listing and no more than a record's worth of bytes follows it.
class RecordSetCheckTest : public QObject {
    Q_OBJECT
private slots:
    void setsAreCheckedAgainstTheirListing_data();
    void setsAreCheckedAgainstTheirListing();
    void aRefusalTellsWhatArrived();
};

namespace {
const QDateTime Start(QDate(2016, 7, 7), QTime(9, 5, 30));
const QString Listed = QStringLiteral("2016/07/07 09:05:30");

// A set of `records` records starting at `start`; its record lines are blanks and digits.
QByteArray setText(int records, const QDateTime& start = Start, std::uint8_t wiring = 4) {
    QByteArray text = LoggerTexts::recordSetHeader(wiring, start, 0);
    for (int r = 0; r < records; ++r)
        text += QByteArray(LoggerTexts::RecordBytes, '7');
    return text;
}
} // namespace

void RecordSetCheckTest::setsAreCheckedAgainstTheirListing_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("ok");

    // The expected size of a three-record set: 215 header bytes plus three records of 270 bytes,
    // 1025 in all.
    const int three = 215 + 270 * 3;
    QTest::newRow("the set as listed") << setText(3) << Listed << three << true;
    QTest::newRow("every wiring") << setText(3, Start, 0) << Listed << three << true;
    // 600 bytes is the whole header, one full record and part of a second, so a short download is
    // still accepted.
    QTest::newRow("cut short: the records that came")
        << setText(3).left(600) << Listed << three << true;
    QTest::newRow("cut inside the header: nothing to show")
        << setText(3).left(100) << Listed << three << true;
    QTest::newRow("the meter did not tell the start") << setText(3) << QString() << three << true;
    // Up to 270 spare bytes, one record's worth, are tolerated; the next row's 271 are refused.
    QTest::newRow("surplus of less than a record")
        << setText(3) + QByteArray(270, ' ') << Listed << three << true;
    QTest::newRow("surplus of more than a record")
        << setText(3) + QByteArray(271, ' ') << Listed << three << false;
    QTest::newRow("another set's start")
        << setText(3, Start.addSecs(3600)) << Listed << three << false;
    QTest::newRow("another day, same time")
        << setText(3, Start.addDays(1)) << Listed << three << false;
    // The tail of an earlier set: record bytes where the header should be.
    QTest::newRow("records where the header belongs")
        << setText(5).mid(215 + 100, three) << Listed << three << false;
    // The last 500 bytes of a set are records only, so this text opens with record bytes while
    // keeping the expected length of 1025.
    QTest::newRow("the same set, late bytes first")
        << (setText(3).right(500) + setText(3)).left(three) << Listed << three << false;
    QByteArray twoDigitYear = setText(3);
    twoDigitYear.replace(22, 23, QByteArray("Start Date :   16/07/07"));
    QTest::newRow("a two-digit year") << twoDigitYear << Listed << three << true;
}

void RecordSetCheckTest::setsAreCheckedAgainstTheirListing() {
    QFETCH(QByteArray, text);
    QFETCH(QString, listed);
    QFETCH(int, expected);
    QFETCH(bool, ok);
    const RecordSetCheck::Result r = RecordSetCheck::check(text, listed, expected);
    QCOMPARE(r.ok, ok);
    // A problem text is present exactly when the set is refused.
    QCOMPARE(r.problem.isEmpty(), ok);
}

void RecordSetCheckTest::aRefusalTellsWhatArrived() {
    const auto wrong = RecordSetCheck::check(setText(3, Start.addSecs(60)), Listed, 1025);
    QCOMPARE(wrong.problem,
             QStringLiteral("the header that arrived reads \"Wiring : 3P4W\", \"Start Date : "
                            "2016/07/07 09:06:30\", \"Interval : 5 Sec\""));
    QByteArray control = setText(1);
    // Byte 3 becomes control character 2, which headerAsText must leave out of its quoted header.
    control[3] = '\x02';
    const QString told = RecordSetCheck::headerAsText(control);
    QVERIFY2(told.startsWith(QLatin1String("\"Wi")) && !told.contains(QChar(2)), qPrintable(told));
    // 1510 is 1025 plus a second header and one record, 485 bytes beyond the set.
    const auto many = RecordSetCheck::check(setText(3) + setText(1), Listed, 1025);
    QCOMPARE(many.problem,
             QStringLiteral("1510 bytes arrived where the set has 1025, more than the set itself"));
}

QTEST_MAIN(RecordSetCheckTest)
#include "tst_RecordSetCheck.moc"
