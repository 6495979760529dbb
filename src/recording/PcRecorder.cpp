#include "PcRecorder.h"

#include "ListFileWriter.h"
#include "List_frm.h"
#include "ProgressCaption.h"
#include "RecordingJournal.h"
#include "RecordingLog.h"
#include "RecordingRow.h"
#include "Session.h"
#include "UiServices.h"

#include <QApplication>
#include <QDir>
#include <cmath>
#include <utility>

namespace {
RecordingGaps::Cause causeOf(LiveFailure failure) {
    switch (failure) {
    case LiveFailure::Refused:
        return RecordingGaps::Cause::Refused;
    case LiveFailure::PortFailed:
        return RecordingGaps::Cause::PortFailed;
    case LiveFailure::NoAnswer:
        break;
    }
    return RecordingGaps::Cause::NoAnswer;
}
} // namespace

PcRecorder::PcRecorder(Session& session, QWidget* mainWindow, QObject* parent)
    : QObject(parent), session_(session), mainWindow_(mainWindow) {
    connect(&session_.Timer2, &QTimer::timeout, this, &PcRecorder::tick);
    connect(&session_.poller, &LivePoller::accepted, this, &PcRecorder::readingAccepted);
    connect(&session_.poller, &LivePoller::failed, this, &PcRecorder::readingFailed);
    // An answer from before a pause (a download, the clock window) is no answer after it.
    connect(&session_, &Session::pollingChanged, this, [this](bool enabled) {
        if (!enabled)
            answered_ = false;
    });
}

void PcRecorder::readingAccepted() {
    answered_ = true;
}

void PcRecorder::readingFailed(LiveFailure why) {
    lastFailure_ = why;
    if (why != LiveFailure::Refused)
        return;
    refusedSinceTick_ = true;
    if (session_.flags.List_frmOpen && list_)
        list_->frameRefused();
}

void PcRecorder::tick() {
    const QDateTime now = session_.now();
    // Taken by every tick, recording or not: the next row needs an answer newer than this tick.
    const bool answered = std::exchange(answered_, false);
    // Garbled frames among slow answers still tell the gap as garbled; a port gone tells it first.
    const bool refused = std::exchange(refusedSinceTick_, false);
    if (session_.flags.RealTimeAllFrmOpen && session_.liveReading.ThdMode) {
        if (closeGraphWall)
            closeGraphWall();
        return;
    }
    if (!session_.flags.List_frmOpen || !list_)
        return;
    // The reading as it stands is the last answer's: written again with this tick's time, it
    // would pass for a measurement the meter never made.
    if (!answered) {
        list_->rowSkipped(now, refused && lastFailure_ != LiveFailure::PortFailed
                                   ? RecordingGaps::Cause::Refused
                                   : causeOf(lastFailure_));
        return;
    }
    RecordPcSample(now);
}

void PcRecorder::RecordPcSample(const QDateTime& now) {
    // One copy of the reading, so the row holds one tick's values even if a nested event were to
    // decode a new frame while the row is being written.
    const LiveReading reading = session_.liveReading;
    const QString wiring = List_frm::wiringName(reading.WireType);
    if (list_->sampleCount() > 0 && wiring != list_->wiringText() &&
        !startListForWiring(wiring, now)) {
        list_->rowSkipped(now, RecordingGaps::Cause::OtherWiring);
        return;
    }
    session_.PcRecordCount += 1;
    list_->appendSample(RecordingRow::build(session_.PcRecordCount, reading, now), now, reading);

    const double count = std::round(double(session_.PcRecordCount));
    if (count != 0 && std::fmod(count, RolloverSamples) == 0)
        WriteMesFile(now);
}

void PcRecorder::WriteMesFile(const QDateTime& now) {
    const QString folder = QDir(session_.dataDir).filePath(QStringLiteral("List"));
    const QString path =
        QDir(folder).filePath(now.toString(QStringLiteral("MMddHHmmss")) + QStringLiteral(".mes"));

    QApplication::setOverrideCursor(Qt::WaitCursor);
    ListFileWriter::Result result;
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("The folder %1 cannot be created.")
                           .arg(QDir::toNativeSeparators(folder));
    } else {
        const QString caption = list_->windowTitle();
        List_frm* list = list_;
        ProgressCaption progress(list->grid().rows() - 1,
                                 [list](const QString& text) { list->setWindowTitle(text); });
        result = ListFileWriter::WriteMesFile(path, list->grid().cells(),
                                              [&progress](int row) { progress.row(row); });
        list_->setWindowTitle(caption);
    }
    QApplication::restoreOverrideCursor();

    if (!result.ok) {
        // The rows stay in the list (and in its journal); the next attempt comes at the next
        // multiple of the rollover count. This runs in the recording tick: the user is told
        // without anything that waits for an answer, so the next sample comes on time.
        qCWarning(lcRecording) << "rollover failed:" << result.error;
        session_.ui.notice(QStringLiteral("The recorded rows could not be written to a \".mes\" "
                                          "file: %1 They stay in the list.")
                               .arg(result.error),
                           QString(), UiServices::Icon::Critical);
        return;
    }
    lastMesFile_ = path;
    list_->rowsSecured();
    list_->close();
    openList();
}

bool PcRecorder::startListForWiring(const QString& wiring, const QDateTime& now) {
    if (!list_->rowsKeptOnClose())
        return false;
    const QString was = list_->wiringText();
    const QString at = now.toString(QStringLiteral("HH:mm:ss"));
    qCInfo(lcRecording) << "wiring changed from" << was << "to" << wiring;
    list_->endList(QStringLiteral("The meter's wiring changed from %1 to %2 at %3: the list of "
                                  "%1 rows was ended and a new list started under %2.")
                       .arg(was, wiring, at));
    session_.PcRecordCount = 0;
    openList()->setStartNote(
        QStringLiteral("Started at %1, when the meter's wiring changed from %2 to %3.")
            .arg(at, was, wiring));
    return true;
}

List_frm* PcRecorder::openList() {
    list_ = new List_frm(session_, mainWindow_);
    list_->show();
    return list_;
}

List_frm* PcRecorder::startList() {
    if (session_.flags.List_frmOpen && list_)
        list_->close();
    session_.PcRecordCount = 0;
    return openList();
}

void PcRecorder::recoverAbandonedRows() {
    const QString listDir = QDir(session_.dataDir).filePath(QStringLiteral("List"));
    RecordingJournal::Recovery found = RecordingJournal::recoverAbandoned(listDir);
    // Journals a run from before the install left beside the program come over to the data
    // folder, where every later recording goes.
    if (!session_.earlierDataDir.isEmpty()) {
        const RecordingJournal::Recovery earlier = RecordingJournal::recoverAbandoned(
            QDir(session_.earlierDataDir).filePath(QStringLiteral("List")), listDir);
        found.kept += earlier.kept;
        found.failed += earlier.failed;
    }
    for (const QString& path : found.kept)
        session_.ui.notice(QStringLiteral("A recording of an earlier run ended before its list "
                                          "was saved. Its rows are kept in %1")
                               .arg(QDir::toNativeSeparators(path)),
                           path, UiServices::Icon::Information);
    // The rows are still there, where the user can open them; they are only not where the
    // program keeps unsaved lists.
    for (const auto& failure : found.failed) {
        qCWarning(lcRecording) << "journal not recovered:" << failure.journal << failure.reason;
        session_.ui.notice(QStringLiteral("A recording of an earlier run ended before its list "
                                          "was saved. Its rows are in %1, which cannot be moved "
                                          "to the unsaved lists: %2.")
                               .arg(QDir::toNativeSeparators(failure.journal), failure.reason),
                           failure.journal, UiServices::Icon::Warning);
    }
}
