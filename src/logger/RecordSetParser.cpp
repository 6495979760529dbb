#include "RecordSetParser.h"

#include "LoggerAnswers.h"
#include "Quantities.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace {
struct Span {
    int position; // 1-based, in record 1
    int width;
};
// Where a logged record holds each quantity, in wall index order.
constexpr Span Spans[RecordSetParser::FieldCount] = {
    {218, 6}, {224, 9}, {233, 8}, {241, 9}, {250, 9},  {259, 10}, {269, 8}, {277, 8},
    {285, 8}, {293, 8}, {301, 9}, {310, 9}, {319, 9},  {328, 10}, {338, 8}, {346, 8},
    {354, 8}, {362, 8}, {370, 9}, {379, 9}, {388, 9},  {397, 10}, {407, 8}, {415, 8},
    {423, 8}, {431, 9}, {440, 9}, {449, 9}, {458, 11}, {469, 7},  {476, 8},
};
// The fields with the table cell each quantity goes to.
constexpr std::array<RecordSetParser::Field, RecordSetParser::FieldCount> Fields = [] {
    std::array<RecordSetParser::Field, RecordSetParser::FieldCount> fields{};
    for (const Quantity& q : Quantities::all) {
        const Span& span = Spans[q.index];
        fields[std::size_t(q.index)] = {RecordTable::Page(q.page), q.column, span.position,
                                        span.width};
    }
    return fields;
}();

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
    return Fields.data();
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
