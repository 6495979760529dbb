/*
 * Runs the `report` command as a separate process, with the display and runtime-folder variables
 * removed and the time zone fixed. It feeds the command small "RealTimeList" files built by
 * writeList and checks the JSON figures, the PDF text, the exit codes 3 and 4, and what is written
 * to standard error. Every test goes through run; a test can either change the child before it
 * starts or pipe its output into a shell command. The last test checks that a reader closing its
 * end early still gives exit 0 and no error.
 */
#include "PdfText.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// `tarnwell-cli report` as its own process, without a display: the JSON figures of a small file,
// the PDF read back with pdftotext, a single-phase file and an empty one.
class ReportCliTest : public QObject {
    Q_OBJECT
private slots:
    void jsonGivesTheFiguresOfASmallFile();
    void pdfIsWrittenWithoutADisplay();
    void singlePhaseFileHasNoUnbalance();
    void emptyFileIsToldAndWritesNoReport();
    void aPdfInAMissingFolderIsToldInOneLine();
    void aReaderThatStopsEarlyEndsTheReportQuietly_data();
    void aReaderThatStopsEarlyEndsTheReportQuietly();

private:
    struct Run {
        // The value stays -1 when the process does not finish within the 60 s wait.
        int exitCode = -1;
        QByteArray out, err;
    };
    // `inChild` runs in the child before the program starts; `pipeInto` is a shell command that
    // reads its standard output (the exit status stays tarnwell-cli's own).
    Run run(const QStringList& arguments, const std::function<void()>& inChild = {},
            const QString& pipeInto = {});
    QString writeList(const QString& name, const QString& wiring, const QList<QStringList>& rows);
    QString smallFile();
    QTemporaryDir dir_;
};

ReportCliTest::Run ReportCliTest::run(const QStringList& arguments,
                                      const std::function<void()>& inChild,
                                      const QString& pipeInto) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No display and no platform asked for: the program must draw on its own.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Nor a runtime folder, as under cron or in a container.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // With Berlin time the May timestamps in the expected output carry +02:00.
    env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    process.setProcessEnvironment(env);
    // The modifier runs in the child after the fork and before the program is executed, so
    // descriptor changes there affect only the child.
    if (inChild)
        process.setChildProcessModifier(inChild);
    if (pipeInto.isEmpty())
        process.start(QStringLiteral(TARNWELL_CLI_PATH), arguments);
    else
        process.start(QStringLiteral("bash"),
                      QStringList{QStringLiteral("-c"),
                                  QStringLiteral("set -o pipefail; \"$0\" \"$@\" | ") + pipeInto,
                                  QStringLiteral(TARNWELL_CLI_PATH)} +
                          arguments);
    Run r;
    if (!process.waitForFinished(60000))
        return r;
    r.exitCode = process.exitCode();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

// A "RealTimeList" file of 5 s samples from 2026/05/24 10:00:00; each row gives V1, V2, V3, TKW,
// PF and Hz, every other value is 0.0.
QString ReportCliTest::writeList(const QString& name, const QString& wiring,
                                 const QList<QStringList>& rows) {
    QStringList lines{"RealTimeList", "Wire Type :\t" + wiring,
                      "Date & Time :\t2026/05/24  10:00:00", "Interval :\t5sec", ""};
    QStringList header{"No.s", "Date", "Time"};
    for (const char* phase : {"1", "2", "3"})
        for (const char* q : {"V", "I", "KW", "KVAR", "KVA", "PF", "Hz", "Theta"})
            header << QLatin1String(q) + QLatin1String(phase);
    header << QStringList{"I4", "TKW", "TKVAR", "TKVA", "PF", "Hz", "Theta"};
    // Each line ends in a tab after its last cell, header included.
    lines << header.join('\t') + '\t';
    for (int r = 0; r < rows.size(); ++r) {
        // There are 3 leading cells, 24 per-phase cells and 7 totals, 34 in all. V1, V2 and V3 sit
        // at 3, 11 and 19 (3 + 8 × phase), and TKW, PF and Hz at 28, 31 and 32.
        QStringList cells(34, QStringLiteral("0.0"));
        cells[0] = QString::number(r + 1);
        cells[1] = QStringLiteral("2026/05/24");
        cells[2] = QTime(10, 0).addSecs(5 * r).toString(QStringLiteral("HH:mm:ss"));
        const QStringList& v = rows[r];
        cells[3] = v[0];
        cells[11] = v[1];
        cells[19] = v[2];
        cells[28] = v[3];
        cells[31] = v[4];
        cells[32] = v[5];
        lines << cells.join('\t') + '\t';
    }
    const QString path = dir_.filePath(name);
    QFile file(path);
    // An empty path means the file could not be written; jsonGivesTheFiguresOfASmallFile checks
    // for it.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    return path;
}

QString ReportCliTest::smallFile() {
    // V1 has an overload, TKW a blank cell; powers in W, and in kW marked " k".
    return writeList(QStringLiteral("site.tlg"), QStringLiteral("3P4W"),
                     {{"230.0", "231.0", "229.0", "900.0", "0.950", "50.0"},
                      {"232.0", "231.0", "229.0", "1.2 k", "0.880", "50.1"},
                      {"OL", "231.0", "229.0", "1.5 k", "0.920", "49.9"},
                      {"228.0", "231.0", "229.0", "", "0.990", "50.0"}});
}

void ReportCliTest::jsonGivesTheFiguresOfASmallFile() {
    const QString file = smallFile();
    QVERIFY(!file.isEmpty());
    const Run r = run({"report", file, "--format", "json"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(r.out, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));

    const QJsonObject v1 = json["V1"].toObject();
    QCOMPARE(v1["min"].toDouble(), 228.0);
    QCOMPARE(v1["mean"].toDouble(), 230.0);
    QCOMPARE(v1["max"].toDouble(), 232.0);
    // The readable V1 values, sorted, are 228, 230 and 232 ("OL" is left out). p5 lies 0.1 of the
    // way from 228 to 230, which gives 228.2, and p95 lies 0.9 of the way from 230 to 232, which
    // gives 231.8.
    QCOMPARE(v1["p5"].toDouble(), 228.2);
    QCOMPARE(v1["p95"].toDouble(), 231.8);
    QCOMPARE(v1["unit"].toString(), QStringLiteral("V"));
    QCOMPARE(json["TKW"]["unit"].toString(), QStringLiteral("kW"));
    QCOMPARE(json["PF"]["unit"].toString(), QString());

    QCOMPARE(json["samples"].toInt(), 4);
    // Four samples of 5 s each make 20 s.
    QCOMPARE(json["duration_s"].toDouble(), 20.0);
    // The "OL" cell counts as an overload and the blank TKW cell as unreadable.
    QCOMPARE(json["overload_cells"].toInt(), 1);
    QCOMPARE(json["unreadable_cells"].toInt(), 1);
    QCOMPARE(json["peak_kw"].toDouble(), 1.5);
    // The 1.5 kW row is the third one, at 10:00:10.
    QCOMPARE(json["peak_time"].toString(), QStringLiteral("2026-05-24T10:00:10+02:00"));
    QCOMPARE(json["energy_kwh"].toDouble(), 0.005); // (0.9 + 1.2 + 1.5) kW * 5 s
    QCOMPARE(json["voltage_within_pct"]["V1"].toDouble(), 100.0);
    QCOMPARE(json["voltage_within_pct"]["V3"].toDouble(), 100.0);
    // Sample 4: mean 229.333, V2 1.667 above it.
    QCOMPARE(json["unbalance_max_pct"].toDouble(), 0.726744);
    QVERIFY(json["unbalance_p95_pct"].toDouble() > 0.72);
    QCOMPARE(json["frequency_min"].toDouble(), 49.9);
    QCOMPARE(json["frequency_max"].toDouble(), 50.1);
    // (0.95 + 0.88 + 0.92 + 0.99) / 4 = 0.935; only 0.88 is below 0.9, so one in four, or 25 %.
    QCOMPARE(json["pf_mean"].toDouble(), 0.935);
    QCOMPARE(json["pf_below_0_9_pct"].toDouble(), 25.0);
}

void ReportCliTest::pdfIsWrittenWithoutADisplay() {
    const QString file = smallFile();
    const QString pdf = dir_.filePath(QStringLiteral("site.pdf"));
    const Run r = run({"report", file, "--nominal", "220", "-o", pdf});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // Nothing on standard error, not even Qt's word about a missing runtime folder.
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    const PdfText text = PdfText::read(pdf);
    QCOMPARE(text.pages.size(), 5);
    // The cover, then the checks and statistics beside each other.
    const QStringList first = text.words(0);
    QVERIFY2(first.contains(QStringLiteral("Source site.tlg")), qPrintable(first.join('\n')));
    QVERIFY(first.contains(
        QStringLiteral("Period 2026-05-24T10:00:00+02:00 to 2026-05-24T10:00:20+02:00")));
    QVERIFY(first.contains(QStringLiteral("Nominal voltage 220 V phase-to-neutral (chosen)")));
    const QStringList checks = text.words(3);
    // With 220 V as nominal, the band is 198 to 242 V. The three readable values all lie inside
    // it, and the overload is left out.
    QVERIFY(checks.contains(QStringLiteral("Voltage V1 within \u00b110 % of 220 V: 100.0 % of 3 "
                                           "samples with a readable value (1 left out)")));
    QVERIFY(checks.contains(QStringLiteral("Peak total demand: 1.500 kW at "
                                           "2026-05-24T10:00:10+02:00")));
    QVERIFY2(checks.contains(QStringLiteral("V1 V 228.0 230.0 232.0 228.2 231.8 3 1 0")),
             qPrintable(checks.join('\n')));
}

void ReportCliTest::singlePhaseFileHasNoUnbalance() {
    const QString file = writeList(QStringLiteral("single.tlg"), QStringLiteral("1P2W"),
                                   {{"230.0", "0.0", "0.0", "500.0", "0.950", "50.0"},
                                    {"231.0", "0.0", "0.0", "600.0", "0.950", "50.0"}});
    const Run json = run({"report", file, "--format", "json"});
    QCOMPARE(json.exitCode, 0);
    const QJsonObject o = QJsonDocument::fromJson(json.out).object();
    // With 1P2W there are no three phases to compare, so the unbalance and V2 figures are JSON
    // null.
    QVERIFY(o["unbalance_max_pct"].isNull());
    QVERIFY(o["unbalance_p95_pct"].isNull());
    QCOMPARE(o["voltage_within_pct"]["V1"].toDouble(), 100.0);
    QVERIFY(o["voltage_within_pct"]["V2"].isNull());

    const QString pdf = dir_.filePath(QStringLiteral("single.pdf"));
    QCOMPARE(run({"report", file, "-o", pdf}).exitCode, 0);
    QVERIFY(PdfText::read(pdf).words(3).contains(
        QStringLiteral("Voltage unbalance: not applicable (1P2W, single-phase)")));
}

void ReportCliTest::emptyFileIsToldAndWritesNoReport() {
    const QString file = writeList(QStringLiteral("empty.tlg"), QStringLiteral("3P4W"), {});
    const QString pdf = dir_.filePath(QStringLiteral("empty.pdf"));
    const Run r = run({"report", file, "-o", pdf});
    // A file with a header but no rows gives exit code 4, and no PDF is created.
    QCOMPARE(r.exitCode, 4);
    QVERIFY2(r.err.contains("holds no records: there is nothing to report"), r.err.constData());
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(r.out.isEmpty());
}

void ReportCliTest::aPdfInAMissingFolderIsToldInOneLine() {
    const QString pdf = dir_.filePath(QStringLiteral("no-such-folder/site.pdf"));
    const Run r = run({"report", smallFile(), "-o", pdf});
    // A PDF whose folder does not exist gives exit code 3.
    QCOMPARE(r.exitCode, 3);
    // The command's own reason, and nothing of the painter that could not start.
    QVERIFY2(r.err.contains("site.pdf cannot be written: ") && r.err.contains("is not a folder"),
             r.err.constData());
    QVERIFY2(!r.err.contains("QPainter"), r.err.constData());
    QVERIFY(!QFile::exists(pdf));
}

void ReportCliTest::aReaderThatStopsEarlyEndsTheReportQuietly_data() {
    QTest::addColumn<QStringList>("output");
    QTest::newRow("JSON to standard output") << QStringList{"--format", "json"};
    QTest::newRow("PDF to /dev/stdout") << QStringList{"-o", "/dev/stdout"};
}

void ReportCliTest::aReaderThatStopsEarlyEndsTheReportQuietly() {
    QFETCH(QStringList, output);
    const QStringList args = QStringList{"report", smallFile()} + output;

    // As a script has it: the first line, and the reader goes.
    const Run head = run(args, {}, QStringLiteral("head -1"));
    QVERIFY2(head.exitCode == 0, head.err.constData());
    QCOMPARE(head.out.count('\n'), 1);
    QVERIFY2(!head.err.contains("tarnwell-cli:"), head.err.constData());

#ifdef Q_OS_UNIX
    // The reader gone before the report is written, for certain: a pipe without a reading end.
    int ends[2];
    // The read end is closed before the program starts, so no process ever holds it; every write
    // to this pipe fails.
    QCOMPARE(::pipe(ends), 0);
    ::close(ends[0]);
    const int writeEnd = ends[1];
    // In the child, the write end replaces standard output.
    const Run gone = run(args, [writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    ::close(writeEnd);
    QVERIFY2(gone.exitCode == 0, gone.err.constData());
    QVERIFY2(!gone.err.contains("tarnwell-cli:"), gone.err.constData());
#endif
}

QTEST_GUILESS_MAIN(ReportCliTest)
#include "tst_ReportCli.moc"
