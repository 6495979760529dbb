/*
 * Turns a spectrum into CSV. header names the columns, row formats one order in the same column
 * order, lines joins the header with one row per order from FirstOrder to LastOrder, and write
 * hands those lines to CsvWriter.
 */
#include "SpectrumCsv.h"

#include "CsvWriter.h"

QStringList SpectrumCsv::header() {
    QStringList names{QStringLiteral("Order")};
    // Four columns per phase, so a line has 1 + 12 + 2 = 15 fields; row must emit them in exactly
    // this order.
    for (int k = 1; k <= 3; ++k)
        names << QStringLiteral("V%1 (V)").arg(k) << QStringLiteral("V%1 (%)").arg(k)
              << QStringLiteral("I%1 (A)").arg(k) << QStringLiteral("I%1 (%)").arg(k);
    names << QStringLiteral("Read at") << QStringLiteral("Wiring");
    return names;
}

QStringList SpectrumCsv::row(const HarmonicSpectrum& spectrum, int order) {
    QStringList fields{QString::number(order)};
    const auto values = spectrum.at(order);
    for (std::size_t k = 0; k < 3; ++k) {
        // An order without values still gives all twelve phase fields, empty, so the later columns
        // stay aligned.
        if (!values) {
            fields << QString() << QString() << QString() << QString();
            continue;
        }
        // As many decimals as the meter's counts carry: 0.1 V, 0.01 %, 0.1 A.
        fields << QString::number(values->volts[k], 'f', 1)
               << QString::number(values->voltPercent[k], 'f', 2)
               << QString::number(values->amps[k], 'f', 1)
               << QString::number(values->ampPercent[k], 'f', 2);
    }
    const QDateTime readAt = spectrum.readAt(order);
    fields << (readAt.isValid() ? readAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                : QString())
           << (values && spectrum.wiring(order) >= 0 ? wiringName(spectrum.wiring(order))
                                                     : QString());
    return fields;
}

QList<QByteArray> SpectrumCsv::lines(const HarmonicSpectrum& spectrum) {
    QList<QByteArray> out{CsvWriter::line(header())};
    for (int order = HarmonicSpectrum::FirstOrder; order <= HarmonicSpectrum::LastOrder; ++order)
        out << CsvWriter::line(row(spectrum, order));
    return out;
}

bool SpectrumCsv::write(const QString& path, const HarmonicSpectrum& spectrum, QString& error) {
    return CsvWriter::writeLines(path, lines(spectrum), error);
}
