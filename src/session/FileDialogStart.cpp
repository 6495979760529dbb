#include "FileDialogStart.h"

#include <QDir>
#include <QFileInfo>

namespace {
bool isFolder(const QString& path) {
    return !path.isEmpty() && QDir::isAbsolutePath(path) && QFileInfo(path).isDir();
}
} // namespace

QString FileDialogStart::path(const QString& suggested, const QString& lastFolder,
                              const QString& documents, const QString& home) {
    if (QDir::isAbsolutePath(suggested))
        return suggested;
    QString folder = home;
    if (isFolder(lastFolder))
        folder = lastFolder;
    else if (isFolder(documents))
        folder = documents;
    if (suggested.isEmpty())
        return QDir::cleanPath(folder);
    // A name with a folder of its own ("List/x.tlg") would start wherever the program runs.
    return QDir(folder).filePath(QFileInfo(suggested).fileName());
}
