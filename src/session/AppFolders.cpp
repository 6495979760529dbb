#include "AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

AppFolders AppFolders::locate(const QString& executableDir, const QString& userDataDir,
                              const QString& binToDocs) {
    const QDir exe(executableDir);
    const QString docs = QDir::cleanPath(exe.filePath(binToDocs));
    AppFolders folders;
    // A build tree has no documentation folder beside it; an installed program always has one
    // (a Debian system that leaves out documentation still keeps the folder for "copyright").
    if (binToDocs.isEmpty() || !QFileInfo(docs).isDir() || userDataDir.isEmpty()) {
        folders.dataDir = exe.path();
        folders.manualDir = exe.filePath(QStringLiteral("manual"));
        return folders;
    }
    folders.dataDir = userDataDir;
    folders.manualDir = docs;
    if (QFileInfo(exe.filePath(QStringLiteral("List"))).isDir())
        folders.earlierDataDir = exe.path();
    return folders;
}

AppFolders AppFolders::forThisProgram() {
    return locate(QCoreApplication::applicationDirPath(),
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                  QStringLiteral(TARNWELL_BIN_TO_DOCS));
}

QString AppFolders::manualFileIn(const QString& manualDir) {
    return QDir(manualDir).filePath(QStringLiteral("Manual.pdf"));
}

QString AppFolders::manualFile() const {
    return manualFileIn(manualDir);
}
