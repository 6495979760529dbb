#include "ReadingJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class ReadingJsonTest : public QObject {
    Q_OBJECT
private slots:
    void cellsBecomeNumbersNullsAndOverloads_data();
    void cellsBecomeNumbersNullsAndOverloads();
    void objectKeepsColumnOrderAndTheCsvDigits();
    void jsonNumberGrammar_data();
    void jsonNumberGrammar();
};

void ReadingJsonTest::cellsBecomeNumbersNullsAndOverloads_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("json"); // the part after "wiring"
    QTest::newRow("plain numbers")
        << QStringList{"231.5", "-0.950", "0.0"} << R"("V1":231.5,"PF1":-0.950,"KW1":0.0})";
    QTest::newRow("an overload each way")
        << QStringList{"OL", "0.920", " -OL "}
        << R"("V1":null,"PF1":0.920,"KW1":null,"overload":["V1","KW1"]})";
    QTest::newRow("a cell that is no number is null, not an overload")
        << QStringList{"", "1,5", "12.5"} << R"("V1":null,"PF1":null,"KW1":12.5})";
    QTest::newRow("a missing cell is null")
        << QStringList{"1.0"} << R"("V1":1.0,"PF1":null,"KW1":null})";
}

void ReadingJsonTest::cellsBecomeNumbersNullsAndOverloads() {
    QFETCH(QStringList, cells);
    QFETCH(QString, json);
    const QByteArray out = ReadingJson::build("2026-05-24T15:30:52+02:00", "3P4W",
                                              {"V1 (V)", "PF1", "KW1 (kW)"}, cells);
    QCOMPARE(QString::fromUtf8(out),
             R"({"time":"2026-05-24T15:30:52+02:00","wiring":"3P4W",)" + json);
    QJsonParseError error;
    QJsonDocument::fromJson(out, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
}

void ReadingJsonTest::objectKeepsColumnOrderAndTheCsvDigits() {
    const QByteArray out = ReadingJson::build(
        "t\"1\\", "1P2W", {"TKVA (kVA)", "Hz (Hz)", "Theta (deg)"}, {"12.3456", "50.0", "-120.0"});
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    QCOMPARE(o.value("time").toString(), QStringLiteral("t\"1\\"));
    QCOMPARE(o.value("TKVA").toDouble(), 12.3456);
    QCOMPARE(o.value("Theta").toDouble(), -120.0);
    QVERIFY(!o.contains("overload"));
    QVERIFY(out.indexOf("\"TKVA\"") < out.indexOf("\"Hz\""));
    QVERIFY(out.contains("\"Hz\":50.0,"));
}

void ReadingJsonTest::jsonNumberGrammar_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    for (const char* yes : {"0", "-0.5", "12.3456", "3e5", "1.5E-3", "10"})
        QTest::newRow(yes) << QString::fromLatin1(yes) << true;
    for (const char* no : {"", "-", "1.", ".5", "01", "+1", "1e", "nan", "inf", "1 2", "OL"})
        QTest::newRow(*no ? no : "empty") << QString::fromLatin1(no) << false;
}

void ReadingJsonTest::jsonNumberGrammar() {
    QFETCH(QString, text);
    QFETCH(bool, number);
    QCOMPARE(ReadingJson::isJsonNumber(text), number);
}

QTEST_GUILESS_MAIN(ReadingJsonTest)
#include "tst_ReadingJson.moc"
