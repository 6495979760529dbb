/*
 * Checks TextCells, a store of cell texts that takes QStrings, Latin-1 bytes, tab-split file lines
 * or fields already measured. It hands each text back unchanged through text, and writes a run of
 * cells back as Latin-1 with a tab after each. Copies made by appendAll share storage until one
 * side changes a cell, and cells may also point into a shared file buffer. The last two tests use
 * GridModel, whose rows are written the same way and padded to its column count.
 */
#include "GridModel.h"
#include "TextCells.h"

#include <QTest>
#include <algorithm>
#include <vector>

class TextCellsTest : public QObject {
    Q_OBJECT
private slots:
    void textsComeBackUnchanged_data();
    void textsComeBackUnchanged();
    void fileBytesAreSingleByte();
    void fieldsOfAFileLine_data();
    void fieldsOfAFileLine();
    void replacedCellsAndSharedCopiesStayApart();
    void partOfASharedBufferCopiesOnlyItsCells();
    void fileLineOfAGridRow();
    void columnsChangeWithoutLosingRows();
};

void TextCellsTest::textsComeBackUnchanged_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii with blanks") << QStringLiteral("  230.5 ");
    QTest::newRow("tab inside") << QStringLiteral("a\tb");
    QTest::newRow("latin-1") << QStringLiteral("50 \u00b0C");
    QTest::newRow("beyond latin-1") << QStringLiteral("\u03a9 \u2264 3");
}

void TextCellsTest::textsComeBackUnchanged() {
    QFETCH(QString, text);
    TextCells cells;
    cells.append(QStringLiteral("before"));
    // The neighbours check that the middle text, empty or not, neither runs into nor takes from
    // the cells beside it.
    cells.append(text);
    cells.append(QStringLiteral("after"));
    QCOMPARE(cells.count(), 3);
    QCOMPARE(cells.text(0), QStringLiteral("before"));
    QCOMPARE(cells.text(1), text);
    QCOMPARE(cells.text(2), QStringLiteral("after"));
}

void TextCellsTest::fileBytesAreSingleByte() {
    TextCells cells;
    const char latin1[] = "50 \xb0"
                          "C";
    // Five bytes, without the terminating NUL.
    cells.appendLatin1(latin1, 5);
    cells.append(QStringLiteral("\u03a9x"));
    QCOMPARE(cells.text(0), QStringLiteral("50 \u00b0C"));
    QByteArray out;
    // Ω has no Latin-1 byte and is written as '?'; each cell ends in a tab, the last one too.
    cells.appendLineLatin1To(0, 2, out);
    QCOMPARE(out, QByteArray("50 \xb0"
                             "C\t?x\t"));
}

void TextCellsTest::fieldsOfAFileLine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("one field") << QByteArray("230.5") << QStringList{"230.5"};
    // An empty line still makes one empty cell, which writes back as a lone tab.
    QTest::newRow("empty line is one empty cell") << QByteArray() << QStringList{""};
    QTest::newRow("empty fields kept")
        << QByteArray("\ta\t\tb\t") << QStringList{"", "a", "", "b", ""};
    QTest::newRow("blanks kept") << QByteArray(" 1 \t 2") << QStringList{" 1 ", " 2"};
    QTest::newRow("latin-1") << QByteArray("50 \xb0"
                                           "C\tx")
                             << QStringList{QStringLiteral("50 \u00b0C"), "x"};
}

void TextCellsTest::fieldsOfAFileLine() {
    QFETCH(QByteArray, line);
    QFETCH(QStringList, cells);
    TextCells t;
    t.append(QStringLiteral("before"));
    t.appendFieldsLatin1(line.constData(), line.size());
    t.append(QStringLiteral("after"));
    QCOMPARE(t.count(), cells.size() + 2);
    for (int i = 0; i < cells.size(); ++i)
        QCOMPARE(t.text(i + 1), cells[i]);
    QCOMPARE(t.text(cells.size() + 1), QStringLiteral("after"));
    // Written back, the fields are the line's bytes again.
    QByteArray out;
    t.appendLineLatin1To(1, cells.size(), out);
    QCOMPARE(out, line + '\t');

    // Fields a reader has already found come out as the same cells.
    if (std::any_of(line.begin(), line.end(), [](char c) { return uchar(c) >= 0x80; }))
        return;
    // The sizes of the tab-separated fields from the line's first byte: "\ta\t\tb\t" gives 0, 1,
    // 0, 1, 0.
    std::vector<qsizetype> sizes;
    for (const QByteArray& field : line.split('\t'))
        sizes.push_back(field.size());
    TextCells found;
    found.append(QStringLiteral("before"));
    found.appendAsciiFields(line.constData(), sizes);
    found.append(QStringLiteral("after"));
    QCOMPARE(found.count(), t.count());
    for (int i = 0; i < t.count(); ++i)
        QCOMPARE(found.text(i), t.text(i));
    out.clear();
    found.appendLineLatin1To(1, cells.size(), out);
    QCOMPARE(out, line + '\t');
}

void TextCellsTest::replacedCellsAndSharedCopiesStayApart() {
    TextCells a;
    for (const char* t : {"1", "22", "333"})
        a.append(QString::fromLatin1(t));
    TextCells b;
    b.appendAll(a); // shares
    // Changing a cell in a leaves the copy in b with the old text.
    a.set(1, QStringLiteral("changed"));
    QCOMPARE(a.text(1), QStringLiteral("changed"));
    QCOMPARE(b.text(1), QStringLiteral("22"));
    QByteArray line;
    a.appendLineLatin1To(0, 3, line); // no longer contiguous: cell by cell
    QCOMPARE(line, QByteArray("1\tchanged\t333\t"));
    // b's own three cells come first, so a's "changed" lands at 3 + 1 = 4.
    b.appendAll(a);
    QCOMPARE(b.count(), 6);
    QCOMPARE(b.text(4), QStringLiteral("changed"));
    b.truncate(2);
    QCOMPARE(b.count(), 2);
    // A cell past the count reads as an empty QString.
    QCOMPARE(b.text(2), QString());
}

void TextCellsTest::partOfASharedBufferCopiesOnlyItsCells() {
    // A file's bytes shared by cells that point at two of its fields.
    const QByteArray file = QByteArray("12\t345\t") + QByteArray(100000, 'x');
    TextCells part;
    part.shareBuffer(file, 2);
    // Each span is an offset and a length in file: {0, 2} is "12" and {3, 3} is "345".
    TextCells::Span* places = part.sharedSpans(2);
    places[0] = {0, 2};
    places[1] = {3, 3};
    TextCells more;
    more.append(QStringLiteral("6\u00b0"));
    // After appendAll, byteCount must stay under 100 although file holds over 100000 bytes, so
    // only the two fields' bytes may be kept.
    part.appendAll(more);
    QCOMPARE(part.count(), 3);
    QCOMPARE(part.text(0), QStringLiteral("12"));
    QCOMPARE(part.text(1), QStringLiteral("345"));
    QCOMPARE(part.text(2), QStringLiteral("6\u00b0"));
    QVERIFY2(part.byteCount() < 100, qPrintable(QString::number(part.byteCount())));
    QByteArray line;
    part.appendLineLatin1To(0, 2, line);
    QCOMPARE(line, QByteArray("12\t345\t"));
}

void TextCellsTest::fileLineOfAGridRow() {
    // Three columns; row 0 exists before any addRow.
    GridModel grid(3);
    grid.setCellText(0, 0, QStringLiteral("No.s"));
    grid.addRow(QStringLiteral("1\t2026/05/24\t230.5"));
    grid.addRow(QStringList{QStringLiteral("2")});
    QByteArray out;
    grid.appendFileLine(0, out);
    grid.appendFileLine(1, out);
    grid.appendFileLine(2, out);
    // Rows 0 and 2 are padded with empty cells, so each row writes three tab-ended cells.
    QCOMPARE(out, QByteArray("No.s\t\t\t1\t2026/05/24\t230.5\t2\t\t\t"));
}

void TextCellsTest::columnsChangeWithoutLosingRows() {
    GridModel grid(2);
    grid.addRow(QStringLiteral("a\tb"));
    grid.addRow(QStringLiteral("c\td"));
    // Widening adds an empty third column; narrowing to one keeps the first column and all three
    // rows.
    grid.setGridColumns(3);
    QCOMPARE(grid.cellText(2, 1), QStringLiteral("d"));
    QCOMPARE(grid.cellText(2, 2), QString());
    grid.setGridColumns(1);
    QCOMPARE(grid.cellText(2, 0), QStringLiteral("c"));
    QCOMPARE(grid.gridRows(), 3);
}

QTEST_GUILESS_MAIN(TextCellsTest)
#include "tst_TextCells.moc"
