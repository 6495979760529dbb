/*
 * Builds one reading's JSON by appending to a byte array by hand. The time and wiring go in as
 * escaped strings, then one key per quantity in Quantities::all order, then an "overload" array
 * only when some bit is set. The live-reading overload takes its wiring text from PanelRules and
 * its counts from Quantities::counts.
 */
#include "ReadingJson.h"

#include "CsvWriter.h"
#include "PanelRules.h"

#include <cmath>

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
            // The cast keeps bytes of 0x80 and above, which are negative where char is signed, out
            // of this branch.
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

} // namespace

QByteArray ReadingJson::build(const QDateTime& at, const QString& wiring,
                              const Quantities::Counts& counts, const Overloads& overloaded) {
    QByteArray out;
    out.reserve(64 + 16 * Quantities::Count);
    out += "{\"time\":";
    appendString(out, CsvWriter::isoTime(at));
    out += ",\"wiring\":";
    appendString(out, wiring);
    for (const Quantity& q : Quantities::all) {
        const auto i = std::size_t(q.index);
        // Keys are plain ASCII names: no escaping needed.
        out += ",\"";
        out += q.label;
        out += "\":";
        // JSON has no literal for NaN or infinity, so such counts are written as null.
        if (overloaded[i] || !std::isfinite(counts[i]))
            out += "null";
        else
            out += q.csvText(counts[i]).toLatin1();
    }
    if (overloaded.any()) {
        out += ",\"overload\":[";
        bool first = true;
        for (const Quantity& q : Quantities::all) {
            if (!overloaded[std::size_t(q.index)])
                continue;
            if (!first)
                out += ',';
            first = false;
            out += '"';
            out += q.label;
            out += '"';
        }
        out += ']';
    }
    out += '}';
    return out;
}

QByteArray ReadingJson::build(const QDateTime& at, const LiveReading& reading) {
    // No overloads are passed here, so only non-finite counts come out null.
    return build(at, PanelRules::wiringFor(reading.WireType).wireText, Quantities::counts(reading));
}
