#pragma once

#include "NullPort.h"
#include "PcRecorder.h"
#include "ScriptedUiServices.h"
#include "Session.h"

#include <QTemporaryDir>
#include <memory>

// One run of the program around a temporary program folder and scripted dialogs, with a clock
// that stands still unless a test moves it.
struct RecordingFixture {
    ScriptedUiServices ui;
    QTemporaryDir programDir;
    QDateTime clock{QDate(2026, 5, 24), QTime(15, 30, 52)};
    std::unique_ptr<Session> session;

    RecordingFixture() {
        session = std::make_unique<Session>(std::make_unique<NullPort>(), ui);
        session->dataDir = programDir.path();
        session->now = [this] { return clock; };
        // Recording is driven by calling the tick; the timers are never started.
    }
    // A recording tick after the meter has answered, as every row needs: a row of the live
    // reading as the test has set it.
    static void sample(PcRecorder& recorder) {
        recorder.readingAccepted();
        recorder.tick();
    }
    QString listDir() const { return programDir.filePath(QStringLiteral("List")); }
    // Journals and the rows of lists closed unsaved, apart from the rollover files.
    QString unsavedDir() const { return programDir.filePath(QStringLiteral("List/unsaved")); }
};
