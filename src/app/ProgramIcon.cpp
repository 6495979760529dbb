/*
 * Gives every window of the application its icon. apply() takes the icons folder beside the
 * executable and passes the launcher's name to find(), which adds that folder to Qt's theme search
 * paths and looks the name up in the themes. When the theme has no entry, or one that yields no
 * 32-pixel picture, builtIn()'s resource images at seven sizes are used.
 */
#include "ProgramIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

QIcon ProgramIcon::builtIn() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/tarnwell/icon/%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon ProgramIcon::find(const QString& name, const QString& installedIcons) {
    if (!installedIcons.isEmpty() && QFileInfo(installedIcons).isDir()) {
        QStringList paths = QIcon::themeSearchPaths();
        const QString path = QDir::cleanPath(installedIcons);
        // Checked first so that repeated calls do not add the same folder again; prepended so that
        // it is searched before the system's folders.
        if (!paths.contains(path)) {
            paths.prepend(path);
            QIcon::setThemeSearchPaths(paths);
        }
    }
    // A theme's entry may be a drawing this Qt cannot read (SVG without its plugin): then the
    // built-in one, rather than none.
    const QIcon themed = QIcon::fromTheme(name);
    if (!themed.isNull() && !themed.pixmap(QSize(32, 32)).isNull())
        return themed;
    return builtIn();
}

void ProgramIcon::apply() {
    const QString installedIcons = QDir(QCoreApplication::applicationDirPath())
                                       .filePath(QStringLiteral(TARNWELL_BIN_TO_ICONS));
    QGuiApplication::setWindowIcon(find(QStringLiteral(TARNWELL_APP_ID), installedIcons));
}
