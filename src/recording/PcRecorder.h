#pragma once

#include "List_frm.h"
#include "LivePoller.h"

#include <QObject>
#include <QPointer>
#include <functional>

class Session;

class QWidget;

// PC recording: on every recording tick (Session::Timer2) while the real-time list is open, one row
// built from the latest live reading is appended to it; every 10000 samples the list is written to
// "List/mmddhhnnss.mes" beside the program and starts afresh, the numbering going on.
//
// A row is written only when the meter has answered since the last tick (the session's poller
// tells each accepted frame): while it is silent, or sends only frames with a wrong mark, the
// tick writes nothing and the list says since when. A list holds rows of one wiring: when the
// meter's wiring changes, the list is ended (its rows kept as closing keeps them) and a new one
// starts under the new wiring.
class PcRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr int RolloverSamples = 10000;

    PcRecorder(Session& session, QWidget* mainWindow, QObject* parent = nullptr);

    // The recording tick.
    void tick();
    // The poller's outcomes: an accepted frame makes the next tick's row.
    void readingAccepted();
    void readingFailed(LiveFailure why);

    // The "List" button: closes an open list (its unsaved rows are kept), numbering from 0, and a
    // fresh list.
    List_frm* startList();
    List_frm* list() const { return list_; }

    // Tells the user about rows of an earlier run that ended without closing its list.
    void recoverAbandonedRows();

    // Closes the real-time graph wall when the meter shows its THD page.
    std::function<void()> closeGraphWall;

    // The path of the last ".mes" file written (empty before the first rollover).
    QString lastMesFile() const { return lastMesFile_; }

private:
    void RecordPcSample(const QDateTime& now);
    void WriteMesFile(const QDateTime& now);
    List_frm* openList();
    // The reading's wiring is not the list's: a new list for it. False when the old list's rows
    // would be lost by ending it (they are saved nowhere else): the row is refused meanwhile.
    bool startListForWiring(const QString& wiring, const QDateTime& now);

    Session& session_;
    QWidget* mainWindow_;
    QPointer<List_frm> list_;
    QString lastMesFile_;
    bool answered_ = false; // a frame was accepted since the last tick
    LiveFailure lastFailure_ = LiveFailure::NoAnswer;
    bool refusedSinceTick_ = false; // a frame was refused since the last tick
};
