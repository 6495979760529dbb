/*
 * Cell texts sit back to back in one byte buffer, each followed by a tab, with one span per cell
 * giving its place. The appenders grow both the buffer and the spans. shareBuffer and sharedSpans
 * let a reader point spans into a file's bytes instead. Reading decodes by the single ascii_ flag.
 * Copies, mid() and appendAll share the buffer, so a shared part copies its own cells out by
 * keepOwnBytes before growing.
 */
#include "TextCells.h"

#include <QVarLengthArray>
#include <cstring>

namespace {
// ORs every byte together, so one comparison finds any high bit; an empty text counts as ASCII.
bool isAscii(const char* bytes, qsizetype size) {
    unsigned char any = 0;
    for (qsizetype i = 0; i < size; ++i)
        any |= static_cast<unsigned char>(bytes[i]);
    return any < 0x80;
}
} // namespace

void TextCells::reserve(qsizetype cells, qsizetype bytes) {
    spans_.reserve(cells);
    bytes_.reserve(bytes);
}

void TextCells::appendBytes(const char* bytes, qsizetype size, bool ascii) {
    Span span;
    span.start = quint32(bytes_.size());
    span.size = quint32(size);
    // One extra byte holds the closing tab, so even an empty cell takes one byte.
    bytes_.resize(span.start + size + 1);
    char* const out = bytes_.data() + span.start;
    if (size > 0)
        std::memcpy(out, bytes, std::size_t(size));
    out[size] = '\t';
    spans_.append(span);
    // A single non-ASCII cell switches the whole sequence to UTF-8 decoding until clear or
    // shareBuffer resets the flag.
    ascii_ = ascii_ && ascii;
}

void TextCells::append(QStringView text) {
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        // ASCII: one byte per character, no temporary.
        const qsizetype at = bytes_.size();
        bytes_.resize(at + text.size() + 1);
        char* out = bytes_.data() + at;
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = char(text[i].unicode());
        out[text.size()] = '\t';
        spans_.append({quint32(at), quint32(text.size())});
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    appendBytes(utf8.constData(), utf8.size(), false);
}

void TextCells::appendLatin1(const char* text, qsizetype size) {
    // Latin-1 bytes of 0x80 and up are not valid UTF-8 as they stand, so such text is converted
    // before it is stored.
    if (isAscii(text, size)) {
        appendBytes(text, size, true);
        return;
    }
    const QByteArray utf8 = QString::fromLatin1(text, size).toUtf8();
    appendBytes(utf8.constData(), utf8.size(), false);
}

void TextCells::appendFieldsLatin1(const char* text, qsizetype size) {
    // One pass finds the fields and whether every byte is ASCII; the fields are a few bytes each,
    // so a plain loop beats a library search per field.
    QVarLengthArray<Span, 64> found;
    const qsizetype at = bytes_.size();
    unsigned char any = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        any |= c;
        // Each tab closes a field; text without tabs, even empty text, still yields one field, and
        // a trailing tab yields an empty last field.
        if (c == '\t') {
            found.append({quint32(start), quint32(i - start)});
            start = i + 1;
        }
    }
    found.append({quint32(start), quint32(size - start)});
    if (any >= 0x80) {
        for (const Span& field : found)
            appendLatin1(text + field.start, field.size);
        return;
    }
    // All ASCII: the text with its tabs already has the buffer's cell form, so one append and a
    // closing tab store every field, each span shifted by where the text landed.
    bytes_.append(text, size);
    bytes_.append('\t');
    const qsizetype first = spans_.size();
    spans_.resize(first + found.size());
    Span* out = spans_.data() + first;
    for (const Span& field : found)
        *out++ = {quint32(at + field.start), field.size};
}

void TextCells::appendAsciiFields(const char* text, std::span<const qsizetype> sizes) {
    if (sizes.empty())
        return;
    // Example: sizes {3, 0, 2} give 5 text bytes plus 2 separating tabs, 7 bytes copied, then the
    // closing tab.
    qsizetype size = qsizetype(sizes.size()) - 1; // the tabs between the fields
    for (const qsizetype s : sizes)
        size += s;
    quint32 start = quint32(bytes_.size());
    bytes_.resize(start + size + 1);
    char* const out = bytes_.data() + start;
    std::memcpy(out, text, std::size_t(size));
    out[size] = '\t';
    const qsizetype first = spans_.size();
    spans_.resize(first + qsizetype(sizes.size()));
    Span* span = spans_.data() + first;
    for (const qsizetype s : sizes) {
        *span++ = {start, quint32(s)};
        start += quint32(s) + 1;
    }
}

void TextCells::appendEmpty(qsizetype cells) {
    for (qsizetype i = 0; i < cells; ++i)
        appendBytes(nullptr, 0, true);
}

void TextCells::appendAll(const TextCells& other) {
    if (spans_.isEmpty()) {
        *this = other;
        return;
    }
    if (bytes_.isSharedWith(other.bytes_)) {
        // Parts of one file read a step at a time: the places are enough.
        spans_.append(other.spans_);
        ascii_ = ascii_ && other.ascii_;
        return;
    }
    // Appending to a buffer still shared elsewhere would copy it whole; keeping only this
    // sequence's own cells first copies just those bytes.
    if (!bytes_.isDetached())
        keepOwnBytes();
    // Other's spans point into its own buffer, so each moves by this buffer's old size: after 100
    // bytes, a start of 4 becomes 104.
    const quint32 shift = quint32(bytes_.size());
    bytes_.append(other.bytes_);
    spans_.reserve(spans_.size() + other.spans_.size());
    for (Span span : other.spans_) {
        span.start += shift;
        spans_.append(span);
    }
    ascii_ = ascii_ && other.ascii_;
}

void TextCells::keepOwnBytes() {
    qsizetype size = spans_.size();
    for (const Span& span : std::as_const(spans_))
        size += span.size;
    QByteArray own;
    own.reserve(size);
    for (Span& span : spans_) {
        const quint32 start = quint32(own.size());
        own.append(bytes_.constData() + span.start, span.size);
        own.append('\t');
        span.start = start;
    }
    bytes_ = own;
}

TextCells TextCells::mid(qsizetype first, qsizetype count) const {
    TextCells part;
    // Out-of-range arguments are clamped: mid(5, 10) on 8 cells gives cells 5 to 7, and an empty
    // result holds no buffer.
    first = qBound<qsizetype>(0, first, spans_.size());
    count = qBound<qsizetype>(0, count, spans_.size() - first);
    if (count == 0)
        return part;
    part.bytes_ = bytes_;
    part.spans_ = spans_.mid(first, count);
    part.ascii_ = ascii_;
    return part;
}

void TextCells::shareBuffer(const QByteArray& bytes, qsizetype cells) {
    bytes_ = bytes;
    spans_ = QList<Span>();
    spans_.reserve(cells);
    ascii_ = true;
}

TextCells::Span* TextCells::sharedSpans(qsizetype cells) {
    const qsizetype first = spans_.size();
    spans_.resize(first + cells);
    return spans_.data() + first;
}

void TextCells::set(qsizetype index, QStringView text) {
    if (index < 0 || index >= spans_.size())
        return;
    const qsizetype last = spans_.size();
    // The new text goes to the end of the buffer and its span is moved into the cell's place, so
    // the old bytes stay until cleared; an index out of range changes nothing.
    append(text);
    spans_[index] = spans_[last];
    spans_.removeLast();
}

void TextCells::truncate(qsizetype cells) {
    if (cells <= 0) {
        clear();
        return;
    }
    // A count at or above the current one leaves the cells as they are; dropped cells' bytes stay
    // until clear.
    if (cells < spans_.size())
        spans_.resize(cells);
}

void TextCells::clear() {
    bytes_ = QByteArray();
    spans_ = QList<Span>();
    ascii_ = true;
}

QString TextCells::text(qsizetype index) const {
    if (index < 0 || index >= spans_.size())
        return {};
    const Span span = spans_[index];
    if (ascii_)
        return QString::fromLatin1(bytes_.constData() + span.start, span.size);
    return QString::fromUtf8(bytes_.constData() + span.start, span.size);
}

void TextCells::appendLatin1To(qsizetype index, QByteArray& out) const {
    if (index < 0 || index >= spans_.size())
        return;
    const Span span = spans_[index];
    if (ascii_) {
        out.append(bytes_.constData() + span.start, span.size);
        return;
    }
    const QString text = QString::fromUtf8(bytes_.constData() + span.start, span.size);
    for (QChar c : text)
        out.append(c.unicode() < 0x100 ? char(c.unicode()) : '?');
}

void TextCells::appendLineLatin1To(qsizetype first, qsizetype count, QByteArray& out) const {
    if (first < 0 || count <= 0 || first + count > spans_.size())
        return;
    // Cells appended one after the other already sit in the buffer as "text<tab>text<tab>...":
    // the whole line is one copy. Cells of a shared file may end in a line end instead.
    const auto tabAfter = [this](const Span& span) {
        const qsizetype at = qsizetype(span.start) + span.size;
        return at < bytes_.size() && bytes_.at(at) == '\t';
    };
    bool contiguous = ascii_;
    // One copy needs ASCII cells that follow each other in the buffer with exactly one tab between
    // each pair, as cell-by-cell appends leave them.
    for (qsizetype i = first; contiguous && i + 1 < first + count; ++i)
        contiguous =
            spans_[i].start + spans_[i].size + 1 == spans_[i + 1].start && tabAfter(spans_[i]);
    const Span last = spans_[first + count - 1];
    // The last cell must be followed by a tab as well, since a shared file's cell may end in a
    // line end, which the copy must not carry.
    if (contiguous && tabAfter(last)) {
        const quint32 start = spans_[first].start;
        out.append(bytes_.constData() + start, qsizetype(last.start + last.size + 1 - start));
        return;
    }
    for (qsizetype i = first; i < first + count; ++i) {
        appendLatin1To(i, out);
        out.append('\t');
    }
}
