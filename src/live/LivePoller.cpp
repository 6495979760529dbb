/*
 * Sends the live request over the link and turns how the exchange ended, and what the decoder made
 * of the answer, into exactly one accepted() or failed() signal. underWay_ keeps a second request
 * from being queued until answered() has run.
 */
#include "LivePoller.h"

#include "LiveDecoder.h"
#include "MeterCommands.h"
#include "MeterLink.h"

LivePoller::LivePoller(MeterLink& link, LiveReading& reading, QObject* parent)
    : QObject(parent), link_(link), reading_(reading) {}

bool LivePoller::PollLiveReading() {
    if (underWay_)
        return false;
    underWay_ = true;
    link_.Transact(
        Frames::Live(), this, [this](const ExchangeResult& r) { answered(r); },
        MeterLink::AnswerWindowMs, /*drainFirst=*/true);
    return true;
}

void LivePoller::answered(const ExchangeResult& r) {
    // Cleared before any signal is emitted, so a slot reacting to the outcome can poll again at
    // once.
    underWay_ = false;
    switch (r.end) {
    case ExchangeEnd::Done:
        break;
    case ExchangeEnd::NoPort:
    case ExchangeEnd::PortFailed:
        // Nothing was read: what an earlier exchange left must not pass for a new answer.
        emit failed(LiveFailure::PortFailed);
        return;
    default:
        emit failed(LiveFailure::NoAnswer);
        return;
    }
    switch (DecodeLiveFrame(r.answer, reading_)) {
    case LiveDecode::Accepted:
        emit accepted(reading_);
        return;
    case LiveDecode::Refused:
        ++refused_;
        emit failed(LiveFailure::Refused);
        return;
    case LiveDecode::Short:
        emit failed(LiveFailure::NoAnswer);
        return;
    }
}
