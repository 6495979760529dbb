/*
 * Simulates the meter on the other end of the serial line. feed collects bytes, drops anything
 * before a command letter B..F and cuts fixed-size frames. answerFrame acts on each frame's letter
 * and sub-command, and applyFault then changes the reply as the chosen fault requires. Shared
 * state holds the clock offset, wiring, shown page, hold and maximum, harmonic selection and
 * logger counts. Live frames come from shownValues, which advances the member random generator on
 * every call. Logger texts are rebuilt from seeds that depend only on the record or set number, so
 * repeated requests give the same bytes.
 */
#include "MeterModel.h"

#include "LoggerTexts.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

// Set to warnings by default, so the fault and frame debug lines stay silent unless the category
// is enabled.
Q_LOGGING_CATEGORY(lcSim, "meter.sim", QtWarningMsg)

namespace {

constexpr std::uint8_t FrameMarkStart = 0x45;
constexpr std::uint8_t FrameMarkEnd1 = 0x55;
constexpr std::uint8_t FrameMarkEnd2 = 0xAA;

// Only the last two decimal digits are kept: 37 gives 0x37, and 123 gives 0x23.
std::uint8_t toBcd(int value) {
    return std::uint8_t(((value / 10) % 10) << 4 | (value % 10));
}

// Refuses a nibble above 9, so 0x3A gives nothing while 0x59 gives 59.
std::optional<int> fromBcd(std::uint8_t byte) {
    if ((byte >> 4) > 9 || (byte & 0x0F) > 9)
        return std::nullopt;
    return (byte >> 4) * 10 + (byte & 0x0F);
}

// Drops the sign, which travels in the sign bits, rounds, and stops at 2147483647.
quint32 magnitude(double counts) {
    const double m = std::round(std::abs(counts));
    return m >= 2147483647.0 ? 2147483647u : quint32(m);
}

// Writes big-endian and stops at 65535; 2304 counts (230.4 V) become 0x09 0x00.
void put16(QByteArray& frame, int at, double counts) {
    const quint32 m = std::min<quint32>(magnitude(counts), 0xFFFF);
    frame[at] = char(m >> 8);
    frame[at + 1] = char(m & 0xFF);
}

// Writes the least significant byte first, so 1000 becomes E8 03 00 00.
void put32le(QByteArray& frame, int at, double counts) {
    const quint32 m = magnitude(counts);
    for (int b = 0; b < 4; ++b)
        frame[at + b] = char((m >> (8 * b)) & 0xFF);
}

void put32be(QByteArray& frame, int at, double counts) {
    const quint32 m = magnitude(counts);
    for (int b = 0; b < 4; ++b)
        frame[at + b] = char((m >> (8 * (3 - b))) & 0xFF);
}

// Writes six BCD bytes: two-digit year, month, day, hour, minute, second.
void putBcdTime(QByteArray& frame, int at, const QDateTime& t) {
    const QDate d = t.date();
    const QTime h = t.time();
    const int parts[6] = {d.year() % 100, d.month(), d.day(), h.hour(), h.minute(), h.second()};
    for (int k = 0; k < 6; ++k)
        frame[at + k] = char(toBcd(parts[k]));
}

// Year (two bytes, big-endian), month, day, hour, minute, second as plain binary.
void putDateTime(QByteArray& frame, int at, const QDateTime& t) {
    frame[at] = char(t.date().year() >> 8);
    frame[at + 1] = char(t.date().year() & 0xFF);
    frame[at + 2] = char(t.date().month());
    frame[at + 3] = char(t.date().day());
    frame[at + 4] = char(t.time().hour());
    frame[at + 5] = char(t.time().minute());
    frame[at + 6] = char(t.time().second());
}

// Sign bits of one phase or of the totals: active, reactive, power factor, angle.
char signBits(double p, double q, double pf, double theta) {
    return char((p < 0 ? 1 : 0) | (q < 0 ? 2 : 0) | (pf < 0 ? 4 : 0) | (theta < 0 ? 8 : 0));
}

// Keeps the value of larger magnitude, with its sign.
double larger(double a, double b) {
    return std::abs(b) > std::abs(a) ? b : a;
}

LiveValues largerOf(const LiveValues& a, const LiveValues& b) {
    LiveValues m = a;
    for (int k = 0; k < 3; ++k) {
        m.v[k] = larger(a.v[k], b.v[k]);
        m.i[k] = larger(a.i[k], b.i[k]);
        m.p[k] = larger(a.p[k], b.p[k]);
        m.q[k] = larger(a.q[k], b.q[k]);
        m.s[k] = larger(a.s[k], b.s[k]);
        m.pf[k] = larger(a.pf[k], b.pf[k]);
        m.hz[k] = larger(a.hz[k], b.hz[k]);
        m.theta[k] = larger(a.theta[k], b.theta[k]);
    }
    m.i4 = larger(a.i4, b.i4);
    m.tp = larger(a.tp, b.tp);
    m.tq = larger(a.tq, b.tq);
    m.ts = larger(a.ts, b.ts);
    m.tpf = larger(a.tpf, b.tpf);
    m.thz = larger(a.thz, b.thz);
    m.ttheta = larger(a.ttheta, b.ttheta);
    return m;
}

bool isCommandLetter(char c) {
    return c >= 'B' && c <= 'F';
}

} // namespace

// The energy count appears to have run for two hours, and logged data is dated from the top of the
// current hour.
MeterModel::MeterModel(std::function<QDateTime()> now) : now_(std::move(now)) {
    const QDateTime start = clock();
    energyStart_ = start.addSecs(-2 * 3600);
    loggerBase_ = QDateTime(start.date(), QTime(start.time().hour(), 0, 0));
}

QDateTime MeterModel::clock() const {
    return now_().addMSecs(clockOffsetMs_);
}

// Only the offset is stored, so the set clock keeps running with now_.
void MeterModel::setClock(const QDateTime& clock) {
    clockOffsetMs_ = now_().msecsTo(clock);
}

void MeterModel::setFault(Fault fault, int stallAfterBytes) {
    fault_ = fault;
    stallAfter_ = qMax(0, stallAfterBytes);
    qCDebug(lcSim) << "fault" << int(fault) << stallAfter_;
}

void MeterModel::setPause(int afterBytes, int ms) {
    setFault(Fault::Pause, afterBytes);
    pauseMs_ = qMax(0, ms);
}

// Bytes are kept across calls. A partial frame waits for more input, and stray bytes ahead of a
// command letter are dropped one at a time. Each complete frame is removed whole before it is
// answered.
QList<MeterModel::Reply> MeterModel::feed(const QByteArray& bytes) {
    pending_ += bytes;
    QList<Reply> replies;
    while (!pending_.isEmpty()) {
        if (!isCommandLetter(pending_.front())) {
            pending_.remove(0, 1);
            continue;
        }
        if (pending_.size() < FrameBytes)
            break;
        const QByteArray frame = pending_.left(FrameBytes);
        pending_.remove(0, FrameBytes);
        if (auto reply = answer(frame))
            replies.append(*reply);
    }
    return replies;
}

std::optional<MeterModel::Reply> MeterModel::answer(const QByteArray& frame) {
    if (frame.size() != FrameBytes)
        return std::nullopt;
    // The observer sees every complete frame, including those that get no reply.
    if (observer_)
        observer_(frame);
    const auto bytes = answerFrame(frame);
    // A silent meter still acts on the frame, so clock, keys and erasing take effect; only the
    // reply is lost.
    if (!bytes || fault_ == Fault::Silent)
        return std::nullopt;
    // Both flags come from the request. A live frame is E sub 1, and a record set's text is F sub
    // 4 with byte 3 equal to 2.
    const bool live = frame[0] == 'E' && frame[1] == 1;
    const bool recordSet = frame[0] == 'F' && frame[1] == 4 && frame[3] == 2;
    return applyFault(*bytes, live, recordSet);
}

// Short drops the last byte. Unmarked clears the first byte, and on live frames both end marks
// too. Mismarked clears only the second end mark of live frames. Noisy adds the first
// NoisyStrayBytes of a fixed five-byte sequence. Stall and Pause touch record-set texts only, and
// Pause only when its offset lies inside the reply.
MeterModel::Reply MeterModel::applyFault(QByteArray bytes, bool isLiveFrame,
                                         bool isRecordSet) const {
    Reply reply;
    switch (fault_) {
    case Fault::None:
    case Fault::Silent:
        break;
    case Fault::Short:
        bytes.chop(1);
        break;
    case Fault::Unmarked:
        bytes[0] = 0;
        if (isLiveFrame) {
            bytes[139] = 0;
            bytes[140] = 0;
        }
        break;
    case Fault::Mismarked:
        if (isLiveFrame)
            bytes[140] = 0;
        break;
    case Fault::Noisy:
        bytes += QByteArray::fromHex("00ff1337a5").left(NoisyStrayBytes);
        break;
    case Fault::Slow:
        reply.delayMs = SlowDelayMs;
        break;
    case Fault::Stall:
        if (isRecordSet)
            bytes.truncate(stallAfter_);
        break;
    case Fault::Pause:
        if (isRecordSet && stallAfter_ < bytes.size()) {
            reply.pauseAt = stallAfter_;
            reply.pauseMs = pauseMs_;
        }
        break;
    }
    reply.bytes = bytes;
    return reply;
}

// Bytes are read unsigned; the C sub 2 branch reads up to index 7.
std::optional<QByteArray> MeterModel::answerFrame(const QByteArray& frame) {
    const auto b = [&](int k) { return std::uint8_t(frame[k]); };
    const char letter = frame[0];
    const std::uint8_t sub = b(1);
    qCDebug(lcSim) << "frame" << frame.toHex(' ');

    switch (letter) {
    case 'B':
        // Bytes 2..4 form a big-endian key mask and byte 5 the leave-max flag; keys get no reply.
        pressKeys(std::uint32_t(b(2)) << 16 | std::uint32_t(b(3)) << 8 | b(4), b(5));
        return std::nullopt;
    case 'C':
        if (sub == 1) {
            QByteArray answer(7, 0);
            answer[0] = 0x43;
            putBcdTime(answer, 1, clock());
            return answer;
        }
        // Any non-BCD byte drops the request. The year counts from 2000, and an impossible date or
        // time such as month 13 is ignored.
        if (sub == 2) {
            int parts[6];
            for (int k = 0; k < 6; ++k) {
                const auto v = fromBcd(b(2 + k));
                if (!v)
                    return std::nullopt;
                parts[k] = *v;
            }
            const QDateTime set(QDate(2000 + parts[0], parts[1], parts[2]),
                                QTime(parts[3], parts[4], parts[5]));
            if (set.isValid())
                setClock(set);
        }
        return std::nullopt;
    case 'D':
        if (sub == 1)
            return QByteArray{"\x44", 1} + char(intervalIndex_);
        if (sub == 2)
            intervalIndex_ = b(2);
        return std::nullopt;
    case 'E':
        if (sub == 1)
            return liveFrame();
        // Takes order 1..63 and phase 0..2 together; if either is out of range, neither changes.
        if (sub == 2 && b(2) >= 1 && b(2) <= 63 && b(3) <= 2) {
            harmonicOrder_ = b(2);
            harmonicPhase_ = b(3);
        }
        return std::nullopt;
    case 'F':
        return answerLogger(sub, b(2), b(3));
    default:
        return std::nullopt;
    }
}

// Record and set numbers count from 1 up to the current count. Byte 3 set to 1 asks for
// information and 2 for the text. The information reply holds a lead byte, the text length as four
// big-endian bytes and the seven-byte date, twelve bytes in all. Sub 5 and sub 6 erase by setting
// a count to zero.
std::optional<QByteArray> MeterModel::answerLogger(std::uint8_t sub, std::uint8_t n,
                                                   std::uint8_t what) {
    switch (sub) {
    case 1: {
        QByteArray answer(3, 0);
        answer[0] = 0x46;
        answer[1] = char(singleRecords_);
        answer[2] = char(recordSets_);
        return answer;
    }
    case 3:
        if (n < 1 || n > singleRecords_)
            return std::nullopt;
        if (what == 1) {
            // Like a set's information: the text's length and when the record was taken.
            QByteArray answer(12, 0);
            answer[0] = 0x46;
            put32be(answer, 1, SingleRecordBytes);
            putDateTime(answer, 5, singleRecordTaken(n));
            return answer;
        }
        if (what == 2)
            return singleRecordText(n);
        return std::nullopt;
    case 4:
        if (n < 1 || n > recordSets_)
            return std::nullopt;
        if (what == 1) {
            QByteArray answer(12, 0);
            answer[0] = 0x46;
            put32be(answer, 1, recordSetBytes());
            putDateTime(answer, 5, recordSetStart(n));
            return answer;
        }
        if (what == 2)
            return recordSetText(n);
        return std::nullopt;
    case 5:
        singleRecords_ = 0;
        return std::nullopt;
    case 6:
        recordSets_ = 0;
        return std::nullopt;
    case 7: {
        QByteArray answer(9, 0);
        answer[0] = 0x46;
        // The second figure is memoryRemaining, which counts used bytes in whole blocks of 1024.
        put32be(answer, 1, memorySize_);
        put32be(answer, 5, memoryRemaining());
        return answer;
    }
    default:
        return std::nullopt;
    }
}

// Bits are handled lowest first, up to KeyWiring, so several keys in one mask act in that order. A
// zero mask with leaveMax 1 only leaves maximum hold.
void MeterModel::pressKeys(std::uint32_t mask, std::uint8_t leaveMax) {
    if (mask == 0 && leaveMax == 1) {
        maxHold_ = false;
        maxima_.reset();
        return;
    }
    for (std::uint32_t bit = 1; bit <= KeyWiring; bit <<= 1) {
        if (!(mask & bit))
            continue;
        switch (bit) {
        case KeyWiring:
            // Wiring cycles through 0..4. Maxima and a held reading belong to the old wiring, so
            // both are dropped.
            wiring_ = std::uint8_t((wiring_ + 1) % 5);
            maxima_.reset();
            held_.reset();
            break;
        case KeyRL123:
            viewPhase_ = std::uint8_t((viewPhase_ + 1) % 4);
            break;
        case KeyThetaPf:
            // θ/PF toggles between items 0 and 1, and I4/Hz between 2 and 3. From 0 or 1, I4/Hz
            // goes to 2.
            auxItem_ = auxItem_ == 0 ? 1 : 0;
            break;
        case KeyI4Hz:
            auxItem_ = auxItem_ == 2 ? 3 : 2;
            break;
        case KeyThd:
            // THD voltages, then THD currents, then back to the normal page.
            if (page_ != Page::Thd) {
                page_ = Page::Thd;
                thdVoltage_ = true;
            } else if (thdVoltage_) {
                thdVoltage_ = false;
            } else {
                page_ = Page::Normal;
            }
            break;
        case KeyMag:
            page_ = page_ == Page::Harmonic ? Page::Normal : Page::Harmonic;
            break;
        case KeyEnergy:
            page_ = page_ == Page::Energy ? Page::Normal : Page::Energy;
            break;
        case KeyMax:
            // Pressing it again while holding starts the maxima afresh.
            maxHold_ = true;
            maxima_.reset();
            break;
        case KeyHold:
            if (held_)
                held_.reset();
            else
                held_ = shownValues();
            break;
        case KeyUp:
            stepHarmonic(1, 0);
            break;
        case KeyDown:
            stepHarmonic(-1, 0);
            break;
        case KeyRight:
            stepHarmonic(0, 1);
            break;
        case KeyLeft:
            stepHarmonic(0, -1);
            break;
        case KeyStart:
            if (page_ == Page::Energy) {
                energyStart_ = clock();
                energyStop_.reset();
            }
            break;
        case KeyStop:
            // Stop records only the first press after a start.
            if (page_ == Page::Energy && !energyStop_)
                energyStop_ = clock();
            break;
        default: // keys without a visible effect on the simulated meter
            break;
        }
    }
}

void MeterModel::stepHarmonic(int orderStep, int phaseStep) {
    if (page_ != Page::Harmonic)
        return;
    // The order wraps within 1..63: up from 63 gives 1, and down from 1 gives (0 − 1 + 63) % 63 +
    // 1 = 63. The phase wraps within 0..2.
    harmonicOrder_ = std::uint8_t((harmonicOrder_ - 1 + orderStep + 63) % 63 + 1);
    harmonicPhase_ = std::uint8_t((harmonicPhase_ + phaseStep + 3) % 3);
}

// Each call advances random_, so live frames differ even when nothing changed.
LiveValues MeterModel::measure() {
    return LoadModel::measure(wiring_, loads_, noise_, random_, hookup_);
}

LiveValues MeterModel::shownValues() {
    if (held_)
        return *held_;
    LiveValues m = measure();
    if (maxHold_) {
        maxima_ = maxima_ ? largerOf(*maxima_, m) : m;
        m = *maxima_;
    }
    return m;
}

// Bytes 0..3 carry the header and 4..15 the voltages and currents. Per-phase power blocks of 19
// bytes sit at 16, 35 and 54, and the totals at 73..91. The neutral is at 92, the harmonic
// selection at 94..95, the page area at 96..137, the mode at 138 and the end marks at 139..140. On
// the normal page the page area stays zero.
QByteArray MeterModel::liveFrame() {
    QByteArray f(LiveFrameBytes, 0);
    const LiveValues m = shownValues();
    f[0] = char(FrameMarkStart);
    f[1] = char(wiring_);
    f[2] = char(auxItem_);
    f[3] = char(viewPhase_);
    for (int k = 0; k < 3; ++k) {
        put16(f, 4 + 4 * k, m.v[k]);
        put16(f, 6 + 4 * k, m.i[k]);
        const int at = 16 + 19 * k;
        put32le(f, at, m.p[k]);
        put32le(f, at + 4, m.q[k]);
        put32le(f, at + 8, m.s[k]);
        put16(f, at + 12, m.pf[k]);
        put16(f, at + 14, m.hz[k]);
        put16(f, at + 16, m.theta[k]);
        f[at + 18] = signBits(m.p[k], m.q[k], m.pf[k], m.theta[k]);
    }
    put32le(f, 73, m.tp);
    put32le(f, 77, m.tq);
    put32le(f, 81, m.ts);
    put16(f, 85, m.tpf);
    put16(f, 87, m.thz);
    put16(f, 89, m.ttheta);
    f[91] = signBits(m.tp, m.tq, m.tpf, m.ttheta);
    put16(f, 92, m.i4);
    f[94] = char(harmonicOrder_);
    f[95] = char(harmonicPhase_);

    // Bit 0x01 is maximum hold, 0x02 THD, 0x10 harmonic and 0x40 energy.
    std::uint8_t mode = maxHold_ ? 0x01 : 0x00;
    const auto used = LoadModel::usedPhases(wiring_);
    switch (page_) {
    case Page::Normal:
        break;
    case Page::Thd: {
        mode |= 0x02;
        for (int k = 0; k < 3; ++k) {
            if (!used[k])
                continue;
            // The value is in hundredths of a percent; THD-F 5 % is written as 500. Every used
            // phase gets the same figure, since there is one profile.
            put32be(f, 96 + 4 * k, harmonics_.thdR(thdVoltage_) * 100);
            put32be(f, 108 + 4 * k, harmonics_.thdF(thdVoltage_) * 100);
        }
        f[120] = thdVoltage_ ? 1 : 0;
        break;
    }
    case Page::Harmonic: {
        mode |= 0x10;
        const double vPct = harmonics_.voltagePercent(harmonicOrder_);
        const double iPct = harmonics_.currentPercent(harmonicOrder_);
        // The rms a voltmeter reads holds the harmonics too: the fundamental is a little less.
        const double vFundamental = harmonics_.fundamentalShare(true);
        const double iFundamental = harmonics_.fundamentalShare(false);
        double p = 0, q = 0, s = 0;
        for (int k = 0; k < 3; ++k) {
            if (!used[k])
                continue;
            // Example: 2304 counts × 0.99875 × 2.5 % ≈ 57.5, that is 5.75 V of the selected order.
            const double v = std::abs(m.v[k]) * vFundamental * vPct / 100; // 0.1 V
            const double i = std::abs(m.i[k]) * iFundamental * iPct / 100; // 0.1 A
            put16(f, 96 + 8 * k, v);
            put16(f, 98 + 8 * k, vPct * 100);
            put16(f, 100 + 8 * k, i);
            put16(f, 102 + 8 * k, iPct * 100);
            // Order 1 keeps the reading's power factor; every other order uses 0.3.
            const double pf = harmonicOrder_ == 1 ? std::abs(m.pf[k]) / 1000 : 0.3;
            // 0.1 V × 0.1 A is 0.01 VA, so dividing by 10 gives tenths of a VA.
            s += v * i / 10; // 0.1 VA
            p += v * i / 10 * pf;
            q += v * i / 10 * std::sqrt(1 - pf * pf);
        }
        put32le(f, 120, p);
        put32le(f, 124, q);
        put32le(f, 128, s);
        put32le(f, 132, s > 0 ? p / s * 1000 : 0);
        break;
    }
    case Page::Energy: {
        mode |= 0x40;
        const QDateTime stop = energyStop_.value_or(clock());
        // A stop before the start counts as no time. Tenths of a watt divided by 10 and multiplied
        // by hours give Wh: 20000 counts over 2 h write 4000.
        const double hours = std::max<qint64>(0, energyStart_.secsTo(stop)) / 3600.0;
        put32be(f, 96, std::abs(m.tp) / 10 * hours);
        put32be(f, 100, std::abs(m.tq) / 10 * hours);
        put32be(f, 104, m.ts / 10 * hours);
        put16(f, 108, m.tpf);
        putBcdTime(f, 110, energyStart_);
        putBcdTime(f, 116, stop);
        break;
    }
    }
    f[138] = char(mode);
    f[139] = char(FrameMarkEnd1);
    f[140] = char(FrameMarkEnd2);
    return f;
}

// ---- logger ----

quint32 MeterModel::recordSetBytes() const {
    // In 64 bits; the bound on the record count keeps the result well inside the 32-bit field.
    return quint32(quint64(RecordSetHeaderBytes) + quint64(LoggedRecordBytes) * recordsPerSet_);
}

// Rounds up to whole 1024-byte blocks, so a single used byte takes one block. When full, the
// result is 0.
quint32 MeterModel::memoryRemaining() const {
    const quint64 used = (quint64(recordSets_) * recordSetBytes() +
                          quint64(singleRecords_) * SingleRecordBytes + 1023) /
                         1024;
    return used >= memorySize_ ? 0 : quint32(memorySize_ - used);
}

// The newest set (number recordSets_) starts a day before the base, and set 1 starts recordSets_
// days before it.
QDateTime MeterModel::recordSetStart(int set) const {
    // Older sets first, one day apart, each started at a quarter past the hour.
    return loggerBase_.addDays(set - recordSets_ - 1).addSecs(15 * 60 + 30);
}

std::array<PhaseLoad, 3> MeterModel::driftedLoads(QRandomGenerator& random) const {
    // Logged over hours, a load draws more or less and its power factor moves with it.
    std::array<PhaseLoad, 3> loads = loads_;
    for (PhaseLoad& load : loads) {
        // Current is scaled by 0.8..1.2 and the factor moved by ±0.03, within 0.5..0.999. Each
        // load takes two numbers in turn.
        load.amps *= 0.8 + 0.4 * random.generateDouble();
        load.powerFactor =
            std::clamp(load.powerFactor + 0.06 * (random.generateDouble() - 0.5), 0.5, 0.999);
    }
    return loads;
}

QByteArray MeterModel::recordSetText(int set) const {
    // Sets 1..5 take interval indexes 0..4, and set 6 starts again at 0.
    const std::uint8_t interval = std::uint8_t((set - 1) % 5);
    QByteArray text = LoggerTexts::recordSetHeader(wiring_, recordSetStart(set), interval);
    // The seed depends only on the set number, so a set's text stays the same and random_ is
    // untouched. Each record is measured with a correct hookup.
    QRandomGenerator random(quint32(set) * 7919u);
    text.reserve(recordSetBytes());
    for (int r = 1; r <= recordsPerSet_; ++r)
        text += LoggerTexts::loggedRecord(
            LoadModel::measure(wiring_, driftedLoads(random), 0.02, random),
            r % OverloadedEvery == 0);
    return text;
}

QByteArray MeterModel::singleRecordText(int record) const {
    QRandomGenerator random(quint32(record) * 104729u);
    return LoggerTexts::singleRecord(
        record, wiring_, singleRecordTaken(record),
        LoadModel::measure(wiring_, driftedLoads(random), 0.02, random),
        record % OverloadedEvery == 0);
}

QDateTime MeterModel::singleRecordTaken(int record) const {
    // Records lie an hour apart before the base, plus 42 s. The newest lies one hour back, and
    // with five records, record 1 lies five hours back.
    return loggerBase_.addSecs(-3600 * (singleRecords_ - record + 1) + 42);
}
