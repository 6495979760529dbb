#pragma once

#include "HarmonicProfile.h"
#include "LoadModel.h"
#include "LoggerTexts.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcSim)

// What the simulated meter shows and holds, and how it answers the 8-byte frames of the PC.
// Pure: no I/O, no timers. The front end hands it the bytes it received and sends back the
// replies it gets, waiting `delayMs` before a reply starts.
class MeterModel {
public:
    // The meter's wiring codes as the live frame carries them.
    enum Wiring : std::uint8_t { W1P2W = 0, W1P3W = 1, W3P3W2M = 2, W3P3W3M = 3, W3P4W = 4 };

    // The page the meter's display is on; the live frame reports it through its mode bits.
    enum class Page { Normal, Thd, Harmonic, Energy };

    // Misbehaviours a test can switch on to see how the PC side copes.
    enum class Fault {
        None,
        Silent,   // answers nothing at all
        Short,    // every answer loses its last byte (a 140-byte live frame)
        Unmarked, // marks and echoes zeroed: live bytes 0, 139, 140 and byte 0 of every answer
        Mismarked, // one mark wrong: live byte 140 is 0x00, bytes 0 and 139 stay right
        Noisy,    // stray bytes follow every answer
        Slow,     // every answer starts later than the PC's 0.2 s answer window
        Stall,    // a record set download stops after `stallAfterBytes` bytes
        Pause,    // a record set download pauses after some bytes, then sends the rest
    };

    // The front keys, one bit each, as the "B" frame carries them.
    enum Key : std::uint32_t {
        KeyLock = 0x000001,
        KeyRead = 0x000002,
        KeyTime = 0x000004,
        KeyI4Hz = 0x000008,
        KeyThetaPf = 0x000010,
        KeyLight = 0x000020,
        KeyMag = 0x000040,
        KeyEnergy = 0x000080,
        KeyStop = 0x000100,
        KeyRight = 0x000200,
        KeyUp = 0x000400,
        KeyHold = 0x000800,
        KeyPowerDown = 0x001000,
        KeyPowerUp = 0x002000,
        KeyStart = 0x004000,
        KeyDown = 0x008000,
        KeyEnter = 0x010000,
        KeyRL123 = 0x020000,
        KeyMemory = 0x040000,
        KeySet = 0x080000,
        KeyThd = 0x100000,
        KeyLeft = 0x200000,
        KeyMax = 0x400000,
        KeyWiring = 0x800000,
    };

    struct Reply {
        QByteArray bytes;
        int delayMs = 0;
        // After this many bytes the line goes silent for `pauseMs`, then the rest follows.
        int pauseAt = -1;
        int pauseMs = 0;
    };

    static constexpr int FrameBytes = 8;
    static constexpr int LiveFrameBytes = 141;
    static constexpr int RecordSetHeaderBytes = LoggerTexts::HeaderBytes;
    static constexpr int LoggedRecordBytes = LoggerTexts::RecordBytes;
    static constexpr int SingleRecordBytes = LoggerTexts::SingleRecordBytes;
    static constexpr int SlowDelayMs = 450;
    static constexpr int NoisyStrayBytes = 5;

    // `now` is the PC clock the meter clock starts from and runs with.
    explicit MeterModel(std::function<QDateTime()> now = [] {
        return QDateTime::currentDateTime();
    });

    // Takes received bytes (any split), answers every complete frame. Bytes that cannot start a
    // frame (no command letter) are skipped so a garbled line resynchronises.
    QList<Reply> feed(const QByteArray& bytes);
    // Answers one 8-byte frame; no reply for commands the meter does not answer.
    std::optional<Reply> answer(const QByteArray& frame);

    // Display state, as the front keys change it.
    std::uint8_t wiring() const { return wiring_; }
    void setWiring(std::uint8_t wiring) { wiring_ = wiring % 5; }
    std::uint8_t viewPhase() const { return viewPhase_; }
    std::uint8_t auxItem() const { return auxItem_; }
    Page page() const { return page_; }
    bool thdShowsVoltage() const { return thdVoltage_; }
    bool maxHold() const { return maxHold_; }
    bool hold() const { return held_.has_value(); }
    std::uint8_t harmonicOrder() const { return harmonicOrder_; }
    std::uint8_t harmonicPhase() const { return harmonicPhase_; }
    std::uint8_t intervalIndex() const { return intervalIndex_; }
    void pressKeys(std::uint32_t mask, std::uint8_t leaveMax);

    // The meter clock.
    QDateTime clock() const;
    void setClock(const QDateTime& clock);

    // The simulated installation.
    PhaseLoad load(int phase) const { return loads_.at(phase); }
    void setLoad(int phase, const PhaseLoad& load) { loads_.at(phase) = load; }
    void setLoads(const std::array<PhaseLoad, 3>& loads) { loads_ = loads; }
    // How the meter is connected to it: hookup mistakes change what the live frame reports
    // (never what the logger recorded earlier).
    const Hookup& hookup() const { return hookup_; }
    void setHookup(const Hookup& hookup) { hookup_ = hookup; }
    // Its harmonic content, which the harmonic and THD pages report.
    const HarmonicProfile& harmonics() const { return harmonics_; }
    void setHarmonics(const HarmonicProfile& profile) { harmonics_ = profile; }
    // Relative size of the random wobble on every live value (0 = none).
    void setNoise(double fraction) { noise_ = fraction; }
    void setSeed(quint32 seed) { random_.seed(seed); }

    // The logger.
    int singleRecordCount() const { return singleRecords_; }
    void setSingleRecordCount(int count) { singleRecords_ = qBound(0, count, 255); }
    int recordSetCount() const { return recordSets_; }
    void setRecordSetCount(int count) { recordSets_ = qBound(0, count, 255); }
    int recordsPerSet() const { return recordsPerSet_; }
    // Held to 0..MaxRecordsPerSet: a set's text is built in memory when it is downloaded.
    void setRecordsPerSet(int count) { recordsPerSet_ = qBound(0, count, MaxRecordsPerSet); }
    static constexpr int MaxRecordsPerSet = 100000;
    quint32 memorySize() const { return memorySize_; }
    quint32 memoryRemaining() const;
    QDateTime recordSetStart(int set) const;
    QByteArray recordSetText(int set) const;
    QByteArray singleRecordText(int record) const;
    QDateTime singleRecordTaken(int record) const;
    // Every this many records (logged or single), a few cells read "OL" or "-OL".
    static constexpr int OverloadedEvery = 5;

    // Faults.
    Fault fault() const { return fault_; }
    void setFault(Fault fault, int stallAfterBytes = 0);
    int stallAfterBytes() const { return stallAfter_; }
    // Fault::Pause: a record set's text stops after `afterBytes` bytes for `ms`, then goes on.
    void setPause(int afterBytes, int ms);
    int pauseMs() const { return pauseMs_; }

    // Called with every frame the meter receives, before it answers it: a test switches a fault
    // on or off at a chosen moment of a run (say, when order 10 is selected).
    void setFrameObserver(std::function<void(const QByteArray& frame)> observer) {
        observer_ = std::move(observer);
    }

    // The live frame the meter would send now, before any fault is applied.
    QByteArray liveFrame();

private:
    LiveValues measure();
    LiveValues shownValues();
    std::optional<QByteArray> answerFrame(const QByteArray& frame);
    std::optional<QByteArray> answerLogger(std::uint8_t sub, std::uint8_t n, std::uint8_t what);
    quint32 recordSetBytes() const;
    std::array<PhaseLoad, 3> driftedLoads(QRandomGenerator& random) const;
    Reply applyFault(QByteArray bytes, bool isLiveFrame, bool isRecordSet) const;
    void stepHarmonic(int orderStep, int phaseStep);

    std::function<QDateTime()> now_;
    qint64 clockOffsetMs_ = 0;
    QDateTime energyStart_;
    std::optional<QDateTime> energyStop_;
    QDateTime loggerBase_; // logged data is dated back from this hour

    std::uint8_t wiring_ = W3P4W;
    std::uint8_t viewPhase_ = 0;
    std::uint8_t auxItem_ = 0;
    Page page_ = Page::Normal;
    bool thdVoltage_ = true;
    bool maxHold_ = false;
    std::uint8_t harmonicOrder_ = 1;
    std::uint8_t harmonicPhase_ = 0;
    std::uint8_t intervalIndex_ = 0;

    std::array<PhaseLoad, 3> loads_ = LoadModel::usualLoads();
    Hookup hookup_;
    HarmonicProfile harmonics_;
    double noise_ = 0.003;
    QRandomGenerator random_{20160707};

    int singleRecords_ = 3;
    int recordSets_ = 2;
    int recordsPerSet_ = 3;
    quint32 memorySize_ = 2048;

    Fault fault_ = Fault::None;
    int stallAfter_ = 0;
    int pauseMs_ = 0;

    QByteArray pending_;
    std::function<void(const QByteArray&)> observer_;
    std::optional<LiveValues> held_;   // frozen by HOLD
    std::optional<LiveValues> maxima_; // largest magnitudes since MAX was pressed
};
