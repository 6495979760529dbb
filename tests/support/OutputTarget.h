#pragma once

#include "ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

// An output of one kind a user may name (with -o, or in a save dialog), made in a folder of its
// own, and the checks that a write into it kept to the rules: a file is replaced only whole and
// keeps its mode, a link stays a link, a failure leaves the old file byte for byte and no
// temporary file beside it, a device or a FIFO stays what it is.
class OutputTarget {
public:
    enum class Kind {
        NewFile,
        RegularFile,    // an earlier file of mode 0640
        Symlink,        // a link to an earlier file
        Fifo,           // with a reader
        NullDevice,     // takes everything
        ReadOnlyFolder, // an earlier file in a folder that cannot be written
        FullDevice,     // a device that answers every write with "No space left on device"
        FileSizeLimit,  // an earlier file, and a limit on file size smaller than the output
    };
    // The limit of Kind::FileSizeLimit: less than anything the tests write.
    static constexpr rlim_t SizeLimit = 1024;
    static inline const QByteArray OldBytes = QByteArrayLiteral("an earlier file\r\n");

    OutputTarget(Kind kind, const QString& name) : kind_(kind), name_(name) {
        QDir top(dir_.path());
        folder_ = dir_.path();
        path_ = top.filePath(name);
        switch (kind) {
        case Kind::NewFile:
            break;
        case Kind::RegularFile:
        case Kind::FileSizeLimit:
            writeOld(path_, 0640);
            break;
        case Kind::Symlink: {
            const QString real = QStringLiteral("real-") + name;
            realPath_ = top.filePath(real);
            writeOld(realPath_, 0644);
            QFile::link(real, path_); // relative, as a user makes one
            break;
        }
        case Kind::Fifo:
            ::mkfifo(native(path_).constData(), 0644);
            // The reader is there before any writer comes; it reads until the writer closes, or
            // until it is told to stop (a writer that replaced the FIFO never comes).
            readEnd_ = ::open(native(path_).constData(), O_RDONLY | O_NONBLOCK);
            reader_ = std::thread([this] {
                char buffer[65536];
                while (readEnd_ >= 0 && !stop_) {
                    pollfd ready{readEnd_, POLLIN, 0};
                    if (::poll(&ready, 1, 50) <= 0)
                        continue;
                    const ssize_t n = ::read(readEnd_, buffer, sizeof buffer);
                    if (n > 0)
                        received_.append(buffer, n);
                    else if (n == 0)
                        break; // the writer has closed it
                }
                done_ = true;
            });
            break;
        case Kind::NullDevice:
        case Kind::FullDevice:
            // Our own node where root may make one, so that nothing of the system's is at stake.
            if (::mknod(native(path_).constData(), S_IFCHR | 0666,
                        makedev(1, kind == Kind::NullDevice ? 3 : 7)) != 0) {
                path_ = kind == Kind::NullDevice ? QStringLiteral("/dev/null")
                                                 : QStringLiteral("/dev/full");
                folder_.clear();
            }
            break;
        case Kind::ReadOnlyFolder:
            folder_ = top.filePath(QStringLiteral("closed"));
            top.mkdir(QStringLiteral("closed"));
            path_ = QDir(folder_).filePath(name);
            writeOld(path_, 0644);
            closed_ = std::make_unique<ReadOnlyFolder>(folder_);
            skip_ = closed_->skipReason();
            break;
        }
        listed_ = listing();
    }

    ~OutputTarget() {
        if (reader_.joinable()) {
            stop_ = true;
            reader_.join();
        }
        if (readEnd_ >= 0)
            ::close(readEnd_);
    }
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    // Why this kind cannot be made here; empty when it can.
    QString skipReason() const { return skip_; }
    // The name given to the writer.
    QString path() const { return path_; }
    bool mustFail() const {
        return kind_ == Kind::ReadOnlyFolder || kind_ == Kind::FullDevice ||
               kind_ == Kind::FileSizeLimit;
    }
    // The system's reason a failed write must tell.
    QString failureReason() const {
        switch (kind_) {
        case Kind::FullDevice:
            return QStringLiteral("No space left on device");
        case Kind::FileSizeLimit:
            return QStringLiteral("File too large");
        default:
            return {};
        }
    }

    // For the process that writes, after fork() and before it writes: the file size limit of
    // Kind::FileSizeLimit, with SIGXFSZ ignored so that a write past it fails instead of ending
    // the process. The disposition and the limit carry over exec().
    void applyLimits() const {
        if (kind_ == Kind::FileSizeLimit)
            limitFileSize();
    }
    static void limitFileSize() {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{SizeLimit, SizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }

    // What reached the target after a write that succeeded.
    QByteArray written() {
        if (kind_ == Kind::Fifo) {
            for (int waited = 0; !done_ && waited < 10000; waited += 50)
                ::usleep(50 * 1000);
            stop_ = true;
            reader_.join();
            return received_;
        }
        return contentOf(realPath_.isEmpty() ? path_ : realPath_);
    }

    // After the writer has ended: empty when the target is as the rules want it, else what is not.
    QString problemAfter(bool succeeded) const {
        QString problems;
        const auto require = [&problems](bool ok, const QString& what) {
            if (!ok)
                problems += what + QStringLiteral("; ");
        };
        require(succeeded == !mustFail(),
                succeeded ? QStringLiteral("the write succeeded") : QStringLiteral("it failed"));
        require(listing() == listed_ + (kind_ == Kind::NewFile && succeeded ? QStringList{name_}
                                                                            : QStringList()),
                QStringLiteral("the folder holds ") + listing().join(QLatin1Char(' ')));
        struct stat st {};
        const int lstatResult = ::lstat(native(path_).constData(), &st);
        switch (kind_) {
        case Kind::NewFile:
            require(!succeeded || (lstatResult == 0 && S_ISREG(st.st_mode)),
                    QStringLiteral("no file"));
            break;
        case Kind::RegularFile:
            require(S_ISREG(st.st_mode) && (st.st_mode & 07777) == 0640,
                    QStringLiteral("mode %1").arg(st.st_mode, 0, 8));
            require(contentOf(path_) != OldBytes, QStringLiteral("the old content is still there"));
            break;
        case Kind::Symlink: {
            const QString real = QFileInfo(path_).symLinkTarget();
            require(S_ISLNK(st.st_mode) && real == realPath_, QStringLiteral("the link is gone"));
            require(contentOf(realPath_) != OldBytes,
                    QStringLiteral("the link's target was not written"));
            break;
        }
        case Kind::Fifo:
            require(S_ISFIFO(st.st_mode), QStringLiteral("no longer a FIFO"));
            break;
        case Kind::NullDevice:
        case Kind::FullDevice:
            require(S_ISCHR(st.st_mode), QStringLiteral("no longer a character device"));
            break;
        case Kind::ReadOnlyFolder:
        case Kind::FileSizeLimit:
            require(contentOf(path_) == OldBytes, QStringLiteral("the old file changed"));
            break;
        }
        return problems;
    }

private:
    static QByteArray native(const QString& path) { return QFile::encodeName(path); }
    static QByteArray contentOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeOld(const QString& path, mode_t mode) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(OldBytes);
        file.close();
        ::chmod(native(path).constData(), mode);
    }
    // Every name in the target's folder, hidden ones included; empty for the system's devices.
    QStringList listing() const {
        if (folder_.isEmpty())
            return {};
        QStringList names = QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                    QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    Kind kind_;
    QString name_;
    QTemporaryDir dir_;
    QString folder_; // where the target's name is; empty for /dev/null and /dev/full
    QString path_;
    QString realPath_; // for a link: the file it points at
    QStringList listed_;
    QString skip_;
    std::unique_ptr<ReadOnlyFolder> closed_;
    int readEnd_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> done_ = false;
    QByteArray received_;
};
