#pragma once

#include "CliOptions.h"
#include "HarmonicSweep.h"

#include <QObject>
#include <QTextStream>
#include <cstdio>
#include <functional>

class Session;

// `tarnwell-cli harmonics`: the spectrum window's sweep of orders 1..63, headless, written as
// the window's CSV export writes it. Progress ("order n / 63") goes to standard error. Ends with
// NoMeter when the meter is not on its harmonic page, does not answer or its port fails, and
// writes nothing then; a sweep that ran through writes every order, a missing one as an empty
// row, and says which are missing.
class HarmonicsCli : public QObject {
    Q_OBJECT
public:
    using Message = std::function<void(const QString&)>;

    // `progress`: where "order n / 63" goes (a terminal line redrawn in place), or nothing.
    HarmonicsCli(Session& session, const CliCommand& command, QTextStream& out, Message message,
                 std::FILE* progress, bool terminal, QObject* parent = nullptr);

    void start();
    // How a sweep ended, in the command line's words; empty for a sweep that got every order.
    static QString endText(const SweepOutcome& outcome);
    // Ctrl-C: the sweep is cancelled, the meter's order put back, and nothing is written.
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
