/*
 * Runs every exchange with the meter over one SerialPort, one at a time. queue_ holds waiting
 * exchanges and current_ the one under way. kick_ starts the next one from the event loop, and
 * window_ times answer windows, settle times, stall times and quiet periods. startNext writes the
 * frame; bytesArrived feeds takeAnswer or takeGathered, which collect into gathered_; the window's
 * end or a full byte count calls finish, which hands the result to the handler and kicks the next
 * exchange. DrainUntilQuiet holds the queue until the line is silent. Every port failure goes
 * through portFailed.
 */
#include "MeterLink.h"

#include <algorithm>

Q_LOGGING_CATEGORY(lcLink, "meter.link", QtWarningMsg)

namespace {
// A meter that never stops sending does not hold the queue for longer than this.
constexpr int QuietLimitMs = 60000;
} // namespace

MeterLink::MeterLink(std::unique_ptr<SerialPort> port, QObject* parent)
    : QObject(parent), port_(std::move(port)) {
    // A zero-interval single-shot timer, so startNext runs on the next event-loop pass and never
    // inside the calling code.
    kick_.setSingleShot(true);
    kick_.setInterval(0);
    connect(&kick_, &QTimer::timeout, this, &MeterLink::startNext);
    // Precise: the answer window never ends before its 200 ms are up.
    window_.setSingleShot(true);
    window_.setTimerType(Qt::PreciseTimer);
    connect(&window_, &QTimer::timeout, this, &MeterLink::answerWindowOver);
    // The second callback reports a failure. failurePending_ folds repeated reports into one
    // queued portFailed. The queued lambda checks the flag again because writeFrame, OpenPort and
    // ensureOpen clear it; a failure already handled, or followed by a reopen, is then not acted
    // on twice.
    port_->setEvents({[this] { bytesArrived(); },
                      [this] {
                          // Told from inside the port's own work: close it once that is over.
                          if (failurePending_)
                              return;
                          failurePending_ = true;
                          QMetaObject::invokeMethod(
                              this,
                              [this] {
                                  if (failurePending_)
                                      portFailed();
                              },
                              Qt::QueuedConnection);
                      }});
}

MeterLink::~MeterLink() {
    // Exchanges still queued end with the program; nobody is left to hear of them.
    port_->setEvents({});
}

bool MeterLink::OpenPort(const QString& portText, const QString& settings, int handshaking) {
    if (current_) {
        qCDebug(lcLink) << "OpenPort refused: an exchange is under way";
        openProblem_ = QStringLiteral("an exchange with the meter is under way");
        return false;
    }
    if (port_->isOpen())
        port_->close();
    bool ok = false;
    // Surrounding spaces are ignored (" 3 " gives 3), but text such as "COM3" is refused. A number
    // of 0 or below is stored, but ensureOpen never reopens it.
    const int number = portText.trimmed().toShort(&ok);
    if (!ok) {
        openProblem_ = QStringLiteral("\"%1\" is no port number").arg(portText);
        return false;
    }
    // Remembered even when the open fails, so ensureOpen can retry later. failurePending_ is reset
    // so a failure report queued for the old port does not close the new one.
    lastPort_ = number;
    lastSettings_ = settings;
    lastHandshaking_ = handshaking;
    failurePending_ = false;
    const bool opened =
        port_->open(number, settings, handshaking) == SerialPort::OpenResult::Opened;
    openProblem_ = opened ? QString() : port_->openProblem();
    // Starting sinceFailure_ on failure makes ensureOpen wait ReopenIntervalMs before its own
    // retry.
    if (opened)
        sinceFailure_.invalidate();
    else
        sinceFailure_.start();
    qCDebug(lcLink) << "OpenPort" << number << port_->deviceName() << opened;
    return opened;
}

MeterLink::ExchangeId MeterLink::Transact(const CommandFrame& frame, QObject* context, Handler done,
                                          int answerMs, bool drainFirst) {
    // expectedBytes stays 0 here, so these exchanges always run their full answer window.
    TransactOptions options;
    options.answerMs = answerMs;
    options.drainFirst = drainFirst;
    return Transact(frame, context, std::move(done), options);
}

MeterLink::ExchangeId MeterLink::Transact(const CommandFrame& frame, QObject* context, Handler done,
                                          const TransactOptions& options) {
    Exchange e;
    e.kind = Kind::Transact;
    e.frame = frame;
    e.answerMs = qMax(0, options.answerMs);
    e.drainFirst = options.drainFirst;
    e.expectedBytes = qMax<qsizetype>(0, options.expectedBytes);
    // A null QPointer cannot tell "no context given" from "context destroyed", so deliver needs
    // both fields.
    e.hasContext = context != nullptr;
    e.context = context;
    e.done = std::move(done);
    return enqueue(std::move(e));
}

MeterLink::ExchangeId MeterLink::SendFrame(const CommandFrame& frame, QObject* context,
                                           Handler done, int settleMs) {
    Exchange e;
    e.kind = Kind::Send;
    e.frame = frame;
    e.settleMs = qMax(0, settleMs);
    e.hasContext = context != nullptr;
    e.context = context;
    e.done = std::move(done);
    return enqueue(std::move(e));
}

MeterLink::ExchangeId MeterLink::Gather(const LongExchange& exchange, QObject* context,
                                        Handler done) {
    Exchange e;
    e.kind = Kind::Gather;
    // The whole LongExchange is kept for its settle, stall, expected length and progress.
    e.frame = exchange.frame;
    e.gather = exchange;
    e.hasContext = context != nullptr;
    e.context = context;
    e.done = std::move(done);
    return enqueue(std::move(e));
}

MeterLink::ExchangeId MeterLink::enqueue(Exchange exchange) {
    // Ids start at 1 and only grow, so an id is never reused.
    exchange.id = ++lastId_;
    const ExchangeId id = exchange.id;
    queue_.push_back(std::move(exchange));
    // Started from the event loop: a handler never runs inside the call that queued it.
    if (!current_ && !quieting_ && !kick_.isActive())
        kick_.start();
    emit queueChanged();
    return id;
}

bool MeterLink::isQueued(ExchangeId id) const {
    // Looks only at the queue: the exchange under way counts as not queued.
    return std::any_of(queue_.begin(), queue_.end(),
                       [id](const Exchange& e) { return e.id == id; });
}

bool MeterLink::waitsForLongExchange(ExchangeId id) const {
    // Example: with nothing under way and a queue of T1, G (a Gather), T2, the answer is false for
    // T1 and G and true for T2. An unknown id gives false.
    bool behindLong = current_ && current_->kind == Kind::Gather;
    for (const Exchange& e : queue_) {
        if (e.id == id)
            return behindLong;
        behindLong = behindLong || e.kind == Kind::Gather;
    }
    return false;
}

void MeterLink::Cancel(ExchangeId id) {
    if (current_ && current_->id == id) {
        qCDebug(lcLink) << "cancelled under way after" << gathered_.size() << "bytes";
        // A Send has no answer, and a settling Gather has not sent its frame yet, so neither
        // leaves bytes coming.
        if (current_->kind != Kind::Send && !settling_)
            DrainUntilQuiet(QuietAfterCancelMs); // the meter goes on sending what it was asked for
        // The caller gets the bytes gathered so far. An id that matches nothing is ignored.
        finish(ExchangeEnd::Cancelled, gathered_);
        return;
    }
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (it->id != id)
            continue;
        Exchange dropped = std::move(*it);
        queue_.erase(it);
        emit queueChanged();
        deliver(dropped, {ExchangeEnd::Cancelled, {}});
        emit exchangeEnded(ExchangeEnd::Cancelled);
        return;
    }
}

void MeterLink::DrainUntilQuiet(int quietMs) {
    // A drain already under way keeps the longer of the two quiet times.
    quietMs_ = quieting_ ? qMax(quietMs_, quietMs) : qMax(1, quietMs);
    quieting_ = true;
    // While an exchange or window runs, finish or answerWindowOver takes over the drain instead.
    if (!current_ && !kick_.isActive() && !window_.isActive())
        kick_.start();
}

void MeterLink::startNext() {
    if (current_)
        return;
    if (quieting_) {
        // Drop what is still coming; the window timer ends the quiet time.
        ReadInput();
        quietSince_.start();
        if (!quietFor_.isValid())
            quietFor_.start();
        window_.start(quietMs_);
        return;
    }
    if (queue_.empty())
        return;
    current_ = std::make_unique<Exchange>(std::move(queue_.front()));
    queue_.pop_front();
    gathered_.clear();
    settling_ = false;
    emit queueChanged();

    // finish kicks the next exchange, and the throttled ensureOpen fails at once, so a queue on a
    // dead port empties as NoPort in turn.
    if (!ensureOpen()) {
        finish(ExchangeEnd::NoPort);
        return;
    }
    switch (current_->kind) {
    case Kind::Send:
        // A failed write has already ended the exchange through portFailed, so nothing more is
        // done with it.
        if (!writeFrame())
            break;
        if (current_->settleMs > 0)
            window_.start(current_->settleMs);
        else
            finish(ExchangeEnd::Done);
        break;
    case Kind::Transact:
        if (current_->drainFirst)
            ReadInput();
        if (writeFrame())
            window_.start(current_->answerMs);
        break;
    case Kind::Gather:
        // Gather always drops stale input first. With a settle time, answerWindowOver drops again,
        // sends the frame and starts the stall timer.
        ReadInput();
        if (current_->gather.settleMs > 0) {
            settling_ = true;
            window_.start(current_->gather.settleMs);
        } else if (writeFrame()) {
            window_.start(qMax(1, current_->gather.stallMs));
        }
        break;
    }
}

bool MeterLink::ensureOpen() {
    if (port_->isOpen())
        return true;
    // A value of 0 or below means no usable port number has been given.
    if (lastPort_ <= 0)
        return false;
    // A device that is gone is tried again once a second, not on every exchange.
    if (sinceFailure_.isValid() && sinceFailure_.elapsed() < ReopenIntervalMs)
        return false;
    failurePending_ = false;
    const bool opened =
        port_->open(lastPort_, lastSettings_, lastHandshaking_) == SerialPort::OpenResult::Opened;
    openProblem_ = opened ? QString() : port_->openProblem();
    if (opened)
        sinceFailure_.invalidate();
    else
        sinceFailure_.start();
    qCDebug(lcLink) << "reopen" << port_->deviceName() << opened;
    return opened;
}

bool MeterLink::writeFrame() {
    if (port_->write(current_->frame.toByteArray()))
        return true;
    qCDebug(lcLink) << "write failed: the device is gone";
    // Cleared so a failure report the port may have queued does not run portFailed a second time.
    // After false, current_ has already ended.
    failurePending_ = false;
    portFailed();
    return false;
}

void MeterLink::answerWindowOver() {
    if (quieting_) {
        ReadInput();
        // Example: with quietMs_ at 200 and the last byte 150 ms ago, the window restarts for the
        // remaining 50 ms. A closed port or 60 s of draining also ends the drain.
        const bool lineQuiet = quietSince_.elapsed() >= quietMs_;
        if (lineQuiet || quietFor_.elapsed() >= QuietLimitMs || !port_->isOpen()) {
            quieting_ = false;
            quietFor_.invalidate();
            if (!queue_.empty())
                kick_.start();
        } else {
            window_.start(int(quietMs_ - quietSince_.elapsed()));
        }
        return;
    }
    if (!current_)
        return;
    switch (current_->kind) {
    case Kind::Send:
        finish(ExchangeEnd::Done); // its settle time is over
        break;
    case Kind::Transact:
        if (current_->expectedBytes > 0) {
            // What came before, and whatever the port had not announced yet.
            if (port_->isOpen())
                ReceiveBuffer = gathered_ + readPort();
        } else {
            ReadAnswer();
        }
        finish(ExchangeEnd::Done, ReceiveBuffer);
        break;
    case Kind::Gather:
        if (settling_) {
            settling_ = false;
            ReadInput();
            if (writeFrame())
                window_.start(qMax(1, current_->gather.stallMs));
            return;
        }
        // Bytes the port had not announced yet still count before the line is called stalled.
        if (takeGathered())
            return;
        qCDebug(lcLink) << "stalled after" << gathered_.size() << "of"
                        << current_->gather.expectedBytes << "bytes";
        // A meter that only paused goes on with the set later: none of it may reach the next
        // exchange.
        DrainUntilQuiet(QuietAfterStallMs);
        finish(ExchangeEnd::Stalled, gathered_);
        break;
    }
}

void MeterLink::bytesArrived() {
    // readAll may report arrivals from inside itself; the flag makes the loop in takeAnswer or
    // takeGathered read once more.
    if (reading_) {
        // Told from inside one of our own reads; a gathering read looks once more.
        toldWhileReading_ = true;
        return;
    }
    // While quieting, only the silence clock restarts; the bytes are dropped at the window's end.
    if (quieting_) {
        quietSince_.start();
        return;
    }
    // Sends, settling Gathers and window-only Transacts ignore arrivals; their bytes are read when
    // the window ends.
    if (current_ && current_->kind == Kind::Gather && !settling_)
        takeGathered();
    else if (current_ && current_->kind == Kind::Transact && current_->expectedBytes > 0)
        takeAnswer();
}

void MeterLink::takeAnswer() {
    do {
        toldWhileReading_ = false;
        const QByteArray chunk = readPort();
        if (chunk.isEmpty())
            return;
        gathered_ += chunk;
        // Example: with expectedBytes 10, chunks of 4 and 7 end the exchange Done with all 11
        // bytes.
        if (gathered_.size() >= current_->expectedBytes) {
            // The whole answer is in: no need to wait out the rest of the window.
            ReceiveBuffer = gathered_;
            finish(ExchangeEnd::Done, ReceiveBuffer);
            return;
        }
    } while (toldWhileReading_);
}

bool MeterLink::takeGathered() {
    bool took = false;
    do {
        toldWhileReading_ = false;
        const QByteArray chunk = readPort();
        if (chunk.isEmpty())
            break;
        took = true;
        gathered_ += chunk;
        const qsizetype expected = current_->gather.expectedBytes;
        // Progress is only reported while the context, if one was given, still exists.
        if (current_->gather.progress && (!current_->hasContext || current_->context)) {
            // A copy: the handler may cancel the exchange, and with it the stored handler.
            const auto progress = current_->gather.progress;
            progress(gathered_.size(), expected);
            if (!current_)
                return true;
        }
        if (gathered_.size() >= expected) {
            finish(ExchangeEnd::Done, gathered_);
            return true;
        }
    } while (toldWhileReading_);
    // The stall time counts from the last chunk: with stallMs 3000, a byte at 2500 ms moves the
    // deadline to 5500 ms.
    if (took)
        window_.start(qMax(1, current_->gather.stallMs));
    return took;
}

void MeterLink::portFailed() {
    failurePending_ = false;
    qCDebug(lcLink) << "port failed:" << port_->deviceName() << "closed," << pending()
                    << "exchange(s) dropped";
    port_->close();
    sinceFailure_.start();
    // The port is closed, so a drain in progress has nothing left to wait for.
    quieting_ = false;
    quietFor_.invalidate();
    // Everything queued was meant for a device that is gone. Handlers may queue new exchanges;
    // those stay queued and find the port closed.
    std::deque<Exchange> dropped;
    // Swapped out first, so exchanges queued by handlers below are not dropped with these. Those
    // new exchanges stay queued.
    dropped.swap(queue_);
    if (!dropped.empty())
        emit queueChanged();
    if (current_)
        finish(ExchangeEnd::PortFailed, gathered_);
    for (Exchange& e : dropped) {
        deliver(e, {ExchangeEnd::PortFailed, {}});
        emit exchangeEnded(ExchangeEnd::PortFailed);
    }
}

void MeterLink::finish(ExchangeEnd end, QByteArray answer) {
    window_.stop();
    settling_ = false;
    // current_ is moved out before the handler runs, so the handler may queue or cancel exchanges.
    // answer is a by-value copy, so passing gathered_ survives the clear.
    std::unique_ptr<Exchange> ended = std::move(current_);
    gathered_.clear();
    if (!ended)
        return;
    emit queueChanged();
    deliver(*ended, {end, std::move(answer)});
    emit exchangeEnded(end);
    // The kick is skipped when a handler has already started or scheduled something.
    if (!current_ && (!queue_.empty() || quieting_) && !kick_.isActive())
        kick_.start();
}

void MeterLink::deliver(Exchange& exchange, const ExchangeResult& result) {
    if (!exchange.done)
        return;
    // The exchangeEnded signal is still emitted by the caller even when the handler is skipped.
    if (exchange.hasContext && !exchange.context)
        return; // whoever asked is gone
    exchange.done(result);
}

QByteArray MeterLink::readPort() {
    if (!port_->isOpen())
        return {};
    // Marks the read so that arrivals reported during readAll are folded into the current loop
    // instead of starting a new one.
    reading_ = true;
    QByteArray bytes = port_->readAll();
    reading_ = false;
    return bytes;
}

void MeterLink::ReadInput() {
    if (!port_->isOpen())
        return;
    // The bytes read are thrown away, and ReceiveBuffer is emptied too.
    readPort();
    ReceiveBuffer.clear();
}

void MeterLink::ReadAnswer() {
    if (!port_->isOpen())
        return;
    // Replaces ReceiveBuffer with everything waiting; a closed port leaves it unchanged.
    ReceiveBuffer = readPort();
}
