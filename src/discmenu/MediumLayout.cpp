#include "MediumLayout.h"

#include <QDir>
#include <QFileInfo>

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

QString MediumLayout::findFolder(const QStringList& names) const {
    if (canonicalFolder_.isEmpty())
        return {};
    QString folder = folder_;
    for (const QString& name : names) {
        // A hidden folder on the way still holds the medium's files: only the file itself must be
        // an ordinary one.
        const QFileInfoList found =
            matching(folder, name, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        if (found.isEmpty())
            return {};
        folder = found.first().filePath();
    }
    return folder;
}

QString MediumLayout::find(QStringView relative) const {
    QStringList names = namesOf(relative);
    if (names.isEmpty())
        return {};
    const QString fileName = names.takeLast();
    const QString folder = findFolder(names);
    if (folder.isEmpty())
        return {};
    // QDir::Files without Hidden and System: regular files and links to them, nothing else.
    for (const QFileInfo& entry : matching(folder, fileName, QDir::Files)) {
        if (isInside(entry.filePath()))
            return QDir::toNativeSeparators(entry.filePath());
    }
    return {};
}

bool MediumLayout::holdsFiles(QStringView relativeFolder) const {
    const QString folder = findFolder(namesOf(relativeFolder));
    if (folder.isEmpty())
        return false;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& entry : entries) {
        if (isInside(entry.filePath()))
            return true;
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
