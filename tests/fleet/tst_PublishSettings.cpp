#include "PublishSettings.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <string>

class PublishSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void addressAndOptionsAreRead_data();
    void addressAndOptionsAreRead();
    void wrongTextsAreRefusedWithTheirReason_data();
    void wrongTextsAreRefusedWithTheirReason();
    void queueHoldsADayAtTheInterval();
    void defaultIdNamesTheHostAndThePort_data();
    void defaultIdNamesTheHostAndThePort();
    void discoveryPrefixIsCheckedAsATopicPrefix_data();
    void discoveryPrefixIsCheckedAsATopicPrefix();
    void passwordIsTheFirstLineOfItsFile();
};

void PublishSettingsTest::addressAndOptionsAreRead_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("meterId");
    QTest::addColumn<QString>("broker");
    QTest::addColumn<QString>("readingTopic");
    QTest::newRow("default port, COM name") << "mqtt://broker.example/site1"
                                            << "COM 3"
                                            << ""
                                            << "mqtt://broker.example:1883"
                                            << "site1/HOST-COM3/reading";
    QTest::newRow("TLS default port, device path") << "mqtts://broker/plant/north/"
                                                   << "/dev/ttyUSB0"
                                                   << ""
                                                   << "mqtts://broker:8883"
                                                   << "plant/north/HOST-ttyUSB0/reading";
    QTest::newRow("own port, own meter name") << "MQTT://10.0.0.5:1999/a"
                                              << "COM 1"
                                              << "hall-2"
                                              << "mqtt://10.0.0.5:1999"
                                              << "a/hall-2/reading";
    QTest::newRow("IPv6 host") << "mqtt://[::1]:1884/x"
                               << "COM 12"
                               << ""
                               << "mqtt://[::1]:1884"
                               << "x/HOST-COM12/reading";
    // Characters, not bytes or UTF-16 units, count towards the 64.
    QTest::newRow("64 characters of two bytes")
        << "mqtt://b:65535/a"
        << "COM 1" << QString(64, QChar(0xFC)) << "mqtt://b:65535"
        << "a/" + QString(64, QChar(0xFC)) + "/reading";
    QTest::newRow("64 characters beyond 16 bits")
        << "mqtt://b/a"
        << "COM 1" << QString::fromUcs4(std::u32string(64, U'\U0001F50C').c_str())
        << "mqtt://b:1883"
        << "a/" + QString::fromUcs4(std::u32string(64, U'\U0001F50C').c_str()) + "/reading";
    QTest::newRow("escapes in the prefix, $ not first")
        << "mqtt://b/plant%201/h%C3%A4lle/a$b"
        << "COM 1"
        << "m"
        << "mqtt://b:1883" << QStringLiteral("plant 1/h\u00e4lle/a$b/m/reading");
}

void PublishSettingsTest::addressAndOptionsAreRead() {
    QFETCH(QString, url);
    QFETCH(QString, port);
    QFETCH(QString, meterId);
    QFETCH(QString, broker);
    QFETCH(QString, readingTopic);
    // Without --meter-id the name is this PC's short host name and the port's.
    readingTopic.replace("HOST", QSysInfo::machineHostName().section('.', 0, 0));
    PublishSettings s;
    PublishSettings::Texts texts;
    texts.url = url;
    texts.meterId = meterId;
    QCOMPARE(PublishSettings::parse(texts, port, s), QString());
    QVERIFY(s.enabled());
    QCOMPARE(s.brokerText(), broker);
    QCOMPARE(s.readingTopic(), readingTopic);
    QCOMPARE(s.statusTopic(), QString(readingTopic).replace("/reading", "/status"));
    QCOMPARE(s.metaTopic(), QString(readingTopic).replace("/reading", "/meta"));
    QCOMPARE(s.qos, 1);
    QCOMPARE(s.discoveryPrefix, QString());
}

void PublishSettingsTest::defaultIdNamesTheHostAndThePort_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("id");
    QTest::newRow("plain") << "north-pc"
                           << "COM 3"
                           << "north-pc-COM3";
    QTest::newRow("domain left out") << "north-pc.plant.example"
                                     << "/dev/ttyUSB0"
                                     << "north-pc-ttyUSB0";
    QTest::newRow("what a topic cannot hold") << "a+b#c"
                                              << "COM 1"
                                              << "a_b_c-COM1";
    QTest::newRow("no host name") << ""
                                  << "COM 3"
                                  << "COM3";
    QTest::newRow("a host name starting with $ is left out") << "$box"
                                                             << "COM 3"
                                                             << "COM3";
}

void PublishSettingsTest::defaultIdNamesTheHostAndThePort() {
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, id);
    QCOMPARE(PublishSettings::defaultMeterId(port, host), id);
}

void PublishSettingsTest::discoveryPrefixIsCheckedAsATopicPrefix_data() {
    QTest::addColumn<bool>("given");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("result"); // the prefix taken, or the reason it is refused
    QTest::newRow("default") << true << ""
                             << "homeassistant";
    QTest::newRow("own, slashes trimmed") << true << "/ha/site1/"
                                          << "ha/site1";
    QTest::newRow("wildcard") << true << "ha/#"
                              << "level 2 of the topic prefix in --ha-discovery holds";
    QTest::newRow("not asked") << false << ""
                               << "";
}

void PublishSettingsTest::discoveryPrefixIsCheckedAsATopicPrefix() {
    QFETCH(bool, given);
    QFETCH(QString, prefix);
    QFETCH(QString, result);
    PublishSettings::Texts t;
    t.url = "mqtt://b/a";
    t.meterId = "m";
    t.discovery = given;
    t.discoveryPrefix = prefix;
    PublishSettings s;
    const QString error = PublishSettings::parse(t, "COM 1", s);
    if (result.contains(' ')) {
        QCOMPARE(error.left(result.size()), result);
        QVERIFY(!s.enabled());
    } else {
        QCOMPARE(error, QString());
        QCOMPARE(s.discoveryPrefix, result);
    }
}

void PublishSettingsTest::wrongTextsAreRefusedWithTheirReason_data() {
    QTest::addColumn<QStringList>("texts"); // url, user, password file, qos, meter id, CA file
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no prefix") << QStringList{"mqtt://broker"} << "COM 1"
                               << "topic prefix";
    QTest::newRow("wildcard in prefix") << QStringList{"mqtt://broker/a/+"} << "COM 1"
                                        << "topic prefix";
    QTest::newRow("# ends the address") << QStringList{"mqtt://broker/a/#"} << "COM 1"
                                        << "no ? or # part";
    QTest::newRow("empty level") << QStringList{"mqtt://broker/a//b"} << "COM 1"
                                 << "topic prefix";
    QTest::newRow("other scheme") << QStringList{"http://broker/a"} << "COM 1"
                                  << "mqtt://HOST";
    QTest::newRow("password in the address") << QStringList{"mqtt://u:secret@broker/a"} << "COM 1"
                                             << "never goes in the broker's address";
    QTest::newRow("user in the address") << QStringList{"mqtt://u@broker/a"} << "COM 1"
                                         << "--mqtt-user";
    QTest::newRow("qos 2") << QStringList{"mqtt://b/a", "", "", "2"} << "COM 1"
                           << "--mqtt-qos";
    QTest::newRow("slash in meter id") << QStringList{"mqtt://b/a", "", "", "", "x/y"} << "COM 1"
                                       << "--meter-id";
    QTest::newRow("password file without user")
        << QStringList{"mqtt://b/a", "", "pw.txt"} << "COM 1"
        << "needs --mqtt-user";
    QTest::newRow("CA file on a plain address")
        << QStringList{"mqtt://b/a", "", "", "", "", "ca.pem"} << "COM 1"
        << "mqtts://";
    QTest::newRow("options without an address") << QStringList{"", "user"} << "COM 1"
                                                << "go with --mqtt URL";

    // What a broker cannot take as a topic is refused before connecting, with the rule broken.
    const auto id = [](const QString& meterId) {
        return QStringList{"mqtt://b/a", "", "", "", meterId};
    };
    QTest::newRow("id with a control character") << id("north\aeast") << "COM 1"
                                                 << "--meter-id holds a control character (U+0007)";
    QTest::newRow("id with a C1 control character")
        << id(QStringLiteral("north\u0085")) << "COM 1"
        << "--meter-id holds a control character (U+0085)";
    QTest::newRow("id whose bytes were not UTF-8") << id(QStringLiteral("caf\uFFFD")) << "COM 1"
                                                   << "--meter-id is not valid UTF-8";
    QTest::newRow("id with a lone surrogate") << id(QString(QChar(0xD800))) << "COM 1"
                                              << "--meter-id is not valid UTF-8";
    QTest::newRow("id that is no character") << id(QStringLiteral("a\uFFFE")) << "COM 1"
                                             << "--meter-id holds U+FFFE, which is no character";
    QTest::newRow("id with +") << id("a+b") << "COM 1"
                               << "--meter-id holds + or #";
    QTest::newRow("id with #") << id("a#") << "COM 1"
                               << "--meter-id holds + or #";
    QTest::newRow("id starting with $") << id("$SYS") << "COM 1"
                                        << "--meter-id starts with $";
    QTest::newRow("id of 65 characters") << id(QString(65, QChar(0xFC))) << "COM 1"
                                         << "--meter-id is longer than 64 characters (65)";
    QTest::newRow("id of 70000 characters") << id(QString(70000, 'x')) << "COM 1"
                                            << "--meter-id is longer than 64 characters (70000)";
    QTest::newRow("port's name with a control character")
        << QStringList{"mqtt://b/a"} << "/dev/tty\x01x"
        << "the port's name gives no meter name for the topics (it holds a control character "
           "(U+0001)): name it with --meter-id";
    QTest::newRow("prefix level starting with $") << QStringList{"mqtt://b/$SYS/x"} << "COM 1"
                                                  << "level 1 of the topic prefix in --mqtt "
                                                     "starts with $";
    QTest::newRow("escaped control character in the prefix")
        << QStringList{"mqtt://b/a/b%07c"} << "COM 1"
        << "level 2 of the topic prefix in --mqtt holds a control character (U+0007)";
    QTest::newRow("escaped wildcard in the prefix") << QStringList{"mqtt://b/a%2B"} << "COM 1"
                                                    << "the topic prefix in --mqtt holds + or #";
    QTest::newRow("escaped bytes that are not UTF-8")
        << QStringList{"mqtt://b/caf%E9"} << "COM 1"
        << "the topic prefix in --mqtt is not valid UTF-8";
    QTest::newRow("prefix level of 65 characters")
        << QStringList{"mqtt://b/a/" + QString(65, 'x')} << "COM 1"
        << "level 2 of the topic prefix in --mqtt is longer than 64 characters (65)";
    QTest::newRow("port 0") << QStringList{"mqtt://b:0/a"} << "COM 1"
                            << "the broker's port is a number from 1 to 65535";
    QTest::newRow("port beyond 65535") << QStringList{"mqtt://b:65536/a"} << "COM 1"
                                       << "mqtt://HOST[:PORT]/PREFIX";
}

void PublishSettingsTest::wrongTextsAreRefusedWithTheirReason() {
    QFETCH(QStringList, texts);
    QFETCH(QString, port);
    QFETCH(QString, reason);
    PublishSettings::Texts t;
    t.url = texts.value(0);
    t.user = texts.value(1);
    t.passwordFile = texts.value(2);
    t.qos = texts.value(3);
    t.meterId = texts.value(4);
    t.caFile = texts.value(5);
    PublishSettings s;
    const QString error = PublishSettings::parse(t, port, s);
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(!s.enabled());
}

void PublishSettingsTest::queueHoldsADayAtTheInterval() {
    QCOMPARE(PublishSettings::queueLimit(1), 86400);
    QCOMPARE(PublishSettings::queueLimit(10), 8640);
    QCOMPARE(PublishSettings::queueLimit(7), 12343);
    QCOMPARE(PublishSettings::queueLimit(86400), 1);
}

void PublishSettingsTest::passwordIsTheFirstLineOfItsFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("pw");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("s3cr et\r\nsecond line\n");
    file.close();
    PublishSettings s;
    s.passwordFile = path;
    QCOMPARE(s.readFiles(), QString());
    QCOMPARE(s.password, QByteArray("s3cr et"));

    s.passwordFile = dir.filePath("missing");
    QVERIFY(s.readFiles().contains("cannot read the password file"));
    s.passwordFile = dir.path();
    QVERIFY(s.readFiles().contains("is a folder"));
}

QTEST_GUILESS_MAIN(PublishSettingsTest)
#include "tst_PublishSettings.moc"
