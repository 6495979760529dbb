/*
 * Tests GraphHistory, a ring of samples for each quantity that holds at most Capacity samples. Its
 * buffers are reserved by allocate or by the first append. series returns the held samples oldest
 * first, samplesTaken counts every sample ever appended, and restart drops the samples but keeps
 * the buffers.
 */
#include "GraphHistory.h"

#include <QTest>

namespace {
// Sample s holds s * 100 + q for quantity q, so order and quantity both show.
std::array<double, GraphHistory::Quantities> sample(quint64 s) {
    // For example, sample 3 of quantity 17 holds 317.
    std::array<double, GraphHistory::Quantities> values{};
    for (int q = 0; q < GraphHistory::Quantities; ++q)
        values[std::size_t(q)] = double(s) * 100 + q;
    return values;
}
} // namespace

class GraphHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void nothingIsReservedUntilAllocated();
    void seriesHoldsTheSamplesInOrder_data();
    void seriesHoldsTheSamplesInOrder();
    void restartForgetsTheSamplesAndKeepsTheBuffers();
};

void GraphHistoryTest::nothingIsReservedUntilAllocated() {
    GraphHistory h;
    QVERIFY(!h.isAllocated());
    QCOMPARE(h.size(), 0);
    QVERIFY(h.series(0).isEmpty());
    h.allocate();
    QVERIFY(h.isAllocated());
    QCOMPARE(h.size(), 0);
}

void GraphHistoryTest::seriesHoldsTheSamplesInOrder_data() {
    QTest::addColumn<quint64>("taken");
    // The rows sit around the capacity so that appending crosses the turn of the ring once,
    // several times, or not at all.
    const quint64 full = quint64(GraphHistory::Capacity);
    QTest::newRow("one") << quint64(1);
    QTest::newRow("a few") << quint64(5);
    QTest::newRow("exactly full") << full;
    QTest::newRow("one past full") << full + 1;
    QTest::newRow("k past full") << full + 1234;
    QTest::newRow("twice round") << 2 * full + 7;
}

void GraphHistoryTest::seriesHoldsTheSamplesInOrder() {
    QFETCH(quint64, taken);
    GraphHistory h;
    h.allocate();
    for (quint64 s = 1; s <= taken; ++s)
        h.append(sample(s));

    // At most Capacity samples are held. With Capacity + 1 taken, the oldest one kept is sample 2.
    const qsizetype held = qsizetype(qMin(taken, quint64(GraphHistory::Capacity)));
    QCOMPARE(h.size(), held);
    QCOMPARE(h.samplesTaken(), taken);
    const quint64 oldest = taken - quint64(held) + 1;
    // The first, a middle and the last quantity index are checked.
    for (int q : {0, 17, 30}) {
        const QVector<double> series = h.series(q);
        QCOMPARE(series.size(), held);
        QCOMPARE(series.first(), double(oldest) * 100 + q);
        QCOMPARE(series.last(), double(taken) * 100 + q);
        // Strictly one sample apart all along, across the turn of the ring too.
        for (qsizetype k = 1; k < series.size(); ++k)
            if (series[k] - series[k - 1] != 100)
                QFAIL(qPrintable(QStringLiteral("gap at %1").arg(k)));
    }
}

void GraphHistoryTest::restartForgetsTheSamplesAndKeepsTheBuffers() {
    GraphHistory h;
    for (quint64 s = 1; s <= 10; ++s)
        h.append(sample(s));
    QVERIFY(h.isAllocated()); // appending reserves them if nobody did
    h.restart();
    QCOMPARE(h.size(), 0);
    QVERIFY(h.isAllocated());
    h.append(sample(42));
    // After restart, sample 42 is the only one held, so quantity 3 holds exactly 4203.
    QCOMPARE(h.series(3), QVector<double>{4203});
}

// Runs the tests with no application object.
QTEST_APPLESS_MAIN(GraphHistoryTest)
#include "tst_GraphHistory.moc"
