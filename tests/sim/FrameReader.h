/*
 * Decodes reply frames from the simulated meter as the PC side does, and builds the eight-byte
 * request frames the tests send. FrameReader wraps one reply and reads fields at byte offsets,
 * which the caller must keep inside the reply. phase() combines those readers into the quantities
 * of each phase, and of the totals, from the normal block. There signs are kept as bits of a
 * separate sign byte, apart from the magnitudes.
 */
#pragma once

#include <QByteArray>
#include <cstdint>

// Reads the meter's answers the way the PC side does: u16 big-endian, u32 little- or
// big-endian, a magnitude with a sign bit.
struct FrameReader {
    QByteArray f;

    // The cast to uint8_t keeps a byte of 0x80 or more from sign-extending when shifted.
    std::uint8_t byte(int at) const { return std::uint8_t(f.at(at)); }
    // Bytes 0x01 0x2C read as 300.
    int u16(int at) const { return byte(at) << 8 | byte(at + 1); }
    // qint64 keeps values of 2^31 and above positive.
    qint64 u32le(int at) const {
        return qint64(byte(at)) | qint64(byte(at + 1)) << 8 | qint64(byte(at + 2)) << 16 |
               qint64(byte(at + 3)) << 24;
    }
    qint64 u32be(int at) const {
        return qint64(byte(at)) << 24 | qint64(byte(at + 1)) << 16 | qint64(byte(at + 2)) << 8 |
               qint64(byte(at + 3));
    }
    bool bit(int at, int n) const { return (byte(at) >> n) & 1; }
    double signedValue(qint64 magnitude, int signByte, int signBit) const {
        return bit(signByte, signBit) ? -double(magnitude) : double(magnitude);
    }

    // Phase k (0..2) of the normal block, or the totals for k == 3.
    struct Phase {
        double v, i, p, q, s, pf, hz, theta;
    };
    Phase phase(int k) const {
        // Totals follow the third phase block at offset 73 with the same layout and their sign
        // byte at 91; they carry no voltage or current.
        if (k == 3) {
            return {0,
                    0,
                    signedValue(u32le(73), 91, 0),
                    signedValue(u32le(77), 91, 1),
                    double(u32le(81)),
                    signedValue(u16(85), 91, 2),
                    double(u16(87)),
                    signedValue(u16(89), 91, 3)};
        }
        // Phase blocks are 19 bytes from offset 16: P, Q, S as u32 at 0, 4, 8, then PF, Hz, angle
        // as u16 at 12, 14, 16. The sign byte sits at 18, with bits 0 to 3 for P, Q, PF and angle.
        // Voltage and current come from offsets 4 + 4k and 6 + 4k.
        const int at = 16 + 19 * k;
        const int sign = at + 18;
        return {double(u16(4 + 4 * k)),
                double(u16(6 + 4 * k)),
                signedValue(u32le(at), sign, 0),
                signedValue(u32le(at + 4), sign, 1),
                double(u32le(at + 8)),
                signedValue(u16(at + 12), sign, 2),
                double(u16(at + 14)),
                signedValue(u16(at + 16), sign, 3)};
    }
};

// Only bytes 0 to 5 can be set; bytes 6 and 7 always stay zero.
inline QByteArray frame(char letter, int sub, int b2 = 0, int b3 = 0, int b4 = 0, int b5 = 0) {
    QByteArray f(8, 0);
    f[0] = letter;
    f[1] = char(sub);
    f[2] = char(b2);
    f[3] = char(b3);
    f[4] = char(b4);
    f[5] = char(b5);
    return f;
}

// The "B" frame of one key mask.
inline QByteArray keyFrame(std::uint32_t mask, int leaveMax = 0) {
    // The mask goes high byte first into bytes 2 to 4, so only its low 24 bits reach the frame.
    return frame('B', 0, int(mask >> 16) & 0xFF, int(mask >> 8) & 0xFF, int(mask & 0xFF), leaveMax);
}
