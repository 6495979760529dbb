/*
 * Turns table texts into CSV bytes. Each cell goes through neutralized(), which puts an apostrophe
 * before formula-like text, and then field(), which quotes it. line() joins the fields with
 * commas, encodes them as UTF-8 and ends them with CR LF. The live and record row builders return
 * QStringLists, and recordLines() turns a whole table into lines under recordHeader().
 * writeLines() hands the lines to a SafeFile that is committed only after every line is written.
 * tableNumber() rewrites a cell text as a number with a point, moving it to kilo-units when asked.
 */
#include "CsvWriter.h"

#include "SafeFile.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// "-12.5", "+3", ".5", "1e-3": digits with an optional sign, point and exponent.
bool isPlainNumber(const QString& text) {
    // The static pattern is compiled once. \A and \z anchor it to the whole text, so "1e3x" or
    // "12.5V" is not a plain number.
    static const QRegularExpression number(
        QStringLiteral("\\A[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?\\z"));
    return number.match(text).hasMatch();
}

// The cell with an apostrophe in front where a spreadsheet would take it for a formula.
QString neutralized(const QString& text) {
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    // The emptiness test comes first because front() needs a character. For example, "-12.5"
    // starts with '-' but is a plain number, so it is kept; "-OL" becomes "'-OL".
    if (text.isEmpty() || !formulaStart.contains(text.front()) || isPlainNumber(text))
        return text;
    return QLatin1Char('\'') + text;
}

} // namespace

QString CsvWriter::field(const QString& cell) {
    static const QString special = QStringLiteral(",\"\r\n");
    // Neutralizing comes before quoting, so the apostrophe ends up inside the quotes. For example,
    // the cell say "hi" is written as "say ""hi""".
    const QString text = neutralized(cell);
    bool quote = false;
    for (const QChar c : text)
        if (special.contains(c)) {
            quote = true;
            break;
        }
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray CsvWriter::line(const QStringList& fields) {
    QString text;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            text += QLatin1Char(',');
        text += field(fields[i]);
    }
    QByteArray bytes = text.toUtf8();
    bytes.append("\r\n", 2);
    return bytes;
}

QString CsvWriter::isoTime(const QDateTime& at) {
    // offsetFromUtc() gives seconds. The sign is written separately and the magnitude is split
    // into hours and minutes. For example, -5400 gives 90 minutes, written "-01:30".
    const int offset = at.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QStringList CsvWriter::quantityNames() {
    return Quantities::csvHeaders();
}

QStringList CsvWriter::liveHeader() {
    return QStringList{QStringLiteral("Time"), QStringLiteral("Wiring")} + quantityNames();
}

QStringList CsvWriter::liveRow(const QDateTime& at, const QString& wiring,
                               const Quantities::Counts& counts) {
    QStringList row{isoTime(at), wiring};
    row.reserve(2 + Quantities::Count);
    for (const Quantity& q : Quantities::all)
        row << q.csvText(counts[std::size_t(q.index)]);
    return row;
}

QStringList CsvWriter::liveRow(const QDateTime& at, const QString& wiring,
                               const LiveReading& reading) {
    return liveRow(at, wiring, Quantities::counts(reading));
}

ListHeader CsvWriter::setHead(const RecordTable& table, const QString& listedStart) {
    // The header's own start is used unless `listedStart` reads as a valid time. In that case the
    // listed time replaces it and any startProblem from the header text is cleared.
    ListHeader head = ListHeader::of(table);
    const ListHeader::Start listed = ListHeader::startIn(listedStart);
    if (listed.at.isValid()) {
        head.start = listed.at;
        head.startProblem.clear();
    }
    return head;
}

QStringList CsvWriter::recordHeader() {
    return QStringList{QStringLiteral("Record"), QStringLiteral("Wiring"), QStringLiteral("Time")} +
           quantityNames();
}

QStringList CsvWriter::valueRow(const QStringList& leading, const QStringList& cells) {
    QStringList row = leading;
    for (const QString& cell : cells)
        row << tableNumber(cell, false);
    return row;
}

QString CsvWriter::tableNumber(const QString& cell, bool toKilo) {
    QString text = cell;
    text.remove(QLatin1Char(' '));
    bool kilo = false;
    if (text.endsWith(QLatin1Char('k'))) {
        kilo = true;
        text.chop(1);
    }
    if (!text.contains(QLatin1Char('.')) && text.count(QLatin1Char(',')) == 1)
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || text.isEmpty())
        return cell.trimmed();
    // The normalised text is returned as it was written, not reformatted, so its digits and
    // precision are kept.
    if (!toKilo || kilo)
        return text;
    // Units to kilo-units: the same digits, three places further right.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
    const double kiloValue = value / 1000;
    return QString::number(kiloValue == 0 ? 0.0 : kiloValue, 'f', decimals + 3);
}

QStringList CsvWriter::recordRow(const RecordTable& table, int recordIndex, TableKind source,
                                 const ListHeader& head) {
    QString time;
    // When the table keeps row times, an invalid row time leaves the field empty; it does not fall
    // back to the time `head` gives.
    if (table.hasRowTimes()) {
        const QDateTime taken = table.rowTime(recordIndex);
        if (taken.isValid())
            time = isoTime(taken);
    } else {
        const QDateTime at = head.timeOf(recordIndex);
        if (at.isValid())
            time = isoTime(at);
    }
    // The record field is the U1 page's cell in column 0 of that record.
    QStringList row{table.cell(recordIndex, RecordTable::U1, 0), head.wiringText, time};
    row.reserve(3 + Quantities::Count);
    for (const Quantity& q : Quantities::all) {
        // Only power cells from a real-time list are scaled to kilo-units. Cells from other
        // sources, and non-power cells, are only normalised.
        const bool toKilo = source == TableKind::RealTimeList && q.isPower();
        row << tableNumber(table.cell(recordIndex, RecordTable::Page(q.page), q.column), toKilo);
    }
    return row;
}

bool CsvWriter::writeLines(const QString& path, const QList<QByteArray>& lines, QString& error) {
    SafeFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        for (const QByteArray& bytes : lines)
            file.write(bytes);
        if (file.commit())
            return true;
    }
    // One errorString() covers both a failed open and a failed commit.
    error = file.errorString();
    return false;
}

QList<QByteArray> CsvWriter::recordLines(const RecordTable& table, TableKind source,
                                         const ListHeader& head) {
    QList<QByteArray> lines;
    lines.reserve(table.recordCount() + 1);
    lines << line(recordHeader());
    for (int r = 0; r < table.recordCount(); ++r)
        lines << line(recordRow(table, r, source, head));
    return lines;
}

bool CsvWriter::writeTable(const QString& path, const RecordTable& table, TableKind source,
                           QString& error) {
    // No listed start is passed, so the row times come from the header's own date and time text.
    return writeLines(path, recordLines(table, source, setHead(table)), error);
}
