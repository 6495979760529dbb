#include "ListFileOpener.h"

#include "FileDialogs.h"
#include "ListFileReader.h"
#include "PcRecorder.h"
#include "RecordTableWindow.h"
#include "RecordingLog.h"
#include "Session.h"
#include "UiServices.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace {

// A list of the recording's own length (a full list and the sample that rolls it over) is shown
// whole as soon as its window opens; a longer file goes on in steps from there.
constexpr int FirstStepRecords = PcRecorder::RolloverSamples + 1;
// Records read in each further step, one turn of the event loop each: a few milliseconds, so
// that the window and the rest of the program stay responsive while a long file opens.
constexpr int StepRecords = 5000;

int percentRead(const ListFileReader::Reading& reading) {
    return reading.byteCount() > 0 ? int(100 * reading.bytesRead() / reading.byteCount()) : 100;
}

// Tells the user why reading stopped, or that the file held no records.
void tellOutcome(Session& session, QWidget* over, const ListFileReader::Result& read) {
    if (!read.ok) {
        qCWarning(lcRecording) << "reading a list file stopped:" << read.error;
        session.ui.message(over, read.error, UiServices::Icon::Critical,
                           QStringLiteral("FileList"));
    } else if (!read.note.isEmpty()) {
        session.ui.message(over, read.note, UiServices::Icon::Information,
                           QStringLiteral("FileList"));
    }
}

// The rest of a long file, read into its window a step at a time on a timer. It belongs to the
// window: closing the window ends the reading.
class StepwiseRead : public QObject {
public:
    StepwiseRead(Session& session, FileListFrm& window,
                 std::unique_ptr<ListFileReader::Reading> reading)
        : QObject(&window), session_(session), window_(window), reading_(std::move(reading)) {
        window_.showReading(percentRead(*reading_));
        timer_.setSingleShot(true);
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, &StepwiseRead::step);
        timer_.start();
    }

private:
    void step() {
        reading_->readMore(StepRecords);
        window_.appendRecords(reading_->takeRecords());
        if (!reading_->done()) {
            window_.showReading(percentRead(*reading_));
            timer_.start();
            return;
        }
        window_.endReading();
        tellOutcome(session_, &window_, reading_->result());
        deleteLater();
    }

    Session& session_;
    FileListFrm& window_;
    std::unique_ptr<ListFileReader::Reading> reading_;
    QTimer timer_;
};

} // namespace

FileListFrm* ListFileOpener::OpenListFile(Session& session, QWidget* mainWindow,
                                          const QString& path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto reading = std::make_unique<ListFileReader::Reading>(path);
    // A list of the recording's own length is shown whole at once; a longer one from its first
    // records on, so that its window comes up at once too: only the part of the file they are in
    // has been read.
    reading->readMore(FirstStepRecords);
    const ListFileReader::Result& read = reading->result();
    // Nothing to show: no window, only the reason.
    const bool unreadable = reading->done() && ((!read.ok && read.errorLine == 0) || read.empty);

    FileListFrm* window = nullptr;
    if (!unreadable) {
        if (session.flags.FileListFrmOpen) {
            if (QWidget* old = WindowPlacement::findOpenWindow(QStringLiteral("FileListFrm")))
                old->close();
        }
        window = new FileListFrm(session, mainWindow);
        window->setTable(reading->takeRecords());
        // A ".mes" file holds real-time list rows: units, or kilo-units marked " k".
        window->setCsvSource(read.header.format == ListHeader::Format::DataList
                                 ? TableKind::Logger
                                 : TableKind::RealTimeList);
        window->setSourceName(QFileInfo(path).fileName());
        window->show();
    }
    QApplication::restoreOverrideCursor();

    if (window && !reading->done()) {
        new StepwiseRead(session, *window, std::move(reading));
        return window;
    }
    tellOutcome(session, window ? static_cast<QWidget*>(window) : mainWindow, read);
    return window;
}

FileListFrm* ListFileOpener::openFromDialog(Session& session, QWidget* mainWindow) {
    const QString path = FileDialogs::ChooseOpenFile(session.ui, mainWindow);
    if (path.isEmpty())
        return nullptr;
    return OpenListFile(session, mainWindow, path);
}
