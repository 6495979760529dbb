#include "MediumLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

QStringList namesOf(QStringView relative) {
    QStringList names;
    for (const QStringView name : relative.tokenize(u'\\', Qt::SkipEmptyParts)) {
        for (const QStringView part : name.tokenize(u'/', Qt::SkipEmptyParts))
            names.append(part.toString());
    }
    return names;
}

// The entries of a folder that carry a name, the exact spelling first and then every spelling that
// differs only in case, in name order so that the choice does not depend on the file system.
QFileInfoList matching(const QString& folder, const QString& name, QDir::Filters filters) {
    QFileInfoList exact;
    QFileInfoList other;
    const QFileInfoList entries = QDir(folder).entryInfoList(filters, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName() == name)
            exact.append(entry);
        else if (entry.fileName().compare(name, Qt::CaseInsensitive) == 0)
            other.append(entry);
    }
    return exact + other;
}

// A regular file once every link is followed. A link to a named pipe, a socket or a device passes
// QDir::Files, and opening a pipe to read a picture from it would block the menu for good.
bool isRegularFile(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
#else
    return QFileInfo(path).isFile();
#endif
}

} // namespace

MediumLayout::MediumLayout(const QString& menuFolder)
    : folder_(QDir::cleanPath(QDir::fromNativeSeparators(menuFolder))),
      canonicalFolder_(QFileInfo(folder_).canonicalFilePath()) {}

QString MediumLayout::path(QStringView relative) const {
    QString built = folder_;
    for (const QString& name : namesOf(relative))
        built += u'/' + name;
    return QDir::toNativeSeparators(built);
}

QStringList MediumLayout::findFolders(const QStringList& names) const {
    if (canonicalFolder_.isEmpty())
        return {};
    QStringList folders{folder_};
    for (const QString& name : names) {
        // Every spelling of a name is searched: a medium may hold "help" and "HELP" side by side,
        // the file in either. A hidden folder on the way still holds the medium's files: only the
        // file itself must be an ordinary one.
        QStringList next;
        for (const QString& folder : std::as_const(folders)) {
            for (const QFileInfo& found :
                 matching(folder, name, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
                next.append(found.filePath());
        }
        folders = next;
    }
    return folders;
}

bool MediumLayout::counts(const QFileInfo& entry) const {
    return isInside(entry.filePath()) && isRegularFile(entry.filePath());
}

QString MediumLayout::find(QStringView relative) const {
    QStringList names = namesOf(relative);
    if (names.isEmpty())
        return {};
    const QString fileName = names.takeLast();
    // The folders come exact spelling first at every level, so an exact path wins.
    for (const QString& folder : findFolders(names)) {
        // QDir::Files without Hidden and System: regular files and links, checked again below.
        for (const QFileInfo& entry : matching(folder, fileName, QDir::Files)) {
            if (counts(entry))
                return QDir::toNativeSeparators(entry.filePath());
        }
    }
    return {};
}

bool MediumLayout::holdsFiles(QStringView relativeFolder) const {
    for (const QString& folder : findFolders(namesOf(relativeFolder))) {
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files);
        for (const QFileInfo& entry : entries) {
            if (counts(entry))
                return true;
        }
    }
    return false;
}

bool MediumLayout::isInside(const QString& path) const {
    return isInsideFolder(canonicalFolder_, QFileInfo(path).canonicalFilePath());
}

bool MediumLayout::isInsideFolder(const QString& canonicalFolder, const QString& canonicalPath) {
    if (canonicalFolder.isEmpty() || canonicalPath.isEmpty())
        return false;
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    // A medium at the top of a drive ("D:/", "/") already ends in a separator.
    const QString prefix =
        canonicalFolder.endsWith(u'/') ? canonicalFolder : canonicalFolder + u'/';
    return canonicalPath.size() > prefix.size() && canonicalPath.startsWith(prefix, cs);
}
