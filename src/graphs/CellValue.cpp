/*
 * Reads table cell text, as UTF-16 or UTF-8, through one template. readText first scans the whole
 * text for 'L', the overload mark, and '-', its sign, and only otherwise parses the leading number
 * with leading. toValue swaps overloads for the caller's substitutes and gives 0 for unreadable
 * text; leadingNumber skips the overload scan.
 */
#include "CellValue.h"

#include <QVarLengthArray>

namespace {
char16_t at(QStringView text, qsizetype i) {
    return text[i].unicode();
}
// Bytes are widened one at a time, so UTF-8 bytes above 0x7F never match a digit, sign, blank or
// mark, all of which are ASCII.
char16_t at(QByteArrayView text, qsizetype i) {
    return char16_t(uchar(text[i]));
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// The longest prefix that forms a number in C notation: blanks, sign, digits, one decimal mark,
// digits, and an exponent only when digits follow it; then a kilo mark. False when it holds no
// digit.
template <typename Text> bool leading(const Text& text, double& value) {
    // Collects the number in C form for the byte parser: "230,4" is handed over as "230.4".
    QVarLengthArray<char, 32> number;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(at(text, i)))
        ++i;
    if (i < n && (at(text, i) == u'-' || at(text, i) == u'+'))
        number.append(char(at(text, i++)));
    bool digits = false;
    while (i < n && isDigit(at(text, i))) {
        number.append(char(at(text, i++)));
        digits = true;
    }
    if (i < n && (at(text, i) == u'.' || at(text, i) == u',')) {
        ++i;
        number.append('.');
        while (i < n && isDigit(at(text, i))) {
            number.append(char(at(text, i++)));
            digits = true;
        }
    }
    // A lone sign or mark, such as "-" or ".", holds no digit and is unreadable.
    if (!digits)
        return false;
    // An exponent counts only when a digit follows its optional sign: "1.5e3" is 1500, while
    // "1.5e" and "1.5e+" stop before the e and give 1.5.
    if (i + 1 < n && (at(text, i) == u'E' || at(text, i) == u'e')) {
        qsizetype j = i + 1;
        QVarLengthArray<char, 8> exponent{'e'};
        if (at(text, j) == u'-' || at(text, j) == u'+')
            exponent.append(char(at(text, j++)));
        if (j < n && isDigit(at(text, j))) {
            while (j < n && isDigit(at(text, j)))
                exponent.append(char(at(text, j++)));
            number.append(exponent.constData(), exponent.size());
            i = j;
        }
    }
    bool ok = false;
    value = QByteArrayView(number.constData(), number.size()).toDouble(&ok);
    if (!ok)
        return false;
    // A kilo-unit power of a recorded row: "12.3 k".
    while (i < n && isBlank(at(text, i)))
        ++i;
    // Only a lowercase k, after optional blanks, scales by 1000.
    if (i < n && at(text, i) == u'k')
        value *= 1000.0;
    return true;
}

template <typename Text> CellValue::Reading readText(const Text& text) {
    bool overload = false;
    bool minus = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = at(text, i);
        // Any L anywhere marks an overload, and any minus anywhere makes it negative: "-OL" is
        // NegativeOverload, and no number is parsed.
        overload = overload || c == u'L';
        minus = minus || c == u'-';
    }
    if (overload)
        return {minus ? CellValue::Kind::NegativeOverload : CellValue::Kind::Overload, 0.0};
    double value = 0;
    if (!leading(text, value))
        return {CellValue::Kind::Unreadable, 0.0};
    return {CellValue::Kind::Number, value};
}
} // namespace

CellValue::Reading CellValue::read(QStringView text) {
    return readText(text);
}

CellValue::Reading CellValue::read(QByteArrayView utf8) {
    return readText(utf8);
}

double CellValue::toValue(QStringView text, double upperOverload, double lowerOverload) {
    const Reading r = read(text);
    switch (r.kind) {
    case Kind::Overload:
        return upperOverload;
    case Kind::NegativeOverload:
        return lowerOverload;
    case Kind::Number:
    case Kind::Unreadable:
        break;
    }
    return r.value;
}

double CellValue::leadingNumber(QStringView text) {
    double value = 0;
    return leading(text, value) ? value : 0.0;
}
