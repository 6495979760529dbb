/*
 * Checks that ProgressCaption, fed every row from 0 to the last, reports "<row>Records Completed"
 * through its callback. The first caption comes on row 0 and the last on the final row. In
 * between, captions are never more than RowStep rows or IntervalMs plus one row's time apart. A
 * fake clock, advanced by msPerRow after each row, makes the timing exact.
 */
#include "ProgressCaption.h"

#include <QTest>

class ProgressCaptionTest : public QObject {
    Q_OBJECT
private slots:
    void captionMovesOftenAndEndsOnTheLastRow_data();
    void captionMovesOftenAndEndsOnTheLastRow();
};

void ProgressCaptionTest::captionMovesOftenAndEndsOnTheLastRow_data() {
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("msPerRow");        // how long one row takes to write
    QTest::addColumn<QList<int>>("expected"); // rows shown; empty: only the rules are checked
    QTest::newRow("three samples, fast") << 3 << 0 << QList<int>{0, 3};
    QTest::newRow("header only") << 0 << 0 << QList<int>{0};
    QTest::newRow("250 rows, fast") << 250 << 0 << QList<int>{0, 100, 200, 250};
    // Row r is handed over at r × 20 ms, so rows 3, 6 and 9 (at 60, 120 and 180 ms) are each the
    // first to come 50 ms or more after the previous caption, and row 10 ends the list.
    QTest::newRow("slow rows: every 50 ms") << 10 << 20 << QList<int>{0, 3, 6, 9, 10};
    QTest::newRow("a full list, mixed") << 10000 << 1 << QList<int>{};
}

void ProgressCaptionTest::captionMovesOftenAndEndsOnTheLastRow() {
    QFETCH(int, lastRow);
    QFETCH(int, msPerRow);
    QFETCH(QList<int>, expected);
    qint64 now = 0;
    QStringList captions;
    QList<qint64> times;
    ProgressCaption progress(
        lastRow,
        [&](const QString& caption) {
            captions << caption;
            times << now;
        },
        [&] { return now; });
    for (int r = 0; r <= lastRow; ++r) {
        progress.row(r);
        now += msPerRow;
    }

    QVERIFY(!captions.isEmpty());
    QCOMPARE(captions.first(), QStringLiteral("0Records Completed"));
    QCOMPARE(captions.last(), QString::number(lastRow) + QStringLiteral("Records Completed"));
    QList<int> rows;
    for (const QString& c : captions)
        rows << c.chopped(int(qstrlen("Records Completed"))).toInt();
    for (int i = 1; i < rows.size(); ++i) {
        QVERIFY2(rows[i] - rows[i - 1] <= ProgressCaption::RowStep, qPrintable(captions[i]));
        // The clock moves only between rows, so a gap may exceed IntervalMs by up to one row's
        // time.
        QVERIFY2(times[i] - times[i - 1] <= ProgressCaption::IntervalMs + msPerRow,
                 qPrintable(captions[i]));
    }
    if (!expected.isEmpty())
        QCOMPARE(rows, expected);
}

QTEST_APPLESS_MAIN(ProgressCaptionTest)
#include "tst_ProgressCaption.moc"
