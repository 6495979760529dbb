#pragma once

#include "DataLogger.h"
#include "MemoryFrm.h"
#include "RecordTableWindow.h"
#include "SingleRecordFrm.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QComboBox;
class QMainWindow;
class Session;
class WaitingSign;

// The main window's data logger flows: "SDMemory" lists the record sets in MemoryFrm and
// downloads the one clicked into DataListFrm, "SingleRecord" opens SingleRecordFrm, "Delete" shows
// DeleteCbx under the toolbar. The windows only show what DataLogger reports.
class LoggerFlows : public QObject {
    Q_OBJECT
public:
    // `checkFlag` closes the clock window before a single record is read.
    LoggerFlows(Session& session, QMainWindow& panel, std::function<void()> checkFlag);

    DataLogger& logger() { return logger_; }
    MemoryFrm* memoryFrm() const { return memory_; }
    DataListFrm* dataListFrm() const { return dataList_; }
    SingleRecordFrm* singleRecordFrm() const { return single_; }
    QComboBox* DeleteCbx = nullptr;

    void SDMemory();
    void SingleRecord();
    void Delete();
    void DeleteCbx_Click(int index);

    // Told when a download has ended, once its rows are in DataListFrm and the user was told.
signals:
    void downloadShown(const DownloadOutcome& outcome);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startDownload(const ListedSet& set);
    // MemoryFrm's Cancel: stops the download, or else the listing.
    void cancelRequested();
    void downloadEnded(const DownloadOutcome& outcome);
    // A message box over `parent` (the main window when there is none); it does not wait.
    void tell(QWidget* parent, const QString& text);

    Session& session_;
    QMainWindow& panel_;
    std::function<void()> checkFlag_;
    DataLogger logger_;
    QPointer<MemoryFrm> memory_;
    QPointer<DataListFrm> dataList_;
    QPointer<SingleRecordFrm> single_;
    bool busyCursor_ = false;
    // Under the main window's pages: a single record or a clearing asked for while a download
    // holds the line waits there, and can be taken back.
    WaitingSign* sign_ = nullptr;
};
