#pragma once

#include "List_frm.h"

#include <QObject>
#include <QPointer>
#include <functional>

class Session;

class QWidget;

// PC recording: on every recording tick (Session::Timer2) while the real-time list is open, one row
// built from the latest live reading is appended to it; every 10000 samples the list is written to
// "List/mmddhhnnss.mes" beside the program and starts afresh, the numbering going on.
class PcRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr int RolloverSamples = 10000;

    PcRecorder(Session& session, QWidget* mainWindow, QObject* parent = nullptr);

    // The recording tick.
    void tick();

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

    Session& session_;
    QWidget* mainWindow_;
    QPointer<List_frm> list_;
    QString lastMesFile_;
};
