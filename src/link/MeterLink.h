#pragma once

#include "CommandFrame.h"
#include "SerialPort.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcLink)

// How an exchange ended. Every queued exchange ends exactly once, and its handler runs from the
// event loop, never inside the call that queued it.
enum class ExchangeEnd {
    Done,       // frame written; the answer window has passed, or the expected length arrived
    NoPort,     // the port is closed and could not be opened again now
    PortFailed, // the device failed (an adapter pulled out): the port is closed, the queue dropped
    Stalled,    // a long exchange saw no byte for its stall time
    Cancelled,  // the caller cancelled it
};

struct ExchangeResult {
    ExchangeEnd end = ExchangeEnd::Done;
    // What arrived: after an answer window everything waiting then (ReadAnswer); for a long
    // exchange every byte gathered, also when it ended early. Empty for a frame without answer.
    QByteArray answer;
    bool ok() const { return end == ExchangeEnd::Done; }
};

// A long exchange: one frame out, then bytes gathered as they arrive until the expected length
// is in, the line stalls, or the caller cancels. A logger download is one:
//
//     LongExchange d;
//     d.frame = CommandFrame::make('F', 4, set, 2);
//     d.expectedBytes = 215 + 270 * records;
//     d.progress = [label](qsizetype got, qsizetype of) { label->setText(...); };
//     const auto id = link.Gather(d, window, [window](const ExchangeResult& r) {
//         // r.end: Done, Stalled, Cancelled, PortFailed or NoPort; r.answer: every byte gathered
//     });
//     ...
//     link.Cancel(id); // from a Cancel button: the handler gets Cancelled
//
// Exchanges queued meanwhile (the polling tick, a key) wait until it has ended; after a cancel or
// a stall they also wait until the meter has stopped sending, so none of its bytes reach them.
struct LongExchange {
    CommandFrame frame;
    // Ends Done as soon as this many bytes (or more: surplus bytes are kept) have arrived.
    qsizetype expectedBytes = 0;
    // Ends Stalled when no byte arrives for this long, counted from the frame for the first one.
    int stallMs = 3000;
    // Before the frame: drop stale input, wait this long, drop again (a meter still busy with an
    // earlier answer finishes it first). 0 drops once and sends at once.
    int settleMs = 200;
    // Called from the event loop whenever bytes arrived, with the total so far.
    std::function<void(qsizetype received, qsizetype expected)> progress;
};

struct TransactOptions;

// The one road to the meter. It owns the serial port and runs exchanges one at a time, in the
// order they were queued, driven by the event loop: the frame goes out, a single-shot timer keeps
// the answer window, and when it ends whatever arrived goes to the exchange's handler. Nothing
// waits inside a call: every call returns at once and the handler runs later. No two exchanges
// ever share the wire, so a key pressed while the polling tick waits for its answer follows that
// answer instead of being dropped or mixed into it.
//
// A port that fails under way is closed at once; the exchange under way and everything queued
// behind it end as PortFailed. A later exchange opens it again, at most once a second, so a
// meter that is gone costs no more than one failed open a second.
//
// Handlers take a context object: when it is gone by the time the exchange ends, the handler is
// not called (the exchange itself still runs, so a click is never lost with its window).
class MeterLink : public QObject {
    Q_OBJECT
public:
    static constexpr const char* LineSettings = "19200,n,8,1";
    static constexpr int AnswerWindowMs = 200;
    static constexpr int ReopenIntervalMs = 1000;
    // After a long exchange is cancelled the meter is still sending: the next exchange waits
    // until the line has been quiet this long.
    static constexpr int QuietAfterCancelMs = 200;
    // After a stall the meter has been silent for the whole stall time already, and may yet go
    // on: the next exchange waits until it has been quiet this much longer.
    static constexpr int QuietAfterStallMs = 2000;

    using Handler = std::function<void(const ExchangeResult&)>;
    using ExchangeId = quint64;

    explicit MeterLink(std::unique_ptr<SerialPort> port, QObject* parent = nullptr);
    ~MeterLink() override;

    // Closes an open port, then opens COM <numeric value of portText>. False when it cannot, and
    // while an exchange is under way (the line is not pulled from under it).
    bool OpenPort(const QString& portText, const QString& settings = LineSettings,
                  int handshaking = 0);
    // Why the last OpenPort (or reopen) failed, for the user: one line such as "permission
    // denied: /dev/ttyUSB0 belongs to the group dialout; ...". Empty after one that worked.
    QString openProblem() const { return openProblem_; }

    // Queues frame out, answer window of `answerMs`, everything waiting handed to `done`.
    // `drainFirst` drops stale input before the frame (bytes of an earlier cut-off answer).
    ExchangeId Transact(const CommandFrame& frame, QObject* context, Handler done,
                        int answerMs = AnswerWindowMs, bool drainFirst = false);
    ExchangeId Transact(const CommandFrame& frame, QObject* context, Handler done,
                        const TransactOptions& options);
    // Queues a frame that has no answer; `done` runs once it is written (or failed). With a
    // `settleMs`, the exchange holds the line that much longer after the frame, for a meter that
    // needs a moment to act on it before the next exchange asks it anything.
    ExchangeId SendFrame(const CommandFrame& frame, QObject* context = nullptr, Handler done = {},
                         int settleMs = 0);
    // Queues a long exchange; `done` gets every byte gathered.
    ExchangeId Gather(const LongExchange& exchange, QObject* context, Handler done);
    // A queued exchange is dropped, one under way ends now; either ends Cancelled. An exchange
    // that has already ended is left alone.
    void Cancel(ExchangeId id);
    // The next exchange waits until no byte has arrived for `quietMs`; whatever arrives until
    // then is dropped. For a caller that found bytes on the line that were not its own.
    void DrainUntilQuiet(int quietMs);

    // Nothing queued and nothing under way.
    bool idle() const { return !current_ && queue_.empty() && !quieting_; }
    // Exchanges queued or under way.
    int pending() const { return int(queue_.size()) + (current_ ? 1 : 0); }
    // Exchange `id` waits in the queue (it has not started, nor ended).
    bool isQueued(ExchangeId id) const;
    // Exchange `id` waits in the queue behind a long exchange (a download) that is under way or
    // queued before it: it will wait until that has ended.
    bool waitsForLongExchange(ExchangeId id) const;
    bool isOpen() const { return port_->isOpen(); }
    SerialPort& port() { return *port_; }

    // The bytes of the last ReadAnswer or ReadInput; index k is the k-th byte received.
    QByteArray ReceiveBuffer;

signals:
    // An exchange has ended (after its handler ran).
    void exchangeEnded(ExchangeEnd end);
    // An exchange was queued, started, ended or dropped: what waits behind what may have changed.
    void queueChanged();

private:
    enum class Kind { Transact, Send, Gather };
    struct Exchange {
        ExchangeId id = 0;
        Kind kind = Kind::Transact;
        CommandFrame frame;
        int answerMs = AnswerWindowMs;
        bool drainFirst = false;
        qsizetype expectedBytes = 0; // a Transact that may end before its window
        int settleMs = 0;            // a Send that holds the line after its frame
        LongExchange gather;
        bool hasContext = false;
        QPointer<QObject> context;
        Handler done;
    };

    ExchangeId enqueue(Exchange exchange);
    void startNext();
    bool ensureOpen();
    bool writeFrame();
    void answerWindowOver();
    void bytesArrived();
    bool takeGathered();
    void takeAnswer();
    QByteArray readPort();
    void portFailed();
    void finish(ExchangeEnd end, QByteArray answer = {});
    void deliver(Exchange& exchange, const ExchangeResult& result);

    // The steps of an exchange.
    void ReadInput();
    void ReadAnswer();

    std::unique_ptr<SerialPort> port_;
    std::deque<Exchange> queue_;
    std::unique_ptr<Exchange> current_;
    ExchangeId lastId_ = 0;
    QByteArray gathered_;
    QTimer kick_;   // starts the next exchange from the event loop
    QTimer window_; // answer window, settle time, stall time
    bool settling_ = false;
    bool reading_ = false;
    bool toldWhileReading_ = false;
    bool failurePending_ = false;
    // After a long exchange cut short: dropping what the meter still sends until the line is quiet.
    bool quieting_ = false;
    int quietMs_ = QuietAfterCancelMs;
    QElapsedTimer quietSince_;
    QElapsedTimer quietFor_;
    // Remembered from the last OpenPort, so that a closed port can be opened again.
    int lastPort_ = 0;
    QString lastSettings_;
    int lastHandshaking_ = 0;
    QString openProblem_;
    // Since the port last failed or could not be opened; invalid while it works.
    QElapsedTimer sinceFailure_;
};

// How a Transact waits for its answer. By default it takes whatever arrived when the answer
// window ends, as the polling tick does. A caller that knows how long the answer is may let the
// exchange end as soon as that many bytes are in; the window stays the upper bound, and an answer
// still short when it ends is handed over as it stands.
struct TransactOptions {
    int answerMs = MeterLink::AnswerWindowMs;
    // Drops stale input before the frame (bytes of an earlier cut-off answer).
    bool drainFirst = false;
    // > 0: ends Done as soon as this many bytes (or more: surplus bytes are kept) have arrived.
    qsizetype expectedBytes = 0;
};
