#include "LiveDecoder.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLive, "meter.live", QtWarningMsg)

namespace {

// Byte access into an answer that is known to hold at least LiveFrameBytes bytes.
class Frame {
public:
    explicit Frame(const QByteArray& bytes) : bytes_(bytes) {}

    std::uint8_t byte(int i) const { return static_cast<std::uint8_t>(bytes_.at(i)); }
    std::uint32_t u16(int i) const { return std::uint32_t(byte(i)) << 8 | byte(i + 1); }
    std::uint32_t u32le(int i) const {
        return std::uint32_t(byte(i)) | std::uint32_t(byte(i + 1)) << 8 |
               std::uint32_t(byte(i + 2)) << 16 | std::uint32_t(byte(i + 3)) << 24;
    }
    std::uint32_t u32be(int i) const {
        return std::uint32_t(byte(i)) << 24 | std::uint32_t(byte(i + 1)) << 16 |
               std::uint32_t(byte(i + 2)) << 8 | std::uint32_t(byte(i + 3));
    }
    bool bit(int i, int n) const { return (byte(i) >> n) & 1; }

    // The two hex digits of a byte: a BCD byte reads as its decimal digits (0x05 -> "05").
    QString hex2(int i) const {
        return QStringLiteral("%1").arg(byte(i), 2, 16, QLatin1Char('0')).toUpper();
    }

private:
    const QByteArray& bytes_;
};

// Counts are unsigned on the wire and stored whole, top bit included: a large magnitude is a
// large value, never a failed tick.
float count(std::uint32_t raw) {
    return static_cast<float>(raw);
}

float signedCount(std::uint32_t raw, bool negative) {
    const float value = count(raw);
    return negative ? -value : value;
}

struct PhaseFields {
    float &kw, &kvar, &kva, &pf, &hz, &theta;
};

// One block of power values: P, Q, S (u32le), PF, Hz, angle (u16), then the byte of sign bits.
void decodePower(const Frame& f, int at, PhaseFields out) {
    const int signs = at + 18;
    out.kw = signedCount(f.u32le(at), f.bit(signs, 0));
    out.kvar = signedCount(f.u32le(at + 4), f.bit(signs, 1));
    out.kva = count(f.u32le(at + 8));
    out.pf = signedCount(f.u16(at + 12), f.bit(signs, 2));
    out.hz = count(f.u16(at + 14));
    out.theta = signedCount(f.u16(at + 16), f.bit(signs, 3));
}

void decodeHarmonic(const Frame& f, LiveReading& r) {
    float* const words[] = {&r.HarmV1, &r.HarmVPct1, &r.HarmI1, &r.HarmIPct1,
                            &r.HarmV2, &r.HarmVPct2, &r.HarmI2, &r.HarmIPct2,
                            &r.HarmV3, &r.HarmVPct3, &r.HarmI3, &r.HarmIPct3};
    for (int i = 0; i < 12; ++i)
        *words[i] = count(f.u16(96 + 2 * i));
    r.HarmP = count(f.u32le(120));
    r.HarmQ = count(f.u32le(124));
    r.HarmS = count(f.u32le(128));
    r.HarmPF = count(f.u32le(132));
}

void decodeThd(const Frame& f, LiveReading& r) {
    float* const voltages[] = {&r.ThdrU1, &r.ThdrU2, &r.ThdrU3, &r.ThdfU1, &r.ThdfU2, &r.ThdfU3};
    float* const currents[] = {&r.ThdrI1, &r.ThdrI2, &r.ThdrI3, &r.ThdfI1, &r.ThdfI2, &r.ThdfI3};
    const bool showsVoltages = f.byte(120) == 1;
    float* const* shown = showsVoltages ? voltages : currents;
    float* const* other = showsVoltages ? currents : voltages;
    for (int i = 0; i < 6; ++i) {
        *shown[i] = count(f.u32be(96 + 4 * i));
        *other[i] = 0;
    }
}

QString energyTime(const Frame& f, const char* label, int at) {
    return QStringLiteral("%1 : 20%2\\%3\\%4  %5:%6:%7")
        .arg(QLatin1String(label), f.hex2(at), f.hex2(at + 1), f.hex2(at + 2), f.hex2(at + 3),
             f.hex2(at + 4), f.hex2(at + 5));
}

void decodeEnergy(const Frame& f, LiveReading& r) {
    r.EnergyP = count(f.u32be(96));
    r.EnergyQ = count(f.u32be(100));
    r.EnergyS = count(f.u32be(104));
    r.EnergyPF = count(f.u16(108));
    r.EnergyStartText = energyTime(f, "StartTime", 110);
    r.EnergyStopText = energyTime(f, "StopTime", 116);
}

} // namespace

LiveDecode DecodeLiveFrame(const QByteArray& answer, LiveReading& r) {
    if (answer.size() < LiveFrameBytes) {
        qCDebug(lcLive) << "short live answer" << answer.size();
        return LiveDecode::Short;
    }
    const Frame f(answer);
    // All three marks or nothing: a frame with one of them wrong is garbled (two programs
    // reading one line cut each other's answers), and its values would pass for measurements.
    if (f.byte(0) != 0x45 || f.byte(139) != 0x55 || f.byte(140) != 0xAA) {
        qCDebug(lcLive) << "live answer with a wrong mark refused";
        return LiveDecode::Refused;
    }

    r.WireType = f.byte(1);
    r.AuxItem = f.byte(2);
    r.ViewPhase = f.byte(3);

    float* const basics[] = {&r.V1, &r.I1, &r.V2, &r.I2, &r.V3, &r.I3};
    for (int i = 0; i < 6; ++i)
        *basics[i] = count(f.u16(4 + 2 * i));
    decodePower(f, 16, {r.KW1, r.KVAR1, r.KVA1, r.PF1, r.Hz1, r.Theta1});
    decodePower(f, 35, {r.KW2, r.KVAR2, r.KVA2, r.PF2, r.Hz2, r.Theta2});
    decodePower(f, 54, {r.KW3, r.KVAR3, r.KVA3, r.PF3, r.Hz3, r.Theta3});
    decodePower(f, 73, {r.TKW, r.TKVAR, r.TKVA, r.TPF, r.Hz, r.TTheta});
    r.I4 = count(f.u16(92));
    r.HarmonicOrder = f.byte(94);
    r.HarmonicPhase = f.byte(95);

    r.MaxHold = f.bit(138, 0);
    r.ThdMode = f.bit(138, 1);
    r.HarmonicMode = f.bit(138, 4);
    r.EnergyMode = f.bit(138, 6);

    // The first mode that applies owns the block; the other modes keep their last values.
    if (r.HarmonicMode)
        decodeHarmonic(f, r);
    else if (r.ThdMode)
        decodeThd(f, r);
    else if (r.EnergyMode)
        decodeEnergy(f, r);
    return LiveDecode::Accepted;
}
