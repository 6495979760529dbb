#include "ListFileOpener.h"

#include "FileDialogs.h"
#include "ListFileReader.h"
#include "RecordTableWindow.h"
#include "RecordingLog.h"
#include "Session.h"
#include "UiServices.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QFileInfo>

FileListFrm* ListFileOpener::OpenListFile(Session& session, QWidget* mainWindow,
                                          const QString& path) {
    // Read in one go: no tick runs meanwhile.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ListFileReader::Result read = ListFileReader::OpenListFile(path);
    // Nothing to show: no window, only the reason.
    const bool unreadable = (!read.ok && read.errorLine == 0) || read.empty;

    FileListFrm* window = nullptr;
    if (!unreadable) {
        if (session.flags.FileListFrmOpen) {
            if (QWidget* old = WindowPlacement::findOpenWindow(QStringLiteral("FileListFrm")))
                old->close();
        }
        window = new FileListFrm(session, mainWindow);
        window->setTable(read.table);
        // A ".mes" file holds real-time list rows: units, or kilo-units marked " k".
        window->setCsvSource(read.header.format == ListHeader::Format::DataList
                                 ? TableKind::Logger
                                 : TableKind::RealTimeList);
        window->setSourceName(QFileInfo(path).fileName());
        window->show();
    }
    QApplication::restoreOverrideCursor();

    QWidget* const over = window ? static_cast<QWidget*>(window) : mainWindow;
    if (!read.ok) {
        qCWarning(lcRecording) << "reading a list file stopped:" << read.error;
        session.ui.message(over, read.error, UiServices::Icon::Critical,
                           QStringLiteral("FileList"));
    } else if (!read.note.isEmpty()) {
        session.ui.message(over, read.note, UiServices::Icon::Information,
                           QStringLiteral("FileList"));
    }
    return window;
}

FileListFrm* ListFileOpener::openFromDialog(Session& session, QWidget* mainWindow) {
    const QString path = FileDialogs::ChooseOpenFile(session.ui, mainWindow);
    if (path.isEmpty())
        return nullptr;
    return OpenListFile(session, mainWindow, path);
}
