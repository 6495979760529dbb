#pragma once

#include "HarmonicSpectrum.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A spectrum as CSV, written alike by the window's Export and the command line: one row per order
// 1..63, "Order", then for each phase its voltage in V and in %, its current in A and in %, then
// the PC's local time the order was read ("Read at", to the millisecond) and the meter's wiring.
// An order that did not arrive keeps its row with empty values, so that a gap is seen as one.
class SpectrumCsv {
public:
    static QStringList header();
    static QStringList row(const HarmonicSpectrum& spectrum, int order);
    // The header line and the 63 rows, ready to write.
    static QList<QByteArray> lines(const HarmonicSpectrum& spectrum);
    // Replaces `path` once written completely; false with `error` set when it could not.
    static bool write(const QString& path, const HarmonicSpectrum& spectrum, QString& error);
};
