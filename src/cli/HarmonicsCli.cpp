/*
 * Drives one harmonic sweep from the command line. start first checks that the output can be
 * written and then starts the HarmonicSweep. The sweep's progress signal draws order counters on
 * the progress stream. Its finished signal reaches swept, which writes the CSV and picks the exit
 * status. stop either cancels a running sweep, which still ends through swept, or ends at once.
 * end emits finished only once, whichever path reaches it first.
 */
#include "HarmonicsCli.h"

#include "RowOutput.h"
#include "SpectrumCsv.h"

#include <QDir>

HarmonicsCli::HarmonicsCli(Session& session, const CliCommand& command, QTextStream& out,
                           Message message, std::FILE* progress, bool terminal, QObject* parent)
    : QObject(parent), command_(command), out_(out), message_(std::move(message)), sweep_(session),
      progress_(progress), terminal_(terminal) {
    connect(&sweep_, &HarmonicSweep::progress, this, &HarmonicsCli::showProgress);
    connect(&sweep_, &HarmonicSweep::finished, this, &HarmonicsCli::swept);
}

void HarmonicsCli::start() {
    // The output is checked before the meter is touched, so an unwritable destination fails
    // without any sweep.
    if (const QString problem = RowOutput(command_.output).precheck(true); !problem.isEmpty()) {
        end(CliExit::NotWritten, problem);
        return;
    }
    sweep_.start();
}

void HarmonicsCli::stop() {
    if (sweep_.running())
        sweep_.cancel(); // ends through swept()
    else
        end(CliExit::NotWritten, QStringLiteral("stopped; nothing written"));
}

void HarmonicsCli::showProgress(int order, int of) {
    if (!progress_)
        return;
    // On a terminal one line redrawn in place; elsewhere a line every ten orders and the last.
    if (terminal_) {
        // "\r" returns to the start of the line without a newline; progressDrawn_ records that
        // swept must close that line.
        std::fprintf(progress_, "\rorder %d / %d", order, of);
        progressDrawn_ = true;
    } else if (order % 10 == 0 || order == of) {
        std::fprintf(progress_, "order %d / %d\n", order, of);
    }
    std::fflush(progress_);
}

void HarmonicsCli::swept(const SweepOutcome& outcome) {
    // Closes the redrawn progress line so the closing message starts on a line of its own.
    if (progress_ && progressDrawn_) {
        std::fputc('\n', progress_);
        std::fflush(progress_);
        progressDrawn_ = false;
    }
    using E = SweepOutcome::End;
    const int got = outcome.spectrum.received();
    // A meter that stopped, left its page or failed is the meter's problem (2); a sweep that ran
    // through, or was stopped here, with gaps has written what there is (6).
    const bool meterStopped = outcome.end == E::NotOnHarmonicPage || outcome.end == E::NoAnswer ||
                              outcome.end == E::PortFailed || outcome.end == E::LeftHarmonicPage;
    // With nothing received, a cancel ends NotWritten; any other end is put down to the meter,
    // with the reason from nothingSwept.
    if (got == 0) {
        if (outcome.end == E::Cancelled)
            end(CliExit::NotWritten, QStringLiteral("stopped at order %1 / %2; nothing written")
                                         .arg(outcome.stoppedAt)
                                         .arg(HarmonicSpectrum::LastOrder));
        else
            end(CliExit::NoMeter, nothingSwept(outcome));
        return;
    }
    const SafeFile::Outcome written =
        RowOutput::writeWhole(command_.output, SpectrumCsv::lines(outcome.spectrum).join());
    // A write failure ends NotWritten, unless the reader closed the pipe, which is handled below
    // as done.
    if (!written.ok && !written.readerGone) {
        end(CliExit::NotWritten, written.error);
        return;
    }
    // A reader that has read enough (`| head`) ends the run as done, without a word.
    if (written.readerGone || outcome.complete()) {
        end(CliExit::Done);
        return;
    }
    // Example: with LastOrder 63 and 60 orders received, missing is 3, written as "the 3 missing
    // as empty rows".
    const int missing = HarmonicSpectrum::LastOrder - got;
    // An empty output or "-" means standard output, and the message names it that way.
    const bool toStdout = command_.output.isEmpty() || command_.output == QLatin1String("-");
    const QString where = toStdout ? QStringLiteral("standard output")
                                   : QDir::toNativeSeparators(command_.output);
    const QString wrote = QStringLiteral(" Wrote %1 to %2, %3 as empty rows.")
                              .arg(got == 1 ? QStringLiteral("the 1 order received")
                                            : QStringLiteral("the %1 orders received").arg(got),
                                   where,
                                   missing == 1 ? QStringLiteral("the 1 missing")
                                                : QStringLiteral("the %1 missing").arg(missing));
    // A meter that stopped answering, left its page or lost its port ends NoMeter even though rows
    // were written; any other gap, a cancel included, ends Incomplete.
    end(meterStopped ? CliExit::NoMeter : CliExit::Incomplete, outcome.message() + wrote);
}

QString HarmonicsCli::nothingSwept(const SweepOutcome& outcome) {
    using E = SweepOutcome::End;
    switch (outcome.end) {
    case E::NotOnHarmonicPage:
        return QStringLiteral("the meter is not on its harmonic page; nothing written "
                              "(tarnwell-cli key mag switches it there, then run harmonics again)");
    case E::NoAnswer:
        return QStringLiteral("the meter does not answer; nothing written");
    case E::PortFailed:
        return QStringLiteral("the meter's port is not open (unplugged?); nothing written");
    // Any other end uses the outcome's own message.
    default:
        return outcome.message() + QStringLiteral(" Nothing written.");
    }
}

void HarmonicsCli::end(CliExit code, const QString& message) {
    if (ended_)
        return;
    ended_ = true;
    // The text stream is flushed before finished is emitted, so everything written goes out before
    // the caller reacts to the end.
    out_.flush();
    emit finished(code, message);
}
