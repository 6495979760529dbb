/*
 * Connects the main window's logger actions to DataLogger and to the windows that show its
 * results. SDMemory reads the counts, then opens a MemoryFrm and starts the listing. Choosing a
 * set there opens a DataListFrm and starts the download, whose outcome fills that table, or closes
 * it when what arrived is refused. SingleRecord reads the counts and opens a SingleRecordFrm, and
 * Delete shows a list whose choice sends a clearing command. memory_, dataList_ and single_ name
 * the current windows; the forwarding handlers check memory_ before each use, and a busy cursor
 * set when a download starts is restored when it ends.
 */
#include "LoggerFlows.h"

#include "Grid.h"
#include "LoggerLog.h"
#include "LoggerProgress.h"
#include "MemoryFrm.h"
#include "RecordTableWindow.h"
#include "Session.h"
#include "SingleRecordFrm.h"
#include "UiServices.h"
#include "WaitingSign.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QMainWindow>

namespace {
const QString NoData = QStringLiteral("No data!!!");
}

// Parented to the main window, so it lives as long as that window; logger_ is a member and goes
// with it.
LoggerFlows::LoggerFlows(Session& session, QMainWindow& panel, std::function<void()> checkFlag)
    : QObject(&panel), session_(session), panel_(panel), checkFlag_(std::move(checkFlag)),
      logger_(session) {
    setObjectName(QStringLiteral("LoggerFlows"));

    // The clearing list: the main window's full width, just under the toolbar, hidden until
    // "Delete" is pressed.
    QWidget* host = panel_.centralWidget();
    DeleteCbx = new QComboBox(host);
    DeleteCbx->setObjectName(QStringLiteral("DeleteCbx"));
    DeleteCbx->setAccessibleName(QStringLiteral("Delete SD File"));
    DeleteCbx->addItems({QStringLiteral("Exit"), QStringLiteral("Clear Single record data"),
                         QStringLiteral("Clear Multiple records data")});
    // Placed at the top-left of the central widget, across its full width; the event filter keeps
    // that width when the widget is resized.
    DeleteCbx->setGeometry(0, 0, host->width(), DeleteCbx->sizeHint().height());
    DeleteCbx->hide();
    host->installEventFilter(this);
    connect(DeleteCbx, &QComboBox::activated, this, &LoggerFlows::DeleteCbx_Click);
    sign_ = new WaitingSign(session_.link, host);

    // Each forward checks memory_ first, as the window may be gone while the logger still reports.
    connect(&logger_, &DataLogger::memorySizeRead, this,
            [this](const QString& size, const QString& remain) {
                if (memory_)
                    memory_->showMemory(size, remain);
            });
    connect(&logger_, &DataLogger::setListed, this, [this](const ListedSet& set, int count) {
        if (!memory_)
            return;
        memory_->addSet(set);
        memory_->showListed(set.number, count);
    });
    connect(&logger_, &DataLogger::listingEnded, this, [this] {
        if (memory_)
            memory_->setListing(false);
    });
    connect(&logger_, &DataLogger::downloadProgress, this,
            [this](qsizetype received, qsizetype expected) {
                if (memory_)
                    memory_->showProgress(received, expected);
            });
    connect(&logger_, &DataLogger::downloadEnded, this, &LoggerFlows::downloadEnded);
}

bool LoggerFlows::eventFilter(QObject* watched, QEvent* event) {
    // Only the width follows the host; the combo keeps its own height.
    if (event->type() == QEvent::Resize && watched == DeleteCbx->parentWidget())
        DeleteCbx->resize(DeleteCbx->parentWidget()->width(), DeleteCbx->height());
    return QObject::eventFilter(watched, event);
}

void LoggerFlows::tell(QWidget* parent, const QString& text) {
    // A null parent falls back to the main window.
    session_.ui.message(parent ? parent : &panel_, text, UiServices::Icon::Critical);
}

void LoggerFlows::SDMemory() {
    // The download runs in MemoryFrm's list: reopening it now would pull the window from under
    // the download. Keys, the clock and the rest wait in the link queue, each window showing
    // that they wait (WaitingSign).
    if (logger_.downloading()) {
        session_.ui.message(&panel_,
                            QStringLiteral("A record set is being downloaded. Wait until it has "
                                           "ended, or cancel it, before listing the sets again."),
                            UiServices::Icon::Warning, QStringLiteral("Data Logger"));
        return;
    }
    // The old window's closing signal cancels its listing before a new one starts.
    if (session_.flags.MemoryFrmOpen && memory_)
        memory_->close();
    // No live request between the counts and the listing that follows them.
    session_.SuspendPolling(PollingHold::Listing);
    logger_.ReadLoggerCounts(this, [this] {
        // When the meter did not answer, this count is whatever an earlier read left.
        if (session_.RecordSetCount == 0) {
            session_.ResumePolling(PollingHold::Listing);
            tell(&panel_, NoData);
            return;
        }
        if (memory_) // pressed twice before the meter answered
            memory_->close();
        memory_ = new MemoryFrm(session_, &panel_);
        connect(memory_, &MemoryFrm::setChosen, this, &LoggerFlows::startDownload);
        connect(memory_, &MemoryFrm::cancelRequested, this, &LoggerFlows::cancelRequested);
        // Closing the window stops its listing and its download; the records received still
        // reach DataListFrm.
        connect(memory_, &MemoryFrm::closing, &logger_, [this] {
            logger_.cancelListing();
            logger_.cancelDownload();
        });
        memory_->show();
        memory_->setListing(true);
        logger_.ListRecordSets();
    });
}

void LoggerFlows::cancelRequested() {
    // A running download takes precedence; its end then reaches the window through downloadEnded.
    if (logger_.downloading()) {
        logger_.cancelDownload();
        return;
    }
    if (!logger_.listing())
        return;
    logger_.cancelListing();
    if (memory_) {
        memory_->setListing(false);
        // Shows how many sets arrived before the stop, e.g. "Listing stopped at 4 / 10".
        memory_->setProcessText(QStringLiteral("Listing stopped at %1 / %2")
                                    .arg(memory_->sets().size())
                                    .arg(session_.RecordSetCount));
    }
}

void LoggerFlows::startDownload(const ListedSet& set) {
    // A second click during a download does nothing.
    if (logger_.downloading())
        return;
    if (!set.byteSize) {
        tell(memory_, QStringLiteral("The meter did not tell the length of set %1, so it "
                                     "cannot be downloaded. Press Data Logger to list the "
                                     "sets again.")
                          .arg(set.number));
        return;
    }
    // A header alone (or less) holds no record: there is nothing to show in a table.
    if (*set.byteSize < RecordSetHeaderBytes + LoggedRecordBytes) {
        tell(memory_, QStringLiteral("The meter reports no records for set %1.").arg(set.number));
        return;
    }
    // Any earlier table window is closed, so one window shows the set being downloaded.
    if (session_.flags.DataListFrmOpen && dataList_)
        dataList_->close();
    dataList_ = new DataListFrm(session_, &panel_);
    dataList_->setSourceName(QStringLiteral("set %1").arg(set.number));
    dataList_->show();
    // When the logger refuses, nothing below runs: no progress and no busy cursor.
    if (!logger_.DownloadRecordSet(set.number, set.records(), set.dateTime))
        return;
    if (memory_) {
        memory_->setDownloading(true);
        memory_->showProgress(0, LoggerAnswers::expectedBytes(set.records()));
    }
    // busyCursor_ pairs this single override with exactly one restore in downloadEnded.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    busyCursor_ = true;
}

void LoggerFlows::downloadEnded(const DownloadOutcome& out) {
    if (busyCursor_) {
        QApplication::restoreOverrideCursor();
        busyCursor_ = false;
    }
    // Refused means the bytes were not the set asked for, and the table is empty.
    if (!out.refused.isEmpty()) {
        // Nothing under the set's name: the window opened for it goes again.
        if (dataList_)
            dataList_->close();
        dataList_ = nullptr;
        if (memory_) {
            memory_->setDownloading(false);
            memory_->setProcessText(QStringLiteral("Not set %1: nothing shown").arg(out.set));
        }
        const QString message =
            QStringLiteral("What arrived is not set %1 as the list shows it, so nothing of it is "
                           "shown: %2. %3 bytes arrived where the set has %4. Click the set again "
                           "to download it once more.")
                .arg(out.set)
                .arg(out.refused)
                .arg(out.received)
                .arg(out.expected);
        qCWarning(lcLogger) << message;
        session_.ui.message(memory_ ? static_cast<QWidget*>(memory_) : &panel_, message,
                            UiServices::Icon::Warning, QStringLiteral("Data Logger"));
        // downloadShown goes out on the refused path as well as the shown one.
        emit downloadShown(out);
        return;
    }
    if (dataList_)
        dataList_->setTable(out.table);
    // The completion text holds for a Done end; each other end replaces it below.
    QString text = LoggerProgress::completed(out.rows(), out.records);
    QString message;
    // What arrived of a download that ended before its last byte.
    const auto endedEarly = [&out](const QString& why) {
        return QStringLiteral("%1: %2 of %3 bytes of set %4 arrived. The %5 whole records "
                              "received are shown.")
            .arg(why)
            .arg(out.received)
            .arg(out.expected)
            .arg(out.set)
            .arg(out.rows());
    };
    // A cancel gets no notice, as the user asked for it; NoPort and PortFailed share one message.
    switch (out.end) {
    case ExchangeEnd::Done:
        break;
    case ExchangeEnd::Stalled:
        message = endedEarly(QStringLiteral("The meter stopped sending"));
        text = QStringLiteral("Stopped: %1 / %2 bytes").arg(out.received).arg(out.expected);
        break;
    case ExchangeEnd::Cancelled:
        text = QStringLiteral("Cancelled: %1 / %2 bytes").arg(out.received).arg(out.expected);
        break;
    case ExchangeEnd::NoPort:
    case ExchangeEnd::PortFailed:
        message = endedEarly(QStringLiteral("The meter's port failed during the download"));
        text = QStringLiteral("Port failed: %1 / %2 bytes").arg(out.received).arg(out.expected);
        break;
    }
    if (memory_) {
        memory_->setDownloading(false);
        memory_->setProcessText(text);
    }
    // Found by the link's stall timer, not by a click: a notice, which stops nothing.
    if (!message.isEmpty()) {
        qCWarning(lcLogger) << message;
        session_.ui.notice(message, QString(), UiServices::Icon::Warning);
    }
    emit downloadShown(out);
}

void LoggerFlows::SingleRecord() {
    checkFlag_();
    // The counts exchange is tracked, so the windows show that it waits in the queue.
    sign_->track(logger_.ReadLoggerCounts(this, [this] {
        if (session_.SingleRecordCount == 0) {
            tell(&panel_, NoData);
            return;
        }
        // A fresh window, so that its list starts empty.
        if (single_)
            single_->close();
        single_ = new SingleRecordFrm(logger_, &panel_);
        single_->setRecordCount(session_.SingleRecordCount);
        single_->show();
        // Opens on the first record.
        single_->select(0);
    }));
}

void LoggerFlows::Delete() {
    // Starts at "Exit" each time; that choice sends nothing and only hides the list.
    DeleteCbx->setCurrentIndex(0);
    DeleteCbx->resize(DeleteCbx->parentWidget()->width(), DeleteCbx->height());
    DeleteCbx->show();
    DeleteCbx->raise();
}

// Index 1 clears the single records and 2 the record sets; any choice hides the list again.
void LoggerFlows::DeleteCbx_Click(int index) {
    if (index == 1)
        sign_->track(logger_.ClearSingleRecordData());
    else if (index == 2)
        sign_->track(logger_.ClearMultipleRecordsData());
    DeleteCbx->hide();
}
