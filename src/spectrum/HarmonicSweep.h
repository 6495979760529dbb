#pragma once

#include "HarmonicSpectrum.h"
#include "LiveDecoder.h"
#include "LiveReading.h"
#include "MeterLink.h"

#include <QObject>
#include <QString>
#include <optional>

class Session;

// How a sweep ended, with every order it received.
struct SweepOutcome {
    enum class End {
        Complete,          // every order was asked for (some may still be missing)
        NotOnHarmonicPage, // the meter was not on its harmonic page: nothing was asked
        NoAnswer,          // the meter stopped answering ("No  COM")
        PortFailed,        // the port failed or could not be opened (unplugged)
        LeftHarmonicPage,  // the meter left its harmonic page during the sweep
        Cancelled,
    };
    End end = End::Complete;
    HarmonicSpectrum spectrum;
    int stoppedAt = 0; // the order under way when it ended early
    // What the user had chosen before the sweep, selected again at its end.
    int userOrder = 0;
    int userPhase = 0;

    bool complete() const { return end == End::Complete; }
    // One sentence for the user: how it ended and what was kept.
    QString message() const;
};

// The harmonic spectrum, built by asking the meter for one order after another. Every step is an
// exchange on the link queue and the next step starts from the handler of the one before: no
// wait is nested anywhere, and a window stays responsive throughout.
//
// For each order 1..63: "E" 2 selects it (on the phase the user had), then live frames are read
// until one carries that order on the harmonic page. A meter takes a moment to switch, so a few
// frames of the order before are skipped; an order that has not come after MaxFramesPerOrder
// frames (four answer windows, 0.8 s) is marked missing and the sweep goes on. At the end the
// user's own order and phase are selected again, also when the sweep ended early and the meter
// still answers. Polling of the pages is held by the sweep's own reason while it runs, so it
// neither starts under another job's hold nor is restarted by one ending.
class HarmonicSweep : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxFramesPerOrder = 4;

    explicit HarmonicSweep(Session& session, QObject* parent = nullptr);
    ~HarmonicSweep() override;

    // Starts a sweep; false (and nothing sent) while one runs. `finished` follows in any case.
    bool start();
    // Ends a running sweep early: the orders received are kept and the user's order restored.
    void cancel();
    bool running() const { return state_ != State::Idle; }
    // The answer window of every step: the line's own by default. A meter known to answer
    // quickly (a simulator without pacing) may be given less; a value below 1 ms is taken as 1.
    void setAnswerWindowMs(int ms) { answerMs_ = qMax(1, ms); }
    int answerWindowMs() const { return answerMs_; }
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

    // The sweep ends on a cancelled or failed exchange (nothing returned); else the answer decoded.
    std::optional<LiveDecode> decodedOrEnded(const ExchangeResult& r);
    void probed(const ExchangeResult& r);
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
    int framesThisOrder_ = 0;
    MeterLink::ExchangeId exchange_ = 0;
    int answerMs_ = MeterLink::AnswerWindowMs;
    bool cancelled_ = false;
    bool suspended_ = false;
};

Q_DECLARE_METATYPE(SweepOutcome)
