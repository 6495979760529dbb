#pragma once

#include "CliOptions.h"

#include <QObject>
#include <QTextStream>
#include <functional>
#include <memory>

class HarmonicsCli;
struct LiveReading;
class HeadlessUiServices;
class LiveRecorder;
class LoggerCli;
class MeterLink;
class MeterFeed;
class FleetCli;
class PortFactory;
class Session;
class WiringCli;

// One run of tarnwell-cli: opens the meter's port when the command needs it, runs the command on
// the program's own link and commands, driven by the event loop, and tells its exit status once.
// Data goes to standard output or the named file; messages to `err`.
class MeterCli : public QObject {
    Q_OBJECT
public:
    MeterCli(CliCommand command, PortFactory& ports, QTextStream& out, QTextStream& err,
             QObject* parent = nullptr);
    ~MeterCli() override;

    // Starts the command; `finished` follows from the event loop (also when it fails at once).
    void start();
    // Ctrl-C / SIGTERM: a recording ends with a complete file; anything else is abandoned.
    void stop();

    // The "COM n" entries that stand for a device here, one "COM n<tab>device" line each.
    static QStringList portLines(const PortFactory& ports);
    // The page a reading shows, as `key` prints it: normal, thd, harmonic or energy.
    static QString pageWord(const LiveReading& reading);

signals:
    void finished(int exitCode);

private:
    bool openLink();
    void startPublishing();
    void liveEnded(CliExit code, const QString& message);
    void clockGet();
    void clockSet();
    void intervalGet();
    void intervalSet();
    void pressKey();
    // Errors are always told; notes (progress of a run, how it ended) not with -q.
    void say(const QString& message);
    void note(const QString& message);
    void end(CliExit code, const QString& message = {});

    CliCommand command_;
    PortFactory& ports_;
    QTextStream& out_;
    QTextStream& err_;
    std::unique_ptr<HeadlessUiServices> ui_;
    // The state of one run, as the program keeps it: the link with its port, the logger counts.
    std::unique_ptr<Session> session_;
    MeterLink* link_ = nullptr;
    LiveRecorder* live_ = nullptr;
    LoggerCli* logger_ = nullptr;
    MeterFeed* feed_ = nullptr;
    FleetCli* fleet_ = nullptr;
    HarmonicsCli* harmonics_ = nullptr;
    WiringCli* wiring_ = nullptr;
    bool ended_ = false;
};
