#include "RecordingJournal.h"

#include <QDir>
#include <QFileInfo>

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
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append) || file_.write(lineOf(header_)) < 0 ||
        !file_.flush()) {
        error_ = QStringLiteral("%1 cannot be written: %2")
                     .arg(QDir::toNativeSeparators(path), file_.errorString());
        close();
        return false;
    }
    return true;
}

bool RecordingJournal::append(const QStringList& cells, const QDateTime& now) {
    if (!file_.isOpen() && !start(now))
        return false;
    const QByteArray line = lineOf(cells);
    if (file_.write(line) != line.size() || !file_.flush()) {
        error_ = QStringLiteral("%1 cannot be written: %2")
                     .arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString());
        return false;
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

QStringList RecordingJournal::recoverAbandoned(const QString& listDir, const QString& keepListDir) {
    QStringList recovered;
    const QDir target(unsavedDir(keepListDir.isEmpty() ? listDir : keepListDir));
    for (const QDir& dir : {QDir(unsavedDir(listDir)), QDir(listDir)}) {
        const QStringList names =
            dir.entryList({ActivePrefix + QStringLiteral("*.mes")}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            const QString path = dir.filePath(name);
            const QString lockPath = path + QStringLiteral(".lock");
            QLockFile lock(lockPath);
            if (!takeAbandonedLock(lock, lockPath))
                continue; // a running program is still recording into it
            if (!target.exists() && !QDir().mkpath(target.path()))
                continue;
            const QString kept = keptNameIn(target, path);
            if (QFile::rename(path, kept))
                recovered << kept;
            lock.unlock();
        }
    }
    return recovered;
}
