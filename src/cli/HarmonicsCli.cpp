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
    if (const QString problem = RowOutput(command_.output).precheck(); !problem.isEmpty()) {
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
        end(CliExit::NotWritten, endText(outcome));
        return;
    default:
        end(CliExit::NoMeter, endText(outcome));
        return;
    }
    RowOutput output(command_.output);
    if (!output.write(SpectrumCsv::lines(outcome.spectrum).join())) {
        end(CliExit::NotWritten, output.error());
        return;
    }
    output.close();
    // Every order was asked for; one that never came is an empty row, and is named here.
    end(CliExit::Done, endText(outcome));
}

QString HarmonicsCli::endText(const SweepOutcome& outcome) {
    using E = SweepOutcome::End;
    const QString at =
        QStringLiteral("at order %1 / %2").arg(outcome.stoppedAt).arg(HarmonicSpectrum::LastOrder);
    switch (outcome.end) {
    case E::Complete: {
        const QList<int> gaps = outcome.spectrum.missing();
        if (gaps.isEmpty())
            return {};
        QStringList orders;
        for (int order : gaps)
            orders << QString::number(order);
        return QStringLiteral("%1 of %2 orders did not come (%3); their rows are empty")
            .arg(gaps.size())
            .arg(HarmonicSpectrum::LastOrder)
            .arg(orders.join(QStringLiteral(", ")));
    }
    case E::NotOnHarmonicPage:
        return QStringLiteral("the meter is not on its harmonic page; nothing written "
                              "(tarnwell-cli key mag switches it there, then run harmonics again)");
    case E::NoAnswer:
        return outcome.stoppedAt == 0
                   ? QStringLiteral("the meter does not answer; nothing written")
                   : QStringLiteral("the meter stopped answering %1; nothing written").arg(at);
    case E::PortFailed:
        return outcome.stoppedAt == 0
                   ? QStringLiteral("the meter's port is not open (unplugged?); nothing written")
                   : QStringLiteral("the meter's port failed (unplugged?) %1; nothing written")
                         .arg(at);
    case E::LeftHarmonicPage:
        return QStringLiteral("the meter left its harmonic page %1 (a key pressed on it?); "
                              "nothing written")
            .arg(at);
    case E::Cancelled:
        return QStringLiteral("stopped %1; nothing written").arg(at);
    }
    return {};
}

void HarmonicsCli::end(CliExit code, const QString& message) {
    if (ended_)
        return;
    ended_ = true;
    out_.flush();
    emit finished(code, message);
}
