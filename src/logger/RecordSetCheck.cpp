#include "RecordSetCheck.h"

#include "ListHeader.h"
#include "LoggerAnswers.h"
#include "RecordSetParser.h"

#include <algorithm>
#include <iterator>

namespace {
QString printable(const QString& text) {
    QString out = text.simplified();
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            c = u'.';
    return out;
}
} // namespace

QString RecordSetCheck::headerAsText(const QByteArray& text) {
    return QStringLiteral("\"%1\", \"%2 %3\", \"%4\"")
        .arg(printable(ExtractField(text, 2, 19)), printable(ExtractField(text, 23, 23)),
             printable(ExtractField(text, 47, 8)), printable(ExtractField(text, 57, 17)));
}

RecordSetCheck::Result RecordSetCheck::check(const QByteArray& text, const QString& listedStart,
                                             qsizetype expected) {
    if (text.size() > expected + LoggedRecordBytes)
        return {false, QStringLiteral("%1 bytes arrived where the set has %2, more than the set "
                                      "itself")
                           .arg(text.size())
                           .arg(expected)};
    if (text.size() < RecordSetHeaderBytes)
        return {};

    // The header as the table would carry it, read by the one header reader.
    const ListHeader head =
        ListHeader::of(RecordSetParser::ParseRecordSet(text.left(RecordSetHeaderBytes), 0));
    // The meter logs every 5, 10 or 30 s, every minute or every two.
    static constexpr double MeterIntervals[] = {5, 10, 30, 60, 120};
    bool matches = head.wiringKnown() && head.intervalSeconds &&
                   std::find(std::begin(MeterIntervals), std::end(MeterIntervals),
                             *head.intervalSeconds) != std::end(MeterIntervals);
    // The header may carry the year with or without its century; the listing always has it.
    const QDateTime listed = ListHeader::startIn(listedStart).at;
    if (matches && listed.isValid())
        matches = head.start == listed;
    if (matches)
        return {};
    return {false, QStringLiteral("the header that arrived reads %1").arg(headerAsText(text))};
}
