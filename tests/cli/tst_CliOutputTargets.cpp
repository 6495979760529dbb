#include "CliRun.h"
#include "MeterCommands.h"
#include "OutputTarget.h"
#include "SimOnPty.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(OutputTarget::Kind)

namespace {
enum class Writer { Report, LoggerDownload, Harmonics };

// A simulator whose meter holds what each writer asks of it: a record set of 20 records, and its
// harmonic page on show.
void prepare(SimOnPty& sim) {
    sim.model().setRecordsPerSet(20);
    sim.model().setNoise(0);
    sim.model().pressKeys(MeterModel::KeyMag, 0);
}
} // namespace
Q_DECLARE_METATYPE(Writer)

// What tarnwell-cli writes in one go, into every kind of target -o may name: a file is replaced
// only when the whole output is on the disk, a failure exits 3 and leaves the old file and no
// temporary file, a device or a FIFO is written into and stays what it is.
class CliOutputTargetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void eachWriterKeepsTheRulesOfEachTarget_data();
    void eachWriterKeepsTheRulesOfEachTarget();
    void liveEndsAtAWriteErrorKeepingTheWholeRowsBeforeIt();

private:
    QTemporaryDir dir_;
    QString recordSet_; // the report's input
};

void CliOutputTargetsTest::initTestCase() {
    SimOnPty sim;
    prepare(sim);
    recordSet_ = dir_.filePath(QStringLiteral("set.tlg"));
    CliRun run(sim, {"--port", "COM 1", "-q", "logger", "download", "1", "-o", recordSet_});
    QVERIFY(run.finish());
    QVERIFY2(run.exitCode() == 0, run.err.constData());
}

void CliOutputTargetsTest::eachWriterKeepsTheRulesOfEachTarget_data() {
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<OutputTarget::Kind>("kind");
    using K = OutputTarget::Kind;
    const QList<std::pair<const char*, K>> kinds{
        {"new file", K::NewFile},
        {"regular file", K::RegularFile},
        {"symbolic link", K::Symlink},
        {"FIFO with a reader", K::Fifo},
        {"character device", K::NullDevice},
        {"read-only folder", K::ReadOnlyFolder},
        {"full device", K::FullDevice},
        {"file size limit", K::FileSizeLimit},
    };
    for (const auto& [writerName, writer] : QList<std::pair<const char*, Writer>>{
             {"report PDF", Writer::Report}, {"logger download", Writer::LoggerDownload}})
        for (const auto& [kindName, kind] : kinds)
            QTest::addRow("%s, %s", writerName, kindName) << writer << kind;
    // A sweep takes half a minute at the line's own pace: the harmonics go through the same
    // writer, and one failure shows that they do.
    QTest::newRow("harmonics, file size limit") << Writer::Harmonics << K::FileSizeLimit;
}

void CliOutputTargetsTest::eachWriterKeepsTheRulesOfEachTarget() {
    QFETCH(Writer, writer);
    QFETCH(OutputTarget::Kind, kind);
    OutputTarget target(kind, writer == Writer::Report ? QStringLiteral("site.pdf")
                                                       : QStringLiteral("out.csv"));
    if (!target.skipReason().isEmpty())
        QSKIP(qPrintable(target.skipReason()));
    QStringList args{"--port", "COM 1", "-q"};
    QByteArray starts;
    switch (writer) {
    case Writer::Report:
        args = QStringList{"report", recordSet_};
        starts = "%PDF-";
        break;
    case Writer::LoggerDownload:
        args += QStringList{"logger", "download", "1"};
        starts = "Record,";
        break;
    case Writer::Harmonics:
        args += QStringList{"harmonics"};
        starts = "Order,";
        break;
    }
    args += QStringList{"-o", target.path()};

    SimOnPty sim;
    prepare(sim);
    CliRun run(sim, args, CliRun::Output{{}, {}, [&target] { target.applyLimits(); }});
    QVERIFY2(run.finish(60000), run.err.constData());
    const QString problem = target.problemAfter(run.exitCode() == 0);
    QVERIFY2(problem.isEmpty(), qPrintable(problem + QString::fromLocal8Bit(run.err)));
    if (target.mustFail()) {
        QCOMPARE(run.exitCode(), 3);
        // One line that names the file and, where the system told one, its reason.
        QCOMPARE(run.err.count("tarnwell-cli: "), 1);
        QVERIFY2(run.err.contains(target.path().toLocal8Bit()), run.err.constData());
        QVERIFY2(run.err.contains(target.failureReason().toLocal8Bit()), run.err.constData());
    } else if (kind != OutputTarget::Kind::NullDevice) {
        const QByteArray written = target.written();
        QVERIFY2(written.startsWith(starts), written.left(40).constData());
        if (writer == Writer::Report)
            QVERIFY(written.trimmed().endsWith("%%EOF"));
        else
            QVERIFY(written.endsWith("\r\n") || written.endsWith("\n"));
    }
}

void CliOutputTargetsTest::liveEndsAtAWriteErrorKeepingTheWholeRowsBeforeIt() {
    // Rows grow the file in place; the disk fills up after a few of them.
    OutputTarget target(OutputTarget::Kind::NewFile, QStringLiteral("live.csv"));
    SimOnPty sim;
    CliRun run(sim, {"--port", "COM 1", "live", "--interval", "1", "-o", target.path()},
               CliRun::Output{{}, {}, [] { OutputTarget::limitFileSize(); }});
    QVERIFY2(run.finish(30000), run.err.constData());
    QVERIFY2(run.exitCode() == 3, run.err.constData());
    QVERIFY2(run.err.contains("File too large; the run ends, "), run.err.constData());
    QVERIFY2(run.err.contains(" rows written (kept in the file)"), run.err.constData());

    QFile file(target.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Whole rows only: every line ends, and has as many fields as the header.
    QVERIFY(lines.size() >= 3);
    QVERIFY(lines.last().isEmpty());
    for (qsizetype i = 1; i + 1 < lines.size(); ++i)
        QCOMPARE(lines[i].count(','), lines[0].count(','));
}

QTEST_GUILESS_MAIN(CliOutputTargetsTest)
#include "tst_CliOutputTargets.moc"
