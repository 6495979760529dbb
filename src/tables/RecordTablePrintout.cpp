/*
 * Turns one page of a RecordTable into printout lines and reads the answer to the phase prompt.
 * lines() puts the three header texts, phaseHeading() and two empty lines first, then one
 * recordLine() per record, which lays its nine fields out through PrintFields::columns. judge()
 * reads the answer with numericValue() to tell apart a cancel, a number out of range, an exact
 * page digit and any other text.
 */
#include "RecordTablePrintout.h"

#include "PrintFields.h"
#include "Quantities.h"

QString RecordTablePrintout::phaseHeading(RecordTable::Page page) {
    QString heading = QStringLiteral("No.s");
    // The heading gathers the printed name of each quantity on this page, in the order
    // Quantities::all lists them.
    for (const Quantity& q : Quantities::all)
        if (q.page == page)
            heading += QLatin1String(q.tablePrinted);
    return heading;
}

QString RecordTablePrintout::recordLine(const RecordTable& table, int recordIndex,
                                        RecordTable::Page page) {
    QStringList fields;
    fields.reserve(RecordTable::ColumnCount);
    fields << PrintFields::zeroPadded(table.cell(recordIndex, page, 0), 4);
    for (int k = 1; k < RecordTable::ColumnCount; ++k)
        fields << table.cell(recordIndex, page, k);
    return PrintFields::columns(fields, FieldWidth);
}

QStringList RecordTablePrintout::lines(const RecordTable& table, RecordTable::Page page) {
    QStringList out;
    out.reserve(HeadLines + table.recordCount());
    out << table.wireType << table.dateTime << table.interval << QString() << phaseHeading(page)
        << QString();
    for (int r = 0; r < table.recordCount(); ++r)
        out << recordLine(table, r, page);
    return out;
}

QString PhasePrompt::text() {
    return QStringLiteral("Input Phase to print\n\n0 => UA\n1 => UB\n2 => UC\n3 => UT");
}

double PhasePrompt::numericValue(const QString& text) {
    QString compact;
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
            c != QLatin1Char('\r'))
            compact += c;
    // The longest start of the text that reads as a number.
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype from = i;
        // Only ASCII digits are taken, though isDigit also accepts the digits of other scripts.
        while (i < compact.size() && compact.at(i).isDigit() && compact.at(i).unicode() < 128)
            ++i;
        return i > from;
    };
    if (i < compact.size() &&
        (compact.at(i) == QLatin1Char('+') || compact.at(i) == QLatin1Char('-')))
        ++i;
    bool any = digits();
    if (i < compact.size() && compact.at(i) == QLatin1Char('.')) {
        ++i;
        any = digits() || any;
    }
    if (!any)
        return 0;
    // The end is fixed before the exponent, so "2e" and "2e+" read 2, while "3e-1x" reads 0.3.
    qsizetype end = i;
    if (i < compact.size() &&
        (compact.at(i) == QLatin1Char('e') || compact.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < compact.size() &&
            (compact.at(i) == QLatin1Char('+') || compact.at(i) == QLatin1Char('-')))
            ++i;
        if (digits())
            end = i;
    }
    return compact.left(end).toDouble();
}

PhasePrompt::Answer PhasePrompt::judge(const QString& answer) {
    if (answer.isEmpty())
        return {Outcome::Cancel, RecordTable::U1};
    const double value = numericValue(answer);
    // The range is checked first: "7abc" reads 7 and asks again, while "1.5" or " 1" pass the
    // range and, matching no digit exactly, end as Nothing.
    if (value < 0 || value > 3)
        return {Outcome::AskAgain, RecordTable::U1};
    static const QString exact[] = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                    QStringLiteral("3")};
    for (int p = 0; p < RecordTable::PageCount; ++p)
        if (answer == exact[p])
            return {Outcome::Print, RecordTable::Page(p)};
    return {Outcome::Nothing, RecordTable::U1};
}
