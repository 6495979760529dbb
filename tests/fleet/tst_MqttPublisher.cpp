#include "MosquittoBroker.h"
#include "MqttPublisher.h"

#include <QSignalSpy>
#include <QTest>

class MqttPublisherTest : public QObject {
    Q_OBJECT
private slots:
    void fullQueueGivesUpTheOldestOnceToldAndKeepsTheOrder();
};

void MqttPublisherTest::fullQueueGivesUpTheOldestOnceToldAndKeepsTheOrder() {
    MosquittoBroker broker;
    QVERIFY(broker.start());
    Subscriber sub(broker, "q");
    QVERIFY(sub.ready());
    PublishSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = broker.port();
    s.prefix = QStringLiteral("q");
    s.meterId = QStringLiteral("m");
    MqttPublisher publisher(s, 3);
    QStringList told;
    connect(&publisher, &MqttPublisher::message, this, [&](const QString& m) { told << m; });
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
    QCOMPARE(closed.first().first().toInt(), 0);
    QVERIFY(QTest::qWaitFor([&] { return sub.messages("q/m/status").size() >= 2; }, 5000));
    QCOMPARE(sub.messages("q/m/status"), (QList<QByteArray>{"online", "offline"}));
}

QTEST_GUILESS_MAIN(MqttPublisherTest)
#include "tst_MqttPublisher.moc"
