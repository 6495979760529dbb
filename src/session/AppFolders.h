#pragma once

#include <QString>

// Where the program keeps what it writes and finds what it reads. Run from its build tree (or a
// folder it was copied to), everything lies beside the executable, as it always has. Installed
// under a prefix (bin/tarnwell beside share/doc/tarnwell), the executable's folder is the
// system's, so the recorded lists go to the user's data folder and the manual is the installed
// documentation; a "List" folder that runs before the install left beside the executable is
// still read (its journals are recovered), never written.
struct AppFolders {
    QString dataDir;        // holds "List" (recordings, the unsaved journal)
    QString manualDir;      // the folder the Help panel opens, and its "Manual.pdf"
    QString earlierDataDir; // a folder earlier runs may have written "List" into; empty if none

    // The user manual the Help panel's "English" opens.
    QString manualFile() const;
    static QString manualFileIn(const QString& manualDir);

    // `executableDir` is the program's own folder; `userDataDir` the user's data folder for it
    // (QStandardPaths::AppDataLocation), used only when the program is installed.
    // `binToDocs` leads from the installed executable's folder to its documentation folder.
    static AppFolders locate(const QString& executableDir, const QString& userDataDir,
                             const QString& binToDocs);
    // The same for this program as built.
    static AppFolders forThisProgram();
};
