#include "LoggerTexts.h"

#include <QLatin1String>

namespace {

// Writes `text` into `line` at a 0-based offset, right-aligned in `width` bytes. A text too wide
// for its field keeps its leading characters so the layout never shifts.
void putRight(QByteArray& line, int offset, int width, const QString& text) {
    const QByteArray field = text.rightJustified(width, u' ', true).toLatin1();
    line.replace(offset, width, field);
}

void putLeft(QByteArray& line, int offset, int width, const QString& text) {
    const QByteArray field = text.leftJustified(width, u' ', true).toLatin1();
    line.replace(offset, width, field);
}

// Counts of the live frame to the logger's units: V, A, kW, kvar, kVA, PF, Hz, degrees.
QString volts(double counts) {
    return QString::number(counts / 10.0, 'f', 1);
}
QString amps(double counts) {
    return QString::number(counts / 10.0, 'f', 2);
}
QString kilo(double counts) {
    return QString::number(counts / 10000.0, 'f', 3);
}
QString factor(double counts) {
    return QString::number(counts / 1000.0, 'f', 3);
}
QString tenths(double counts) {
    return QString::number(counts / 10.0, 'f', 1);
}

QByteArray blanks(int n) {
    return QByteArray(n, ' ');
}

} // namespace

QString LoggerTexts::wiringName(std::uint8_t wiring) {
    static const char* const names[] = {"1P2W", "1P3W", "3P3W2M", "3P3W3M", "3P4W"};
    return QLatin1String(names[wiring < 4 ? wiring : 4]);
}

QString LoggerTexts::intervalName(std::uint8_t intervalIndex) {
    static const char* const names[] = {"5 Sec", "10 Sec", "30 Sec", "1 Min", "2 Min"};
    return QLatin1String(names[intervalIndex < 4 ? intervalIndex : 4]);
}

QByteArray LoggerTexts::recordSetHeader(std::uint8_t wiring, const QDateTime& start,
                                        std::uint8_t intervalIndex) {
    QByteArray header = blanks(HeaderBytes);
    // 1-based positions 2 (19 bytes), 23 (23), 47 (8), 57 (17); the line ends in CR LF.
    putLeft(header, 1, 19, QStringLiteral("Wiring : ") + wiringName(wiring));
    putRight(header, 22, 23, QStringLiteral("Start Date : ") + start.toString(u"yyyy/MM/dd"));
    putLeft(header, 46, 8, start.toString(u"HH:mm:ss"));
    putLeft(header, 56, 17, QStringLiteral("Interval : ") + intervalName(intervalIndex));
    header[HeaderBytes - 2] = '\r';
    header[HeaderBytes - 1] = '\n';
    return header;
}

QByteArray LoggerTexts::loggedRecord(const LiveValues& m, bool overloaded) {
    QByteArray line = blanks(RecordBytes);
    // Per phase: voltage, current, P, Q, S, PF, Hz, angle; phase 1's voltage field is narrower.
    struct Widths {
        int offset;
        int v, i, p, q, s, pf, hz, theta;
    };
    static constexpr Widths phases[3] = {
        {2, 6, 9, 8, 9, 9, 10, 8, 8},
        {69, 8, 8, 9, 9, 9, 10, 8, 8},
        {138, 8, 8, 9, 9, 9, 10, 8, 8},
    };
    for (int k = 0; k < 3; ++k) {
        const Widths& w = phases[k];
        int at = w.offset;
        auto put = [&](int width, const QString& text) {
            putRight(line, at, width, text);
            at += width;
        };
        put(w.v, volts(m.v[k]));
        put(w.i, amps(m.i[k]));
        put(w.p, kilo(m.p[k]));
        put(w.q, kilo(m.q[k]));
        put(w.s, kilo(m.s[k]));
        put(w.pf, factor(m.pf[k]));
        put(w.hz, tenths(m.hz[k]));
        put(w.theta, tenths(m.theta[k]));
    }
    int at = 207;
    auto put = [&](int width, const QString& text) {
        putRight(line, at, width, text);
        at += width;
    };
    put(8, amps(m.i4));
    put(9, kilo(m.tp));
    put(9, kilo(m.tq));
    put(9, kilo(m.ts));
    put(11, factor(m.tpf));
    put(7, tenths(m.thz));
    put(8, tenths(m.ttheta));
    if (overloaded) {
        putRight(line, 8, 9, QStringLiteral("OL"));    // I1
        putRight(line, 34, 9, QStringLiteral("OL"));   // KVA1
        putRight(line, 94, 9, QStringLiteral("-OL"));  // KVAR2
        putRight(line, 224, 9, QStringLiteral("-OL")); // total KVAR
    }
    line[RecordBytes - 2] = '\r';
    line[RecordBytes - 1] = '\n';
    return line;
}

QByteArray LoggerTexts::singleRecord(int number, std::uint8_t wiring, const QDateTime& taken,
                                     const LiveValues& m, bool overloaded) {
    QByteArray text = blanks(SingleRecordBytes);
    // 1-based positions: number label 1, wiring 15 (7), date 38 (8), time 47 (8), phase blocks
    // at 198, 267, 336 and the totals from 405; every field is followed by one blank.
    putLeft(text, 0, 13, QStringLiteral("Record %1").arg(number, 3, 10, QLatin1Char('0')));
    putRight(text, 14, 7, wiringName(wiring));
    putLeft(text, 22, 15, QStringLiteral("  Date/Time :"));
    putLeft(text, 37, 8, taken.toString(u"yy/MM/dd"));
    putLeft(text, 46, 8, taken.toString(u"HH:mm:ss"));
    for (int k = 0; k < 3; ++k) {
        const int b = 197 + 69 * k;
        putRight(text, b, 7, volts(m.v[k]));
        putRight(text, b + 8, 7, amps(m.i[k]));
        putRight(text, b + 16, 8, kilo(m.p[k]));
        putRight(text, b + 25, 8, kilo(m.q[k]));
        putRight(text, b + 34, 8, kilo(m.s[k]));
        putRight(text, b + 43, 9, factor(m.pf[k]));
        putRight(text, b + 53, 7, tenths(m.hz[k]));
        putRight(text, b + 61, 7, tenths(m.theta[k]));
    }
    putRight(text, 404, 7, amps(m.i4));
    putRight(text, 412, 8, kilo(m.tp));
    putRight(text, 421, 8, kilo(m.tq));
    putRight(text, 430, 8, kilo(m.ts));
    putRight(text, 439, 9, factor(m.tpf));
    putRight(text, 449, 7, tenths(m.thz));
    putRight(text, 457, 7, tenths(m.ttheta));
    if (overloaded) {
        putRight(text, 197 + 8, 7, QStringLiteral("OL"));   // phase 1 current
        putRight(text, 197 + 34, 8, QStringLiteral("OL"));  // phase 1 apparent power
        putRight(text, 266 + 25, 8, QStringLiteral("-OL")); // phase 2 reactive power
        putRight(text, 421, 8, QStringLiteral("-OL"));      // total reactive power
    }
    text[SingleRecordBytes - 2] = '\r';
    text[SingleRecordBytes - 1] = '\n';
    return text;
}
