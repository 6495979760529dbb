#include "CellValue.h"

#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <optional>

namespace {
char16_t at(QStringView text, qsizetype i) {
    return text[i].unicode();
}
char16_t at(QByteArrayView text, qsizetype i) {
    return char16_t(uchar(text[i]));
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// from_chars rounds as correctly as any other parser and refuses out-of-range numbers alike, and
// is several times faster on the report's hundreds of thousands of cells.
bool parse(const char* first, const char* last, double& value) {
    const auto parsed = std::from_chars(first, last, value);
    return parsed.ec == std::errc() && parsed.ptr == last;
}

// The number at text[first, last), which the caller found to be one: a sign, digits with one
// decimal mark, perhaps an exponent. Bytes with a decimal point are parsed where they are; a
// comma, or a text of 16-bit characters, goes through a copy with a point.
bool parseNumber(QByteArrayView text, qsizetype first, qsizetype last, bool comma, double& value) {
    if (!comma)
        return parse(text.data() + first, text.data() + last, value);
    QVarLengthArray<char, 32> copy(text.data() + first, text.data() + last);
    std::replace(copy.begin(), copy.end(), ',', '.');
    return parse(copy.data(), copy.data() + copy.size(), value);
}
bool parseNumber(QStringView text, qsizetype first, qsizetype last, bool, double& value) {
    QVarLengthArray<char, 32> copy;
    for (qsizetype i = first; i < last; ++i)
        copy.append(at(text, i) == u',' ? '.' : char(at(text, i)));
    return parse(copy.data(), copy.data() + copy.size(), value);
}

// A kilo-unit power of a recorded row, "12.3 k": the mark after the number at `i` (and blanks).
template <typename Text> bool kilo(const Text& text, qsizetype i, double& value) {
    while (i < text.size() && isBlank(at(text, i)))
        ++i;
    if (i < text.size() && at(text, i) == u'k')
        value *= 1000.0;
    return true;
}

// A number of bytes from `first` whose first digit is at `digit` (after the sign), read where it
// stands: from_chars takes the very pattern below (sign, digits, point, digits, an exponent only
// with its digits) and stops where it stops. Its end; nothing when the full rule must decide (a
// decimal comma, a point first, a number out of range).
std::optional<qsizetype> quickNumber(QByteArrayView text, qsizetype first, qsizetype digit,
                                     double& value) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    if (digit >= text.size() || !isDigit(at(text, digit)))
        return std::nullopt;
    const auto parsed = std::from_chars(begin + first, end, value);
    if (parsed.ec != std::errc() || (parsed.ptr < end && *parsed.ptr == ','))
        return std::nullopt;
    return parsed.ptr - begin;
}
std::optional<qsizetype> quickNumber(QStringView, qsizetype, qsizetype, double&) {
    return std::nullopt;
}

// The longest prefix that forms a number in C notation: blanks, sign, digits, one decimal mark,
// digits, and an exponent only when digits follow it; then a kilo mark. False when it holds no
// digit.
template <typename Text> bool leading(const Text& text, double& value) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(at(text, i)))
        ++i;
    // from_chars takes no '+': a plus sign changes nothing, so the number starts after it.
    qsizetype first = i;
    if (i < n && at(text, i) == u'-')
        ++i;
    else if (i < n && at(text, i) == u'+')
        first = ++i;
    if (const auto end = quickNumber(text, first, i, value))
        return kilo(text, *end, value);
    bool digits = false;
    while (i < n && isDigit(at(text, i))) {
        ++i;
        digits = true;
    }
    bool comma = false;
    if (i < n && (at(text, i) == u'.' || at(text, i) == u',')) {
        comma = at(text, i) == u',';
        ++i;
        while (i < n && isDigit(at(text, i))) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return false;
    if (i + 1 < n && (at(text, i) == u'E' || at(text, i) == u'e')) {
        qsizetype j = i + 1;
        if (at(text, j) == u'-' || at(text, j) == u'+')
            ++j;
        if (j < n && isDigit(at(text, j))) {
            while (j < n && isDigit(at(text, j)))
                ++j;
            i = j;
        }
    }
    if (!parseNumber(text, first, i, comma, value))
        return false;
    return kilo(text, i, value);
}

template <typename Text> CellValue::Reading readText(const Text& text) {
    bool overload = false;
    for (qsizetype i = 0; i < text.size(); ++i)
        overload |= at(text, i) == u'L';
    if (overload) {
        bool minus = false;
        for (qsizetype i = 0; i < text.size(); ++i)
            minus |= at(text, i) == u'-';
        return {minus ? CellValue::Kind::NegativeOverload : CellValue::Kind::Overload, 0.0};
    }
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
