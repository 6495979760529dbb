#include "RecordSetParser.h"

#include "LoggerAnswers.h"

#include <cstdint>
#include <cstdio>

namespace {
using P = RecordTable::Page;
constexpr RecordSetParser::Field Fields[RecordSetParser::FieldCount] = {
    {P::U1, 1, 218, 6},  {P::U1, 2, 224, 9},  {P::U1, 3, 233, 8}, {P::U1, 4, 241, 9},
    {P::U1, 5, 250, 9},  {P::U1, 6, 259, 10}, {P::U1, 7, 269, 8}, {P::U1, 8, 277, 8},
    {P::U2, 1, 285, 8},  {P::U2, 2, 293, 8},  {P::U2, 3, 301, 9}, {P::U2, 4, 310, 9},
    {P::U2, 5, 319, 9},  {P::U2, 6, 328, 10}, {P::U2, 7, 338, 8}, {P::U2, 8, 346, 8},
    {P::U3, 1, 354, 8},  {P::U3, 2, 362, 8},  {P::U3, 3, 370, 9}, {P::U3, 4, 379, 9},
    {P::U3, 5, 388, 9},  {P::U3, 6, 397, 10}, {P::U3, 7, 407, 8}, {P::U3, 8, 415, 8},
    {P::UT, 1, 423, 8},  {P::UT, 2, 431, 9},  {P::UT, 3, 440, 9}, {P::UT, 4, 449, 9},
    {P::UT, 5, 458, 11}, {P::UT, 6, 469, 7},  {P::UT, 7, 476, 8},
};

// The bytes of a field, blanks and control bytes dropped, straight into a page's cells: no text
// per field. A control byte would count as a blank in the field's text and go with the others.
void appendField(TextCells& cells, const QByteArray& text, qsizetype first, int width) {
    char buffer[16];
    int n = 0;
    if (first >= 0 && first + width <= text.size()) {
        const char* at = text.constData() + first;
        for (int k = 0; k < width; ++k)
            if (at[k] != ' ' && !isControlByte(at[k]))
                buffer[n++] = at[k];
    }
    cells.appendLatin1(buffer, n);
}
} // namespace

bool isControlByte(char byte) {
    const auto b = std::uint8_t(byte);
    return b < 0x20 || (b >= 0x7f && b <= 0x9f);
}

QString ExtractField(const QByteArray& text, int start, int length) {
    if (text.isEmpty() || start < 1 || length < 0 || qsizetype(start) - 1 + length > text.size())
        return {};
    QString field = QString::fromLatin1(text.constData() + start - 1, length);
    for (QChar& c : field)
        if (isControlByte(char(c.unicode())))
            c = u' ';
    return field;
}

QString WithoutBlanks(const QString& text) {
    QString out = text;
    return out.remove(u' ');
}

const RecordSetParser::Field* RecordSetParser::fields() {
    return Fields;
}

RecordTable RecordSetParser::ParseRecordSet(const QByteArray& text, double records) {
    RecordTable table;
    table.wireType = ExtractField(text, 2, 19);
    table.dateTime = ExtractField(text, 23, 23) + u' ' + ExtractField(text, 47, 8);
    table.interval = ExtractField(text, 57, 17);

    const int rows = records > 0 ? int(records) : 0;
    for (auto& page : table.pages)
        page.reserve(qsizetype(rows) * RecordTable::ColumnCount, qsizetype(rows) * 90);
    char number[12];
    for (int i = 0; i < rows; ++i) {
        const int numberSize = std::snprintf(number, sizeof number, "%d", i + 1);
        for (auto& page : table.pages)
            page.appendLatin1(number, numberSize);
        const qsizetype shift = qsizetype(LoggedRecordBytes) * i - 1;
        for (const Field& f : Fields)
            appendField(table.pages[f.page], text, f.position + shift, f.width);
        table.pages[RecordTable::UT].appendEmpty();
    }
    return table;
}
