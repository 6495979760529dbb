#include "CsvWriter.h"

#include "SafeFile.h"

#include <QRegularExpression>
#include <cmath>

namespace {

struct Quantity {
    const char* name;
    const char* unit; // empty for a ratio
    double divisor;   // counts per unit
    int decimals;
};

// The 31 live values in the order the list and the tables keep them. One count is 0.1 V, 0.1 A,
// 0.1 W (var, VA), 0.001, 0.1 Hz or 0.1 degree; powers are written in kilo-units.
const Quantity* quantities() {
    static const Quantity table[CsvWriter::QuantityCount] = {
        {"V1", "V", 10, 1},          {"I1", "A", 10, 1},          {"KW1", "kW", 10000, 4},
        {"KVAR1", "kvar", 10000, 4}, {"KVA1", "kVA", 10000, 4},   {"PF1", "", 1000, 3},
        {"Hz1", "Hz", 10, 1},        {"Theta1", "deg", 10, 1},    {"V2", "V", 10, 1},
        {"I2", "A", 10, 1},          {"KW2", "kW", 10000, 4},     {"KVAR2", "kvar", 10000, 4},
        {"KVA2", "kVA", 10000, 4},   {"PF2", "", 1000, 3},        {"Hz2", "Hz", 10, 1},
        {"Theta2", "deg", 10, 1},    {"V3", "V", 10, 1},          {"I3", "A", 10, 1},
        {"KW3", "kW", 10000, 4},     {"KVAR3", "kvar", 10000, 4}, {"KVA3", "kVA", 10000, 4},
        {"PF3", "", 1000, 3},        {"Hz3", "Hz", 10, 1},        {"Theta3", "deg", 10, 1},
        {"I4", "A", 10, 1},          {"TKW", "kW", 10000, 4},     {"TKVAR", "kvar", 10000, 4},
        {"TKVA", "kVA", 10000, 4},   {"PF", "", 1000, 3},         {"Hz", "Hz", 10, 1},
        {"Theta", "deg", 10, 1},
    };
    return table;
}

QString scaled(float count, const Quantity& q) {
    double value = double(count) / q.divisor;
    if (value == 0)
        value = 0; // a sign bit on a zero count would print "-0.0"
    return QString::number(value, 'f', q.decimals);
}

// "-12.5", "+3", ".5", "1e-3": digits with an optional sign, point and exponent.
bool isPlainNumber(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("\\A[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?\\z"));
    return number.match(text).hasMatch();
}

// The cell with an apostrophe in front where a spreadsheet would take it for a formula.
QString neutralized(const QString& text) {
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    if (text.isEmpty() || !formulaStart.contains(text.front()) || isPlainNumber(text))
        return text;
    return QLatin1Char('\'') + text;
}

bool isPowerColumn(int page, int column) {
    return page == RecordTable::UT ? column >= 2 && column <= 4 : column >= 3 && column <= 5;
}

} // namespace

QString CsvWriter::field(const QString& cell) {
    static const QString special = QStringLiteral(",\"\r\n");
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
    const int offset = at.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QStringList CsvWriter::quantityNames() {
    QStringList names;
    for (int i = 0; i < QuantityCount; ++i) {
        const Quantity& q = quantities()[i];
        QString name = QString::fromLatin1(q.name);
        if (*q.unit)
            name += QStringLiteral(" (%1)").arg(QLatin1String(q.unit));
        names << name;
    }
    return names;
}

QStringList CsvWriter::liveHeader() {
    return QStringList{QStringLiteral("Time")} + quantityNames();
}

CsvWriter::LiveCounts CsvWriter::liveCounts(const LiveReading& r) {
    return {r.V1, r.I1,  r.KW1,   r.KVAR1, r.KVA1, r.PF1, r.Hz1,   r.Theta1,
            r.V2, r.I2,  r.KW2,   r.KVAR2, r.KVA2, r.PF2, r.Hz2,   r.Theta2,
            r.V3, r.I3,  r.KW3,   r.KVAR3, r.KVA3, r.PF3, r.Hz3,   r.Theta3,
            r.I4, r.TKW, r.TKVAR, r.TKVA,  r.TPF,  r.Hz,  r.TTheta};
}

QStringList CsvWriter::liveRow(const QDateTime& at, const LiveReading& reading) {
    return liveRow(at, liveCounts(reading));
}

QStringList CsvWriter::liveRow(const QDateTime& at, const LiveCounts& counts) {
    QStringList row{isoTime(at)};
    for (int i = 0; i < QuantityCount; ++i)
        row << scaled(counts[i], quantities()[i]);
    return row;
}

QStringList CsvWriter::liveValues(const LiveReading& reading) {
    const LiveCounts counts = liveCounts(reading);
    QStringList values;
    values.reserve(QuantityCount);
    for (int i = 0; i < QuantityCount; ++i)
        values << scaled(counts[i], quantities()[i]);
    return values;
}

QStringList CsvWriter::singleHeader() {
    return QStringList{QStringLiteral("Record"), QStringLiteral("Wiring"), QStringLiteral("Time")} +
           quantityNames();
}

QStringList CsvWriter::valueRow(const QStringList& leading, const QStringList& cells) {
    QStringList row = leading;
    for (const QString& cell : cells)
        row << tableNumber(cell, false);
    return row;
}

QStringList CsvWriter::tableHeader() {
    return QStringList{QStringLiteral("Record")} + quantityNames();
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
    if (!toKilo || kilo)
        return text;
    // Units to kilo-units: the same digits, three places further right.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
    const double kiloValue = value / 1000;
    return QString::number(kiloValue == 0 ? 0.0 : kiloValue, 'f', decimals + 3);
}

QStringList CsvWriter::tableRow(const RecordTable& table, int recordIndex, TableKind source) {
    QStringList row{table.cell(recordIndex, RecordTable::U1, 0)};
    for (int page = 0; page < RecordTable::PageCount; ++page) {
        const int last =
            page == RecordTable::UT ? RecordTable::LastColumn - 1 : RecordTable::LastColumn;
        for (int k = 1; k <= last; ++k) {
            const bool toKilo = source == TableKind::RealTimeList && isPowerColumn(page, k);
            row << tableNumber(table.cell(recordIndex, RecordTable::Page(page), k), toKilo);
        }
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
    error = file.errorString();
    return false;
}

bool CsvWriter::writeTable(const QString& path, const RecordTable& table, TableKind source,
                           QString& error) {
    QList<QByteArray> lines;
    lines.reserve(table.recordCount() + 1);
    lines << line(tableHeader());
    for (int r = 0; r < table.recordCount(); ++r)
        lines << line(tableRow(table, r, source));
    return writeLines(path, lines, error);
}
