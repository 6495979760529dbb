/*
 * Tests SafeFile against many kinds of target built by OutputTarget. SafeFile writes beside the
 * target and leaves the old contents in place unless the write is committed. Writes that need the
 * target's resource limits run in a forked child, so the limits never touch the test process. The
 * child reports its result through its exit status and sends any error text back over a pipe.
 */
#include "OutputTarget.h"
#include "SafeFile.h"

#include <QTest>

#include <sys/wait.h>

Q_DECLARE_METATYPE(OutputTarget::Kind)

namespace {

// More than one of the writer's blocks, so that both its gathered and its direct writes are used.
QByteArray payload() {
    // The loop stops at the first size of at least 600 × 1024 = 614400 bytes, so the last line may
    // carry it a little past that.
    QByteArray bytes;
    for (int i = 0; bytes.size() < 600 * 1024; ++i)
        bytes += QByteArray::number(i) + ",230.4,229.8,231.1\r\n";
    return bytes;
}

struct ChildWrite {
    bool exited = false;
    bool ok = false;
    QString error;
};

// Writes `bytes` into the target from a child process, which takes the target's limits, in small
// pieces first (as a PDF engine writes) and then in one large block.
ChildWrite writeInChild(const OutputTarget& target, const QByteArray& bytes) {
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    // fork returns 0 in the child, which applies the limits and writes; a failed fork leaves pid
    // negative and falls through to the parent's path.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        target.applyLimits();
        SafeFile file(target.path());
        bool ok = file.open(QIODevice::WriteOnly);
        constexpr qsizetype Piece = 1000;
        qsizetype at = 0;
        // The first 100 pieces of 1000 bytes cover 100000 bytes and the rest goes in one write; a
        // short write at either stage stops the run.
        for (; ok && at < 100 * Piece; at += Piece)
            ok = file.write(bytes.mid(at, Piece)) == Piece;
        ok = ok && file.write(bytes.mid(at)) == bytes.size() - at && file.commit();
        const QByteArray error = file.errorString().toUtf8();
        // Exit status 0 means written and committed, 3 means failed with the message sent through
        // the pipe, and 4 means the message itself could not be sent.
        if (!ok && ::write(channel[1], error.constData(), size_t(error.size())) < 0)
            ::_exit(4);
        ::_exit(ok ? 0 : 3);
    }
    ::close(channel[1]);
    ChildWrite result;
    QByteArray error;
    char buffer[4096];
    // End of file comes once the child's write end closes at exit, because the parent closed its
    // own copy first.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        error.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    // A failed fork reaches here with nothing read, since no write end remains open, and returns
    // with exited false.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return result;
    // Only statuses 0 and 3 count as ending by itself; death by a signal or status 4 leaves exited
    // false.
    result.exited = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
    result.ok = result.exited && WEXITSTATUS(status) == 0;
    result.error = QString::fromUtf8(error);
    return result;
}

QStringList namesIn(const QString& folder) {
    // Hidden and system entries are listed, so a temporary file left beside the target is counted.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

// One way to write a file in one go, into whatever the user named.
class SafeFileTest : public QObject {
    Q_OBJECT
private slots:
    void eachKindOfTargetIsWrittenOrLeftAsItWas_data();
    void eachKindOfTargetIsWrittenOrLeftAsItWas();
    void aWriteNotCommittedLeavesTheOldFile();
    void aMissingFolderOrAFolderIsRefusedBeforeWriting();
    void aPipeWhoseReaderHasGoneIsAFailureThatTheProgramSurvives();
};

void SafeFileTest::eachKindOfTargetIsWrittenOrLeftAsItWas_data() {
    QTest::addColumn<OutputTarget::Kind>("kind");
    using K = OutputTarget::Kind;
    QTest::newRow("a new file") << K::NewFile;
    QTest::newRow("a regular file") << K::RegularFile;
    QTest::newRow("a symbolic link") << K::Symlink;
    QTest::newRow("a FIFO with a reader") << K::Fifo;
    QTest::newRow("a character device that takes all") << K::NullDevice;
    QTest::newRow("a read-only folder") << K::ReadOnlyFolder;
    QTest::newRow("a full device") << K::FullDevice;
    QTest::newRow("a full disk (file size limit)") << K::FileSizeLimit;
}

void SafeFileTest::eachKindOfTargetIsWrittenOrLeftAsItWas() {
    QFETCH(OutputTarget::Kind, kind);
    OutputTarget target(kind, QStringLiteral("list.tlg"));
    // Kinds this machine cannot provide are skipped, with the target's reason.
    if (!target.skipReason().isEmpty())
        QSKIP(qPrintable(target.skipReason()));
    const QByteArray bytes = payload();
    const ChildWrite write = writeInChild(target, bytes);
    QVERIFY2(write.exited, "the writing process did not end by itself");
    const QString problem = target.problemAfter(write.ok);
    QVERIFY2(problem.isEmpty(), qPrintable(problem + write.error));
    if (target.mustFail()) {
        // The message names the file and the system's reason.
        QVERIFY2(write.error.startsWith(target.path() + QStringLiteral(" could not be written: ")),
                 qPrintable(write.error));
        if (!target.failureReason().isEmpty())
            QVERIFY2(write.error.contains(target.failureReason()), qPrintable(write.error));
    } else if (kind != OutputTarget::Kind::NullDevice) {
        QCOMPARE(target.written(), bytes);
    }
}

void SafeFileTest::aWriteNotCommittedLeavesTheOldFile() {
    OutputTarget target(OutputTarget::Kind::RegularFile, QStringLiteral("site.pdf"));
    const QString folder = QFileInfo(target.path()).absolutePath();
    const QStringList before = namesIn(folder);
    {
        SafeFile cancelled(target.path());
        QVERIFY(cancelled.open());
        QCOMPARE(cancelled.write(payload()), payload().size());
        QCOMPARE(namesIn(folder).size(), before.size() + 1); // the temporary file beside it
        cancelled.cancelWriting();
        SafeFile dropped(target.path()); // closed by its end, as a window that returns early
        QVERIFY(dropped.open());
        dropped.write("%PDF-1.4\n");
    }
    // After the cancelled write and the uncommitted one, the folder holds the same names and the
    // file keeps its old bytes.
    QCOMPARE(namesIn(folder), before);
    QFile old(target.path());
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), OutputTarget::OldBytes);
}

void SafeFileTest::aMissingFolderOrAFolderIsRefusedBeforeWriting() {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone/set.csv"));
    SafeFile intoMissing(missing);
    QVERIFY(!intoMissing.open());
    QCOMPARE(intoMissing.errorString(),
             QStringLiteral("%1 could not be written: the folder %2 does not exist")
                 .arg(missing, dir.filePath(QStringLiteral("gone"))));

    SafeFile ontoFolder(dir.path());
    QVERIFY(!ontoFolder.open());
    // The reason is the system's own text for the error, and the folder must be left empty.
    QCOMPARE(ontoFolder.reason(), QStringLiteral("Is a directory"));
    QVERIFY(QFileInfo(dir.path()).isDir());
    QVERIFY(namesIn(dir.path()).isEmpty());
}

void SafeFileTest::aPipeWhoseReaderHasGoneIsAFailureThatTheProgramSurvives() {
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    ::close(ends[0]);
    // This process does not ignore SIGPIPE: the write must not end it.
    SafeFile file(QStringLiteral("/proc/self/fd/%1").arg(ends[1]));
    QVERIFY2(file.open(), qPrintable(file.errorString()));
    // The result of write is not checked here; the failure is expected at commit.
    file.write(payload());
    QVERIFY(!file.commit());
    QVERIFY(file.readerGone());
    QCOMPARE(file.reason(), QStringLiteral("Broken pipe"));
    ::close(ends[1]);
}

QTEST_GUILESS_MAIN(SafeFileTest)
#include "tst_SafeFile.moc"
