/*
 * Runs the command-line program as a real process against a meter simulator served on a pty, and
 * checks its exit statuses, messages and output files. Each test builds a `SimOnPty` and may set
 * up its model (loads, record sets, faults, pauses). It then starts a `CliRun`, waits with
 * `finish`, and reads the output with the program's own parsers or with Python's csv module. The
 * simulator is answered from this test's event loop, so every wait has to pump it. Several tests
 * compare the command-line output with what the GUI's data logger window shows or exports for the
 * same meter.
 */
#include "CliRun.h"
#include "CsvWriter.h"
#include "DataLogger.h"
#include "ListFileReader.h"
#include "LiveDecoder.h"
#include "MeterCommands.h"
#include "PythonCsv.h"
#include "RawLine.h"
#include "RecordSetParser.h"
#include "RecordTableWindow.h"
#include "ScriptedUiServices.h"
#include "Session.h"
#include "SimOnPty.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

namespace {
// Joins the arguments with spaces so that a failure message shows which command line hung.
QString argsText(const QStringList& args) {
    return args.join(QLatin1Char(' '));
}
} // namespace

// Registers the fault enum so that it can be a column type in data-driven tests.
Q_DECLARE_METATYPE(MeterModel::Fault)

class CliTest : public QObject {
    Q_OBJECT
private slots:
    void liveCountThreeGivesTheSimulatorsValues_data();
    void liveCountThreeGivesTheSimulatorsValues();
    void sigtermMidRunLeavesACompleteFile_data();
    void sigtermMidRunLeavesACompleteFile();
    void clockSetSendsThePcTime();
    void intervalSetAndGetReachTheMeter();
    void loggerDownloadEqualsTheWindowsTable_data();
    void loggerDownloadEqualsTheWindowsTable();
    void loggerListAndSingleRecord();
    void stalledDownloadKeepsTheWholeRecords();
    void ctrlCDuringADownloadKeepsTheWholeRecordsAndLeavesTheLineQuiet();
    void aPausedSetLeavesNothingOnTheLineForTheNextRun();
    void bytesLeftOnTheLineByAnEarlierRunAreNoAnswer();
    void exitStatusAndMessage_data();
    void exitStatusAndMessage();
    void aPortAnotherProgramHoldsIsToldInOneLine();
    void everyCommandExitsThreeWhenItsOutputIsLost_data();
    void everyCommandExitsThreeWhenItsOutputIsLost();
    void aReaderThatLeavesEndsTheRunQuietly_data();
    void aReaderThatLeavesEndsTheRunQuietly();
    void ctrlCBeforeTheFirstRowSaysNoRowsWereWritten();
    void noRowIsWrittenWhileTheMeterIsSilentOrItsFramesAreRefused_data();
    void noRowIsWrittenWhileTheMeterIsSilentOrItsFramesAreRefused();
    void durationEndsTheRunByItself();
    void quietRunsTellOnlyErrors_data();
    void quietRunsTellOnlyErrors();
    void loggerClearErasesOnlyWhenConfirmed_data();
    void loggerClearErasesOnlyWhenConfirmed();
    void clockGetShowsThePcTimeAndTheDrift();
    void keyPressesTheMeterKeyAndTellsThePage_data();
    void keyPressesTheMeterKeyAndTellsThePage();
    void downloadAllWritesEverySetIntoAFileOfItsOwn_data();
    void downloadAllWritesEverySetIntoAFileOfItsOwn();
    void downloadAllTellsTheSetThatFailedAndFetchesTheOthers();
};

// Covers two output paths: written with `-o`, and taken from standard output and saved by the
// test. Both then go through the same checks.
void CliTest::liveCountThreeGivesTheSimulatorsValues_data() {
    QTest::addColumn<bool>("toFile");
    QTest::newRow("to a file") << true;
    QTest::newRow("to standard output") << false;
}

// With noise off and a fixed load on phase 0, every live row must show the same values as the
// simulator's own answer to a live request.
void CliTest::liveCountThreeGivesTheSimulatorsValues() {
    QFETCH(bool, toFile);
    SimOnPty sim;
    sim.model().setNoise(0);
    PhaseLoad load;
    load.volts = 231.5;
    load.amps = 12.3;
    load.powerFactor = 0.8;
    load.exporting = true;
    sim.model().setLoad(0, load);

    // The file path is used in both cases. Without `-o`, the test writes the captured standard
    // output there so the CSV reader has one source.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("live.csv"));
    QStringList args{"--port", "COM 1", "live", "--count", "3"};
    if (toFile)
        args << "-o" << path;
    CliRun run(sim, args);
    QVERIFY(run.finish());
    QVERIFY2(run.exitCode() == 0, run.err.constData());
    if (!toFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(run.out);
    }

    const auto rows = readWithPythonCsv(path);
    QVERIFY2(rows, "python3's csv module could not read the output");
    // Four rows means one header line plus the three rows asked for with `--count 3`.
    QCOMPARE(rows->size(), 4);
    QCOMPARE(rows->at(0), CsvWriter::liveHeader());
    // What the simulator sends for the same request, decoded by the program's own decoder.
    const auto frame = sim.model().answer(Frames::Live().toByteArray());
    QVERIFY(frame);
    LiveReading reading;
    QCOMPARE(DecodeLiveFrame(frame->bytes, reading), LiveDecode::Accepted);
    // The expected row is built with a blank time, so only the time column can differ from a real
    // row.
    const QStringList expected = CsvWriter::liveRow(QDateTime(), QStringLiteral("3P4W"), reading);
    const QStringList& header = rows->at(0);
    for (int r = 1; r <= 3; ++r) {
        const QStringList& row = rows->at(r);
        QCOMPARE(row.size(), 33);
        QVERIFY2(QDateTime::fromString(row.at(0), Qt::ISODate).isValid(), qPrintable(row.at(0)));
        QCOMPARE(row.at(header.indexOf("Wiring")), QStringLiteral("3P4W"));
        // The first two columns are left out: the time changes from row to row, and the wiring
        // column is checked separately above.
        QCOMPARE(row.mid(2), expected.mid(2));
        // The load as set, read through the whole chain.
        QCOMPARE(row.at(header.indexOf("V1 (V)")), QStringLiteral("231.5"));
        QCOMPARE(row.at(header.indexOf("I1 (A)")), QStringLiteral("12.3"));
        QCOMPARE(row.at(header.indexOf("PF1")), QStringLiteral("0.800"));
        // 231.5 V × 12.3 A × 0.8 = 2277.96 W, or 2.27796 kW. The value is negative because the
        // load is marked as exporting, so only the leading "-2.27" is compared.
        QVERIFY(row.at(header.indexOf("KW1 (kW)")).startsWith(QLatin1String("-2.27")));
    }
}

// Runs the same SIGTERM check for a CSV file and for the list data format, whose title block is
// longer.
void CliTest::sigtermMidRunLeavesACompleteFile_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("csv") << "run.csv";
    QTest::newRow("list data file") << "run.tlg";
}

void CliTest::sigtermMidRunLeavesACompleteFile() {
    QFETCH(QString, name);
    SimOnPty sim;
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    CliRun run(sim, {"--port", "COM 1", "live", "-o", path});
    // Two rows in (the first comes with the first answer, the next a second later).
    const auto rowsInFile = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    };
    // The list data file begins with six title lines and the CSV file with one header line. Rows
    // are counted as the newlines past these.
    const int titleLines = name.endsWith(QLatin1String(".tlg")) ? 6 : 1;
    // Waiting for two rows makes sure the signal comes in the middle of a run. QTest::qWaitFor
    // keeps the simulator answering while it waits.
    QVERIFY(QTest::qWaitFor([&] { return rowsInFile() >= titleLines + 2; }, 10000));
    // QProcess::terminate sends SIGTERM. The run must still exit with status 0 and leave only
    // whole lines.
    run.process.terminate();
    QVERIFY(run.finish());
    QCOMPARE(run.exitCode(), 0);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A file cut off mid-row would not end with CRLF. This is the test that the last row was
    // finished before the program exited.
    QVERIFY(bytes.endsWith("\r\n"));
    const int rows = int(bytes.count('\n')) - titleLines;
    QVERIFY(rows >= 2);
    // The stop message must give the same row count as the file holds.
    QVERIFY2(run.err.contains(QStringLiteral("stopped: %1 rows written").arg(rows).toUtf8()),
             run.err.constData());
    if (titleLines == 1) {
        const auto csv = readWithPythonCsv(path);
        QVERIFY(csv);
        QCOMPARE(csv->size(), rows + 1);
        // Every CSV row, the header included, must have 33 fields. A half-written row would have
        // fewer.
        for (const QStringList& row : *csv)
            QCOMPARE(row.size(), 33);
    } else {
        // The program's own reader takes it whole, as "Open" would.
        const auto read = ListFileReader::OpenListFile(path);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.header.format, ListFileReader::Kind::RealTimeList);
        QCOMPARE(read.table.recordCount(), rows);
        // The wire type line is stored with its label and a tab, just as the file's title block
        // holds it.
        QCOMPARE(read.table.wireType, QStringLiteral("Wire Type :\t3P4W"));
    }
}

void CliTest::clockSetSendsThePcTime() {
    SimOnPty sim;
    // Setting the simulator to a date in 2009 means that a clock within 3 seconds of the PC can
    // only come from the `clock set` command.
    sim.model().setClock(QDateTime(QDate(2009, 1, 2), QTime(3, 4, 5)));
    CliRun run(sim, {"--port", "COM 1", "clock", "set"});
    QVERIFY(run.finish());
    QVERIFY2(run.exitCode() == 0, run.err.constData());
    const QDateTime pc = QDateTime::currentDateTime();
    QVERIFY2(qAbs(sim.model().clock().secsTo(pc)) <= 3,
             qPrintable(sim.model().clock().toString(Qt::ISODate)));
    // The confirmation line starts with today's date as the PC gave it.
    QVERIFY(run.out.startsWith("meter clock set to " + pc.toString("yyyy-MM-dd").toLatin1()));

    CliRun get(sim, {"--port", "COM 1", "clock", "get"});
    QVERIFY(get.finish());
    QCOMPARE(get.exitCode(), 0);
    // The meter's time leads the line, the PC's time and the drift follow it.
    const QDateTime read = QDateTime::fromString(QString::fromLatin1(get.out.left(19)),
                                                 QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY2(read.isValid() && qAbs(read.secsTo(QDateTime::currentDateTime())) <= 3,
             get.out.constData());
}

void CliTest::intervalSetAndGetReachTheMeter() {
    SimOnPty sim;
    CliRun set(sim, {"--port", "COM 1", "interval", "set", "1min"});
    QVERIFY(set.finish());
    QVERIFY2(set.exitCode() == 0, set.err.constData());
    // The test expects "1min" to be stored in the simulator at interval index 3.
    QCOMPARE(sim.model().intervalIndex(), 3);
    // Here `--port` comes after the command words, so this also checks that the option is accepted
    // anywhere on the line.
    CliRun get(sim, {"interval", "get", "--port", "COM 1"});
    QVERIFY(get.finish());
    QCOMPARE(get.out, QByteArray("1min\n"));
}

namespace {
// Set `set` as the data logger window shows it after a download from the same meter; with
// `csvPath`, the window's "Export CSV" of it goes there.
RecordTable tableTheWindowShows(SimOnPty& sim, int set, const QString& csvPath = QString()) {
    ScriptedUiServices ui;
    Session session(sim.portFor(1), ui);
    // Returns an empty table if the port does not open or the download does not end within 10 s.
    // The caller's record count check then fails.
    if (!session.link.OpenPort(QStringLiteral("1")))
        return {};
    DataLogger logger(session);
    DataListFrm window(session);
    bool ended = false;
    // The window gets the table only through the downloadEnded signal, in the same way the GUI
    // fills it.
    QObject::connect(&logger, &DataLogger::downloadEnded, &window, [&](const DownloadOutcome& out) {
        window.setTable(out.table);
        ended = true;
    });
    logger.DownloadRecordSet(set, sim.model().recordsPerSet());
    if (!QTest::qWaitFor([&] { return ended; }, 10000))
        return {};
    // The queued path answers the save dialog that exportCsv opens, so the export runs without a
    // user.
    if (!csvPath.isEmpty()) {
        ui.saveAnswers.enqueue(csvPath);
        window.exportCsv();
    }
    return window.table();
}
} // namespace

void CliTest::loggerDownloadEqualsTheWindowsTable_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("DataList file") << "set2.tlg";
    QTest::newRow("csv") << "set2.csv";
}

void CliTest::loggerDownloadEqualsTheWindowsTable() {
    QFETCH(QString, name);
    SimOnPty sim;
    sim.model().setRecordSetCount(3);
    sim.model().setRecordsPerSet(12);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    CliRun run(sim, {"--port", "COM 1", "logger", "download", "2", "-o", path});
    QVERIFY(run.finish());
    QVERIFY2(run.exitCode() == 0, run.err.constData());
    // Progress for set 2 must reach 100% on standard error.
    QVERIFY(run.err.contains("set 2: 100%"));

    const QString windowCsv = dir.filePath(QStringLiteral("window.csv"));
    // The window's CSV export is asked for only in the CSV case, where the two files are compared
    // byte for byte.
    const RecordTable shown =
        tableTheWindowShows(sim, 2, name.endsWith(QLatin1String(".csv")) ? windowCsv : QString());
    QCOMPARE(shown.recordCount(), 12);
    if (name.endsWith(QLatin1String(".tlg"))) {
        const auto read = ListFileReader::OpenListFile(path);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.header.format, ListFileReader::Kind::DataList);
        QCOMPARE(read.table.wireType, shown.wireType);
        QCOMPARE(read.table.dateTime, shown.dateTime);
        QCOMPARE(read.table.interval, shown.interval);
        QCOMPARE(read.table.recordCount(), shown.recordCount());
        for (int r = 0; r < shown.recordCount(); ++r)
            QCOMPARE(read.table.row(r), shown.row(r));
    } else {
        const auto rows = readWithPythonCsv(path);
        QVERIFY(rows);
        // Thirteen rows are one header plus the twelve records set with setRecordsPerSet(12).
        QCOMPARE(rows->size(), 13);
        QCOMPARE(rows->at(0), CsvWriter::recordHeader());
        // Set 2 of the simulator logs every 10 s from its start; record 1 stands at the start.
        const QDateTime start = sim.model().recordSetStart(2);
        for (int r = 0; r < shown.recordCount(); ++r) {
            const QStringList& row = rows->at(r + 1);
            QCOMPARE(row.size(), 34);
            QCOMPARE(row.at(1), QStringLiteral("3P4W"));
            // Records are 10 s apart from the set's start. For example, record 3 (r = 2) should
            // read start + 20 s.
            QCOMPARE(QDateTime::fromString(row.at(2), Qt::ISODate), start.addSecs(10 * r));
            // The time must carry a UTC offset such as "+01:00", so that it stays the same instant
            // in any time zone.
            QVERIFY2(row.at(2).contains(QRegularExpression("[+-]\\d\\d:\\d\\d$")),
                     qPrintable(row.at(2)));
            QStringList values = CsvWriter::recordRow(shown, r, TableKind::Logger, {});
            // The meter's "-OL" would start a formula in a spreadsheet: it is written as text.
            values.replaceInStrings(QRegularExpression(QStringLiteral("^-OL$")),
                                    QStringLiteral("'-OL"));
            // Column 0 and columns from 3 on are compared with the window's row. Columns 1 and 2
            // (wiring and time) were checked above.
            QCOMPARE(row.at(0), values.at(0));
            QCOMPARE(row.mid(3), values.mid(3));
        }
        // The meter's own text of record 12's V1, blanks dropped.
        const QByteArray text = sim.model().recordSetText(2);
        // Record 12 starts after eleven records of 270 bytes each, so its V1 text is read at 217 +
        // 270 × 11 and compared with the spaces removed.
        QCOMPARE(rows->at(12).at(3),
                 QString::fromLatin1(text.mid(217 + 270 * 11, 6)).remove(QLatin1Char(' ')));
        // The window's "Export CSV" of the same set writes the same file, byte for byte: the same
        // records with the same Time column.
        QFile cli(path), window(windowCsv);
        QVERIFY(cli.open(QIODevice::ReadOnly));
        QVERIFY2(window.open(QIODevice::ReadOnly), qPrintable(windowCsv));
        QCOMPARE(window.readAll(), cli.readAll());
    }
}

void CliTest::loggerListAndSingleRecord() {
    SimOnPty sim;
    sim.model().setRecordSetCount(2);
    sim.model().setRecordsPerSet(4);
    sim.model().setSingleRecordCount(3);
    CliRun list(sim, {"--port", "COM 1", "logger", "list"});
    QVERIFY(list.finish());
    QVERIFY2(list.exitCode() == 0, list.err.constData());
    const QStringList lines = QString::fromUtf8(list.out).split('\n', Qt::SkipEmptyParts);
    // The plain listing gives its counts as lines with labels, and then one tab-separated line per
    // set. The last line is set 2.
    QVERIFY(lines.contains("Single records: 3"));
    QVERIFY(lines.contains("Record sets: 2"));
    QVERIFY(lines.contains("Memory size: " + QString::number(sim.model().memorySize())));
    const QString start = sim.model().recordSetStart(2).toString("yyyy/MM/dd HH:mm:ss");
    QCOMPARE(lines.last(), "2\t" + start + "\t4");

    CliRun csvList(sim, {"--port", "COM 1", "logger", "list", "--format", "csv"});
    QVERIFY(csvList.finish());
    QVERIFY2(csvList.exitCode() == 0, csvList.err.constData());
    QTemporaryDir listDir;
    const QString listPath = listDir.filePath("list.csv");
    {
        QFile file(listPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(csvList.out);
    }
    const auto listed = readWithPythonCsv(listPath);
    QVERIFY(listed);
    // Three rows are the "Set,Start,Records" header and one row for each of the two sets.
    QCOMPARE(listed->size(), 3);
    QCOMPARE(listed->at(0), (QStringList{"Set", "Start", "Records"}));
    QCOMPARE(listed->at(2).at(0), QStringLiteral("2"));
    QCOMPARE(QDateTime::fromString(listed->at(2).at(1), Qt::ISODate),
             sim.model().recordSetStart(2));
    QCOMPARE(listed->at(2).at(2), QStringLiteral("4"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("single.csv"));
    CliRun single(sim, {"--port", "COM 1", "logger", "single", "3", "-o", path});
    QVERIFY(single.finish());
    QVERIFY2(single.exitCode() == 0, single.err.constData());
    const auto rows = readWithPythonCsv(path);
    QVERIFY(rows);
    QCOMPARE(rows->size(), 2);
    QCOMPARE(rows->at(0), CsvWriter::recordHeader());
    QCOMPARE(rows->at(1).size(), 34);
    QCOMPARE(rows->at(1).at(1), QStringLiteral("3P4W"));
    // The meter's texts, blanks dropped: V1 at byte 198, the total angle at byte 458.
    const QByteArray text = sim.model().singleRecordText(3);
    // The single record's V1 and total angle are taken from the meter's text at 0-based offsets
    // 197 and 457, 7 bytes each, trimmed.
    QCOMPARE(rows->at(1).at(3), QString::fromLatin1(text.mid(197, 7)).trimmed());
    QCOMPARE(rows->at(1).last(), QString::fromLatin1(text.mid(457, 7)).trimmed());
    const QDateTime taken = QDateTime::fromString(rows->at(1).at(2), Qt::ISODate);
    // The record's time has to parse and fall in this century, which would not happen if the time
    // column were taken from the wrong field.
    QVERIFY2(taken.isValid() && taken.date().year() >= 2000, qPrintable(rows->at(1).at(2)));
}

void CliTest::stalledDownloadKeepsTheWholeRecords() {
    SimOnPty sim;
    sim.model().setRecordsPerSet(5);
    // The header and two records and a bit, then nothing.
    sim.model().setFault(MeterModel::Fault::Stall, 215 + 270 * 2 + 100);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.csv"));
    CliRun run(sim, {"--port", "COM 1", "logger", "download", "1", "-o", path});
    QVERIFY(run.finish());
    QCOMPARE(run.exitCode(), 2);
    QVERIFY2(run.err.contains("stopped sending"), run.err.constData());
    const auto rows = readWithPythonCsv(path);
    QVERIFY(rows);
    // Three rows are the header and the two whole records. The partial third record must not
    // appear. Exit status 2 marks the meter failure.
    QCOMPARE(rows->size(), 3);
    QCOMPARE(rows->at(2).at(0), QStringLiteral("2"));
}

void CliTest::ctrlCDuringADownloadKeepsTheWholeRecordsAndLeavesTheLineQuiet() {
    // Pacing sends the bytes at line speed, so the download lasts long enough for a SIGINT to
    // arrive partway through.
    SimOnPty sim(/*pacing=*/true);
    sim.model().setRecordsPerSet(30); // about 4.3 s at line speed
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("part.csv"));
    CliRun run(sim, {"--port", "COM 1", "logger", "download", "1", "-o", path});
    // Standard error is collected while waiting. The signal is sent once progress has reached 20%.
    QVERIFY(QTest::qWaitFor(
        [&] {
            run.err += run.process.readAllStandardError();
            return run.err.contains("set 1: 20%");
        },
        10000));
    QVERIFY(::kill(pid_t(run.process.processId()), SIGINT) == 0);
    QVERIFY(run.finish(20000));
    QVERIFY2(run.exitCode() == 0, run.err.constData());
    // The meter was still sending the set: the run ended only once the line was quiet.
    QVERIFY2(run.err.contains("waiting for the meter to stop sending"), run.err.constData());
    // Nothing may still be queued at the simulator. Otherwise the next run would receive the rest
    // of this set.
    QCOMPARE(sim.meter().bytesQueued(), 0);
    // 8315 bytes is 215 + 270 × 30, the whole set.
    const QRegularExpression told(QStringLiteral("stopped: (\\d+) of 8315 bytes of set 1 arrived; "
                                                 "the (\\d+) whole records received were written"));
    const QRegularExpressionMatch m = told.match(QString::fromLocal8Bit(run.err));
    QVERIFY2(m.hasMatch(), run.err.constData());
    const int records = m.captured(2).toInt();
    // The whole records are the bytes past the header divided by 270, rounded down. For example,
    // 1663 bytes (20%) gives (1663 − 215) / 270 = 5, which is why 5 is the lowest count accepted.
    QCOMPARE(records, (m.captured(1).toInt() - 215) / 270);
    QVERIFY(records >= 5 && records < 30);
    const auto rows = readWithPythonCsv(path);
    QVERIFY(rows);
    QCOMPARE(rows->size(), records + 1);
    // The last CSV row carries the number of the last whole record.
    QCOMPARE(rows->last().at(0), QString::number(records));

    // The next command finds a clean line.
    CliRun next(sim, {"--port", "COM 1", "logger", "list"});
    QVERIFY(next.finish());
    QVERIFY2(next.exitCode() == 0, next.err.constData());
}

void CliTest::aPausedSetLeavesNothingOnTheLineForTheNextRun() {
    SimOnPty sim;
    sim.model().setRecordSetCount(2);
    sim.model().setRecordsPerSet(5);
    // Silent past the stall time, then the rest of set 1.
    sim.model().setPause(215 + 270 * 2 + 30, 4000);
    QTemporaryDir dir;
    CliRun first(sim, {"--port", "COM 1", "logger", "download", "1", "-o",
                       dir.filePath(QStringLiteral("one.csv"))});
    QVERIFY(first.finish(20000));
    QCOMPARE(first.exitCode(), 2);
    // 1565 bytes is 215 + 270 × 5. Only the 2 records that arrived whole are written.
    QVERIFY2(first.err.contains("the meter stopped sending: 785 of 1565 bytes of set 1 arrived; "
                                "the 2 whole records received were written"),
             first.err.constData());
    // The run waited for the rest of the set to pass before it ended.
    QVERIFY2(first.err.contains("waiting for the meter to stop sending"), first.err.constData());
    QCOMPARE(sim.meter().bytesQueued(), 0);
    // The fault is reset so that the second run gets set 2 unhindered.
    sim.model().setFault(MeterModel::Fault::None);

    const QString two = dir.filePath(QStringLiteral("two.csv"));
    CliRun second(sim, {"--port", "COM 1", "logger", "download", "2", "-o", two});
    QVERIFY(second.finish());
    QVERIFY2(second.exitCode() == 0, second.err.constData());
    const auto rows = readWithPythonCsv(two);
    QVERIFY(rows);
    // Six rows are the header and five records. Record 5's U1 cell must match what the program's
    // own parser reads from the meter's text.
    QCOMPARE(rows->size(), 6);
    const RecordTable expected = RecordSetParser::ParseRecordSet(sim.model().recordSetText(2), 5);
    QCOMPARE(rows->at(5).at(0), QStringLiteral("5"));
    QVERIFY(rows->at(5).contains(expected.cell(4, RecordTable::U1, 1)));
}

void CliTest::bytesLeftOnTheLineByAnEarlierRunAreNoAnswer() {
    SimOnPty sim;
    {
        // A run that ended before reading its answer: the meter's bytes wait on the line.
        RawLine earlier(sim.path());
        // A live request is sent and its answer is never read. The 300 ms wait gives the simulator
        // time to put its answer on the line before the port closes.
        QVERIFY(earlier.send(Frames::Live().toByteArray()));
        QTest::qWait(300);
    }
    CliRun run(sim, {"--port", "COM 1", "logger", "list"});
    QVERIFY(run.finish());
    QVERIFY2(run.exitCode() == 0, run.err.constData());
    // `logger list` has to skip those leftover bytes and read its own answer.
    QVERIFY(run.out.contains("Record sets: "));
}

// Exit statuses as the rows expect them: 1 for argument and usage errors, 2 when the meter or
// device fails, 3 when an output file or folder cannot be used.
void CliTest::exitStatusAndMessage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QStringList port{"--port", "COM 1"};
    QTest::newRow("help") << QStringList{"--help"} << false << 0 << "";
    // A number that cannot be read is an argument error, told on one line with the hint to ask for
    // help.
    QTest::newRow("bad argument")
        << QStringList{"live", "--count", "x"} << false << 1
        << "--count takes a number of rows from 1 up (try tarnwell-cli --help)\n";
    QTest::newRow("unknown command") << port + QStringList{"erase"} << false << 1
                                     << "unknown command erase (try tarnwell-cli --help)\n";
    QTest::newRow("CSV named as a list data file")
        << port + QStringList{"logger", "single", "1", "-o", "s.tlg"} << false << 1
        << "s.tlg does not fit";
    QTest::newRow("silent meter, live")
        << port + QStringList{"live"} << true << 2 << "does not answer";
    QTest::newRow("silent meter, clock")
        << port + QStringList{"clock", "get"} << true << 2 << "does not answer";
    QTest::newRow("silent meter, logger list")
        << port + QStringList{"logger", "list"} << true << 2 << "does not answer";
    QTest::newRow("no such record set")
        << port + QStringList{"logger", "download", "9"} << false << 1 << "there is no set 9";
    QTest::newRow("DataList to the terminal")
        << port + QStringList{"logger", "download", "1", "--format", "tlg"} << false << 1
        << "needs -o";
    QTest::newRow("silent meter, interval set")
        << port + QStringList{"interval", "set", "5s"} << true << 2 << "does not answer";
    QTest::newRow("no device behind COM 9")
        << QStringList{"--port", "COM 9", "clock", "get"} << false << 2 << "no device";
    QTest::newRow("device missing")
        << QStringList{"--port", "/dev/no-such-tty", "clock", "get"} << false << 2
        << "cannot open /dev/no-such-tty: no such device: /dev/no-such-tty is not there";
    QTest::newRow("folder missing") << port + QStringList{"live", "-o", "/no/such/folder/x.csv"}
                                    << false << 3 << "does not exist";
    QTest::newRow("no such key") << port + QStringList{"key", "reset"} << false << 1
                                 << "reset is no meter key; the keys are wiring rl123";
    QTest::newRow("the power key") << port + QStringList{"key", "POWER"} << false << 1
                                   << "the meter's POWER key cannot be pressed from the PC";
    QTest::newRow("silent meter, key") << port + QStringList{"key", "mag"} << true << 2
                                       << "MAG was sent, but the meter does not "
                                          "answer";
    QTest::newRow("every set, but no folder")
        << port + QStringList{"logger", "download", "all"} << false << 1 << "needs -o FOLDER";
    // /dev/null is not a folder, so no folder can be made there. This gives status 3.
    QTest::newRow("every set, into a file")
        << port + QStringList{"logger", "download", "all", "-o", "/dev/null"} << false << 3
        << "the folder /dev/null cannot be made";
}

void CliTest::exitStatusAndMessage() {
    QFETCH(QStringList, args);
    QFETCH(bool, silent);
    QFETCH(int, code);
    QFETCH(QString, message);
    SimOnPty sim;
    if (silent)
        sim.model().setFault(MeterModel::Fault::Silent);
    CliRun run(sim, args);
    // A silent meter is given up on within a few seconds, not left hanging.
    QVERIFY2(run.finish(8000), qPrintable(argsText(args)));
    QVERIFY2(run.exitCode() == code, run.err.constData());
    QVERIFY2(QString::fromLocal8Bit(run.err).contains(message), run.err.constData());
    // Help exits with 0 and lists the exit statuses on standard output.
    if (code == 0)
        QVERIFY(run.out.contains("Exit status"));
    // An argument error is one line with its reason and where to read more.
    if (code == 1)
        QCOMPARE(run.err.count('\n'), 1);
    // A run that failed on the meter or on its output must not have written anything to standard
    // output.
    if (code == 2 || code == 3)
        QVERIFY(run.out.isEmpty());
}

void CliTest::aPortAnotherProgramHoldsIsToldInOneLine() {
    SimOnPty sim;
    // Another program (here this test) has the meter's port open.
    auto holder = sim.portFor(1);
    QCOMPARE(holder->open(1, QStringLiteral("19200,n,8,1"), 0), SerialPort::OpenResult::Opened);
    CliRun run(sim, {"--port", "COM 1", "clock", "get"});
    QVERIFY(run.finish(8000));
    QCOMPARE(run.exitCode(), 2);
    // The message names the device path behind "COM 1" and is the only line on standard error.
    QVERIFY2(run.err.endsWith(QStringLiteral("cannot open COM 1: %1 is held by another program "
                                             "(busy or locked); close that program and try "
                                             "again\n")
                                  .arg(sim.path())
                                  .toLocal8Bit()),
             run.err.constData());
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(run.out.isEmpty());
}

// One row per command that writes to standard output, so that each one is checked against a full
// device.
void CliTest::everyCommandExitsThreeWhenItsOutputIsLost_data() {
    QTest::addColumn<QStringList>("args");
    const QStringList port{"--port", "COM 1"};
    QTest::newRow("help") << QStringList{"--help"};
    QTest::newRow("ports") << QStringList{"ports"};
    QTest::newRow("clock get") << port + QStringList{"clock", "get"};
    QTest::newRow("interval get") << port + QStringList{"interval", "get"};
    QTest::newRow("logger list") << port + QStringList{"logger", "list"};
    QTest::newRow("logger list as csv") << port + QStringList{"logger", "list", "--format", "csv"};
    QTest::newRow("logger single") << port + QStringList{"logger", "single", "1"};
    QTest::newRow("logger download") << port + QStringList{"logger", "download", "1"};
    QTest::newRow("live") << port + QStringList{"live", "--count", "2"};
}

void CliTest::everyCommandExitsThreeWhenItsOutputIsLost() {
    QFETCH(QStringList, args);
    SimOnPty sim;
    // One single record is set up so that `logger single 1` has something to write.
    sim.model().setSingleRecordCount(1);
    // Writes to /dev/full fail because the device is full. Every command must turn that into
    // status 3 and a message.
    CliRun run(sim, args, CliRun::Output{QStringLiteral("/dev/full"), {}});
    QVERIFY(run.finish(8000));
    QVERIFY2(run.exitCode() == 3, run.err.constData());
    QVERIFY2(run.err.contains("could not be written"), run.err.constData());
}

void CliTest::aReaderThatLeavesEndsTheRunQuietly_data() {
    QTest::addColumn<QStringList>("args");
    const QStringList port{"--port", "COM 1"};
    QTest::newRow("live") << port + QStringList{"live"};
    // More than a pipe holds, so the writer meets the closed pipe.
    QTest::newRow("a long download") << port + QStringList{"logger", "download", "1"};
}

void CliTest::aReaderThatLeavesEndsTheRunQuietly() {
    QFETCH(QStringList, args);
    SimOnPty sim;
    // The record count matters only for the download row. Live output never ends without the
    // closed pipe.
    sim.model().setRecordsPerSet(600);
    CliRun run(sim, args, CliRun::Output{{}, QStringLiteral("head -1")});
    QVERIFY(run.finish(10000));
    QVERIFY2(run.exitCode() == 0, run.err.constData());
    // The one line that comes through is the CSV header: "Record," for a download, "Time," for
    // live rows.
    QVERIFY(run.out.startsWith("Record,") || run.out.startsWith("Time,"));
    QCOMPARE(run.out.count('\n'), 1);
    // A closed pipe is a normal end. Status 0 with no pipe or write error on standard error.
    QVERIFY2(!run.err.contains("pipe") && !run.err.contains("written"), run.err.constData());
}

void CliTest::ctrlCBeforeTheFirstRowSaysNoRowsWereWritten() {
    SimOnPty sim;
    // With a silent meter no row can ever arrive, so the signal always comes before the first row.
    sim.model().setFault(MeterModel::Fault::Silent);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.csv"));
    CliRun run(sim, {"--port", "COM 1", "live", "--count", "5", "-o", path});
    QVERIFY(run.process.waitForStarted());
    // Well before the run would give up on the silent meter.
    QTest::qWait(1000);
    QVERIFY(run.process.state() == QProcess::Running);
    ::kill(pid_t(run.process.processId()), SIGINT);
    QVERIFY(run.finish());
    QVERIFY2(run.exitCode() == 0, run.err.constData());
    QVERIFY2(run.err.contains("no rows written"), run.err.constData());
    // No rows means no file. The output file is not created ahead of time.
    QVERIFY(!QFile::exists(path));
}

// Two ways the meter can give no usable data, the message each one produces, and whether the end
// line counts refused frames.
void CliTest::noRowIsWrittenWhileTheMeterIsSilentOrItsFramesAreRefused_data() {
    QTest::addColumn<MeterModel::Fault>("fault");
    QTest::addColumn<QString>("toldWhenItStops");
    QTest::addColumn<bool>("refusedInEndLine");
    QTest::newRow("silent") << MeterModel::Fault::Silent << "the meter stopped answering" << false;
    QTest::newRow("end mark wrong")
        << MeterModel::Fault::Mismarked << "frames are refused for a wrong frame mark" << true;
}

void CliTest::noRowIsWrittenWhileTheMeterIsSilentOrItsFramesAreRefused() {
    QFETCH(MeterModel::Fault, fault);
    QFETCH(QString, toldWhenItStops);
    QFETCH(bool, refusedInEndLine);
    SimOnPty sim;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gap.csv"));
    CliRun run(sim, {"--port", "COM 1", "live", "-o", path});
    // Lines counted in place: a reader started as a process would hold up this event loop, and
    // with it the meter's answers, making a silence the test did not ask for.
    const auto rowsInFile = [&] {
        QFile file(path);
        // One is taken off the newline count for the header. Zero is the floor while the file is
        // missing or empty.
        return file.open(QIODevice::ReadOnly) ? std::max(int(file.readAll().count('\n')) - 1, 0)
                                              : 0;
    };
    QVERIFY(QTest::qWaitFor([&] { return rowsInFile() >= 2; }, 10000));
    sim.model().setFault(fault);
    // A row tick within the first second may still carry the last answer; none after it.
    QTest::qWait(1200);
    // The count is taken after 1.2 s, once a row tick can no longer carry the last good answer.
    // From then on the count must stay the same through the 2.5 s of the fault.
    const int beforeGap = rowsInFile();
    QTest::qWait(2500);
    QCOMPARE(rowsInFile(), beforeGap);
    sim.model().setFault(MeterModel::Fault::None);
    QVERIFY(QTest::qWaitFor([&] { return rowsInFile() > beforeGap; }, 5000));
    run.process.terminate();
    QVERIFY(run.finish());
    QCOMPARE(run.exitCode(), 0);
    // Both the start of the gap and the return of answers are reported on standard error.
    QVERIFY2(run.err.contains(toldWhenItStops.toUtf8()) && run.err.contains("answers again"),
             run.err.constData());
    // The end line counts the refused frames: about four a second of the gap.
    const auto refused =
        QRegularExpression(QStringLiteral("stopped: \\d+ rows written; (\\d+) frames refused for "
                                          "a wrong frame mark\\n"))
            .match(QString::fromUtf8(run.err));
    QCOMPARE(refused.hasMatch(), refusedInEndLine);
    if (refusedInEndLine)
        QVERIFY2(refused.captured(1).toInt() >= 8, run.err.constData());
    // The rows on either side of the gap are more than the gap apart.
    const auto rows = readWithPythonCsv(path);
    QVERIFY(rows);
    // Row index `beforeGap` is the last row before the gap (index 0 is the header), and the next
    // index is the first row after it.
    const QDateTime last = QDateTime::fromString(rows->at(beforeGap).at(0), Qt::ISODate);
    const QDateTime next = QDateTime::fromString(rows->at(beforeGap + 1).at(0), Qt::ISODate);
    QVERIFY2(last.secsTo(next) >= 3, qPrintable(rows->at(beforeGap + 1).at(0)));
}

void CliTest::durationEndsTheRunByItself() {
    SimOnPty sim;
    // `--duration 2` has to stop the run long before the 50 rows asked for.
    CliRun run(sim, {"--port", "COM 1", "live", "--duration", "2", "--count", "50"});
    QVERIFY(run.finish(8000));
    QVERIFY2(run.exitCode() == 0, run.err.constData());
    // A row with the first answer, then one a second: two or three in two seconds.
    const int rows = int(run.out.count('\n')) - 1;
    // One header line is subtracted from the lines counted. The first row comes with the first
    // answer and then one comes per second, so 2 s gives 2 or 3 rows.
    QVERIFY2(rows >= 2 && rows <= 3, run.out.constData());
    QVERIFY2(run.err.contains(QStringLiteral("%1 of 50 rows written").arg(rows).toUtf8()),
             run.err.constData());
}

void CliTest::quietRunsTellOnlyErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("code");
    // `-q` is given before the command, so each row checks it together with its own command.
    const QStringList port{"--port", "COM 1", "-q"};
    QTest::newRow("live to its end") << port + QStringList{"live", "--duration", "1"} << false << 0;
    QTest::newRow("download with progress")
        << port + QStringList{"logger", "download", "1", "-o", "-"} << false << 0;
    QTest::newRow("a silent meter is still told")
        << port + QStringList{"clock", "get"} << true << 2;
}

void CliTest::quietRunsTellOnlyErrors() {
    QFETCH(QStringList, args);
    QFETCH(bool, silent);
    QFETCH(int, code);
    SimOnPty sim;
    if (silent)
        sim.model().setFault(MeterModel::Fault::Silent);
    CliRun run(sim, args);
    QVERIFY(run.finish(8000));
    QVERIFY2(run.exitCode() == code, run.err.constData());
    if (code == 0) {
        // A quiet run that succeeds writes nothing to standard error, not even progress or the
        // stop line.
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        QVERIFY(!run.out.isEmpty());
    } else {
        QVERIFY(run.err.contains("does not answer"));
    }
}

void CliTest::loggerClearErasesOnlyWhenConfirmed_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("sets, confirmed") << "sets" << true;
    QTest::newRow("singles, confirmed") << "singles" << true;
    QTest::newRow("sets, not confirmed") << "sets" << false;
    QTest::newRow("singles, not confirmed") << "singles" << false;
}

void CliTest::loggerClearErasesOnlyWhenConfirmed() {
    QFETCH(QString, what);
    QFETCH(bool, confirmed);
    SimOnPty sim;
    sim.model().setRecordSetCount(3);
    sim.model().setSingleRecordCount(4);
    QStringList args{"--port", "COM 1", "logger", "clear", what};
    if (confirmed)
        args << "--yes";
    CliRun run(sim, args);
    QVERIFY(run.finish());
    const bool sets = what == QLatin1String("sets");
    // Without `--yes` the command is refused with status 1, names the option, and erases nothing
    // of either kind.
    if (!confirmed) {
        QCOMPARE(run.exitCode(), 1);
        QVERIFY2(run.err.contains("--yes"), run.err.constData());
        QCOMPARE(sim.model().recordSetCount(), 3);
        QCOMPARE(sim.model().singleRecordCount(), 4);
        return;
    }
    QVERIFY2(run.exitCode() == 0, run.err.constData());
    // Only the kind named is erased. The other count stays at its starting value.
    QCOMPARE(sim.model().recordSetCount(), sets ? 0 : 3);
    QCOMPARE(sim.model().singleRecordCount(), sets ? 4 : 0);
    QCOMPARE(run.out, sets ? QByteArray("cleared 3 record set(s)\n")
                           : QByteArray("cleared 4 single record(s)\n"));
}

void CliTest::clockGetShowsThePcTimeAndTheDrift() {
    SimOnPty sim;
    // The simulator's clock is set 75 s behind the PC.
    sim.model().setClock(QDateTime::currentDateTime().addSecs(-75));
    CliRun run(sim, {"--port", "COM 1", "clock", "get"});
    QVERIFY(run.finish());
    QVERIFY2(run.exitCode() == 0, run.err.constData());
    // The line is the meter's time, two spaces, "PC" and the PC's time, two spaces, and the drift
    // in seconds with an optional sign.
    static const QRegularExpression line(
        "^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)  PC (\\d{4}-\\d\\d-\\d\\d "
        "\\d\\d:\\d\\d:\\d\\d)  drift ([+-]?\\d+) s\n$");
    const auto m = line.match(QString::fromUtf8(run.out));
    QVERIFY2(m.hasMatch(), run.out.constData());
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QDateTime meter = QDateTime::fromString(m.captured(1), format);
    const QDateTime pc = QDateTime::fromString(m.captured(2), format);
    QVERIFY(qAbs(pc.secsTo(QDateTime::currentDateTime())) <= 3);
    // The drift is meter time minus PC time. Here that is about −75, and one second either way
    // allows for a change of second during the run.
    QCOMPARE(m.captured(3).toInt(), int(pc.secsTo(meter)));
    QVERIFY2(m.captured(3).toInt() >= -76 && m.captured(3).toInt() <= -74, run.out.constData());
}

// Each key is sent by a separate run. The page printed after each press, and the simulator's final
// page, are checked.
void CliTest::keyPressesTheMeterKeyAndTellsThePage_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<int>("shown"); // a MeterModel::Page
    // MAG takes the meter to its harmonic page and back, in any case of the name.
    QTest::newRow("mag, twice") << QStringList{"mag", "MAG"} << QStringList{"harmonic", "normal"}
                                << int(MeterModel::Page::Normal);
    QTest::newRow("mag then thd") << QStringList{"mag", "thd"} << QStringList{"harmonic", "thd"}
                                  << int(MeterModel::Page::Thd);
    QTest::newRow("energy") << QStringList{"energy"} << QStringList{"energy"}
                            << int(MeterModel::Page::Energy);
}

void CliTest::keyPressesTheMeterKeyAndTellsThePage() {
    QFETCH(QStringList, keys);
    QFETCH(QStringList, pages);
    QFETCH(int, shown);
    SimOnPty sim;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        CliRun run(sim, {"--port", "COM 1", "key", keys.at(i)});
        QVERIFY(run.finish());
        QVERIFY2(run.exitCode() == 0, run.err.constData());
        QCOMPARE(QString::fromUtf8(run.out), pages.at(i) + QLatin1Char('\n'));
        // Standard error confirms the key in upper case, whatever case it was typed in.
        QVERIFY2(run.err.contains("pressed " + keys.at(i).toUpper().toUtf8()), run.err.constData());
    }
    QCOMPARE(int(sim.model().page()), shown);
}

void CliTest::downloadAllWritesEverySetIntoAFileOfItsOwn_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << "csv";
    QTest::newRow("DataList files") << "tlg";
}

void CliTest::downloadAllWritesEverySetIntoAFileOfItsOwn() {
    QFETCH(QString, format);
    SimOnPty sim;
    sim.model().setRecordSetCount(3);
    sim.model().setRecordsPerSet(4);
    QTemporaryDir dir;
    // A folder that is not there yet is made.
    const QString folder = dir.filePath(QStringLiteral("sets/site"));
    // The output folder is two levels below the temporary folder and does not exist yet. The
    // program has to create both levels.
    CliRun run(sim,
               {"--port", "COM 1", "logger", "download", "all", "-o", folder, "--format", format});
    QVERIFY(run.finish(20000));
    QVERIFY2(run.exitCode() == 0, run.err.constData());
    QVERIFY2(run.err.contains("3 of 3 record set(s) written whole"), run.err.constData());

    // Named by number and start, listed on standard output as they are written.
    QStringList expected;
    // Files are named "set-", the set number padded to three digits, the set's start as
    // yyyyMMdd-HHmmss, and the format as the extension. For example: set-002-20240101-120000.csv.
    for (int set = 1; set <= 3; ++set)
        expected << QDir(folder).filePath(
            QStringLiteral("set-%1-%2.%3")
                .arg(set, 3, 10, QLatin1Char('0'))
                .arg(sim.model().recordSetStart(set).toString(QStringLiteral("yyyyMMdd-HHmmss")),
                     format));
    QCOMPARE(QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts), expected);
    for (int set = 1; set <= 3; ++set) {
        const RecordTable parsed =
            RecordSetParser::ParseRecordSet(sim.model().recordSetText(set), 4);
        if (format == QLatin1String("tlg")) {
            const auto read = ListFileReader::OpenListFile(expected.at(set - 1));
            QVERIFY2(read.ok, qPrintable(read.error));
            QCOMPARE(read.table.recordCount(), 4);
            for (int r = 0; r < 4; ++r)
                QCOMPARE(read.table.row(r), parsed.row(r));
        } else {
            const auto rows = readWithPythonCsv(expected.at(set - 1));
            QVERIFY(rows);
            // Five rows are the header and the four records of each set.
            QCOMPARE(rows->size(), 5);
            QCOMPARE(QDateTime::fromString(rows->at(1).at(2), Qt::ISODate),
                     sim.model().recordSetStart(set));
            QVERIFY(rows->at(4).contains(parsed.cell(3, RecordTable::U1, 1)));
        }
    }

    // An empty logger is nothing to fetch, and no failure.
    sim.model().setRecordSetCount(0);
    CliRun empty(sim, {"--port", "COM 1", "logger", "download", "all", "-o", folder});
    QVERIFY(empty.finish());
    QVERIFY2(empty.exitCode() == 0, empty.err.constData());
    QVERIFY(empty.out.isEmpty());
    QVERIFY2(empty.err.contains("the meter holds no record sets; nothing written"),
             empty.err.constData());
}

void CliTest::downloadAllTellsTheSetThatFailedAndFetchesTheOthers() {
    SimOnPty sim;
    sim.model().setRecordSetCount(3);
    sim.model().setRecordsPerSet(5);
    // Set 1 stops after two records and a bit; the meter is well again before set 2.
    sim.model().setFault(MeterModel::Fault::Stall, 215 + 270 * 2 + 100);
    QTemporaryDir dir;
    CliRun run(sim, {"--port", "COM 1", "-q", "logger", "download", "all", "-o", dir.path()});
    // The fault is cleared only after set 1 has been reported as stopped, so sets 2 and 3 arrive
    // whole.
    QVERIFY(QTest::qWaitFor(
        [&] {
            run.err += run.process.readAllStandardError();
            return run.err.contains("stopped sending");
        },
        10000));
    sim.model().setFault(MeterModel::Fault::None);
    QVERIFY(run.finish(20000));
    // Told even with -q, and the status of the set that failed.
    QCOMPARE(run.exitCode(), 2);
    QVERIFY2(run.err.contains("the meter stopped sending: 855 of 1565 bytes of set 1 arrived; "
                              "the 2 whole records received were written"),
             run.err.constData());
    QVERIFY2(run.err.contains("2 of 3 record set(s) written whole to " + dir.path().toUtf8() +
                              "; not whole: set 1"),
             run.err.constData());
    const QStringList files = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
    // The partly fetched set is still written and listed, so all three files appear.
    QCOMPARE(files.size(), 3);
    // Set 1 kept its two whole records. Sets 2 and 3 have all five.
    const int rows[] = {2, 5, 5};
    for (int set = 0; set < 3; ++set) {
        QVERIFY(QFileInfo(files.at(set))
                    .fileName()
                    .startsWith(QStringLiteral("set-00%1-").arg(set + 1)));
        const auto csv = readWithPythonCsv(files.at(set));
        QVERIFY(csv);
        QCOMPARE(csv->size(), rows[set] + 1);
    }
}

QTEST_MAIN(CliTest)
#include "tst_Cli.moc"
