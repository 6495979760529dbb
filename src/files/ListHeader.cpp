/*
 * Reads the head of a list file, or builds one for a real-time list, and turns its texts into
 * typed values. formatOf tells the layout from the first line, and read picks the title lines or,
 * for a ".mes" file, the first record's date and time. All paths end in fromTexts, which keeps the
 * raw texts and parses them with startIn, secondsIn and wiringIn into a start time, an interval in
 * seconds and a wiring code. Each parse gives an empty value when its text does not match, and
 * timeOf combines start and interval to give a record's time.
 */
#include "ListHeader.h"

#include "PanelRules.h"
#include "RecordTable.h"

#include <QRegularExpression>
#include <cmath>

namespace {

constexpr std::uint8_t WiringCount = 5;

// Every trailing CR and LF is dropped, so a line ending in CR LF, LF or CR alone compares the
// same.
QByteArrayView withoutLineEnd(QByteArrayView line) {
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    return line;
}

QString dateTimeText(const QString& date, const QString& time) {
    return QStringLiteral("Date & Time :\t") + date + QStringLiteral("  ") + time;
}

// The text after its label ("Wiring : 3P4W" -> "3P4W"), every blank dropped.
QString valueOf(const QString& text) {
    // With no colon lastIndexOf gives -1, so the whole text is kept as the value.
    QString value = text.mid(text.lastIndexOf(QLatin1Char(':')) + 1);
    value.remove(QLatin1Char(' '));
    value.remove(QLatin1Char('\t'));
    return value;
}

} // namespace

QDateTime ListHeader::timeOf(int recordIndex) const {
    // Without a valid start or a parsed interval no record time can be given, and an invalid
    // QDateTime is returned.
    if (!start.isValid() || !intervalSeconds)
        return {};
    return timeOf(start, *intervalSeconds, recordIndex);
}

QDateTime ListHeader::timeOf(const QDateTime& start, double intervalSeconds, int recordIndex) {
    // The offset is rounded to whole milliseconds: an interval of 0.5 s and record index 3 give
    // 1500 ms after the start.
    return start.addMSecs(qint64(std::llround(intervalSeconds * 1000.0 * recordIndex)));
}

ListHeader::Format ListHeader::formatOf(QByteArrayView firstLine) {
    // Only an exact "RealTimeList" line selects that layout; any first line that is neither it nor
    // a ".mes" header row is read as a DataList.
    if (firstLine == "RealTimeList")
        return Format::RealTimeList;
    if (firstLine.startsWith("No.s\tDate\tTime\t"))
        return Format::Mes;
    return Format::DataList;
}

ListHeader ListHeader::read(const QList<QByteArrayView>& lines) {
    // Lines beyond those given read as empty, so a short head gives empty texts rather than
    // failing.
    auto line = [&lines](int n) {
        return n < lines.size() ? withoutLineEnd(lines[n]) : QByteArrayView();
    };
    const Format format = formatOf(line(0));
    if (format != Format::Mes)
        return fromTexts(QString::fromLatin1(line(1)), QString::fromLatin1(line(2)),
                         QString::fromLatin1(line(3)), format);
    // A ".mes" file starts at its header row: the date and time cells of the first record are all
    // it tells.
    const QByteArrayView record = line(1);
    // A missing tab makes indexOf return -1, so dateAt and then timeAt become 0 and no date and
    // time text is built; "1\tD\tT\t..." gives date "D" and time "T".
    const qsizetype dateAt = record.indexOf('\t') + 1;
    const qsizetype timeAt = dateAt > 0 ? record.indexOf('\t', dateAt) + 1 : 0;
    QString dateTime;
    if (timeAt > 0) {
        const qsizetype timeEnd = record.indexOf('\t', timeAt);
        dateTime = dateTimeText(QString::fromLatin1(record.sliced(dateAt, timeAt - 1 - dateAt)),
                                QString::fromLatin1(timeEnd < 0
                                                        ? record.sliced(timeAt)
                                                        : record.sliced(timeAt, timeEnd - timeAt)));
    }
    // A ".mes" head has no wiring or interval texts, so those values stay unset.
    return fromTexts({}, dateTime, {}, format);
}

ListHeader ListHeader::fromTexts(const QString& wireType, const QString& dateTime,
                                 const QString& interval, Format format) {
    ListHeader h;
    h.format = format;
    h.wireType = wireType;
    h.dateTime = dateTime;
    h.interval = interval;
    Start s = startIn(dateTime);
    h.start = s.at;
    h.startProblem = std::move(s.problem);
    h.intervalSeconds = secondsIn(interval);
    h.wiringCode = wiringIn(wireType);
    // A recognised wiring gets its canonical text; otherwise the text after the label is kept with
    // its blanks removed.
    h.wiringText = h.wiringCode ? PanelRules::wiringFor(*h.wiringCode).wireText : valueOf(wireType);
    return h;
}

ListHeader ListHeader::of(const RecordTable& table) {
    return fromTexts(table.wireType, table.dateTime, table.interval);
}

ListHeader ListHeader::realTime(const QString& wiringText, const QString& firstDate,
                                const QString& firstTime, float pcIntervalMs) {
    // The texts are built in the same labelled form as a file's title lines, so parsing them
    // yields the same values a saved file reads back as.
    return fromTexts(
        QStringLiteral("Wire Type :\t") + wiringText, dateTimeText(firstDate, firstTime),
        QStringLiteral("Interval :\t") + secondsText(pcIntervalMs) + QStringLiteral("sec"),
        Format::RealTimeList);
}

QString ListHeader::secondsText(float pcIntervalMs) {
    // The interval is shown in seconds with QString::number's default formatting, so 500 ms
    // becomes "0.5".
    return QString::number(double(pcIntervalMs) / 1000);
}

ListHeader::Start ListHeader::startIn(const QString& text) {
    // The year has four or two digits, the separators may be '/', '.' or '-', and the lookarounds
    // stop a match inside a longer run of digits.
    static const QRegularExpression date(
        QStringLiteral("(?<!\\d)(\\d{4}|\\d{2})[/.-](\\d{1,2})[/.-](\\d{1,2})(?!\\d)"));
    static const QRegularExpression time(
        QStringLiteral("(?<!\\d)(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?!\\d)"));
    const QRegularExpressionMatch d = date.match(text);
    if (!d.hasMatch())
        return {{},
                text.trimmed().isEmpty()
                    ? QStringLiteral("no date and time")
                    : QStringLiteral("no date in \"%1\"").arg(text.simplified())};
    // The time is searched only after the date, so digits inside the date cannot be taken for it;
    // missing seconds read as 0.
    const QRegularExpressionMatch t = time.match(text, d.capturedEnd());
    if (!t.hasMatch())
        return {{}, QStringLiteral("no time after the date %1").arg(d.captured())};
    // A two-digit year yy becomes 2000 + yy before the date is checked.
    int year = d.captured(1).toInt();
    // The meter's two-digit years count from 2000.
    if (d.captured(1).size() == 2)
        year += 2000;
    const QDate day(year, d.captured(2).toInt(), d.captured(3).toInt());
    if (!day.isValid())
        return {{}, QStringLiteral("no such date: %1").arg(d.captured())};
    const QTime clock(t.captured(1).toInt(), t.captured(2).toInt(), t.captured(3).toInt());
    if (!clock.isValid())
        return {{}, QStringLiteral("no such time: %1").arg(t.captured())};
    const QDateTime at(day, clock);
    // A valid date and clock can still fail as a local time that does not exist, which gets its
    // own message.
    if (!at.isValid())
        return {{}, QStringLiteral("no such local time: %1 %2").arg(d.captured(), t.captured())};
    return {at, {}};
}

std::optional<double> ListHeader::secondsIn(const QString& text) {
    // The number may use '.' or ',' as its decimal mark, and the lookbehind keeps it from starting
    // inside another number.
    static const QRegularExpression duration(
        QStringLiteral("(?<![\\d.,])(\\d+(?:[.,]\\d+)?)\\s*"
                       "(seconds?|secs?|s|minutes?|mins?|m|hours?|hrs?|h)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = duration.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const double amount = m.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    // Only the unit's first letter decides the scale: h is hours, m is minutes and anything else
    // is seconds, so "2 min" gives 120 and "0,5sec" gives 0.5.
    const QChar unit = m.captured(2).at(0).toLower();
    const double seconds = unit == QLatin1Char('h')   ? amount * 3600
                           : unit == QLatin1Char('m') ? amount * 60
                                                      : amount;
    // A zero, negative or non-finite interval counts as none.
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::nullopt;
    return seconds;
}

std::optional<std::uint8_t> ListHeader::wiringIn(const QString& text) {
    // The pattern is built once from the wire texts of the first WiringCount wiring codes, matched
    // without regard to case and not next to letters or digits.
    static const QRegularExpression wiring = [] {
        QStringList names;
        for (std::uint8_t code = 0; code < WiringCount; ++code)
            names << PanelRules::wiringFor(code).wireText;
        return QRegularExpression(
            QStringLiteral("(?<![0-9A-Z])(%1)(?![0-9A-Z])").arg(names.join(QLatin1Char('|'))),
            QRegularExpression::CaseInsensitiveOption);
    }();
    // The matched name is uppercased and looked up among the codes' wire texts; no match gives an
    // empty string and so no code.
    const QString found = wiring.match(text).captured(1).toUpper();
    if (found.isEmpty())
        return std::nullopt;
    for (std::uint8_t code = 0; code < WiringCount; ++code)
        if (PanelRules::wiringFor(code).wireText == found)
            return code;
    return std::nullopt;
}
