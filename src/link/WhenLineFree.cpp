#include "WhenLineFree.h"

#include "MeterLink.h"

namespace {
// Short enough that a deferred key follows the exchange in progress within a few milliseconds.
constexpr int RetryMs = 5;
} // namespace

WhenLineFree::WhenLineFree(MeterLink& link, QObject* parent) : QObject(parent), link_(link) {
    retry_.setInterval(RetryMs);
    connect(&retry_, &QTimer::timeout, this, &WhenLineFree::drain);
}

void WhenLineFree::run(std::function<void()> command) {
    queue_.push_back(std::move(command));
    drain();
}

void WhenLineFree::drain() {
    if (draining_)
        return; // a command of ours is on the line; its end continues the queue
    draining_ = true;
    while (!queue_.empty() && !link_.busy()) {
        auto command = std::move(queue_.front());
        queue_.pop_front();
        command();
    }
    draining_ = false;
    if (queue_.empty()) {
        retry_.stop();
    } else {
        qCDebug(lcLink) << "line busy," << queue_.size() << "command(s) waiting";
        if (!retry_.isActive())
            retry_.start();
    }
}
