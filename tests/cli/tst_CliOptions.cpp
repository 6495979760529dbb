#include "CliOptions.h"
#include "CliProgress.h"

#include <QTest>

using What = CliCommand::What;
using Format = CliCommand::Format;

class CliOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void commandsAndTheirArguments_data();
    void commandsAndTheirArguments();
    void badArgumentsAreRefusedWithAReason_data();
    void badArgumentsAreRefusedWithAReason();
    void comNamesAreToldFromDevicePaths_data();
    void comNamesAreToldFromDevicePaths();
    void progressBarNeverRunsPastItsEnd();
};

void CliOptionsTest::commandsAndTheirArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<What>("what");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("count");
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("number");

    QTest::newRow("help wins") << QStringList{"live", "--help"} << What::Help << "" << 1 << 0
                               << Format::Csv << "" << 0;
    QTest::newRow("ports") << QStringList{"ports"} << What::Ports << "" << 1 << 0 << Format::Csv
                           << "" << 0;
    QTest::newRow("live defaults") << QStringList{"--port", "COM 3", "live"} << What::Live
                                   << "COM 3" << 1 << 0 << Format::Csv << "" << 0;
    QTest::newRow("live, options after, = form")
        << QStringList{"live", "--interval=10", "--count", "5", "-p", "/dev/ttyUSB0", "-o", "a.csv"}
        << What::Live << "/dev/ttyUSB0" << 10 << 5 << Format::Csv << "a.csv" << 0;
    QTest::newRow("tlg by name") << QStringList{"-p", "COM1", "live", "-o", "site.TLG"}
                                 << What::Live << "COM1" << 1 << 0 << Format::Tlg << "site.TLG"
                                 << 0;
    QTest::newRow("format beats the name")
        << QStringList{"-p", "COM1", "live", "--format", "csv", "-o", "x.tlg"} << What::Live
        << "COM1" << 1 << 0 << Format::Csv << "x.tlg" << 0;
    QTest::newRow("dash is stdout")
        << QStringList{"-p", "COM1", "live", "--format", "tlg", "-o", "-"} << What::Live << "COM1"
        << 1 << 0 << Format::Tlg << "" << 0;
    QTest::newRow("clock get") << QStringList{"-p", "COM 1", "clock", "get"} << What::ClockGet
                               << "COM 1" << 1 << 0 << Format::Csv << "" << 0;
    QTest::newRow("clock set") << QStringList{"-p", "COM 1", "clock", "set"} << What::ClockSet
                               << "COM 1" << 1 << 0 << Format::Csv << "" << 0;
    QTest::newRow("interval set 1min")
        << QStringList{"-p", "COM 1", "interval", "set", "1min"} << What::IntervalSet << "COM 1"
        << 1 << 0 << Format::Csv << "" << 3;
    QTest::newRow("logger list") << QStringList{"-p", "COM 1", "logger", "list"} << What::LoggerList
                                 << "COM 1" << 1 << 0 << Format::Csv << "" << 0;
    QTest::newRow("logger download 255 tlg")
        << QStringList{"-p", "COM 1", "logger", "download", "255", "-o", "set.tlg"}
        << What::LoggerDownload << "COM 1" << 1 << 0 << Format::Tlg << "set.tlg" << 255;
    QTest::newRow("logger single")
        << QStringList{"-p", "COM 1", "logger", "single", "2"} << What::LoggerSingle << "COM 1" << 1
        << 0 << Format::Csv << "" << 2;
}

void CliOptionsTest::commandsAndTheirArguments() {
    QFETCH(QStringList, args);
    const CliParse p = CliOptions::parse(args);
    QVERIFY2(p.ok(), qPrintable(p.error));
    QTEST(p.command.what, "what");
    QTEST(p.command.port, "port");
    QTEST(p.command.intervalSeconds, "interval");
    QTEST(p.command.count, "count");
    QTEST(p.command.format, "format");
    QTEST(p.command.output, "output");
    QFETCH(int, number);
    const int got =
        p.command.what == What::IntervalSet ? p.command.meterInterval : p.command.number;
    QCOMPARE(got, number);
}

void CliOptionsTest::badArgumentsAreRefusedWithAReason_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");
    QTest::newRow("nothing") << QStringList{} << "no command";
    QTest::newRow("unknown command") << QStringList{"-p", "COM 1", "record"} << "unknown command";
    QTest::newRow("unknown option")
        << QStringList{"-p", "COM 1", "live", "--rate", "2"} << "unknown option";
    QTest::newRow("no port") << QStringList{"live"} << "--port";
    QTest::newRow("port without value") << QStringList{"live", "--port"} << "needs a value";
    QTest::newRow("port twice") << QStringList{"-p", "a", "--port", "b", "live"} << "twice";
    QTest::newRow("interval zero")
        << QStringList{"-p", "COM 1", "live", "--interval", "0"} << "--interval";
    QTest::newRow("interval fraction")
        << QStringList{"-p", "COM 1", "live", "--interval", "0.5"} << "--interval";
    QTest::newRow("count word") << QStringList{"-p", "COM 1", "live", "--count", "many"}
                                << "--count";
    QTest::newRow("count on clock")
        << QStringList{"-p", "COM 1", "clock", "get", "--count", "2"} << "belong to live";
    QTest::newRow("format xls") << QStringList{"-p", "COM 1", "live", "--format", "xls"}
                                << "csv or tlg";
    QTest::newRow("clock what") << QStringList{"-p", "COM 1", "clock"} << "get or set";
    QTest::newRow("interval 1h") << QStringList{"-p", "COM 1", "interval", "set", "1h"}
                                 << "5s 10s 30s 1min 2min";
    QTest::newRow("set 0") << QStringList{"-p", "COM 1", "logger", "download", "0"} << "1 to 255";
    QTest::newRow("set 256") << QStringList{"-p", "COM 1", "logger", "download", "256"}
                             << "1 to 255";
    QTest::newRow("extra word") << QStringList{"-p", "COM 1", "clock", "get", "now"}
                                << "unexpected argument now";
    QTest::newRow("ports with port") << QStringList{"ports", "-p", "COM 1"} << "no --port";
    QTest::newRow("output on list")
        << QStringList{"-p", "COM 1", "logger", "list", "-o", "x"} << "-o belongs";
}

void CliOptionsTest::badArgumentsAreRefusedWithAReason() {
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    const CliParse p = CliOptions::parse(args);
    QVERIFY(!p.ok());
    QVERIFY2(p.error.contains(reason), qPrintable(p.error));
}

void CliOptionsTest::comNamesAreToldFromDevicePaths_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("number");
    QTest::newRow("window entry") << "COM  12" << 12;
    QTest::newRow("one blank") << "COM 3" << 3;
    QTest::newRow("windows name") << "com7" << 7;
    QTest::newRow("device path") << "/dev/ttyUSB0" << 0;
    QTest::newRow("device named like a port") << "/dev/COM1" << 0;
    QTest::newRow("no number") << "COM" << 0;
}

void CliOptionsTest::comNamesAreToldFromDevicePaths() {
    QFETCH(QString, port);
    QTEST(CliOptions::comNumber(port), "number");
}

void CliOptionsTest::progressBarNeverRunsPastItsEnd() {
    // The meter may send more than it announced; the bar stops at 100 %.
    QCOMPARE(CliProgress::barText("download 1", 1030, 1025),
             QStringLiteral("download 1 [##############################] 100.0%  1030/1025 bytes"));
    QCOMPARE(CliProgress::barText("download 1", 512, 1025),
             QStringLiteral("download 1 [##############................]  50.0%  512/1025 bytes"));
    QCOMPARE(CliProgress::tenths(0, 0), 10);
}

QTEST_GUILESS_MAIN(CliOptionsTest)
#include "tst_CliOptions.moc"
