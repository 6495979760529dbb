#include "HarmonicSweep.h"

#include "MeterCommands.h"
#include "Session.h"

#include <QLoggingCategory>
#include <optional>

Q_LOGGING_CATEGORY(lcAnalysis, "meter.analysis", QtWarningMsg)

namespace {

QString kept(const SweepOutcome& o) {
    const int n = o.spectrum.received();
    return n == 1 ? QStringLiteral("the 1 order received is kept")
                  : QStringLiteral("the %1 orders received are kept").arg(n);
}

} // namespace

QString SweepOutcome::message() const {
    using E = End;
    const int last = HarmonicSpectrum::LastOrder;
    switch (end) {
    case E::Complete: {
        const QList<int> gaps = spectrum.missing();
        if (gaps.isEmpty())
            return QStringLiteral("Sweep complete: all %1 orders received.").arg(last);
        QStringList names;
        for (int order : gaps)
            names << QString::number(order);
        return QStringLiteral("Sweep complete: %1 of %2 orders received; missing: %3.")
            .arg(spectrum.received())
            .arg(last)
            .arg(names.join(QStringLiteral(", ")));
    }
    case E::NotOnHarmonicPage:
        return QStringLiteral("Switch the meter to its harmonic page and press Sweep again");
    case E::NoAnswer:
        if (stoppedAt == 0)
            return QStringLiteral("The meter does not answer (No  COM); nothing was swept.");
        return QStringLiteral("The meter stopped answering (No  COM) at order %1 / %2; %3.")
            .arg(stoppedAt)
            .arg(last)
            .arg(kept(*this));
    case E::PortFailed:
        if (stoppedAt == 0)
            return QStringLiteral("The meter's port is not open (unplugged?); nothing was swept.");
        return QStringLiteral("The meter's port failed (unplugged?) at order %1 / %2; %3.")
            .arg(stoppedAt)
            .arg(last)
            .arg(kept(*this));
    case E::LeftHarmonicPage:
        return QStringLiteral("The meter left its harmonic page at order %1 / %2; %3.")
            .arg(stoppedAt)
            .arg(last)
            .arg(kept(*this));
    case E::Cancelled:
        return QStringLiteral("Sweep cancelled at order %1 / %2; %3.")
            .arg(stoppedAt)
            .arg(last)
            .arg(kept(*this));
    }
    return {};
}

HarmonicSweep::HarmonicSweep(Session& session, QObject* parent)
    : QObject(parent), session_(session) {
    qRegisterMetaType<SweepOutcome>();
}

HarmonicSweep::~HarmonicSweep() {
    // A sweep dropped with its owner gives polling back; its queued exchanges find no handler.
    if (suspended_)
        session_.ResumePolling(PollingHold::Sweep);
}

bool HarmonicSweep::start() {
    if (running())
        return false;
    outcome_ = SweepOutcome();
    cancelled_ = false;
    order_ = 0;
    framesThisOrder_ = 0;
    // The tick would put live requests between the steps and move the pages under the sweep.
    session_.SuspendPolling(PollingHold::Sweep);
    suspended_ = true;
    // The first frame tells whether the meter is on its harmonic page, and what the user has
    // chosen there.
    state_ = State::Probing;
    reading_ = session_.liveReading;
    exchange_ = session_.link.Transact(
        Frames::Live(), this, [this](const ExchangeResult& r) { probed(r); }, answerMs_,
        /*drainFirst=*/true);
    return true;
}

void HarmonicSweep::cancel() {
    if (state_ != State::Probing && state_ != State::Selecting && state_ != State::Reading)
        return;
    // The step under way ends Cancelled and its handler ends the sweep; asked between two steps
    // (from a progress handler), the next step ends it instead.
    cancelled_ = true;
    session_.link.Cancel(exchange_);
}

std::optional<LiveDecode> HarmonicSweep::decodedOrEnded(const ExchangeResult& r) {
    if (r.end == ExchangeEnd::Cancelled) {
        end(SweepOutcome::End::Cancelled);
        return std::nullopt;
    }
    if (!r.ok()) {
        end(SweepOutcome::End::PortFailed);
        return std::nullopt;
    }
    return DecodeLiveFrame(r.answer, reading_);
}

void HarmonicSweep::probed(const ExchangeResult& r) {
    const std::optional<LiveDecode> decoded = decodedOrEnded(r);
    if (!decoded)
        return;
    if (*decoded != LiveDecode::Accepted) {
        end(SweepOutcome::End::NoAnswer);
        return;
    }
    if (!reading_.HarmonicMode) {
        end(SweepOutcome::End::NotOnHarmonicPage);
        return;
    }
    // A value the lists have no entry for comes back as their first entry.
    outcome_.userOrder = reading_.HarmonicOrder >= 1 && reading_.HarmonicOrder <= 63
                             ? reading_.HarmonicOrder
                             : HarmonicSpectrum::FirstOrder;
    outcome_.userPhase = reading_.HarmonicPhase <= 2 ? reading_.HarmonicPhase : 0;
    nextOrder();
}

void HarmonicSweep::nextOrder() {
    if (order_ >= HarmonicSpectrum::LastOrder) {
        end(SweepOutcome::End::Complete);
        return;
    }
    ++order_;
    framesThisOrder_ = 0;
    emit progress(order_, HarmonicSpectrum::LastOrder);
    if (cancelled_) {
        end(SweepOutcome::End::Cancelled);
        return;
    }
    select();
}

void HarmonicSweep::select() {
    state_ = State::Selecting;
    const auto selected = [this](const ExchangeResult& r) {
        if (r.end == ExchangeEnd::Cancelled)
            end(SweepOutcome::End::Cancelled);
        else if (!r.ok())
            end(SweepOutcome::End::PortFailed);
        else
            read();
    };
    exchange_ = session_.link.Transact(Frames::SelectHarmonic(order_, outcome_.userPhase), this,
                                       selected, answerMs_);
}

void HarmonicSweep::read() {
    state_ = State::Reading;
    ++framesThisOrder_;
    exchange_ = session_.link.Transact(
        Frames::Live(), this, [this](const ExchangeResult& r) { frameRead(r); }, answerMs_,
        /*drainFirst=*/true);
}

void HarmonicSweep::frameRead(const ExchangeResult& r) {
    const std::optional<LiveDecode> decoded = decodedOrEnded(r);
    if (!decoded)
        return;
    if (*decoded == LiveDecode::Short) {
        end(SweepOutcome::End::NoAnswer);
        return;
    }
    if (*decoded == LiveDecode::Accepted) {
        if (!reading_.HarmonicMode) {
            end(SweepOutcome::End::LeftHarmonicPage);
            return;
        }
        if (reading_.HarmonicOrder == order_) {
            outcome_.spectrum.set(order_, HarmonicOrderValues::fromReading(reading_));
            emit orderReceived(order_);
            nextOrder();
            return;
        }
    }
    // A frame of the order before (the meter has not switched yet) or one without marks.
    if (framesThisOrder_ < MaxFramesPerOrder) {
        read();
        return;
    }
    qCDebug(lcAnalysis) << "order" << order_ << "missing after" << framesThisOrder_ << "frames";
    nextOrder();
}

void HarmonicSweep::end(SweepOutcome::End how) {
    outcome_.end = how;
    if (how != SweepOutcome::End::Complete)
        outcome_.stoppedAt = order_;
    // The meter goes back to what the user had chosen, unless nothing was changed on it or
    // there is no port left to talk through. A meter that fell silent may be back: it is asked.
    const bool changedMeter = order_ > 0;
    if (!changedMeter || how == SweepOutcome::End::PortFailed) {
        finish();
        return;
    }
    state_ = State::Restoring;
    exchange_ = session_.link.Transact(
        Frames::SelectHarmonic(outcome_.userOrder, outcome_.userPhase), this,
        [this](const ExchangeResult&) { finish(); }, answerMs_);
}

void HarmonicSweep::finish() {
    state_ = State::Idle;
    exchange_ = 0;
    if (suspended_) {
        suspended_ = false;
        session_.ResumePolling(PollingHold::Sweep);
    }
    qCDebug(lcAnalysis) << "sweep ended:" << outcome_.message();
    emit finished(outcome_);
}
