#include "RowOutput.h"

#include "StandardOutput.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

QString RowOutput::precheck() const {
    if (toStdout())
        return {};
    const QFileInfo info(path_);
    if (!info.absoluteDir().exists())
        return QStringLiteral("the folder %1 does not exist")
            .arg(QDir::toNativeSeparators(info.absolutePath()));
    if (info.isDir())
        return QStringLiteral("%1 is a folder").arg(QDir::toNativeSeparators(path_));
    if (info.exists() ? !info.isWritable() : !QFileInfo(info.absolutePath()).isWritable())
        return QStringLiteral("%1 cannot be written").arg(QDir::toNativeSeparators(path_));
    return {};
}

bool RowOutput::write(const QByteArray& bytes) {
    if (!file_.isOpen()) {
        const bool opened = toStdout() ? file_.open(stdout, QIODevice::WriteOnly)
                                       : (file_.setFileName(path_),
                                          file_.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (!opened) {
            error_ = QStringLiteral("%1 cannot be written: %2")
                         .arg(toStdout() ? QStringLiteral("standard output")
                                         : QDir::toNativeSeparators(path_),
                              file_.errorString());
            return false;
        }
    }
    if (file_.write(bytes) != bytes.size() || !file_.flush()) {
        readerGone_ = toStdout() && StandardOutput::readerGone();
        error_ = QStringLiteral("%1 could not be written: %2")
                     .arg(toStdout() ? QStringLiteral("standard output")
                                     : QDir::toNativeSeparators(path_),
                          file_.errorString());
        return false;
    }
    return true;
}

void RowOutput::close() {
    if (file_.isOpen())
        file_.close();
}
