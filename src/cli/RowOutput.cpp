#include "RowOutput.h"

#include "StandardOutput.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

QString RowOutput::precheck(bool whole) const {
    if (toStdout())
        return {};
    const QFileInfo info(path_);
    if (!info.absoluteDir().exists())
        return QStringLiteral("the folder %1 does not exist")
            .arg(QDir::toNativeSeparators(info.absolutePath()));
    if (info.isDir())
        return QStringLiteral("%1 is a folder").arg(QDir::toNativeSeparators(path_));
    // A new file, and one replaced as a whole, come into being in the folder (of the file a
    // link points at).
    const bool inFolder = !info.exists() || (whole && info.isFile());
    const QString canonical = info.exists() ? info.canonicalFilePath() : QString();
    const QFileInfo real(canonical.isEmpty() ? path_ : canonical);
    if ((info.exists() && !info.isWritable()) ||
        (inFolder && !QFileInfo(real.absolutePath()).isWritable()))
        return QStringLiteral("%1 cannot be written").arg(QDir::toNativeSeparators(path_));
    return {};
}

bool RowOutput::write(const QByteArray& bytes) {
    if (!file_.isOpen()) {
        // A file unbuffered: a row is on its way to the disk once write() returns, and a failed
        // one can be taken back.
        const bool opened =
            toStdout()
                ? file_.open(stdout, QIODevice::WriteOnly)
                : (file_.setFileName(path_),
                   file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
        if (!opened) {
            error_ = QStringLiteral("%1 cannot be written: %2")
                         .arg(toStdout() ? QStringLiteral("standard output")
                                         : QDir::toNativeSeparators(path_),
                              file_.errorString());
            return false;
        }
    }
    const qint64 before = toStdout() ? -1 : file_.size();
    // A write cut short (the disk filled up half-way) is tried again for the rest, which fails
    // with the system's reason.
    qint64 written = 0;
    for (qint64 n = 0; written < bytes.size(); written += n)
        if ((n = file_.write(bytes.constData() + written, bytes.size() - written)) <= 0)
            break;
    if (written != bytes.size() || !file_.flush()) {
        readerGone_ = toStdout() && StandardOutput::readerGone();
        error_ = QStringLiteral("%1 could not be written: %2")
                     .arg(toStdout() ? QStringLiteral("standard output")
                                     : QDir::toNativeSeparators(path_),
                          file_.errorString());
        // Half a row would read as a row of its own: the file ends with the last whole one.
        if (before >= 0 && QFileInfo(path_).isFile())
            file_.resize(before);
        return false;
    }
    return true;
}

void RowOutput::close() {
    if (file_.isOpen())
        file_.close();
}

SafeFile::Outcome RowOutput::writeWhole(const QString& path, const QByteArray& bytes) {
    if (!path.isEmpty())
        return SafeFile::save(path, bytes);
    RowOutput out({});
    SafeFile::Outcome outcome;
    outcome.ok = out.write(bytes);
    outcome.readerGone = out.readerGone();
    outcome.error = out.error();
    return outcome;
}
