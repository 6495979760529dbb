#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Where a command's rows go: a file, or standard output when no file is named. A file is created
// only when the first bytes are written, so a run that records nothing leaves no empty file
// behind; every write is flushed at once, so what is in the file is complete at any moment.
class RowOutput {
public:
    explicit RowOutput(QString path) : path_(std::move(path)) {}

    bool toStdout() const { return path_.isEmpty(); }
    QString path() const { return path_; }
    // What can be told before anything is written: the folder is missing, or the file is not
    // writable. Empty when nothing speaks against writing.
    QString precheck() const;
    bool write(const QByteArray& bytes);
    bool started() const { return file_.isOpen(); }
    void close();
    QString error() const { return error_; }
    // The last write failed because standard output's reader had gone: not an error of the run.
    bool readerGone() const { return readerGone_; }

private:
    QString path_;
    QFile file_;
    QString error_;
    bool readerGone_ = false;
};
