#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

// A folder this process cannot write in, for as long as this object lives: mode 0555, and for
// root, who writes in any folder whatever its mode, also the immutable flag where the file system
// has one. skipReason() tells when neither is possible here.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : path_(QFile::encodeName(path)) {
        ::chmod(path_.constData(), 0555);
        if (::access(path_.constData(), W_OK) == 0 && !setImmutable(true))
            skip_ = QStringLiteral("this user may write in any folder, and the folder cannot be "
                                   "made immutable here");
    }
    ~ReadOnlyFolder() {
        if (immutable_)
            setImmutable(false);
        ::chmod(path_.constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    QString skipReason() const { return skip_; }

private:
    bool setImmutable(bool on) {
#ifdef Q_OS_LINUX
        const int fd = ::open(path_.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        immutable_ = on && done;
        return done;
#else
        Q_UNUSED(on);
        return false;
#endif
    }

    QByteArray path_;
    QString skip_;
    bool immutable_ = false;
};
