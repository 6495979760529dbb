/*
 * Polls the meter on a 250 ms timer through the session's live poller, keeping each accepted
 * reading until five are in hand. It then checks the median reading's phasor model and writes the
 * findings as text or JSON. Poll failures count only after three quiet seconds; with readings
 * already taken, the check goes on with those. end() runs at most once and stops the timer.
 */
#include "WiringCli.h"

#include "MeterLink.h"
#include "PhasorModel.h"
#include "ReadingMedian.h"
#include "RowOutput.h"
#include "Session.h"
#include "WiringCheck.h"
#include "WiringOutput.h"

WiringCli::WiringCli(Session& session, const CliCommand& command, Message message, QObject* parent)
    : QObject(parent), session_(session), command_(command), message_(std::move(message)) {
    connect(&session_.poller, &LivePoller::accepted, this, &WiringCli::accepted);
    connect(&session_.poller, &LivePoller::failed, this, &WiringCli::failed);
    pollTimer_.setInterval(PollMs);
    connect(&pollTimer_, &QTimer::timeout, this, &WiringCli::poll);
}

void WiringCli::start() {
    // The output is checked before the meter is asked anything, so a missing or unwritable target
    // ends the run without polling.
    if (const QString problem = RowOutput(command_.output).precheck(); !problem.isEmpty()) {
        end(CliExit::NotWritten, problem);
        return;
    }
    sinceAnswer_.start();
    pollTimer_.start();
    // The first poll goes out at once instead of waiting one timer interval.
    poll();
}

void WiringCli::stop() {
    end(CliExit::NotWritten, QStringLiteral("stopped; nothing checked"));
}

void WiringCli::poll() {
    // One poll at a time, as `live` polls: the poller queues nothing while one is under way.
    if (!ended_)
        session_.poller.PollLiveReading();
}

void WiringCli::accepted() {
    if (ended_)
        return;
    readings_ << session_.liveReading;
    // QuietMs is then measured from this answer rather than from the start.
    sinceAnswer_.restart();
    if (readings_.size() >= Readings)
        check();
}

void WiringCli::failed() {
    // Failures within QuietMs are ignored: after an answer at 1.0 s, failures before 4.0 s pass
    // silently.
    if (ended_ || sinceAnswer_.elapsed() < QuietMs)
        return;
    if (readings_.isEmpty()) {
        end(CliExit::NoMeter,
            QStringLiteral("the meter does not answer on %1 (no live values within %2 s)")
                .arg(session_.link.port().deviceName())
                .arg(QuietMs / 1000));
        return;
    }
    message_(QStringLiteral("the meter stopped answering: checked %1 of %2 readings")
                 .arg(readings_.size())
                 .arg(Readings));
    // The median is taken over the readings that came, for example 2 of 5.
    check();
}

void WiringCli::check() {
    pollTimer_.stop();
    const LiveReading median = ReadingMedian::of(readings_);
    const PhasorModel model = PhasorModel::of(median);
    const QList<WiringFinding> findings = WiringCheck::check(model);
    const QByteArray bytes = command_.format == CliCommand::Format::Json
                                 ? WiringOutput::json(model, findings)
                                 : WiringOutput::text(model, findings);
    RowOutput output(command_.output);
    if (!output.write(bytes)) {
        // A reader that has left ends the run as if the write had succeeded, with the exit code
        // still set by the findings.
        if (output.readerGone())
            end(findings.isEmpty() ? CliExit::Done : CliExit::Findings);
        else
            end(CliExit::NotWritten, output.error());
        return;
    }
    output.close();
    end(findings.isEmpty() ? CliExit::Done : CliExit::Findings);
}

void WiringCli::end(CliExit code, const QString& message) {
    if (ended_)
        return;
    ended_ = true;
    pollTimer_.stop();
    emit finished(code, message);
}
