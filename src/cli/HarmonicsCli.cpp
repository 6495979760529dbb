#include "HarmonicsCli.h"

#include "RowOutput.h"
#include "SpectrumCsv.h"

HarmonicsCli::HarmonicsCli(Session& session, const CliCommand& command, QTextStream& out,
                           Message message, std::FILE* progress, bool terminal, QObject* parent)
    : QObject(parent), command_(command), out_(out), message_(std::move(message)), sweep_(session),
      progress_(progress), terminal_(terminal) {
    connect(&sweep_, &HarmonicSweep::progress, this, &HarmonicsCli::showProgress);
    connect(&sweep_, &HarmonicSweep::finished, this, &HarmonicsCli::swept);
}

void HarmonicsCli::start() {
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
        std::fprintf(progress_, "\rorder %d / %d", order, of);
        progressDrawn_ = true;
    } else if (order % 10 == 0 || order == of) {
        std::fprintf(progress_, "order %d / %d\n", order, of);
    }
    std::fflush(progress_);
}

void HarmonicsCli::swept(const SweepOutcome& outcome) {
    if (progress_ && progressDrawn_) {
        std::fputc('\n', progress_);
        std::fflush(progress_);
        progressDrawn_ = false;
    }
    using E = SweepOutcome::End;
    switch (outcome.end) {
    case E::Complete:
        break;
    case E::Cancelled:
        end(CliExit::NotWritten, QStringLiteral("stopped at order %1 / %2; nothing written")
                                     .arg(outcome.stoppedAt)
                                     .arg(HarmonicSpectrum::LastOrder));
        return;
    default:
        end(CliExit::NoMeter, outcome.message() + QStringLiteral(" Nothing written."));
        return;
    }
    const SafeFile::Outcome written =
        RowOutput::writeWhole(command_.output, SpectrumCsv::lines(outcome.spectrum).join());
    if (!written.ok && !written.readerGone) {
        end(CliExit::NotWritten, written.error);
        return;
    }
    // Every order was asked for; one that never came is an empty row, and is named here.
    end(CliExit::Done, outcome.spectrum.missing().isEmpty() ? QString() : outcome.message());
}

void HarmonicsCli::end(CliExit code, const QString& message) {
    if (ended_)
        return;
    ended_ = true;
    out_.flush();
    emit finished(code, message);
}
