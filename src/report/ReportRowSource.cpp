/*
 * Reads a recording file line by line and yields one ReportRow per record, keeping only the
 * current line in memory. open() reads the first line to pick the layout: the program's CSV files
 * by their first header field, the list formats through ListHeader::formatOf. It then reads the
 * head's facts, sometimes reading the first record ahead and marking it pending_. next() returns
 * rows in file order: it splits fields on commas or tabs, reads each quantity cell through
 * CellValue and gives each row a time through timeRow. Once fail() sets error_, next() returns
 * false for good, so a caller checks error() after the loop to tell an end from a stop.
 */
#include "ReportRowSource.h"

#include "CellValue.h"
#include "Quantities.h"

#include <QDateTime>
#include <QDir>
#include <QTimeZone>
#include <QVarLengthArray>
#include <cmath>

namespace {
constexpr int ListFirstQuantity = 3;      // RealTimeList and .mes: number, date, time, then values
constexpr int DataListFirstQuantity = 1;  // number, then values
constexpr int LiveCsvFirstQuantity = 2;   // "Time", "Wiring"
constexpr int RecordCsvFirstQuantity = 3; // "Record", "Wiring", "Time"

// Whitespace only, including an empty line, counts as blank.
bool blank(QByteArrayView line) {
    for (const char c : line)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

// Digits at `at`, exactly `n` of them; -1 otherwise.
int digits(QByteArrayView text, qsizetype at, int n) {
    // "20260524" at 0 with n 4 gives 2026; "2a" with n 2 gives -1, as does a range running past
    // the end.
    if (at < 0 || at + n > text.size())
        return -1;
    int v = 0;
    for (int k = 0; k < n; ++k) {
        const char c = text[at + k];
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
qint64 daysFromCivil(int y, int m, int d) {
    // Years are counted from March so the leap day falls last, and eras are 400-year cycles of
    // 146097 days. For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 +
    // 135080 - 719468 = 0.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// One CSV line cut into its fields (RFC 4180 quotes undone; a field that needed it is copied
// into `scratch`).
void splitCsv(QByteArrayView line, QVarLengthArray<QByteArrayView, 40>& fields,
              QVarLengthArray<QByteArray, 4>& scratch) {
    fields.clear();
    scratch.clear();
    qsizetype at = 0;
    const qsizetype n = line.size();
    while (true) {
        // In a quoted field a doubled quote stands for one quote, and anything after the closing
        // quote up to the comma is dropped, so a,"b""c",d gives a, b"c and d.
        if (at < n && line[at] == '"') {
            QByteArray text;
            ++at;
            while (at < n) {
                if (line[at] == '"') {
                    if (at + 1 < n && line[at + 1] == '"') {
                        text += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                text += line[at++];
            }
            while (at < n && line[at] != ',')
                ++at;
            // The unquoted text is a new array, so the field's view points into scratch, which has
            // to outlive the fields.
            scratch.append(text);
            fields.append(QByteArrayView(scratch.last()));
        } else {
            const qsizetype start = at;
            while (at < n && line[at] != ',')
                ++at;
            // An unquoted field is a view into the line itself, with no copy.
            fields.append(line.sliced(start, at - start));
        }
        // A comma at the very end goes round once more and adds an empty last field, so "a," gives
        // "a" and "".
        if (at >= n)
            break;
        ++at; // the comma
    }
}
} // namespace

std::optional<qint64> ReportRowSource::listTimeMs(QByteArrayView date, QByteArrayView time) {
    date = date.trimmed();
    time = time.trimmed();
    // "yyyy/mm/dd" (or "yy/mm/dd" from 2000 on; "-" and "." separate too) and "hh:mm[:ss]".
    int year = digits(date, 0, 4), at = 4;
    // A date that does not open with four digits is tried with a two-digit year: "26/05/24" gives
    // 2026.
    if (year < 0) {
        year = digits(date, 0, 2);
        if (year < 0)
            return std::nullopt;
        year += 2000;
        at = 2;
    }
    auto separator = [](char c) { return c == '/' || c == '-' || c == '.'; };
    if (date.size() <= at || !separator(date[at]))
        return std::nullopt;
    ++at;
    // Month and day take one or two digits, so "2026/5/4" reads as well as "2026/05/04".
    int month = digits(date, at, 2);
    if (month < 0) {
        month = digits(date, at, 1);
        at += 1;
    } else {
        at += 2;
    }
    if (month < 1 || date.size() <= at || !separator(date[at]))
        return std::nullopt;
    ++at;
    // The day takes two digits only when exactly two characters remain, otherwise one.
    const int day = date.size() - at == 2 ? digits(date, at, 2) : digits(date, at, 1);
    int hour = digits(time, 0, 2), t = 2;
    if (hour < 0) {
        hour = digits(time, 0, 1);
        t = 1;
    }
    const int minute = time.size() > t && time[t] == ':' ? digits(time, t + 1, 2) : -1;
    int second = 0;
    // Anything longer than hh:mm must go on with ":ss"; "15:30:5x" is refused rather than read as
    // 15:30.
    if (time.size() > t + 3) {
        if (time[t + 3] != ':' || (second = digits(time, t + 4, 2)) < 0)
            return std::nullopt;
    }
    if (day < 1 || hour < 0 || minute < 0 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // QDate refuses what the digit tests let through, such as month 13 or 30 February.
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    // The zone is asked once per local hour: a recording's rows share their hour with thousands
    // of others.
    thread_local qint64 cachedKey = -1, cachedMs = 0;
    // The key counts hours since the Julian epoch, so a row reuses the cached hour start only when
    // both its date and its hour match. Minutes and seconds are then added without asking the
    // zone.
    const qint64 key = d.toJulianDay() * 24 + hour;
    if (key != cachedKey) {
        cachedKey = key;
        cachedMs = QDateTime(d, QTime(hour, 0)).toMSecsSinceEpoch();
    }
    return cachedMs + qint64(minute) * 60000 + qint64(second) * 1000;
}

std::optional<qint64> ReportRowSource::isoTimeMs(QByteArrayView text) {
    text = text.trimmed();
    const int y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    const int h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
    // The digit tests come first, so reaching the separator tests means the seconds at 17 and 18
    // were found and indices 4, 7 and 10 lie inside the text.
    if (y < 0 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
        s < 0 || s > 60 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' '))
        return std::nullopt;
    // The fields are first counted as if in UTC; the offset or the local zone is applied below.
    qint64 ms = (daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s) * 1000;
    qsizetype at = 19;
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
        ++at;
        // Each fraction digit is worth a tenth of the one before: ".25" adds 200 + 50 = 250 ms,
        // and digits past the third add nothing.
        int scale = 100;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ms += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
    }
    // Without an offset, the first 19 characters are read again as local time, and ms % 1000 keeps
    // only the fraction parsed above.
    if (at == text.size()) // no offset: local time
        return QDateTime::fromString(QString::fromLatin1(text.first(19)), Qt::ISODate)
                   .toMSecsSinceEpoch() +
               ms % 1000;
    if (text[at] == 'Z' && at + 1 == text.size())
        return ms;
    // After the time, only "Z" alone or a six-character "+hh:mm" or "-hh:mm" is accepted.
    const int oh = digits(text, at + 1, 2), om = digits(text, at + 4, 2);
    if ((text[at] != '+' && text[at] != '-') || oh < 0 || om < 0 || text.size() != at + 6)
        return std::nullopt;
    const qint64 offset = (qint64(oh) * 3600 + om * 60) * 1000;
    // A positive offset is ahead of UTC, so it is subtracted: 12:00+02:00 gives 10:00 UTC.
    return text[at] == '+' ? ms - offset : ms + offset;
}

// Returning false lets a caller set the message and stop in one return statement.
bool ReportRowSource::fail(const QString& why) {
    error_ = why;
    return false;
}

bool ReportRowSource::readLine() {
    line_ = file_.readLine();
    // A blank line still carries its line break at this point, so it is told apart from the end of
    // the file before the break is chopped.
    if (line_.isEmpty())
        return false;
    ++lineNumber_;
    while (!line_.isEmpty() && (line_.back() == '\n' || line_.back() == '\r'))
        line_.chop(1);
    return true;
}

bool ReportRowSource::open(const QString& path) {
    shown_ = QDir::toNativeSeparators(path);
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 cannot be opened: %2").arg(shown_, file_.errorString()));
    if (!readLine())
        return fail(QStringLiteral("%1 is empty: it holds no list.").arg(shown_));
    const QByteArray first = line_;
    // The program's CSV files start with their header row, the first field naming the layout.
    if (first.startsWith("\"Time\",") || first.startsWith("Time,") ||
        first.startsWith("\"Record\",") || first.startsWith("Record,")) {
        // "Record" within the first three bytes covers both Record, and "Record",; either form of
        // Time is the live layout.
        layout_ = first.contains("Record") && first.indexOf("Record") < 3 ? Layout::RecordCsv
                                                                          : Layout::LiveCsv;
        QVarLengthArray<QByteArrayView, 40> fields;
        QVarLengthArray<QByteArray, 4> scratch;
        splitCsv(first, fields, scratch);
        // The header must hold every quantity after the leading time and wiring fields (and the
        // record field).
        const int needed =
            Quantities::Count +
            (layout_ == Layout::LiveCsv ? LiveCsvFirstQuantity : RecordCsvFirstQuantity);
        if (fields.size() < needed)
            return fail(QStringLiteral("%1 has %2 columns where a report needs %3.")
                            .arg(shown_)
                            .arg(fields.size())
                            .arg(needed));
        // The head's facts come from the first row.
        if (!readLine() || blank(line_))
            return fail(QStringLiteral("%1 holds no records.").arg(shown_));
        splitCsv(line_, fields, scratch);
        // The wiring comes from the first record's second field and the start from its time field;
        // the start stays empty when that time cannot be read.
        if (fields.size() > 1)
            header_ = ListHeader::fromTexts(QString::fromUtf8(fields[1]), {}, {});
        header_.start = {};
        const int timeField = layout_ == Layout::LiveCsv ? 0 : 2;
        if (fields.size() > timeField)
            if (const auto ms = isoTimeMs(fields[timeField]))
                header_.start = QDateTime::fromMSecsSinceEpoch(*ms);
        // The first record has been read already, so next() delivers it before reading further.
        pending_ = true;
        return true;
    }

    QList<QByteArray> lines{first};
    header_.format = ListHeader::formatOf(first);
    switch (header_.format) {
    case ListHeader::Format::Mes:
        layout_ = Layout::Mes;
        if (!readLine() || blank(line_))
            return fail(QStringLiteral("%1 holds no records.").arg(shown_));
        // A .mes file's second line is handed to the head reader and also kept as the first
        // record.
        lines << line_;
        pending_ = true;
        break;
    case ListHeader::Format::RealTimeList:
    case ListHeader::Format::DataList:
        layout_ = header_.format == ListHeader::Format::RealTimeList ? Layout::RealTimeList
                                                                     : Layout::DataList;
        // Title lines 1 to 3, an empty line and the header row.
        for (int k = 1; k <= 5; ++k) {
            if (!readLine())
                return fail(QStringLiteral("%1 holds no records.").arg(shown_));
            if (k <= 3)
                lines << line_;
        }
        break;
    }
    QList<QByteArrayView> views;
    for (const QByteArray& l : lines)
        views << QByteArrayView(l);
    header_ = ListHeader::read(views);
    // A real-time list and its journal hold powers in units, a logger's list in kilo-units.
    powerScale_ = layout_ == Layout::DataList ? 1.0 : 0.001;
    if (header_.start.isValid())
        startMs_ = header_.start.toMSecsSinceEpoch();
    return true;
}

void ReportRowSource::take(ReportRow& row, int w, QByteArrayView cell) const {
    // A CSV text cell that would read as a formula carries an apostrophe in front ("'-OL").
    if (!cell.isEmpty() && cell.front() == '\'')
        cell = cell.sliced(1);
    const CellValue::Reading reading = CellValue::read(cell);
    // Only power quantities are scaled; every other quantity keeps the cell's value.
    if (reading.isNumber())
        row.set(w, Quantities::all[std::size_t(w)].isPower() ? reading.value * powerScale_
                                                             : reading.value);
    else if (reading.isOverload())
        row.setOverload(w);
    else
        row.setUnreadable(w);
}

void ReportRowSource::timeRow(ReportRow& row, std::optional<qint64> own) {
    if (!own) {
        // A row without a time of its own stands one interval after the row before (or after
        // the start, for a DataList, whose rows give none).
        const qint64 step = qint64(std::llround(header_.intervalSeconds.value_or(1) * 1000));
        // A DataList row stands rows_ intervals after the start, rows_ being the rows already
        // delivered. With a start of 10:00:00 and 60 s, the fourth row gets 10:03:00 and the first
        // the start itself. These rows are not counted as untimed.
        if (layout_ == Layout::DataList && startMs_) {
            own =
                *startMs_ +
                qint64(std::llround(header_.intervalSeconds.value_or(1) * 1000.0 * double(rows_)));
        } else {
            // With a row before, that row's time plus one step; for an untimed first row, the
            // start (or 0) plus rows_ steps.
            own = lastMs_ ? *lastMs_ + step : startMs_.value_or(0) + step * qint64(rows_);
            ++untimed_;
        }
    }
    row.timeMs = *own;
    lastMs_ = own;
}

bool ReportRowSource::parseListRow(ReportRow& row) {
    QVarLengthArray<QByteArrayView, 40> fields;
    qsizetype start = 0;
    // Running to size() itself adds the last field, so "a\tb" gives two fields and "a\tb\t" an
    // empty third.
    for (qsizetype at = 0; at <= line_.size(); ++at)
        if (at == line_.size() || line_[at] == '\t') {
            fields.append(QByteArrayView(line_).sliced(start, at - start));
            start = at + 1;
        }
    const int first = layout_ == Layout::DataList ? DataListFirstQuantity : ListFirstQuantity;
    // The fields are counted before the time is read, so fields[1] and fields[2] below are known
    // to exist.
    if (!takeQuantities(row, fields, first))
        return false;
    timeRow(row, layout_ == Layout::DataList ? std::nullopt : listTimeMs(fields[1], fields[2]));
    return true;
}

template <typename Fields>
bool ReportRowSource::takeQuantities(ReportRow& row, const Fields& fields, int first) {
    // The message names the line and the rows read before it, and next() then returns it through
    // error().
    if (fields.size() < first + Quantities::Count)
        return fail(QStringLiteral("Line %1 of %2 has %3 fields where %4 are needed; the %5 "
                                   "records before it were read.")
                        .arg(lineNumber_)
                        .arg(shown_)
                        .arg(fields.size())
                        .arg(first + Quantities::Count)
                        .arg(rows_));
    for (int w = 0; w < Quantities::Count; ++w)
        take(row, w, fields[first + w]);
    return true;
}

bool ReportRowSource::parseCsvRow(ReportRow& row) {
    QVarLengthArray<QByteArrayView, 40> fields;
    QVarLengthArray<QByteArray, 4> scratch;
    splitCsv(line_, fields, scratch);
    const bool live = layout_ == Layout::LiveCsv;
    const int first = live ? LiveCsvFirstQuantity : RecordCsvFirstQuantity;
    if (!takeQuantities(row, fields, first))
        return false;
    timeRow(row, isoTimeMs(fields[live ? 0 : 2]));
    return true;
}

bool ReportRowSource::next(ReportRow& row) {
    // A stop is final: after fail(), or without an open file, every call returns false.
    if (!error_.isEmpty() || !file_.isOpen())
        return false;
    // A row that open() read ahead is used before any new line is read.
    if (!pending_ && !readLine())
        return false;
    pending_ = false;
    if (blank(line_)) {
        // Blank lines at the end of a file end it; one with rows after it breaks the file.
        while (readLine())
            if (!blank(line_))
                return fail(QStringLiteral("Line %1 of %2 follows an empty line; the %3 records "
                                           "before it were read.")
                                .arg(lineNumber_)
                                .arg(shown_)
                                .arg(rows_));
        return false;
    }
    // The row is reset so no cell or time from the row before survives.
    row = ReportRow();
    if (!(isCsv() ? parseCsvRow(row) : parseListRow(row)))
        return false;
    // rows_ counts only delivered rows; timeRow uses it to place the next row.
    ++rows_;
    return true;
}
