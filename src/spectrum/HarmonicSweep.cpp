#include "HarmonicSweep.h"

#include "MeterCommands.h"
#include "Session.h"

#include <QLoggingCategory>
#include <optional>

Q_LOGGING_CATEGORY(lcAnalysis, "meter.analysis", QtWarningMsg)

namespace {

// "; 9 of 63 orders received" and, where some are missing, which.
QString received(const HarmonicSpectrum& spectrum) {
    const int last = HarmonicSpectrum::LastOrder;
    const int n = spectrum.received();
    if (n == last)
        return QStringLiteral("all %1 orders received").arg(last);
    const QString held = QStringLiteral("%1 of %2 orders received").arg(n).arg(last);
    return n == 0 ? held : held + QStringLiteral("; missing: ") + orderRanges(spectrum.missing());
}

} // namespace

QString orderRanges(const QList<int>& orders) {
    QStringList parts;
    for (qsizetype i = 0; i < orders.size();) {
        qsizetype j = i;
        while (j + 1 < orders.size() && orders[j + 1] == orders[j] + 1)
            ++j;
        if (j - i >= 2) {
            parts << QStringLiteral("%1-%2").arg(orders[i]).arg(orders[j]);
        } else {
            for (qsizetype k = i; k <= j; ++k)
                parts << QString::number(orders[k]);
        }
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

bool SweepOutcome::complete() const {
    return end == End::RanThrough && spectrum.received() == HarmonicSpectrum::LastOrder;
}

QString SweepOutcome::message() const {
    using E = End;
    const int last = HarmonicSpectrum::LastOrder;
    const QString at = QStringLiteral("%1 / %2").arg(stoppedAt).arg(last);
    switch (end) {
    case E::RanThrough:
        return complete() ? QStringLiteral("Sweep complete: %1.").arg(received(spectrum))
                          : QStringLiteral("Sweep incomplete: %1.").arg(received(spectrum));
    case E::NotOnHarmonicPage:
        return QStringLiteral("Switch the meter to its harmonic page and press Sweep again");
    case E::NoAnswer:
        if (stoppedAt == 0)
            return QStringLiteral("The meter does not answer (No  COM); nothing was swept.");
        return QStringLiteral("Sweep incomplete: the meter stopped answering (No  COM) at order "
                              "%1; %2.")
            .arg(at, received(spectrum));
    case E::PortFailed:
        if (stoppedAt == 0)
            return QStringLiteral("The meter's port is not open (unplugged?); nothing was swept.");
        return QStringLiteral("Sweep incomplete: the meter's port failed (unplugged?) at order "
                              "%1; %2.")
            .arg(at, received(spectrum));
    case E::LeftHarmonicPage:
        return QStringLiteral("Sweep incomplete: the meter left its harmonic page at order %1; "
                              "%2.")
            .arg(at, received(spectrum));
    case E::Cancelled:
        return QStringLiteral("Sweep cancelled at order %1, incomplete: %2.")
            .arg(at, received(spectrum));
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
    outcome_.startedAt = session_.now();
    outcome_.settleMs = settleMs_;
    cancelled_ = false;
    order_ = 0;
    framesThisOrder_ = silentFrames_ = offPageFrames_ = 0;
    // The tick would put live requests between the steps and move the pages under the sweep.
    session_.SuspendPolling(PollingHold::Sweep);
    suspended_ = true;
    // The first frame tells whether the meter is on its harmonic page, and what the user has
    // chosen there.
    reading_ = session_.liveReading;
    probe();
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

std::optional<HarmonicSweep::Seen> HarmonicSweep::seenOrEnded(const ExchangeResult& r) {
    if (r.end == ExchangeEnd::Cancelled || (cancelled_ && r.ok())) {
        end(SweepOutcome::End::Cancelled);
        return std::nullopt;
    }
    if (!r.ok()) {
        end(SweepOutcome::End::PortFailed);
        return std::nullopt;
    }
    ++outcome_.framesRead;
    ++framesThisOrder_;
    switch (DecodeLiveFrame(r.answer, reading_)) {
    case LiveDecode::Short:
        // Nothing, or a frame cut off by the end of the window: the tick's "No  COM".
        ++silentFrames_;
        return Seen::Nothing;
    case LiveDecode::Refused:
        return Seen::Garbled;
    case LiveDecode::Accepted:
        break;
    }
    outcome_.wiring = reading_.WireType;
    if (!reading_.HarmonicMode) {
        ++offPageFrames_;
        return Seen::OffPage;
    }
    return reading_.HarmonicOrder == order_ ? Seen::Wanted : Seen::OtherOrder;
}

void HarmonicSweep::probe() {
    state_ = State::Probing;
    exchange_ =
        session_.link.Transact(Frames::Live(), this, [this](const ExchangeResult& r) { probed(r); },
                               {answerMs_, /*drainFirst=*/true, LiveFrameBytes});
}

void HarmonicSweep::probed(const ExchangeResult& r) {
    const std::optional<Seen> seen = seenOrEnded(r);
    if (!seen)
        return;
    switch (*seen) {
    case Seen::OffPage:
        end(SweepOutcome::End::NotOnHarmonicPage);
        return;
    case Seen::Nothing:
    case Seen::Garbled:
        if (framesThisOrder_ < MaxFramesPerOrder) {
            session_.link.DrainUntilQuiet(RetryQuietMs);
            probe();
        } else {
            end(SweepOutcome::End::NoAnswer);
        }
        return;
    case Seen::Wanted:
    case Seen::OtherOrder:
        break;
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
        end(SweepOutcome::End::RanThrough);
        return;
    }
    ++order_;
    framesThisOrder_ = silentFrames_ = offPageFrames_ = 0;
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
        if (r.end == ExchangeEnd::Cancelled || cancelled_)
            end(SweepOutcome::End::Cancelled);
        else if (!r.ok())
            end(SweepOutcome::End::PortFailed);
        else
            read();
    };
    // No answer comes to a selection: the line is only held for the meter to take it.
    exchange_ = session_.link.SendFrame(Frames::SelectHarmonic(order_, outcome_.userPhase), this,
                                        selected, settleMs_);
}

void HarmonicSweep::read() {
    state_ = State::Reading;
    exchange_ = session_.link.Transact(Frames::Live(), this,
                                       [this](const ExchangeResult& r) { frameRead(r); },
                                       {answerMs_, /*drainFirst=*/true, LiveFrameBytes});
}

void HarmonicSweep::frameRead(const ExchangeResult& r) {
    const std::optional<Seen> seen = seenOrEnded(r);
    if (!seen)
        return;
    if (*seen == Seen::Wanted) {
        outcome_.spectrum.set(order_, HarmonicOrderValues::fromReading(reading_), session_.now(),
                              reading_.WireType);
        emit orderReceived(order_);
        nextOrder();
        return;
    }
    if (framesThisOrder_ < MaxFramesPerOrder) {
        // A meter still on another order after two frames may have lost the selection itself
        // (a byte lost on the line): it is told again.
        askAgain(*seen == Seen::OtherOrder && framesThisOrder_ >= 2);
        return;
    }
    qCDebug(lcAnalysis) << "order" << order_ << "missing after" << framesThisOrder_ << "frames,"
                        << silentFrames_ << "silent," << offPageFrames_ << "off the page";
    if (silentFrames_ == framesThisOrder_)
        end(SweepOutcome::End::NoAnswer);
    else if (offPageFrames_ == framesThisOrder_)
        end(SweepOutcome::End::LeftHarmonicPage);
    else
        nextOrder();
}

void HarmonicSweep::askAgain(bool selectFirst) {
    // Whatever is still coming of earlier answers goes first, so the next read starts with the
    // first byte of its own frame.
    session_.link.DrainUntilQuiet(RetryQuietMs);
    if (selectFirst)
        select();
    else
        read();
}

void HarmonicSweep::end(SweepOutcome::End how) {
    outcome_.end = how;
    if (how != SweepOutcome::End::RanThrough)
        outcome_.stoppedAt = order_;
    // The meter goes back to what the user had chosen, unless nothing was changed on it or
    // there is no port left to talk through. A meter that fell silent may be back: it is told.
    const bool changedMeter = order_ > 0;
    if (!changedMeter || how == SweepOutcome::End::PortFailed) {
        finish();
        return;
    }
    state_ = State::Restoring;
    exchange_ = session_.link.SendFrame(
        Frames::SelectHarmonic(outcome_.userOrder, outcome_.userPhase), this,
        [this](const ExchangeResult&) { finish(); }, settleMs_);
}

void HarmonicSweep::finish() {
    state_ = State::Idle;
    exchange_ = 0;
    outcome_.endedAt = session_.now();
    if (suspended_) {
        suspended_ = false;
        session_.ResumePolling(PollingHold::Sweep);
    }
    qCDebug(lcAnalysis) << "sweep ended:" << outcome_.message();
    emit finished(outcome_);
}
