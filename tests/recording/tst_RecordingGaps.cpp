/*
 * Replays a run of recording ticks, each spelled as a letter, into RecordingGaps from a fixed
 * clock time and checks the text it tells, its gap count and whether a gap is still open.
 */
#include "RecordingGaps.h"

#include <QTest>

using Cause = RecordingGaps::Cause;

class RecordingGapsTest : public QObject {
    Q_OBJECT
private slots:
    void ticksWithoutARowAreToldAsGaps_data();
    void ticksWithoutARowAreToldAsGaps();
};

void RecordingGapsTest::ticksWithoutARowAreToldAsGaps_data() {
    // One recording tick a second from 15:30:52 on: "r" a row, "-" no answer, "x" only refused
    // frames, "p" the port failed, "w" a row of another wiring refused; "!" a refused frame
    // between two ticks. Ticks are `step` ms apart (a second unless said).
    QTest::addColumn<QString>("ticks");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("gaps");
    QTest::addColumn<int>("step");
    QTest::newRow("rows only") << "rrrr"
                               << "" << 0 << 1000;
    // Rows at 15:30:52 and :53; the first tick with no row, at :54, names the start.
    QTest::newRow("gap under way")
        << "rr---"
        << "No rows since 15:30:54: the meter does not answer." << 1 << 1000;
    // Misses at :54, :55 and :56; the row at :57 ends the gap, 3 s long.
    QTest::newRow("gap ended")
        << "rr---r"
        << "No rows from 15:30:54 to 15:30:57 (3 s): the meter did not answer." << 1 << 1000;
    QTest::newRow("silent from the start")
        << "--"
        << "No rows since 15:30:52: the meter does not answer." << 1 << 1000;
    QTest::newRow("the latest cause holds")
        << "r-xx"
        << "No rows since 15:30:53: its frames are refused for a wrong frame mark." << 1 << 1000;
    // Port failures at :53 and :54; the row at :55 ends a 2 s gap.
    QTest::newRow("port gone, then back")
        << "rppr"
        << "No rows from 15:30:53 to 15:30:55 (2 s): the port did not work." << 1 << 1000;
    // The first gap runs :53 to :54, the second :55 to :57; only the second is told.
    QTest::newRow("two gaps: the last is told with the count")
        << "r-r--r"
        << "2 gaps; the last: no rows from 15:30:55 to 15:30:57 (2 s): the meter did not answer."
        << 2 << 1000;
    QTest::newRow("other wiring")
        << "rw"
        << "No rows since 15:30:53: the meter's wiring is not the list's; save the list to start "
           "a new one."
        << 1 << 1000;
    // Refused frames between ticks move no time and make no gap; the three are only counted.
    QTest::newRow("refused frames between rows are counted")
        << "r!r!!r"
        << "3 frames refused for a wrong frame mark; none of them is in the list." << 0 << 1000;
    // The "x" tick is a skipped tick, not a counted frame: only the one "!" adds to the count,
    // told in the singular.
    QTest::newRow("one refused frame, and the gap it made")
        << "r!xr"
        << "No rows from 15:30:53 to 15:30:54 (1 s): its frames were refused for a wrong frame "
           "mark.\n1 frame refused for a wrong frame mark; it is not in the list."
        << 1 << 1000;
    // Ticks off the whole second: the length agrees with the two times as they read.
    QTest::newRow("gap between times within seconds")
        << "rr---r"
        << "No rows from 15:30:53 to 15:30:56 (3 s): the meter did not answer." << 1 << 950;
}

void RecordingGapsTest::ticksWithoutARowAreToldAsGaps() {
    QFETCH(QString, ticks);
    QFETCH(QString, text);
    QFETCH(int, gaps);
    QFETCH(int, step);
    RecordingGaps g;
    QDateTime at(QDate(2026, 5, 24), QTime(15, 30, 52));
    for (const QChar tick : ticks) {
        // A refused frame between ticks moves no clock time.
        if (tick == u'!') {
            g.frameRefused();
            continue;
        }
        if (tick == u'r')
            g.rowWritten(at);
        else
            g.rowSkipped(at, tick == u'x'   ? Cause::Refused
                             : tick == u'p' ? Cause::PortFailed
                             : tick == u'w' ? Cause::OtherWiring
                                            : Cause::NoAnswer);
        // With step 950 the ticks fall at 52.000, 52.950, 53.900, 54.850, 55.800 and 56.750 s; the
        // gap runs 53.900 to 56.750, 2.85 s, yet is told as 3 s to agree with 15:30:53 and
        // 15:30:56.
        at = at.addMSecs(step);
    }
    QCOMPARE(g.text(), text);
    QCOMPARE(g.gaps(), gaps);
    // A gap is expected to be open only when the last tick skipped a row; a closing row or refused
    // frame leaves none open.
    QCOMPARE(g.inGap(), ticks.back() != u'r' && ticks.back() != u'!' && !text.isEmpty());
}

QTEST_APPLESS_MAIN(RecordingGapsTest)
#include "tst_RecordingGaps.moc"
