#include "FleetTable.h"

#include <QTest>

// How a meter's shown status follows its messages and the time since its last reading.
class FleetTableTest : public QObject {
    Q_OBJECT
private slots:
    void statusWeighsTheMessagesAndTheTime_data();
    void statusWeighsTheMessagesAndTheTime();
    void topicsOfOtherPrefixesAndBadPayloadsAreLeftOut();
};

void FleetTableTest::statusWeighsTheMessagesAndTheTime_data() {
    // Messages at the times given (ms): "status:TEXT", "reading" or "meta:INTERVAL"; then the
    // shown status at `at`.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<QString>("shown");
    QTest::newRow("online, readings coming")
        << QStringList{"0 status:online", "1000 reading"} << qint64(2500) << "online";
    QTest::newRow("readings stopped for 3 intervals")
        << QStringList{"0 meta:1", "0 status:online", "1000 reading"} << qint64(4100) << "stale";
    QTest::newRow("a longer interval waits longer")
        << QStringList{"0 meta:10", "0 status:online", "1000 reading"} << qint64(20000) << "online";
    QTest::newRow("a retained online no reading follows")
        << QStringList{"0 meta:1", "0 status:online"} << qint64(3500) << "stale";
    QTest::newRow("no interval told: the gap between readings")
        << QStringList{"0 status:online", "0 reading", "5000 reading"} << qint64(19000) << "online";
    QTest::newRow("meter silent stays as told")
        << QStringList{"0 status:online", "0 reading", "6000 status:meter silent"} << qint64(60000)
        << "meter silent";
    QTest::newRow("offline by will")
        << QStringList{"0 reading", "500 status:offline"} << qint64(600) << "offline";
    QTest::newRow("metadata alone: a meter that is gone")
        << QStringList{"0 meta:1"} << qint64(10) << "offline";
    QTest::newRow("readings without any status")
        << QStringList{"0 reading"} << qint64(500) << "online";
}

void FleetTableTest::statusWeighsTheMessagesAndTheTime() {
    QFETCH(QStringList, messages);
    QFETCH(qint64, at);
    QFETCH(QString, shown);
    FleetTable table("site/a");
    for (const QString& m : messages) {
        const qint64 t = m.section(' ', 0, 0).toLongLong();
        const QString what = m.section(' ', 1);
        if (what.startsWith("status:"))
            table.take("site/a/m1/status", what.mid(7).toUtf8(), t);
        else if (what.startsWith("meta:"))
            table.take("site/a/m1/meta", "{\"interval\":" + what.mid(5).toUtf8() + "}", t);
        else
            table.take("site/a/m1/reading", "{\"time\":\"t\",\"TKW\":1.5}", t);
    }
    QCOMPARE(table.meters().size(), 1);
    QCOMPARE(table.shownStatus(table.meters().first(), at), shown);
}

void FleetTableTest::topicsOfOtherPrefixesAndBadPayloadsAreLeftOut() {
    FleetTable table("site");
    bool added = false;
    QCOMPARE(table.take("other/m/reading", "{\"TKW\":1}", 0, &added), -1);
    QCOMPARE(table.take("site/m/reading", "not json", 0, &added), -1);
    QCOMPARE(table.take("site/m/x/reading", "{\"TKW\":1}", 0, &added), -1);
    QCOMPARE(table.take("site/m/probe", "{\"TKW\":1}", 0, &added), -1);
    QVERIFY(table.meters().isEmpty());
    QCOMPARE(table.take("site/m/reading", "{\"time\":\"t1\",\"TKW\":-2.25}", 7, &added), 0);
    QVERIFY(added);
    QCOMPARE(table.take("site/n/status", "online", 8, &added), 1);
    QCOMPARE(table.take("site/m/reading", "{\"time\":\"t2\",\"TKW\":null}", 9, &added), 0);
    QVERIFY(!added);
    // A TKW the meter marked as overloaded leaves no point in the trend.
    QCOMPARE(table.meters().at(0).tkw, (QList<QPointF>{QPointF(7, -2.25)}));
    QCOMPARE(table.meters().at(0).time, QStringLiteral("t2"));
}

QTEST_GUILESS_MAIN(FleetTableTest)
#include "tst_FleetTable.moc"
