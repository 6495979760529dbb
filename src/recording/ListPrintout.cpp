#include "ListPrintout.h"

#include "ListHeader.h"
#include "PrintFields.h"
#include "RecordingRow.h"
#include "TextCells.h"

namespace {
constexpr int DateColumn = 1;
constexpr int TimeColumn = 2;
constexpr int FirstValueColumn = 3;
} // namespace

QString ListPrintout::columnHeader() {
    return QStringLiteral(
        "----------V1------I1----KW1----KVAR1-KVA1--PF1----Hz1--Theta1---V2------I2----KW2----KVAR2"
        "-KVA2--PF2----Hz2--Theta2---V3------I3----KW3----KVAR3-KVA3--PF3----Hz3--Theta3--------I4-"
        "----TKW---TKVAR----TKVA---TPF---Hz---TTheta");
}

QString ListPrintout::sampleLine(const TextCells& rows, qsizetype first) {
    QString line = PrintFields::zeroPadded(rows.text(first), 5) + QStringLiteral("  ");
    const qsizetype origin = line.size();
    constexpr int Fields = RecordingRow::ColumnCount - FirstValueColumn;
    line.reserve(origin + Fields * FieldWidth + 8);
    for (int k = 0; k < Fields; ++k) {
        // Each value at the start of its column; after a value of nine characters or more (a
        // power of -100 kW and below), one blank, so that two numbers never run together. The
        // values after it come back to their columns as soon as there is room.
        const qsizetype start = origin + qsizetype(k) * FieldWidth;
        if (line.size() < start)
            line += QString(start - line.size(), QLatin1Char(' '));
        else if (k > 0)
            line += QLatin1Char(' ');
        line += rows.text(first + FirstValueColumn + k);
    }
    const qsizetype end = origin + qsizetype(Fields) * FieldWidth;
    if (line.size() < end)
        line += QString(end - line.size(), QLatin1Char(' '));
    return line;
}

QStringList ListPrintout::lines(const TextCells& rows, const QString& wiringText,
                                float pcIntervalMs) {
    const qsizetype samples = rows.count() / RecordingRow::ColumnCount;
    QStringList out;
    out.reserve(HeadLines + samples);
    out << QStringLiteral("Wire Type :\t") + wiringText;
    const QString date = samples > 0 ? rows.text(DateColumn) : QString();
    const QString time = samples > 0 ? rows.text(TimeColumn) : QString();
    out << QStringLiteral("Data&&Time :\t") + date + QStringLiteral("  ") + time +
               QStringLiteral("  ");
    out << QStringLiteral("Interval :\t") + ListHeader::secondsText(pcIntervalMs) +
               QStringLiteral("Sec");
    out << QString() << columnHeader();
    for (qsizetype r = 0; r < samples; ++r)
        out << sampleLine(rows, r * RecordingRow::ColumnCount);
    return out;
}
