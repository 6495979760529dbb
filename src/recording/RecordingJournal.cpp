#include "RecordingJournal.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace {
const QString ActivePrefix = QStringLiteral("recording-");
const QString KeptPrefix = QStringLiteral("unsaved-");

QByteArray lineOf(const QStringList& cells) {
    QByteArray line;
    for (const QString& cell : cells) {
        line.append(cell.toLatin1());
        line.append('\t');
    }
    line.append("\r\n", 2);
    return line;
}

// A name in `dir` starting with `prefix` and `stamp` that no file has yet.
QString freshName(const QDir& dir, const QString& prefix, const QString& stamp) {
    QString name = prefix + stamp + QStringLiteral(".mes");
    for (int n = 2; dir.exists(name); ++n)
        name = prefix + stamp + QStringLiteral("-%1.mes").arg(n);
    return dir.filePath(name);
}

QString keptNameIn(const QDir& dir, const QString& activePath) {
    const QString stamp = QFileInfo(activePath).completeBaseName().mid(ActivePrefix.size());
    return freshName(dir, KeptPrefix, stamp);
}

QString keptNameFor(const QString& activePath) {
    return keptNameIn(QFileInfo(activePath).absoluteDir(), activePath);
}

// A lock written by a program that died before it put its process id in (or on a full disk) names
// no owner: nobody can hold it. A lock younger than a few seconds may still be being written.
bool lockNamesNoOwner(const QString& lockPath) {
    const QFileInfo info(lockPath);
    if (!info.exists())
        return false;
    QLockFile probe(lockPath);
    qint64 pid = 0;
    QString host, app;
    if (probe.getLockInfo(&pid, &host, &app) && pid > 0)
        return false;
    return info.lastModified().secsTo(QDateTime::currentDateTime()) >= 3;
}

// Why nothing can be made in `dir`, with the system's reason where it tells one; empty when
// something can.
QString folderProblem(const QString& dir) {
    const QString shown = QDir::toNativeSeparators(dir);
#ifdef Q_OS_UNIX
    if (::access(QFile::encodeName(dir).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("the folder %1 cannot be written: %2")
            .arg(shown, qt_error_string(errno));
#else
    if (!QFileInfo(dir).isWritable())
        return QStringLiteral("the folder %1 cannot be written").arg(shown);
#endif
    return {};
}

// Takes the journal's lock when no running program holds it.
bool takeAbandonedLock(QLockFile& lock, const QString& lockPath) {
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return true;
    if (!lockNamesNoOwner(lockPath) || !QFile::remove(lockPath))
        return false;
    return lock.tryLock(0);
}
} // namespace

RecordingJournal::RecordingJournal(const QString& listDir, QStringList headerCells)
    : listDir_(unsavedDir(listDir)), header_(std::move(headerCells)) {}

QString RecordingJournal::unsavedDir(const QString& listDir) {
    return QDir(listDir).filePath(QStringLiteral("unsaved"));
}

RecordingJournal::~RecordingJournal() {
    keep();
}

bool RecordingJournal::start(const QDateTime& now) {
    QDir dir(listDir_);
    if (!dir.exists() && !QDir().mkpath(listDir_)) {
        error_ = QStringLiteral("The folder %1 cannot be created.")
                     .arg(QDir::toNativeSeparators(listDir_));
        return false;
    }
    const QString path =
        freshName(dir, ActivePrefix, now.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    lock_ = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    lock_->setStaleLockTime(0);
    lock_->tryLock(0);
    file_.setFileName(path);
    // Unbuffered: a row is on its way to the disk when append() returns, and a row that failed
    // half-way can be taken back.
    const QByteArray header = lineOf(header_);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) ||
        file_.write(header) != header.size()) {
        error_ = QStringLiteral("%1 cannot be written: %2")
                     .arg(QDir::toNativeSeparators(path), file_.errorString());
        close();
        QFile::remove(path); // half a header holds no rows
        return false;
    }
    return true;
}

bool RecordingJournal::stop(const QString& why) {
    error_ = QStringLiteral("%1 cannot be written: %2")
                 .arg(QDir::toNativeSeparators(file_.fileName()), why);
    // The file is closed but keeps its name and its lock: keep() or discard() still decide.
    file_.close();
    return false;
}

bool RecordingJournal::append(const QStringList& cells, const QDateTime& now) {
    if (failed())
        return false; // a later row after a lost one would pass for the one that follows it
    if (!file_.isOpen() && !start(now))
        return false;
    const QByteArray line = lineOf(cells);
    const qint64 before = file_.size();
    // A write cut short is tried again for the rest, which fails with the system's reason.
    qint64 written = 0;
    for (qint64 n = 0; written < line.size(); written += n)
        if ((n = file_.write(line.constData() + written, line.size() - written)) <= 0)
            break;
    if (written != line.size()) {
        const QString why = file_.errorString();
        file_.resize(before);
        return stop(why);
    }
    ++unsavedRows_;
    return true;
}

void RecordingJournal::close() {
    if (file_.isOpen())
        file_.close();
    lock_.reset();
}

void RecordingJournal::discard() {
    const QString path = file_.fileName();
    close();
    if (!path.isEmpty())
        QFile::remove(path);
    file_.setFileName(QString());
    unsavedRows_ = 0;
    error_.clear();
}

QString RecordingJournal::keep() {
    const QString path = file_.fileName();
    if (path.isEmpty())
        return {};
    close();
    file_.setFileName(QString());
    if (unsavedRows_ == 0) {
        QFile::remove(path);
        return {};
    }
    unsavedRows_ = 0;
    const QString kept = keptNameFor(path);
    return QFile::rename(path, kept) ? kept : path;
}

RecordingJournal::Recovery RecordingJournal::recoverAbandoned(const QString& listDir,
                                                              const QString& keepListDir) {
    Recovery recovery;
    const QDir target(unsavedDir(keepListDir.isEmpty() ? listDir : keepListDir));
    for (const QDir& dir : {QDir(unsavedDir(listDir)), QDir(listDir)}) {
        const QStringList names =
            dir.entryList({ActivePrefix + QStringLiteral("*.mes")}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            const QString path = dir.filePath(name);
            const QString lockPath = path + QStringLiteral(".lock");
            QLockFile lock(lockPath);
            if (!takeAbandonedLock(lock, lockPath)) {
                // A running program still records into it; or nobody does, and its lock can
                // neither be made nor cleared in that folder.
                const QString problem = folderProblem(dir.path());
                if (problem.isEmpty() && lock.error() == QLockFile::LockFailedError &&
                    !lockNamesNoOwner(lockPath))
                    continue;
                recovery.failed.append({path, problem.isEmpty()
                                                  ? QStringLiteral("its lock cannot be taken")
                                                  : problem});
                continue;
            }
            if (!target.exists() && !QDir().mkpath(target.path())) {
                recovery.failed.append({path, QStringLiteral("the folder %1 cannot be created")
                                                  .arg(QDir::toNativeSeparators(target.path()))});
                continue;
            }
            const QString kept = keptNameIn(target, path);
            QFile journal(path);
            if (journal.rename(kept))
                recovery.kept << kept;
            else
                recovery.failed.append({path, journal.errorString()});
            lock.unlock();
        }
    }
    return recovery;
}
