#pragma once

#include <QString>

class Session;
class FileListFrm;
class QWidget;

// The "Open" flow: a list data file chosen by the user is read into a fresh FileListFrm.
class ListFileOpener {
public:
    // Reads `path` into a new FileListFrm (an open one is closed first) and returns it. A file
    // that cannot be opened at all, or is empty, leaves the windows as they were and returns
    // nullptr; a file that stops part way shows the records read so far, one with title lines
    // only shows them and no rows. In each case the user is told why. A list longer than the
    // recording's own is shown as far as it has been read, with a progress bar, and read on in
    // steps from the event loop (the window's isReading()); closing the window ends it.
    static FileListFrm* OpenListFile(Session& session, QWidget* mainWindow, const QString& path);
    // The open dialog, then OpenListFile; cancelling does nothing.
    static FileListFrm* openFromDialog(Session& session, QWidget* mainWindow);
};
