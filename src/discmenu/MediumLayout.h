#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QStringView>

// Where everything lies on an install medium, relative to the folder that holds the menu program,
// written as the medium's authoring tool writes them: a leading separator and backslashes.
namespace MediumPaths {
inline constexpr QStringView ProductImage = u"\\picture\\setup.ico";
inline constexpr QStringView BoardImage = u"\\picture\\backimg.jpg";
inline constexpr QStringView DriverImage = u"\\picture\\driver.jpg";
inline constexpr QStringView Protocol = u"\\Protocol\\protocol.pdf";
inline constexpr QStringView Manual = u"\\help\\Manual.pdf";
inline constexpr QStringView DriverFolder = u"\\driver\\";
inline constexpr QStringView SoftwareInstaller = u"\\Install\\setup.exe";
} // namespace MediumPaths

// Finds the files of one install medium. A medium is written on one system and read on another,
// so names are matched regardless of case where the file system tells case apart; of folders
// whose names differ only in case, every one is searched, the exact spelling first. Only ordinary
// files count, after links are followed: folders, hidden files and system files (devices, pipes,
// sockets, broken links, and links to any of them) do not, and neither does anything that a link
// leads to outside the medium folder.
class MediumLayout {
public:
    explicit MediumLayout(const QString& menuFolder);

    const QString& menuFolder() const { return folder_; }

    // The menu folder plus a medium path, with this platform's separators and the names as the
    // medium writes them, whether the file is there or not (for telling the user what is missing).
    QString path(QStringView relative) const;

    // The ordinary file on the medium that a medium path names, as it lies on this system (its own
    // separators and the case of the names on disk), or an empty text when there is none.
    QString find(QStringView relative) const;
    bool exists(QStringView relative) const { return !find(relative).isEmpty(); }

    // True when the medium folder path names an existing folder that holds at least one ordinary
    // file, whatever its name.
    bool holdsFiles(QStringView relativeFolder) const;

    // True when a path, after links are followed, lies inside the medium folder.
    bool isInside(const QString& path) const;

    // The same test on two canonical paths (links followed, "/" separators).
    static bool isInsideFolder(const QString& canonicalFolder, const QString& canonicalPath);

private:
    // Every folder that a medium folder path names in any spelling, in Qt's "/" form, exact
    // spelling first.
    QStringList findFolders(const QStringList& names) const;
    // An entry of the medium that is a regular file, links followed, inside the medium folder.
    bool counts(const QFileInfo& entry) const;

    QString folder_;
    QString canonicalFolder_;
};
