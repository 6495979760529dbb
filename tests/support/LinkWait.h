#pragma once

#include "MeterLink.h"

#include <QTest>
#include <memory>
#include <optional>

// Runs link exchanges to their end from the test's own event loop (a test may wait; the program
// never does).
namespace LinkWait {

constexpr int LimitMs = 10000;

// The result of an exchange once it has ended, or nothing when it did not end in time.
class Outcome {
public:
    MeterLink::Handler handler() {
        auto slot = result_;
        return [slot](const ExchangeResult& r) { *slot = r; };
    }
    bool wait(int ms = LimitMs) const {
        auto slot = result_;
        return QTest::qWaitFor([slot] { return slot->has_value(); }, ms);
    }
    bool ended() const { return result_->has_value(); }
    const ExchangeResult& result() const { return **result_; }

private:
    // Shared with the handler, which may outlive a test that failed early.
    std::shared_ptr<std::optional<ExchangeResult>> result_ =
        std::make_shared<std::optional<ExchangeResult>>();
};

// Queues a Transact and waits for its end; a result that never came reads as Cancelled.
inline ExchangeResult transact(MeterLink& link, const CommandFrame& frame,
                               bool drainFirst = false) {
    Outcome o;
    link.Transact(frame, nullptr, o.handler(), MeterLink::AnswerWindowMs, drainFirst);
    if (!o.wait())
        return {ExchangeEnd::Cancelled, {}};
    return o.result();
}

inline bool idle(MeterLink& link, int ms = LimitMs) {
    return QTest::qWaitFor([&link] { return link.idle(); }, ms);
}

} // namespace LinkWait
