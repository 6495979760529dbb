#pragma once

#include "LivePoller.h"
#include "LiveReading.h"
#include "MeterClock.h"
#include "MeterLink.h"
#include "WindowOpeners.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

class UiServices;

// Why the polling and recording ticks are held. Each long job or window that must have the line
// to itself holds its own reason and lets go of it when done; the ticks run only while no reason
// holds, so one job ending never restarts polling under another.
enum class PollingHold : unsigned {
    Stopped = 1u << 0,       // not started yet (no port opened), or the main window has closed
    ClockWindow = 1u << 1,   // "Set Meter Time" is open and reads the meter clock itself
    Download = 1u << 2,      // a record set is being downloaded
    Listing = 1u << 3,       // the data logger is listing its record sets
    PrintSnapshot = 1u << 4, // a live page is being drawn for a printout
    Sweep = 1u << 5,         // a harmonic sweep is selecting orders one after another
};

// Which secondary windows are loaded; each window sets its flag on load and clears it on unload.
struct WindowFlags {
    bool SamplingRateFrmOpen = false;
    bool KeyPanel_frmOpen = false;
    bool RTCSetupOpen = false;
    bool List_frmOpen = false;
    bool DataListFrmOpen = false;
    bool MemoryFrmOpen = false;
    bool RealTimeAllFrmOpen = false;
    bool RealTimeGraphFrmOpen = false;
    bool FileListFrmOpen = false;
    bool AllPlotFrmOpen = false;
    bool PlotFrmOpen = false;
};

// The state of one run of the program, created by main() and handed to every window.
// A test builds its own Session around a port of its choice.
class Session : public QObject {
    Q_OBJECT
public:
    Session(std::unique_ptr<SerialPort> port, UiServices& ui, QObject* parent = nullptr);

    UiServices& ui;
    // Owns the serial port and ReceiveBuffer; every exchange with the meter is queued here, so
    // the polling tick, the windows' commands and downloads go out one after another.
    MeterLink link;
    LiveReading liveReading;
    // The live request and its answer, decoded into liveReading: the main window's tick polls,
    // and the PC recording hears from it which answers came.
    LivePoller poller{link, liveReading};

    QString PortNumber;                    // last two characters of the chosen "COM  n" entry
    float PcIntervalMs = 1000;             // PC sampling interval as files and printouts report it
    std::uint8_t IntervalPanelRequest = 0; // 1 PC interval panel, 2 meter interval panel
    float PcRecordCount = 0;               // number of the last recorded row
    std::int16_t MeterIntervalIndex = 0;   // 0..4: 5 Sec, 10 Sec, 30 Sec, 1 Min, 2 Min
    MeterClock meterClock;
    std::uint8_t SingleRecordCount = 0;
    std::uint8_t RecordSetCount = 0;
    WindowFlags flags;
    // Windows that open another subsystem's windows do it through these.
    WindowOpeners open;

    // The polling tick (250 ms) and the recording tick (PC interval). Panel connects to them.
    QTimer Timer1;
    QTimer Timer2;

    // `reason` holds both timers off. Holding a reason already held changes nothing.
    void SuspendPolling(PollingHold reason);
    // `reason` no longer holds; the timers run again once no other reason holds.
    void ResumePolling(PollingHold reason);
    // True while no reason holds: the ticks run.
    bool pollingEnabled() const { return holds_ == 0; }
    bool pollingHeldBy(PollingHold reason) const { return (holds_ & unsigned(reason)) != 0; }
    // The reasons that hold now, as a mask of PollingHold values.
    unsigned pollingHolds() const { return holds_; }

    // Timer2's interval. 0 keeps Timer2 from firing (a QTimer with 0 would fire continuously).
    void setTimer2Interval(int ms);
    int timer2Interval() const { return timer2IntervalMs_; }

    // Folder that holds "List" (recordings and their journal): the program's own folder in a
    // build tree, the user's data folder once installed; a test sets its own.
    QString dataDir;
    // The manual folder the Help panel opens.
    QString manualDir;
    // A folder whose "List" an earlier run may have left journals in (read, never written);
    // empty when there is none.
    QString earlierDataDir;
    // The PC clock; a test can set a fixed time.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

signals:
    // Polling has started or stopped (the first reason came, or the last one went).
    void pollingChanged(bool enabled);

private:
    void applyTimers();
    // Nothing polls until the main window has opened the port.
    unsigned holds_ = unsigned(PollingHold::Stopped);
    int timer2IntervalMs_ = 1000;
};
