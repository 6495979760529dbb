#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

namespace {
// Small writes (a PDF engine writes an object at a time) are gathered into blocks of this size.
constexpr qint64 BlockBytes = 256 * 1024;
} // namespace

SafeFile::SafeFile(const QString& path, QObject* parent) : QIODevice(parent), path_(path) {}

SafeFile::~SafeFile() {
    if (isOpen())
        cancelWriting();
}

bool SafeFile::fail(const QString& reason) {
    failed_ = true;
    reason_ = reason;
    setErrorString(
        QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(path_), reason));
    // Nothing more will be written: the temporary file goes at once, whether or not the caller
    // gets round to cancelling.
    pending_.clear();
    closeHandle();
    removeTemporary();
    return false;
}

bool SafeFile::beginOpening(OpenMode mode) {
    if (isOpen() || !(mode & QIODevice::WriteOnly) || (mode & QIODevice::ReadOnly)) {
        setErrorString(QStringLiteral("%1 is opened for writing only, and once")
                           .arg(QDir::toNativeSeparators(path_)));
        return false;
    }
    failed_ = false;
    readerGone_ = false;
    reason_.clear();
    pending_.clear();
    return true;
}

qint64 SafeFile::readData(char*, qint64) {
    return -1;
}

qint64 SafeFile::writeData(const char* data, qint64 size) {
    if (failed_)
        return -1;
    if (pending_.size() + size > BlockBytes) {
        if (!flushPending())
            return -1;
        // A large block goes out as it is, without a copy.
        if (size >= BlockBytes)
            return writeOut(data, size) ? size : -1;
    }
    pending_.append(data, size);
    return size;
}

bool SafeFile::flushPending() {
    if (pending_.isEmpty())
        return !failed_;
    const bool written = writeOut(pending_.constData(), pending_.size());
    pending_.clear();
    return written;
}

void SafeFile::cancelWriting() {
    pending_.clear();
    closeHandle();
    removeTemporary();
    if (isOpen())
        QIODevice::close();
}

SafeFile::Outcome SafeFile::save(const QString& path, const QByteArray& bytes) {
    SafeFile file(path);
    Outcome outcome;
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
        outcome.ok = true;
        return outcome;
    }
    file.cancelWriting();
    outcome.readerGone = file.readerGone();
    outcome.error = file.errorString();
    return outcome;
}

#ifdef Q_OS_UNIX

namespace {

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// Names of a stream this process (or another) already has open: reopening them reaches that
// stream, whatever kind of file is behind it, so they are never replaced.
bool namesOpenStream(const QByteArray& path) {
    return path.startsWith("/proc/") || path.startsWith("/dev/fd/") || path == "/dev/stdout" ||
           path == "/dev/stderr";
}

struct LinkEnd {
    QByteArray path; // the last name of the chain of links: what is written
    bool stream = false;
    int error = 0;
};

// Follows symbolic links one by one, also to a name that does not exist yet (a link made ahead
// of the file it points at), so that the file is written where the link points.
LinkEnd followLinks(QByteArray path) {
    LinkEnd end;
    end.stream = namesOpenStream(path);
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            end.path = path;
            return end;
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer);
        if (n < 0 || n == ssize_t(sizeof buffer)) {
            end.error = n < 0 ? errno : ENAMETOOLONG;
            return end;
        }
        QByteArray next(buffer, n);
        if (!next.startsWith('/'))
            next = (path.contains('/') ? folderOf(path) + '/' : QByteArray()) + next;
        path = next;
        end.stream = end.stream || namesOpenStream(path);
    }
    end.error = ELOOP;
    return end;
}

// A pipe whose reader has gone answers a write with SIGPIPE, which ends the program unless it is
// ignored. The window program does not ignore it, so writes into a pipe keep the signal to this
// thread and take it back: the write fails with EPIPE and is told like any other failure.
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~PipeSignalHeld() {
        sigset_t pending;
        sigpending(&pending);
        if (!alreadyPending_ && sigismember(&pending, SIGPIPE) == 1) {
#ifdef Q_OS_MACOS
            int taken = 0;
            sigwait(&pipe_, &taken);
#else
            const timespec now{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
            }
#endif
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t pipe_;
    sigset_t old_;
    bool alreadyPending_ = false;
};

} // namespace

bool SafeFile::failWithSystemError(int error) {
    readerGone_ = error == EPIPE;
    return fail(qt_error_string(error));
}

bool SafeFile::open(OpenMode mode) {
    if (!beginOpening(mode))
        return false;
    temporary_.clear();

    const QByteArray given = QFile::encodeName(path_);
    if (given.isEmpty())
        return failWithSystemError(ENOENT);
    struct stat st;
    const bool exists = ::stat(given.constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        return failWithSystemError(errno);
    const LinkEnd link = followLinks(given);
    if (link.error != 0)
        return failWithSystemError(link.error);
    if (exists && S_ISDIR(st.st_mode))
        return failWithSystemError(EISDIR);

    if (exists && (!S_ISREG(st.st_mode) || link.stream)) {
        // Appending: behind /dev/stdout may be a file the shell opened with `>>`.
        do {
            fd_ = ::open(given.constData(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0)
            return failWithSystemError(errno);
        target_ = path_;
        return QIODevice::open(QIODevice::WriteOnly);
    }

    if (exists && ::access(link.path.constData(), W_OK) != 0)
        return failWithSystemError(errno); // a file its owner made read-only is not replaced
    const QByteArray folder = folderOf(link.path);
    struct stat folderStat;
    if (::stat(folder.constData(), &folderStat) != 0 && errno == ENOENT)
        return fail(QStringLiteral("the folder %1 does not exist")
                        .arg(QDir::toNativeSeparators(QFile::decodeName(folder))));
    target_ = QFile::decodeName(link.path);
    // Hidden, and short enough to be a name wherever the target's name is one.
    const QByteArray stem = folder + "/." + nameOf(link.path).left(200) + '-';
    for (int attempt = 0; fd_ < 0; ++attempt) {
        const QByteArray candidate =
            stem + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        // 0666 less the user's umask, as any new file; an old file's mode is copied below.
        fd_ = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            temporary_ = QFile::decodeName(candidate);
        else if ((errno != EEXIST && errno != EINTR) || attempt == 100)
            return failWithSystemError(errno);
    }
    if (exists) {
        ::fchmod(fd_, st.st_mode & 07777);
        // Root replacing a user's file leaves it the user's; others keep at least the group
        // when they may.
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0 && ::fchown(fd_, uid_t(-1), st.st_gid) != 0)
            ::fchmod(fd_, st.st_mode & 0777);
    }
    return QIODevice::open(QIODevice::WriteOnly);
}

bool SafeFile::writeOut(const char* data, qint64 size) {
    if (failed_)
        return false;
    if (fd_ < 0)
        return fail(QStringLiteral("it is not open"));
    std::optional<PipeSignalHeld> held;
    if (temporary_.isEmpty())
        held.emplace();
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size_t(qMin<qint64>(size, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failWithSystemError(n < 0 ? errno : EIO);
        data += n;
        size -= n;
    }
    return true;
}

bool SafeFile::commit() {
    if (!isOpen())
        return failed_ ? false : fail(QStringLiteral("it is not open"));
    bool ok = flushPending();
    // A device or a pipe has nothing to sync.
    if (ok && ::fsync(fd_) != 0 &&
        (!temporary_.isEmpty() || (errno != EINVAL && errno != EROFS && errno != ENOTSUP)))
        ok = failWithSystemError(errno);
    if (ok) {
        const int closed = ::close(fd_);
        const int closeError = errno;
        fd_ = -1;
        if (closed != 0 && closeError != EINTR)
            ok = failWithSystemError(closeError);
    }
    if (ok && !temporary_.isEmpty()) {
        if (::rename(QFile::encodeName(temporary_).constData(),
                     QFile::encodeName(target_).constData()) != 0) {
            ok = failWithSystemError(errno);
        } else {
            temporary_.clear();
            // The new name itself survives a power cut only once its folder is synced.
            const int dir =
                ::open(folderOf(QFile::encodeName(target_)).constData(), O_RDONLY | O_CLOEXEC);
            if (dir >= 0) {
                ::fsync(dir);
                ::close(dir);
            }
        }
    }
    QIODevice::close();
    return ok;
}

void SafeFile::closeHandle() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void SafeFile::removeTemporary() {
    if (!temporary_.isEmpty())
        ::unlink(QFile::encodeName(temporary_).constData());
    temporary_.clear();
}

#else // Windows and other systems: Qt's own save file, with MoveFileEx-like replacement

bool SafeFile::failWithSystemError(int) {
    return fail(file_ ? file_->errorString() : QStringLiteral("unknown error"));
}

bool SafeFile::open(OpenMode mode) {
    if (!beginOpening(mode))
        return false;
    const QFileInfo info(path_);
    if (info.isDir())
        return fail(QStringLiteral("it is a folder"));
    if (!info.absoluteDir().exists())
        return fail(QStringLiteral("the folder %1 does not exist")
                        .arg(QDir::toNativeSeparators(info.absolutePath())));
    // A device name ("NUL", "COM3") is written into; a file is replaced once written.
    if (info.exists() && !info.isFile())
        file_ = std::make_unique<QFile>(path_);
    else
        file_ = std::make_unique<QSaveFile>(path_);
    target_ = path_;
    if (!file_->open(QIODevice::WriteOnly))
        return failWithSystemError(0);
    return QIODevice::open(QIODevice::WriteOnly);
}

bool SafeFile::writeOut(const char* data, qint64 size) {
    if (failed_)
        return false;
    if (!file_ || file_->write(data, size) != size)
        return failWithSystemError(0);
    return true;
}

bool SafeFile::commit() {
    if (!isOpen())
        return failed_ ? false : fail(QStringLiteral("it is not open"));
    bool ok = flushPending();
    if (auto* save = qobject_cast<QSaveFile*>(file_.get())) {
        // Flushed to the disk, then moved over the old name in one step.
        if (ok && !save->commit())
            ok = failWithSystemError(0);
    } else if (ok && !file_->flush()) {
        ok = failWithSystemError(0);
    }
    closeHandle();
    QIODevice::close();
    return ok;
}

void SafeFile::closeHandle() {
    if (auto* save = qobject_cast<QSaveFile*>(file_.get()))
        save->cancelWriting();
    else if (file_)
        file_->close();
    file_.reset();
}

void SafeFile::removeTemporary() {
    // QSaveFile removes its own temporary file when cancelled or destroyed.
}

#endif
