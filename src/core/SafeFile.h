#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

class QFileDevice;

// A file written in one go, so that a failure never leaves half a file where a whole one was.
//
// A new file, or an existing regular file, is written to a temporary file beside it, flushed and
// synced to the disk, and only then renamed over the old name; the old file's permissions (and,
// where the system allows, its owner) carry over. A failure at any step removes the temporary
// file and leaves the old file as it was. A symbolic link is followed: what it points at is
// written, and the link stays.
//
// A name that exists and is not a regular file (a device such as /dev/null, a FIFO, a socket) or
// that stands for a stream already open (/dev/stdout, /proc/self/fd/N) is written into as it is:
// never renamed over and never deleted. A write error there is still an error.
//
// Writes are collected and handed to the system in large blocks; the first failing one ends the
// writing, and commit() says so. errorString() then names the file and the system's reason:
// "/home/ann/site.pdf could not be written: No space left on device".
class SafeFile : public QIODevice {
    Q_OBJECT
public:
    explicit SafeFile(const QString& path, QObject* parent = nullptr);
    ~SafeFile() override; // an uncommitted write is cancelled
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // WriteOnly (Text and Unbuffered are ignored): prepares the temporary file, or opens the
    // device. False with errorString() set when that is not possible.
    bool open(OpenMode mode = QIODevice::WriteOnly) override;
    // Everything written reaches the disk (or the device), then the file takes the name.
    bool commit();
    // Drops what was written: the temporary file goes, the old file stays.
    void cancelWriting();
    // Closing without commit() is cancelling.
    void close() override { cancelWriting(); }

    QString path() const { return path_; }
    // The system's reason for the failure, e.g. "No space left on device"; empty when none.
    QString reason() const { return reason_; }
    // The target is a pipe whose reader has gone (`| head`): nothing more can be written, and
    // for a command line that is the normal end of a pipeline rather than an error.
    bool readerGone() const { return readerGone_; }
    bool isSequential() const override { return true; }

    struct Outcome {
        bool ok = false;
        bool readerGone = false;
        QString error; // errorString() of the failure
    };
    // Open, write `bytes`, commit.
    static Outcome save(const QString& path, const QByteArray& bytes);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(const QString& reason);
    // Refuses a second opening or one for reading, and forgets an earlier failure.
    bool beginOpening(OpenMode mode);
    bool failWithSystemError(int error);
    bool writeOut(const char* data, qint64 size);
    bool flushPending();
    void closeHandle();
    void removeTemporary();

    QString path_;
    QString target_;    // where the bytes go in the end (the link's target for a link)
    QString temporary_; // empty when writing straight into the target
    QByteArray pending_;
    QString reason_;
    bool readerGone_ = false;
    bool failed_ = false;
#ifdef Q_OS_UNIX
    int fd_ = -1;
#else
    std::unique_ptr<QFileDevice> file_;
#endif
};
