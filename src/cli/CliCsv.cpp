#include "CliCsv.h"

#include "CsvWriter.h"

#include <QRegularExpression>

QStringList CliCsv::liveHeader() {
    return QStringList{QStringLiteral("Time"), QStringLiteral("Wiring")} +
           CsvWriter::quantityNames();
}

QStringList CliCsv::liveRow(const QDateTime& at, const QString& wiring,
                            const LiveReading& reading) {
    QStringList row = CsvWriter::liveRow(at, reading);
    row.insert(1, wiring);
    return row;
}

QStringList CliCsv::setHeader() {
    return CsvWriter::singleHeader();
}

QStringList CliCsv::setRow(const RecordTable& table, int recordIndex, const QString& wiring,
                           const QString& time) {
    QStringList row = CsvWriter::tableRow(table, recordIndex, TableKind::Logger);
    row.insert(1, wiring);
    row.insert(2, time);
    return row;
}

QString CliCsv::SetTimes::timeOf(int recordIndex) const {
    if (!known())
        return {};
    return CsvWriter::isoTime(start->addSecs(qint64(*intervalSeconds) * recordIndex));
}

CliCsv::SetTimes CliCsv::setTimes(const RecordTable& table, const QString& start) {
    SetTimes times;
    times.wiring = headerValue(table.wireType);
    times.start = dateTimeIn(start);
    if (!times.start)
        times.start = dateTimeIn(table.dateTime);
    times.intervalSeconds = intervalSeconds(table.interval);
    return times;
}

QString CliCsv::headerValue(const QString& text) {
    QString value = text.mid(text.lastIndexOf(QLatin1Char(':')) + 1);
    value.remove(QLatin1Char(' '));
    value.remove(QLatin1Char('\t'));
    return value;
}

std::optional<int> CliCsv::intervalSeconds(const QString& text) {
    static const QRegularExpression duration(
        QStringLiteral("(\\d{1,5})\\s*(s|sec|secs|second|seconds|m|min|mins|minute|minutes|h|hr|"
                       "hour|hours)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = duration.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int amount = match.captured(1).toInt();
    const QChar unit = match.captured(2).at(0).toLower();
    const int seconds = unit == QLatin1Char('h')   ? amount * 3600
                        : unit == QLatin1Char('m') ? amount * 60
                                                   : amount;
    if (seconds <= 0)
        return std::nullopt;
    return seconds;
}

std::optional<QDateTime> CliCsv::dateTimeIn(const QString& text) {
    static const QRegularExpression stamp(
        QStringLiteral("(\\d{2}|\\d{4})/(\\d{1,2})/(\\d{1,2})\\s+(\\d{1,2}):(\\d{2}):(\\d{2})"));
    const auto m = stamp.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(1).toInt();
    // The meter's two-digit years count from 2000.
    if (m.captured(1).size() == 2)
        year += 2000;
    const QDateTime at(QDate(year, m.captured(2).toInt(), m.captured(3).toInt()),
                       QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()));
    if (!at.isValid())
        return std::nullopt;
    return at;
}
