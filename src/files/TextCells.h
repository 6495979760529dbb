#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <span>

// A sequence of cell texts kept as UTF-8 bytes in one shared buffer with a start and length per
// cell, each followed by a tab in the buffer so that a row appended cell by cell is already a
// line of a table file: no allocation per cell, copies share the buffer, and a cell goes to a
// single-byte file by a plain copy when every text is ASCII. Replacing a cell appends its new
// bytes; cutting the sequence back to nothing drops the buffer.
class TextCells {
public:
    qsizetype count() const { return spans_.size(); }
    bool isEmpty() const { return spans_.isEmpty(); }
    bool asciiOnly() const { return ascii_; }
    // Bytes held, tabs included (texts replaced since keep their old bytes until cleared).
    qsizetype byteCount() const { return bytes_.size(); }
    void reserve(qsizetype cells, qsizetype bytes);

    void append(QStringView text);
    // A cell from single-byte file text.
    void appendLatin1(const char* text, qsizetype size);
    // Every tab-separated field of single-byte file text, one cell each, in one copy when the
    // text is ASCII (the buffer already holds cells as "text<tab>").
    void appendFieldsLatin1(const char* text, qsizetype size);
    // The same for ASCII text whose fields the caller has already found: `sizes` holds the
    // length of each, the fields following one another with a single tab between them.
    void appendAsciiFields(const char* text, std::span<const qsizetype> sizes);
    void appendEmpty(qsizetype cells = 1);
    // Every cell of `other`, after the last one (shares the buffer when this one is empty or
    // already shares it with `other`).
    void appendAll(const TextCells& other);
    // The cells' bytes moved into a buffer of their own, holding nothing else: what a part of a
    // larger shared buffer does before it grows, so that it copies its own cells, not all of it.
    void keepOwnBytes();
    // Cells `first` .. `first + count - 1` as cells of their own, sharing the buffer.
    TextCells mid(qsizetype first, qsizetype count) const;

    // Where a cell's bytes are in the buffer.
    struct Span {
        quint32 start = 0;
        quint32 size = 0;
    };
    // Cells kept in `bytes` as they are, without a copy: a reader's whole file, whose ASCII cells
    // each end in a tab, a line end or the end of the bytes. Replaces the cells; the caller then
    // adds the cells by sharedSpans(), room for `cells` of them made at once.
    void shareBuffer(const QByteArray& bytes, qsizetype cells = 0);
    // Room for `cells` more cells at the end, whose places in the shared buffer the caller writes.
    Span* sharedSpans(qsizetype cells);
    void set(qsizetype index, QStringView text);
    void truncate(qsizetype cells);
    void clear();

    QString text(qsizetype index) const;
    // The cell's UTF-8 bytes as they are kept, without a copy; valid until the cells change.
    QByteArrayView utf8(qsizetype index) const {
        if (index < 0 || index >= spans_.size())
            return {};
        const Span span = spans_[index];
        return QByteArrayView(bytes_.constData() + span.start, span.size);
    }
    // The cell as single-byte text (characters beyond Latin-1 become '?'), added to `out`.
    void appendLatin1To(qsizetype index, QByteArray& out) const;
    // `count` cells from `first` as a line of a table file: each cell followed by a tab.
    void appendLineLatin1To(qsizetype first, qsizetype count, QByteArray& out) const;

private:
    void appendBytes(const char* bytes, qsizetype size, bool ascii);

    QByteArray bytes_;
    QList<Span> spans_;
    bool ascii_ = true;
};

// Places are plain numbers: lists of them are copied and grown as bytes.
Q_DECLARE_TYPEINFO(TextCells::Span, Q_PRIMITIVE_TYPE);
