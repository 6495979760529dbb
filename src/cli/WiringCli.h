#pragma once

#include "CliOptions.h"
#include "LiveReading.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

class Session;

// `tarnwell-cli wiring`: polls the meter as `live` does until it has a few readings, checks the
// median of them and prints the findings with each phase's figures. Ends with Findings when the
// check found something, Done when it found nothing, NoMeter when the meter does not answer.
class WiringCli : public QObject {
    Q_OBJECT
public:
    static constexpr int Readings = 5;
    static constexpr int PollMs = 250;
    // This long without an answer: the meter is not there (or has gone; then what came counts).
    static constexpr int QuietMs = 3000;

    using Message = std::function<void(const QString&)>;

    // Polls through the session's live poller on the session's link.
    WiringCli(Session& session, const CliCommand& command, Message message,
              QObject* parent = nullptr);

    void start();
    // Ctrl-C: nothing is checked or written.
    void stop();

signals:
    void finished(CliExit code, const QString& message);

private:
    void poll();
    void accepted();
    void failed();
    void check();
    void end(CliExit code, const QString& message = {});

    Session& session_;
    CliCommand command_;
    Message message_;
    QList<LiveReading> readings_;
    QTimer pollTimer_;
    QElapsedTimer sinceAnswer_; // since the start, then since the last answer
    bool ended_ = false;
};
