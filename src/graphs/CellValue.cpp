#include "CellValue.h"

#include <QString>
#include <QVarLengthArray>

namespace {
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
} // namespace

double CellValue::toValue(QStringView text, double upperOverload, double lowerOverload) {
    const bool overload = text.contains(QLatin1Char('L'));
    if (overload && text.contains(QLatin1Char('-')))
        return lowerOverload;
    if (overload)
        return upperOverload;
    return leadingNumber(text);
}

double CellValue::leadingNumber(QStringView text) {
    // Collect the longest prefix that forms a number in C notation: blanks, sign, digits, one
    // decimal mark, digits, and an exponent only when digits follow it.
    QVarLengthArray<char, 32> number;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        number.append(char(text[i++].unicode()));
    bool digits = false;
    while (i < n && isDigit(text[i])) {
        number.append(char(text[i++].unicode()));
        digits = true;
    }
    if (i < n && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(','))) {
        ++i;
        number.append('.');
        while (i < n && isDigit(text[i])) {
            number.append(char(text[i++].unicode()));
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    if (i + 1 < n && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))) {
        qsizetype j = i + 1;
        QVarLengthArray<char, 8> exponent{'e'};
        if (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+'))
            exponent.append(char(text[j++].unicode()));
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j]))
                exponent.append(char(text[j++].unicode()));
            number.append(exponent.constData(), exponent.size());
            i = j;
        }
    }
    bool ok = false;
    double value = QByteArrayView(number.constData(), number.size()).toDouble(&ok);
    if (!ok)
        return 0.0;
    // A kilo-unit power of a recorded row: "12.3 k".
    while (i < n && isBlank(text[i]))
        ++i;
    if (i < n && text[i] == QLatin1Char('k'))
        value *= 1000.0;
    return value;
}
