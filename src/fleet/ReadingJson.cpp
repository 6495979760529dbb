#include "ReadingJson.h"

namespace {

void appendString(QByteArray& out, const QString& text) {
    out += '"';
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[(c >> 4) & 0xF];
                out += hex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString ReadingJson::key(const QString& column) {
    const qsizetype unit = column.indexOf(QStringLiteral(" ("));
    return unit < 0 ? column : column.left(unit);
}

bool ReadingJson::isOverload(const QString& cell) {
    const QString text = cell.trimmed();
    return text == QLatin1String("OL") || text == QLatin1String("-OL");
}

bool ReadingJson::isJsonNumber(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text[i] == QLatin1Char('-'))
        ++i;
    if (i >= n || !isDigit(text[i]))
        return false;
    if (text[i] == QLatin1Char('0'))
        ++i;
    else
        while (i < n && isDigit(text[i]))
            ++i;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        if (i >= n || !isDigit(text[i]))
            return false;
        while (i < n && isDigit(text[i]))
            ++i;
    }
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        if (i >= n || !isDigit(text[i]))
            return false;
        while (i < n && isDigit(text[i]))
            ++i;
    }
    return i == n;
}

QByteArray ReadingJson::build(const QString& time, const QString& wiring,
                              const QStringList& columns, const QStringList& cells) {
    QByteArray out;
    out.reserve(64 + 16 * cells.size());
    out += "{\"time\":";
    appendString(out, time);
    out += ",\"wiring\":";
    appendString(out, wiring);
    QStringList overloaded;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString name = key(columns[i]);
        const QString cell = cells.value(i).trimmed();
        out += ',';
        appendString(out, name);
        out += ':';
        if (isJsonNumber(cell)) {
            out += cell.toLatin1();
        } else {
            out += "null";
            if (isOverload(cell))
                overloaded << name;
        }
    }
    if (!overloaded.isEmpty()) {
        out += ",\"overload\":[";
        for (qsizetype i = 0; i < overloaded.size(); ++i) {
            if (i)
                out += ',';
            appendString(out, overloaded[i]);
        }
        out += ']';
    }
    out += '}';
    return out;
}
