/*
 * Qt data-driven tests for the command-line parser and for the small text helpers the command line
 * uses. CliOptions::parse turns an argument list into a CliCommand, or into an error message
 * naming what is wrong. Other tests cover the COM number read from a port name, progress-bar and
 * time-left texts, clock drift, and record times built from a set header. Each _data slot declares
 * columns and adds rows, and QTest runs the matching slot once per row. QTEST then compares a
 * value against the column of the given name. No state is shared between slots, so they may run in
 * any order.
 */
#include "CliOptions.h"
#include "CliProgress.h"
#include "ClockDrift.h"
#include "CsvWriter.h"

#include <QSysInfo>
#include <QTest>

using What = CliCommand::What;
using Format = CliCommand::Format;

// Each slot ending in _data feeds rows to the slot of the same name without that suffix; the other
// slots run once on their own.
class CliOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void commandsAndTheirArguments_data();
    void commandsAndTheirArguments();
    void reportTakesItsFileAndNominal();
    void badArgumentsAreRefusedWithAReason_data();
    void badArgumentsAreRefusedWithAReason();
    void comNamesAreToldFromDevicePaths_data();
    void comNamesAreToldFromDevicePaths();
    void runOptionsReachTheCommand_data();
    void runOptionsReachTheCommand();
    void progressBarNeverRunsPastItsEnd();
    void timeLeftFollowsThePaceSoFar_data();
    void timeLeftFollowsThePaceSoFar();
    void clockDriftIsTheMeterMinusThePcInWholeSeconds_data();
    void clockDriftIsTheMeterMinusThePcInWholeSeconds();
    void setHeaderTextsGiveEachRecordItsTime_data();
    void setHeaderTextsGiveEachRecordItsTime();
    void publishedRowsStayOffStandardOutputUnlessAsked_data();
    void publishedRowsStayOffStandardOutputUnlessAsked();
};

// Expected parse results, one column per CliCommand field; rows that give no --interval or --count
// expect 1 and 0. The number column is read from a different field per command, as the test slot
// shows.
void CliOptionsTest::commandsAndTheirArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<What>("what");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("count");
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("number");

    // --help after a command still yields Help, and no port is demanded, although live without a
    // port is refused elsewhere.
    QTest::newRow("help wins") << QStringList{"live", "--help"} << What::Help << "" << 1 << 0
                               << Format::Csv << "" << 0;
    // --version beside a command yields Version, again without needing a port.
    QTest::newRow("version, with or without a command")
        << QStringList{"live", "--version"} << What::Version << "" << 1 << 0 << Format::Csv << ""
        << 0;
    QTest::newRow("ports") << QStringList{"ports"} << What::Ports << "" << 1 << 0 << Format::Csv
                           << "" << 0;
    // Options may come before the command, and the port name keeps its inner blank exactly as
    // typed.
    QTest::newRow("live defaults") << QStringList{"--port", "COM 3", "live"} << What::Live
                                   << "COM 3" << 1 << 0 << Format::Csv << "" << 0;
    // Both --interval=10 and the two-word --count 5 forms are taken, as are the short -p and -o; a
    // .csv name gives Csv.
    QTest::newRow("live, options after, = form")
        << QStringList{"live", "--interval=10", "--count", "5", "-p", "/dev/ttyUSB0", "-o", "a.csv"}
        << What::Live << "/dev/ttyUSB0" << 10 << 5 << Format::Csv << "a.csv" << 0;
    // The capital .TLG extension still selects Tlg with no --format, so the extension match
    // ignores case.
    QTest::newRow("tlg by name") << QStringList{"-p", "COM1", "live", "-o", "site.TLG"}
                                 << What::Live << "COM1" << 1 << 0 << Format::Tlg << "site.TLG"
                                 << 0;
    // An extension the parser does not know (.txt) raises no conflict, so --format decides; a
    // known but mismatched extension is refused instead.
    QTest::newRow("format names an unknown extension")
        << QStringList{"-p", "COM1", "live", "--format", "tlg", "-o", "x.txt"} << What::Live
        << "COM1" << 1 << 0 << Format::Tlg << "x.txt" << 0;
    // -o - means standard output, which the command carries as an empty output.
    QTest::newRow("dash is stdout")
        << QStringList{"-p", "COM1", "live", "--format", "tlg", "-o", "-"} << What::Live << "COM1"
        << 1 << 0 << Format::Tlg << "" << 0;
    QTest::newRow("clock get") << QStringList{"-p", "COM 1", "clock", "get"} << What::ClockGet
                               << "COM 1" << 1 << 0 << Format::Csv << "" << 0;
    QTest::newRow("clock set") << QStringList{"-p", "COM 1", "clock", "set"} << What::ClockSet
                               << "COM 1" << 1 << 0 << Format::Csv << "" << 0;
    // The expected 3 is where 1min sits, counting from 0, in the choices 5s 10s 30s 1min 2min that
    // the refusal of 1h lists.
    QTest::newRow("interval set 1min")
        << QStringList{"-p", "COM 1", "interval", "set", "1min"} << What::IntervalSet << "COM 1"
        << 1 << 0 << Format::Csv << "" << 3;
    // logger list writes Text when no format is asked, unlike live's Csv default; the next row
    // switches it with --format csv.
    QTest::newRow("logger list") << QStringList{"-p", "COM 1", "logger", "list"} << What::LoggerList
                                 << "COM 1" << 1 << 0 << Format::Text << "" << 0;
    QTest::newRow("logger list as csv")
        << QStringList{"-p", "COM 1", "logger", "list", "--format", "csv"} << What::LoggerList
        << "COM 1" << 1 << 0 << Format::Csv << "" << 0;
    // 255 is the top of the accepted 1 to 255 range, and the .tlg name gives Tlg.
    QTest::newRow("logger download 255 tlg")
        << QStringList{"-p", "COM 1", "logger", "download", "255", "-o", "set.tlg"}
        << What::LoggerDownload << "COM 1" << 1 << 0 << Format::Tlg << "set.tlg" << 255;
    // Every set goes into a folder: its name is no file name with a format of its own.
    QTest::newRow("logger download all")
        << QStringList{"-p", "COM 1",    "logger",   "download", "all",
                       "-o", "sets.csv", "--format", "tlg"}
        << What::LoggerDownloadAll << "COM 1" << 1 << 0 << Format::Tlg << "sets.csv" << 0;
    // The key name is typed in capitals; the test slot expects it stored as lowercase mag.
    QTest::newRow("key, in capitals") << QStringList{"-p", "COM 1", "key", "MAG"} << What::Key
                                      << "COM 1" << 1 << 0 << Format::Csv << "" << 0;
    // The single record's index, 2, goes into number.
    QTest::newRow("logger single")
        << QStringList{"-p", "COM 1", "logger", "single", "2"} << What::LoggerSingle << "COM 1" << 1
        << 0 << Format::Csv << "" << 2;
    // report reads a file, so no port is needed; the .pdf name selects Pdf.
    QTest::newRow("report as PDF") << QStringList{"report", "site.tlg", "-o", "r.pdf"}
                                   << What::Report << "" << 1 << 0 << Format::Pdf << "r.pdf" << 0;
    // JSON may go to standard output, whereas a PDF report without -o is refused.
    QTest::newRow("report as JSON to stdout")
        << QStringList{"report", "site.tlg", "--format", "json"} << What::Report << "" << 1 << 0
        << Format::Json << "" << 0;
    // A .json output name selects Json whatever the input file's extension.
    QTest::newRow("report JSON by name")
        << QStringList{"report", "a.mes", "-o", "r.json"} << What::Report << "" << 1 << 0
        << Format::Json << "r.json" << 0;
    // --wait 10 is stored as waitSeconds, which is what the number column holds for fleet.
    QTest::newRow("fleet, listening 10 s, as JSON")
        << QStringList{"fleet", "--mqtt", "mqtt://b/a", "--wait", "10", "--format", "json"}
        << What::Fleet << "" << 1 << 0 << Format::Json << "" << 10;
    // Without --format or --wait, fleet gives Text and a 5-second wait.
    QTest::newRow("fleet as text by default")
        << QStringList{"fleet", "--mqtt", "mqtt://b/a"} << What::Fleet << "" << 1 << 0
        << Format::Text << "" << 5;
    QTest::newRow("wiring as text") << QStringList{"-p", "COM 2", "wiring"} << What::Wiring
                                    << "COM 2" << 1 << 0 << Format::Text << "" << 0;
    // The command may come before -p, and the .json name picks Json over wiring's Text default.
    QTest::newRow("wiring as JSON by name")
        << QStringList{"wiring", "-p", "COM 2", "-o", "w.json"} << What::Wiring << "COM 2" << 1 << 0
        << Format::Json << "w.json" << 0;
}

// Every row must parse; on failure, QVERIFY2 prints the parser's own error text.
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
    // Only the Key row has a key to check, so the compare is limited to it.
    if (p.command.what == What::Key)
        QCOMPARE(p.command.key, QStringLiteral("mag"));
    QFETCH(int, number);
    // The number a command takes: the interval's index, fleet's seconds of listening.
    const int got = p.command.what == What::IntervalSet ? p.command.meterInterval
                    : p.command.what == What::Fleet     ? p.command.waitSeconds
                                                        : p.command.number;
    QCOMPARE(got, number);
}

// The reason column only has to appear somewhere in the error, so the words around it may change
// without breaking these rows.
void CliOptionsTest::badArgumentsAreRefusedWithAReason_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");
    // An empty argument list is refused before any option is looked at.
    QTest::newRow("nothing") << QStringList{} << "no command";
    QTest::newRow("unknown command") << QStringList{"-p", "COM 1", "record"} << "unknown command";
    QTest::newRow("unknown option")
        << QStringList{"-p", "COM 1", "live", "--rate", "2"} << "unknown option";
    // live needs a port; the reason only has to mention --port.
    QTest::newRow("no port") << QStringList{"live"} << "--port";
    QTest::newRow("key without its name")
        << QStringList{"-p", "COM 1", "key"} << "key takes the name of a meter key: wiring rl123";
    // Downloading every set needs a folder, so standard output is refused for it.
    QTest::newRow("every set to standard output")
        << QStringList{"-p", "COM 1", "logger", "download", "all", "-o", "-"} << "needs -o FOLDER";
    // The expected reason is two literals that join into one string.
    QTest::newRow("download neither a number nor all")
        << QStringList{"-p", "COM 1", "logger", "download", "every"}
        << "a number from 1 to 255, "
           "or all";
    // --port as the last word has no value left to take.
    QTest::newRow("port without value") << QStringList{"live", "--port"} << "needs a value";
    // Giving the port twice is refused even when -p and --port are mixed.
    QTest::newRow("port twice") << QStringList{"-p", "a", "--port", "b", "live"} << "twice";
    // The interval must be a whole number above 0; both 0 and 0.5 are refused.
    QTest::newRow("interval zero")
        << QStringList{"-p", "COM 1", "live", "--interval", "0"} << "--interval";
    QTest::newRow("interval fraction")
        << QStringList{"-p", "COM 1", "live", "--interval", "0.5"} << "--interval";
    QTest::newRow("count word") << QStringList{"-p", "COM 1", "live", "--count", "many"}
                                << "--count";
    // --count belongs to live, and clock get refuses it.
    QTest::newRow("count on clock")
        << QStringList{"-p", "COM 1", "clock", "get", "--count", "2"} << "belong to live";
    QTest::newRow("format xls") << QStringList{"-p", "COM 1", "live", "--format", "xls"}
                                << "csv or tlg";
    QTest::newRow("clock what") << QStringList{"-p", "COM 1", "clock"} << "get or set";
    QTest::newRow("interval 1h") << QStringList{"-p", "COM 1", "interval", "set", "1h"}
                                 << "5s 10s 30s 1min 2min";
    // 0 and 256 are the first values outside the 1 to 255 range of set numbers.
    QTest::newRow("set 0") << QStringList{"-p", "COM 1", "logger", "download", "0"} << "1 to 255";
    QTest::newRow("set 256") << QStringList{"-p", "COM 1", "logger", "download", "256"}
                             << "1 to 255";
    // A word left over after a complete command is named in the error.
    QTest::newRow("extra word") << QStringList{"-p", "COM 1", "clock", "get", "now"}
                                << "unexpected argument now";
    QTest::newRow("ports with port") << QStringList{"ports", "-p", "COM 1"} << "no --port";
    QTest::newRow("mqtt on clock")
        << QStringList{"-p", "COM 1", "clock", "get", "--mqtt", "mqtt://b/a"} << "belong to live";
    // A broker URL with no path has no topic prefix to publish under.
    QTest::newRow("mqtt without prefix")
        << QStringList{"-p", "COM 1", "live", "--mqtt", "mqtt://b"} << "topic prefix";
    // Port 0 in the broker URL falls outside 1 to 65535.
    QTest::newRow("mqtt to port 0")
        << QStringList{"-p", "COM 1", "live", "--mqtt", "mqtt://b:0/a"} << "1 to 65535";
    // The control character is named by its code point in the message, here U+000A for the line
    // break.
    QTest::newRow("meter id with a line break")
        << QStringList{"-p", "COM 1", "live", "--mqtt", "mqtt://b/a", "--meter-id", "n\nx"}
        << "--meter-id holds a control character (U+000A)";
    // Without --meter-id, the meter's name in the topics comes from the port's name, so a control
    // character in it is refused too.
    QTest::newRow("port's name with a control character")
        << QStringList{"-p", "/dev/tty\x01", "live", "--mqtt", "mqtt://b/a"}
        << "the port's name gives no meter name for the topics (it holds a control character";
    // --ha-discovery is refused unless --mqtt gives a broker.
    QTest::newRow("discovery without a broker")
        << QStringList{"-p", "COM 1", "live", "--ha-discovery"} << "go with --mqtt URL";
    // The = form with nothing after it gives an empty discovery prefix, which is refused.
    QTest::newRow("discovery with an empty prefix")
        << QStringList{"-p", "COM 1", "live", "--mqtt", "mqtt://b/a", "--ha-discovery="}
        << "needs a prefix";
    // fleet only listens on the broker, so it needs --mqtt, takes no port, and waits 1 to 3600
    // seconds.
    QTest::newRow("fleet without a broker") << QStringList{"fleet"} << "fleet needs --mqtt";
    QTest::newRow("fleet with a port")
        << QStringList{"fleet", "-p", "COM 1", "--mqtt", "mqtt://b/a"} << "takes no --port";
    QTest::newRow("fleet with a meter id")
        << QStringList{"fleet", "--mqtt", "mqtt://b/a", "--meter-id", "x"} << "belong to live";
    QTest::newRow("fleet waits 0 s")
        << QStringList{"fleet", "--mqtt", "mqtt://b/a", "--wait", "0"} << "1 to 3600";
    QTest::newRow("fleet as csv") << QStringList{"fleet", "--mqtt", "mqtt://b/a", "--format", "csv"}
                                  << "text or json";
    QTest::newRow("wait on live") << QStringList{"-p", "COM 1", "live", "--wait", "3"}
                                  << "--wait belongs to fleet";
    // logger list writes to the terminal, so -o is refused for it.
    QTest::newRow("output on list")
        << QStringList{"-p", "COM 1", "logger", "list", "-o", "x"} << "-o belongs";
    // logger single writes CSV only, so a .tlg name is refused and the message suggests .csv.
    QTest::newRow("single record into a .tlg name")
        << QStringList{"-p", "COM 1", "logger", "single", "1", "-o", "s.tlg"}
        << "s.tlg does not fit the CSV that logger single writes: name it .csv";
    // An explicit format that the output name's extension contradicts is refused, whichever of the
    // two formats is asked for.
    QTest::newRow("csv asked, .tlg named")
        << QStringList{"-p", "COM 1", "live", "--format", "csv", "-o", "x.tlg"}
        << "does not fit the CSV that live writes";
    QTest::newRow("tlg asked, .csv named")
        << QStringList{"-p", "COM 1", "logger", "download", "1", "--format", "tlg", "-o", "x.csv"}
        << "does not fit the list data file that logger download writes: name it .tlg";
    // Only csv is offered in place of the default text for logger list.
    QTest::newRow("list as tlg") << QStringList{"-p", "COM 1", "logger", "list", "--format", "tlg"}
                                 << "--format csv";
    QTest::newRow("duration on logger")
        << QStringList{"-p", "COM 1", "logger", "list", "--duration", "5"} << "belong to live";
    QTest::newRow("duration zero")
        << QStringList{"-p", "COM 1", "live", "--duration", "0"} << "--duration";
    // Clearing needs --yes, and only sets or singles may be cleared.
    QTest::newRow("clear without yes")
        << QStringList{"-p", "COM 1", "logger", "clear", "sets"} << "add --yes";
    QTest::newRow("clear what") << QStringList{"-p", "COM 1", "logger", "clear", "all", "--yes"}
                                << "sets or singles";
    QTest::newRow("yes elsewhere")
        << QStringList{"-p", "COM 1", "clock", "set", "--yes"} << "--yes belongs";
    // report refuses to run with no input file, or with a PDF and no -o.
    QTest::newRow("report without file") << QStringList{"report"} << "list data file";
    QTest::newRow("PDF report to stdout") << QStringList{"report", "a.tlg"} << "needs -o";
    QTest::newRow("report as csv")
        << QStringList{"report", "a.tlg", "--format", "csv"} << "pdf or json";
    // --nominal must be a number above 0; both a word and 0 are refused.
    QTest::newRow("nominal word") << QStringList{"report", "a.tlg", "--nominal",
                                                 "mains",  "-o",    "r.pdf"}
                                  << "--nominal";
    QTest::newRow("nominal zero") << QStringList{"report", "a.tlg", "--nominal", "0", "-o", "r.pdf"}
                                  << "--nominal";
    QTest::newRow("nominal on live")
        << QStringList{"-p", "COM 1", "live", "--nominal", "230"} << "--nominal belongs";
    QTest::newRow("wiring as csv")
        << QStringList{"-p", "COM 1", "wiring", "--format", "csv"} << "text or json";
    QTest::newRow("wiring without port") << QStringList{"wiring"} << "--port is needed";
    QTest::newRow("wiring for a while")
        << QStringList{"-p", "COM 1", "wiring", "--count", "3"} << "belong to live";
    // Demand blocks may only be 15, 30 or 60 minutes, and the target power factor may be at most
    // 1.
    QTest::newRow("block of 20 min")
        << QStringList{"report", "a.tlg", "--block-minutes", "20", "-o", "r.pdf"} << "15, 30 or 60";
    QTest::newRow("target PF above 1")
        << QStringList{"report", "a.tlg", "--target-pf", "1.2", "-o", "r.pdf"} << "at most 1";
    QTest::newRow("site for live")
        << QStringList{"-p", "COM 1", "live", "--site", "x"} << "--site belongs to report";
    QTest::newRow("report with port")
        << QStringList{"report", "a.tlg", "-p", "COM 1", "-o", "r.pdf"} << "no --port";
}

// report takes its input as a plain word after the command, and the nominal voltage is optional.
void CliOptionsTest::reportTakesItsFileAndNominal() {
    const CliParse p = CliOptions::parse({"report", "site.tlg", "--nominal", "400", "-o", "r.pdf"});
    QVERIFY2(p.ok(), qPrintable(p.error));
    QCOMPARE(p.command.input, QStringLiteral("site.tlg"));
    QCOMPARE(p.command.nominal.value_or(0), 400.0);
    // A report works from a file, so it needs no meter on a port.
    QVERIFY(!p.command.needsMeter());
    // Without one, the wiring's own: 230 V would put a 3P3W recording's line voltages out of band.
    QVERIFY(!CliOptions::parse({"report", "site.tlg", "-o", "r.pdf"}).command.nominal);
    // --nominal-voltage fills the same nominal field as --nominal; the text options are kept as
    // given, blanks included.
    const CliParse site =
        CliOptions::parse({"report", "site.tlg", "--site", "Plant 2", "--client", "ACME",
                           "--operator", "J. Doe", "--notes", "LV board", "--block-minutes", "30",
                           "--target-pf", "0.9", "--nominal-voltage", "400", "--format", "json"});
    QVERIFY2(site.ok(), qPrintable(site.error));
    QCOMPARE(site.command.site, QStringLiteral("Plant 2"));
    QCOMPARE(site.command.client, QStringLiteral("ACME"));
    QCOMPARE(site.command.operatorName, QStringLiteral("J. Doe"));
    QCOMPARE(site.command.notes, QStringLiteral("LV board"));
    QCOMPARE(site.command.blockMinutes, 30);
    QCOMPARE(site.command.targetPf, 0.9);
    QCOMPARE(site.command.nominal.value_or(0), 400.0);
}

// The row must be refused, and its message must contain the reason; otherwise the whole message is
// printed.
void CliOptionsTest::badArgumentsAreRefusedWithAReason() {
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    const CliParse p = CliOptions::parse(args);
    QVERIFY(!p.ok());
    QVERIFY2(p.error.contains(reason), qPrintable(p.error));
}

// Options that change how a run behaves; rows that clear nothing expect Clear::Sets, the value
// left when no clear is given.
void CliOptionsTest::runOptionsReachTheCommand_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<What>("what");
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<CliCommand::Clear>("clear");
    using Clear = CliCommand::Clear;
    // --duration=3600 sets durationSeconds, and -q is the short form of --quiet.
    QTest::newRow("live for an hour, quietly")
        << QStringList{"-p", "COM 1", "live", "--duration=3600", "-q"} << What::Live << 3600 << true
        << false << Clear::Sets;
    QTest::newRow("clear sets") << QStringList{"-p", "COM 1", "logger", "clear", "sets", "--yes"}
                                << What::LoggerClear << 0 << false << true << Clear::Sets;
    // --yes and --quiet are accepted before the port and the command.
    QTest::newRow("clear singles, quietly")
        << QStringList{"--yes", "--quiet", "-p", "COM 1", "logger", "clear", "singles"}
        << What::LoggerClear << 0 << true << true << Clear::Singles;
}

void CliOptionsTest::runOptionsReachTheCommand() {
    QFETCH(QStringList, args);
    const CliParse p = CliOptions::parse(args);
    QVERIFY2(p.ok(), qPrintable(p.error));
    QTEST(p.command.what, "what");
    QTEST(p.command.durationSeconds, "duration");
    QTEST(p.command.quiet, "quiet");
    QTEST(p.command.confirmed, "confirmed");
    QTEST(p.command.clear, "clear");
}

// Only COM followed by digits, with any blanks in between and in any case, gives a number. Device
// paths, even /dev/COM1, and a bare COM give 0.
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

// -o, even -o -, turns localRows on; standard output still leaves output empty.
void CliOptionsTest::publishedRowsStayOffStandardOutputUnlessAsked_data() {
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<bool>("localRows");
    QTest::addColumn<QString>("output");
    QTest::newRow("broker alone") << QStringList{} << false << "";
    QTest::newRow("and a file") << QStringList{"-o", "site.csv"} << true << "site.csv";
    QTest::newRow("and standard output") << QStringList{"-o", "-"} << true << "";
}

// Each row appends its extra words to a live run that publishes to a broker. The mqtts scheme sets
// tls, and --mqtt-qos 0 sets qos 0. The topic is the URL path, then the host name up to its first
// dot, a dash, and the port with its blank removed. A host named box.local gives
// site/box-COM2/reading.
void CliOptionsTest::publishedRowsStayOffStandardOutputUnlessAsked() {
    QFETCH(QStringList, extra);
    QFETCH(bool, localRows);
    QFETCH(QString, output);
    const CliParse p = CliOptions::parse(
        QStringList{"-p", "COM 2", "live", "--mqtt", "mqtts://b/site", "--mqtt-qos", "0"} + extra);
    QVERIFY2(p.ok(), qPrintable(p.error));
    QCOMPARE(p.command.localRows, localRows);
    QCOMPARE(p.command.output, output);
    QCOMPARE(
        p.command.publish.readingTopic(),
        QStringLiteral("site/%1-COM2/reading").arg(QSysInfo::machineHostName().section('.', 0, 0)));
    QCOMPARE(p.command.publish.qos, 0);
    QVERIFY(p.command.publish.tls);
}

// The bar is 30 characters wide. 512 of 1025 is 49.95 %, shown as 50.0 %, but 512 × 30 / 1025 =
// 14.98 gives only 14 hashes: the percent rounds while the bar truncates. A zero total yields 10
// from tenths instead of dividing by zero.
void CliOptionsTest::progressBarNeverRunsPastItsEnd() {
    // The meter may send more than it announced; the bar stops at 100 %.
    QCOMPARE(CliProgress::barText("download 1", 1030, 1025),
             QStringLiteral("download 1 [##############################] 100.0%  1030/1025 bytes"));
    QCOMPARE(CliProgress::barText("download 1", 512, 1025),
             QStringLiteral("download 1 [##############................]  50.0%  512/1025 bytes"));
    QCOMPARE(CliProgress::tenths(0, 0), 10);
}

// No text appears when nothing is done yet, when all is done, or at 900 ms, which is too early
// (1000 ms is enough). The estimate is the remaining amount at the pace so far, rounded up. 300 in
// 1 s leaves 700, about 2.33 s, so 3 s. 100 in 14 s leaves 900, which is 126 s, or 2 min 6 s. 10
// in 40 s leaves 990, which is 3960 s; seconds are dropped once hours are shown.
void CliOptionsTest::timeLeftFollowsThePaceSoFar_data() {
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing yet") << qint64(0) << qint64(1000) << qint64(5000) << "";
    QTest::newRow("too early to tell") << qint64(500) << qint64(1000) << qint64(900) << "";
    QTest::newRow("done") << qint64(1000) << qint64(1000) << qint64(5000) << "";
    QTest::newRow("half in 4 s") << qint64(500) << qint64(1000) << qint64(4000) << "about 4 s left";
    QTest::newRow("a part second rounds up")
        << qint64(300) << qint64(1000) << qint64(1000) << "about 3 s left";
    QTest::newRow("minutes") << qint64(100) << qint64(1000) << qint64(14000)
                             << "about 2 min 6 s left";
    QTest::newRow("hours") << qint64(10) << qint64(1000) << qint64(40000) << "about 1 h 6 min left";
}

void CliOptionsTest::timeLeftFollowsThePaceSoFar() {
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(qint64, elapsedMs);
    QTEST(CliProgress::timeLeftText(done, total, elapsedMs), "text");
}

void CliOptionsTest::clockDriftIsTheMeterMinusThePcInWholeSeconds_data() {
    QTest::addColumn<QDateTime>("meter");
    QTest::addColumn<QDateTime>("pc");
    QTest::addColumn<QString>("text");
    const QDate day(2026, 3, 1);
    QTest::newRow("agrees within the second")
        << QDateTime(day, QTime(12, 0, 0)) << QDateTime(day, QTime(12, 0, 0, 900)) << "0 s";
    QTest::newRow("meter ahead") << QDateTime(day, QTime(12, 0, 3))
                                 << QDateTime(day, QTime(12, 0, 0, 400)) << "+3 s";
    // 23:59:00 against 00:00:15 the next day is 75 s behind, so the date counts and not just the
    // time of day.
    QTest::newRow("meter behind, over midnight")
        << QDateTime(day, QTime(23, 59, 0)) << QDateTime(day.addDays(1), QTime(0, 0, 15))
        << "-75 s";
    QTest::newRow("meter without a date")
        << QDateTime(QDate(2026, 2, 30), QTime(1, 0)) << QDateTime(day, QTime(12, 0)) << "unknown";
}

void CliOptionsTest::clockDriftIsTheMeterMinusThePcInWholeSeconds() {
    QFETCH(QDateTime, meter);
    QFETCH(QDateTime, pc);
    QTEST(ClockDrift::text(meter, pc), "text");
}

// third is the time of the record at index 2, which is start plus twice the interval: 1.5 Min is
// 90 s, so 180 s later. A start from set information replaces the header's. A two-digit year 26 is
// read as 2026. An interval or start that cannot be read, or a day that does not exist, gives an
// invalid QDateTime.
void CliOptionsTest::setHeaderTextsGiveEachRecordItsTime_data() {
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QDateTime>("third");
    const QDateTime at(QDate(2026, 7, 7), QTime(9, 5, 30));
    const QString header = "  Start Date : 2026/07/07 09:05:30";
    QTest::newRow("5 s") << header << "Interval : 5 Sec"
                         << "" << at.addSecs(10);
    QTest::newRow("1 min") << header << "Interval : 1 Min"
                           << "" << at.addSecs(120);
    QTest::newRow("2min, no blank") << header << "Interval:2min"
                                    << "" << at.addSecs(240);
    QTest::newRow("a minute and a half") << header << "Interval : 1.5 Min"
                                         << "" << at.addSecs(180);
    QTest::newRow("set information wins over the header")
        << header << "Interval : 10 Sec"
        << "2026/07/08 10:00:00" << QDateTime(QDate(2026, 7, 8), QTime(10, 0, 20));
    QTest::newRow("two-digit year") << "Start : 26/07/07 09:05:30"
                                    << "30 Sec"
                                    << "" << at.addSecs(60);
    QTest::newRow("interval not understood") << header << "Interval : ??"
                                             << "" << QDateTime();
    QTest::newRow("no start") << "Start Date :"
                              << "Interval : 5 Sec"
                              << "" << QDateTime();
    QTest::newRow("no such day") << "2026/02/30 09:05:30"
                                 << "5 Sec"
                                 << "" << QDateTime();
}

void CliOptionsTest::setHeaderTextsGiveEachRecordItsTime() {
    QFETCH(QString, dateTime);
    QFETCH(QString, interval);
    QFETCH(QString, start);
    QFETCH(QDateTime, third);
    RecordTable table;
    // The label and trailing blanks are expected to be stripped, leaving 3P3W3M.
    table.wireType = "Wiring : 3P3W3M     ";
    table.dateTime = dateTime;
    table.interval = interval;
    const ListHeader head = CsvWriter::setHead(table, start);
    QCOMPARE(head.wiringText, QStringLiteral("3P3W3M"));
    // timeOf counts records from 0, so index 2 is the third record.
    const QDateTime at = head.timeOf(2);
    QCOMPARE(at, third);
}

// Runs the tests without a GUI application; the .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(CliOptionsTest)
#include "tst_CliOptions.moc"
