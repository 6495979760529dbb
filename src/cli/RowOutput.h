#pragma once

#include "SafeFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Where a command's rows go: a file, or standard output when no file is named. A file is created
// only when the first bytes are written, so a run that records nothing leaves no empty file
// behind; every write goes to the file at once, so what is in the file is complete at any moment.
// A write that fails is taken back from a regular file, which so ends with the last whole row.
//
// What a command has whole before it writes (a downloaded set, a spectrum, a report) goes out
// with writeWhole() instead: a file through SafeFile, replaced only once written completely.
class RowOutput {
public:
    explicit RowOutput(QString path) : path_(std::move(path)) {}

    bool toStdout() const { return path_.isEmpty(); }
    QString path() const { return path_; }
    // What can be told before anything is written: the folder is missing, or the file is not
    // writable. Empty when nothing speaks against writing. `whole`: the file is written with
    // writeWhole(), which also needs to write in its folder unless it is a device or a pipe.
    QString precheck(bool whole = false) const;
    bool write(const QByteArray& bytes);
    bool started() const { return file_.isOpen(); }
    void close();
    QString error() const { return error_; }
    // The last write failed because standard output's reader had gone: not an error of the run.
    bool readerGone() const { return readerGone_; }

    // All of `bytes` to standard output (an empty path) or to the file.
    static SafeFile::Outcome writeWhole(const QString& path, const QByteArray& bytes);

private:
    QString path_;
    QFile file_;
    QString error_;
    bool readerGone_ = false;
};
