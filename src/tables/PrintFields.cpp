/*
 * Formats the fixed-width fields of the text printouts: a text padded with blanks, a number cell
 * padded with leading zeros, and a row of fields laid out in columns of equal width.
 */
#include "PrintFields.h"

#include <cmath>

QString PrintFields::padded(const QString& text, int width) {
    return text.leftJustified(width, QLatin1Char(' '));
}

QString PrintFields::zeroPadded(const QString& cell, int digits) {
    bool ok = false;
    const double value = cell.trimmed().toDouble(&ok);
    // A value of size 1e15 or more stays as its text, which keeps the rounded value inside qint64.
    if (!ok || !std::isfinite(value) || std::fabs(value) >= 1e15)
        return cell;
    const qint64 whole = qint64(std::round(value)); // half away from zero
    const QString magnitude =
        QString::number(whole < 0 ? -whole : whole).rightJustified(digits, QLatin1Char('0'));
    return whole < 0 ? QLatin1Char('-') + magnitude : magnitude;
}

QString PrintFields::columns(const QStringList& fields, int width) {
    QString line;
    line.reserve(fields.size() * width);
    bool overran = false; // the previous text did not fit its column
    for (qsizetype k = 0; k < fields.size(); ++k) {
        const qsizetype start = k * width;
        if (line.size() < start)
            line += QString(start - line.size(), QLatin1Char(' '));
        else if (overran)
            line += QLatin1Char(' ');
        line += fields.at(k);
        // Example with width 10 and fields of 12 and 1 characters: the first ends at 12, so the
        // second starts after one blank at 13, and blanks then fill the line to 20.
        overran = line.size() > start + width;
    }
    const qsizetype end = fields.size() * width;
    if (line.size() < end)
        line += QString(end - line.size(), QLatin1Char(' '));
    return line;
}
