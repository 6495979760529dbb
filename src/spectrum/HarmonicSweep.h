#pragma once

#include "HarmonicSpectrum.h"
#include "LiveDecoder.h"
#include "LiveReading.h"
#include "MeterLink.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

class Session;

// How a sweep ended, with every order it received.
struct SweepOutcome {
    enum class End {
        RanThrough,        // every order was asked for; complete() tells whether all came
        NotOnHarmonicPage, // the meter was not on its harmonic page: nothing was asked
        NoAnswer,          // the meter stopped answering ("No  COM")
        PortFailed,        // the port failed or could not be opened (unplugged)
        LeftHarmonicPage,  // the meter left its harmonic page during the sweep and stayed off it
        Cancelled,
    };
    End end = End::RanThrough;
    HarmonicSpectrum spectrum;
    int stoppedAt = 0; // the order under way when it ended early
    // What the user had chosen before the sweep, selected again at its end.
    int userOrder = 0;
    int userPhase = 0;
    // The meter's wiring code as its frames reported it; -1 before the first frame.
    int wiring = -1;
    QDateTime startedAt;
    QDateTime endedAt;
    // Live frames asked for, and how long each selection was given to take hold.
    int framesRead = 0;
    int settleMs = 0;

    // Every order 1..63 arrived: only then is a sweep complete.
    bool complete() const;
    // One sentence for the user: how it ended and what it holds. Never "complete" while an
    // order is missing.
    QString message() const;
};

// "17, 20-22": orders as a user reads them, runs of three or more joined.
QString orderRanges(const QList<int>& orders);

// The harmonic spectrum, built by asking the meter for one order after another. Every step is an
// exchange on the link queue and the next step starts from the handler of the one before: no
// wait is nested anywhere, and a window stays responsive throughout.
//
// For each order 1..63: "E" 2 selects it (on the phase the user had), the line is left alone for
// the settle time the meter needs to take the selection, then live frames are read until one
// carries that order on the harmonic page. Each read ends as soon as its 141 bytes are in. A frame
// that is late, garbled, of another order or off the harmonic page is asked for again, up to
// MaxFramesPerOrder frames; then the order counts as missing and the sweep goes on. It ends early
// only when every one of those frames found the meter silent (what the polling tick shows as
// "No  COM"), or off its harmonic page. At the end the user's own order and phase are selected
// again, also when the sweep ended early and the meter may still listen. Polling of the pages is
// held by the sweep's own reason while it runs, so it neither starts under another job's hold nor
// is restarted by one ending.
class HarmonicSweep : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxFramesPerOrder = 4;
    // How long the meter is given after a selection before it is asked for a frame. Measured by
    // bench_spectrum on the simulated meter (which takes a selection as soon as it has the frame,
    // so 0 ms would do there), with room for a meter that acts on a frame in its main loop. A
    // meter that needs longer costs one frame more for that order, not a missing order.
    static constexpr int SelectSettleMs = 20;
    // Before a frame is asked for again, the line is left to fall quiet this long: the rest of a
    // late answer, or answers queued behind it, is dropped instead of being read as the start of
    // the next frame. About 29 byte times at 19200 baud; an answer's bytes follow each other
    // without a gap.
    static constexpr int RetryQuietMs = 15;

    explicit HarmonicSweep(Session& session, QObject* parent = nullptr);
    ~HarmonicSweep() override;

    // Starts a sweep; false (and nothing sent) while one runs. `finished` follows in any case.
    bool start();
    // Ends a running sweep early: the orders received are kept and the user's order restored.
    void cancel();
    bool running() const { return state_ != State::Idle; }
    // The longest wait for a frame: the line's own answer window by default. A read ends sooner
    // as soon as the whole frame is in; a value below 1 ms is taken as 1.
    void setAnswerWindowMs(int ms) { answerMs_ = qMax(1, ms); }
    int answerWindowMs() const { return answerMs_; }
    void setSettleMs(int ms) { settleMs_ = qMax(0, ms); }
    int settleMs() const { return settleMs_; }
    // The order being asked for, 0 before the first.
    int order() const { return order_; }
    const HarmonicSpectrum& spectrum() const { return outcome_.spectrum; }

signals:
    // The sweep has moved to `order` of `of`.
    void progress(int order, int of);
    void orderReceived(int order);
    void finished(const SweepOutcome& outcome);

private:
    enum class State { Idle, Probing, Selecting, Reading, Restoring };
    // What one live frame showed.
    enum class Seen { Wanted, OtherOrder, OffPage, Garbled, Nothing };

    // The sweep ends on a cancelled or failed exchange (nothing returned); else what was seen.
    std::optional<Seen> seenOrEnded(const ExchangeResult& r);
    void probe();
    void probed(const ExchangeResult& r);
    void askAgain(bool selectFirst);
    void select();
    void read();
    void frameRead(const ExchangeResult& r);
    void nextOrder();
    void end(SweepOutcome::End how);
    void finish();

    Session& session_;
    State state_ = State::Idle;
    SweepOutcome outcome_;
    LiveReading reading_;
    int order_ = 0;
    // Frames read for the order under way, and how many of them found the meter silent or off
    // its harmonic page.
    int framesThisOrder_ = 0;
    int silentFrames_ = 0;
    int offPageFrames_ = 0;
    MeterLink::ExchangeId exchange_ = 0;
    int answerMs_ = MeterLink::AnswerWindowMs;
    int settleMs_ = SelectSettleMs;
    bool cancelled_ = false;
    bool suspended_ = false;
};

Q_DECLARE_METATYPE(SweepOutcome)
