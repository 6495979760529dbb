#pragma once

#include "CliOptions.h"
#include "HarmonicSweep.h"

#include <QObject>
#include <QTextStream>
#include <cstdio>
#include <functional>

class Session;

// `tarnwell-cli harmonics`: the spectrum window's sweep of orders 1..63, headless, written as
// the window's CSV export writes it. Progress ("order n / 63") goes to standard error. Whenever
// the sweep holds any order, every row is written, a missing order as an empty one, and a sweep
// with gaps says so and does not end Done: NoMeter when the meter stopped answering, left its
// harmonic page or its port failed, Incomplete when it ran through (or was stopped) with orders
// missing. Nothing received, nothing written: NoMeter (NotWritten when stopped).
class HarmonicsCli : public QObject {
    Q_OBJECT
public:
    using Message = std::function<void(const QString&)>;

    // `progress`: where "order n / 63" goes (a terminal line redrawn in place), or nothing.
    HarmonicsCli(Session& session, const CliCommand& command, QTextStream& out, Message message,
                 std::FILE* progress, bool terminal, QObject* parent = nullptr);

    void start();
    // Why a sweep that got no order at all ended, in the command line's words.
    static QString nothingSwept(const SweepOutcome& outcome);
    // Ctrl-C: the sweep is cancelled, the meter's order put back, and the orders received so far
    // are written.
    void stop();

signals:
    void finished(CliExit code, const QString& message);

private:
    void swept(const SweepOutcome& outcome);
    void showProgress(int order, int of);
    void end(CliExit code, const QString& message = {});

    CliCommand command_;
    QTextStream& out_;
    Message message_;
    HarmonicSweep sweep_;
    std::FILE* progress_;
    bool terminal_;
    bool progressDrawn_ = false;
    bool ended_ = false;
};
