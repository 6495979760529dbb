#include "MosquittoBroker.h"
#include "MqttPublisher.h"

#include <QSignalSpy>
#include <QTest>

class MqttPublisherTest : public QObject {
    Q_OBJECT
private slots:
    void fullQueueGivesUpTheOldestOnceToldAndKeepsTheOrder();
    void closeWhileConnectingWaitsForTheConnection();
};

namespace {
PublishSettings settingsFor(const MosquittoBroker& broker, const QString& prefix) {
    PublishSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = broker.port();
    s.prefix = prefix;
    s.meterId = QStringLiteral("m");
    return s;
}
} // namespace

void MqttPublisherTest::fullQueueGivesUpTheOldestOnceToldAndKeepsTheOrder() {
    MosquittoBroker broker;
    QVERIFY(broker.start());
    Subscriber sub(broker, "q");
    QVERIFY(sub.ready());
    MqttPublisher publisher(settingsFor(broker, "q"), 3);
    QStringList told;
    connect(&publisher, &MqttPublisher::problem, this, [&](const QString& m) { told << m; });
    QSignalSpy closed(&publisher, &MqttPublisher::closed);

    // Five readings before the connection is made: room for three.
    publisher.start();
    for (int i = 1; i <= 5; ++i)
        publisher.publish(QByteArray::number(i));
    QCOMPARE(publisher.queued(), 3);
    QVERIFY(QTest::qWaitFor([&] { return sub.messages("q/m/reading").size() >= 3; }, 10000));
    QTest::qWait(200);
    QCOMPARE(sub.messages("q/m/reading"), (QList<QByteArray>{"3", "4", "5"}));
    QCOMPARE(told.filter("full (3 readings)").size(), 1);
    QCOMPARE(publisher.queued(), 0);

    publisher.close();
    QVERIFY(closed.wait(5000));
    QCOMPARE(publisher.outcome().delivered, 3);
    QCOMPARE(publisher.outcome().givenUp, 2);
    QCOMPARE(publisher.outcome().notDelivered(), 2);
    QCOMPARE(told.filter("2 readings were not published to the broker (2 given up").size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return sub.messages("q/m/status").size() >= 2; }, 5000));
    QCOMPARE(sub.messages("q/m/status"), (QList<QByteArray>{"online", "offline"}));
}

void MqttPublisherTest::closeWhileConnectingWaitsForTheConnection() {
    // A short run ends before its connection is made; its readings still reach the broker.
    MosquittoBroker broker;
    QVERIFY(broker.start());
    Subscriber sub(broker, "c");
    QVERIFY(sub.ready());
    MqttPublisher publisher(settingsFor(broker, "c"), 10);
    QSignalSpy closed(&publisher, &MqttPublisher::closed);
    publisher.start();
    publisher.publish("1");
    publisher.publish("2");
    publisher.close();
    QVERIFY(closed.wait(MqttPublisher::CloseMs + 2000));
    QVERIFY(publisher.outcome().connected);
    QCOMPARE(publisher.outcome().delivered, 2);
    QCOMPARE(publisher.outcome().notDelivered(), 0);
    QVERIFY(QTest::qWaitFor([&] { return sub.messages("c/m/reading").size() >= 2; }, 5000));
    QCOMPARE(sub.messages("c/m/reading"), (QList<QByteArray>{"1", "2"}));
}

QTEST_GUILESS_MAIN(MqttPublisherTest)
#include "tst_MqttPublisher.moc"
