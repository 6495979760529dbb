#include "RecordingRow.h"

#include "DisplayRules.h"

namespace {
constexpr float PowerThreshold = 10000;
} // namespace

QLocale RecordingRow::defaultLocale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString RecordingRow::scaled(float raw, int divisor, int decimals, const QLocale& locale) {
    return DisplayRules::scaled(raw, divisor, decimals, locale);
}

QString RecordingRow::powerValue(float raw, const QLocale& locale) {
    if (raw > PowerThreshold)
        return scaled(raw, 10000, 1, locale) + QStringLiteral(" k");
    return scaled(raw, 10, 1, locale);
}

QString RecordingRow::dateText(const QDateTime& now) {
    return now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).left(10);
}

QString RecordingRow::timeText(const QDateTime& now) {
    return now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).mid(11, 8);
}

QStringList RecordingRow::build(float number, const LiveReading& r, const QDateTime& now,
                                const QLocale& locale) {
    const QString stamp = now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    auto tenth = [&](float raw) { return scaled(raw, 10, 1, locale); };
    auto factor = [&](float raw) { return scaled(raw, 1000, 3, locale); };
    auto power = [&](float raw) { return powerValue(raw, locale); };

    QStringList cells;
    cells.reserve(ColumnCount);
    cells << QString::number(double(number), 'f', 0) << stamp.left(10) << stamp.mid(11, 8);
    cells << tenth(r.V1) << tenth(r.I1) << power(r.KW1) << power(r.KVAR1) << power(r.KVA1)
          << factor(r.PF1) << tenth(r.Hz1) << tenth(r.Theta1);
    cells << tenth(r.V2) << tenth(r.I2) << power(r.KW2) << power(r.KVAR2) << power(r.KVA2)
          << factor(r.PF2) << tenth(r.Hz2) << tenth(r.Theta2);
    cells << tenth(r.V3) << tenth(r.I3) << power(r.KW3) << power(r.KVAR3) << power(r.KVA3)
          << factor(r.PF3) << tenth(r.Hz3) << tenth(r.Theta3);
    cells << tenth(r.I4) << power(r.TKW) << power(r.TKVAR) << power(r.TKVA) << factor(r.TPF)
          << tenth(r.Hz) << tenth(r.TTheta);
    return cells;
}

const QStringList& RecordingRow::headerTexts() {
    static const QStringList headers = [] {
        QStringList h{QStringLiteral("No.s"), QStringLiteral("Date"), QStringLiteral("Time")};
        const QStringList phase{"V", "I", "KW", "KVAR", "KVA", "PF", "Hz", "Theta"};
        for (int p = 1; p <= 3; ++p)
            for (const QString& name : phase)
                h << name + QString::number(p);
        h << "I4"
          << "TKW"
          << "TKVAR"
          << "TKVA"
          << "PF"
          << "Hz"
          << "Theta";
        return h;
    }();
    return headers;
}

const QStringList& RecordingRow::widthSamples() {
    static const QStringList samples = [] {
        const QString six = QStringLiteral("AAAAAA");
        const QString nine = QStringLiteral("AAAAAAAAA");
        QStringList s{QStringLiteral(" 000000 "), QStringLiteral("AAAA/AA/AA"),
                      QStringLiteral("AA:AA:AA")};
        s << QStringLiteral("AAAAA") << six << nine << nine << six << six << six << six;
        for (int p = 2; p <= 3; ++p)
            s << six << six << nine << nine << six << six << six << six;
        s << six << nine << nine << six << six << six << six;
        return s;
    }();
    return samples;
}
