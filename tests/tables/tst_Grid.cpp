/*
 * Runs Grid through Qt Test: the row count and header row, rows appended from tab-separated text,
 * reading and writing the current cell, the header and fixed columns, scrolling that stops on
 * whole rows, the scroll bar's parts, widths in twips and selection by click. Grid rows count the
 * header as row 0, so model row r is grid row r + 1, and setRow and setCol choose the cell that
 * text and setText use. Each slot builds its own Grid. The tests that show a grid use
 * showHundredRows, whose height leaves part of a row at the bottom, so a scroll that stopped
 * between rows would show.
 */
#include "Grid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>

namespace {
// A hundred numbered rows in a grid not a whole number of rows high, shown.
void showHundredRows(Grid& grid) {
    // 203 pixels is not a multiple of the row height, so the view always cuts the bottom row, and
    // the scrolling tests must show that the top row is never cut.
    grid.resize(200, 203);
    for (int i = 1; i <= 100; ++i)
        grid.addItem(QStringLiteral("%1\tx").arg(i));
    grid.show();
    // QVERIFY inside a helper returns only from the helper; the failure is recorded, but the
    // calling test goes on.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
}
} // namespace

class GridTest : public QObject {
    Q_OBJECT
private slots:
    void rowCountOfOneCutsBackToTheHeader();
    void addedRowSplitsAtTabsFromColumnZero_data();
    void addedRowSplitsAtTabsFromColumnZero();
    void currentCellSelectsWhatTextReadsAndWrites();
    void headerRowIsTheHorizontalHeader();
    void appendingRowsInsertsWithoutResets();
    void firstVisibleRowScrollsAndSignals();
    void scrollingStopsOnWholeRows_data();
    void scrollingStopsOnWholeRows();
    void scrollBarPartsAnswerTheMouse();
    void widthsInTwipsAndCentredAlignment();
    void clickMakesTheRowCurrent();
};

void GridTest::rowCountOfOneCutsBackToTheHeader() {
    // Grid(3) has three columns. rows() counts the header row plus the model's rows, so five
    // appends give 6 against a model rowCount of 5.
    Grid grid(3);
    grid.setRow(0);
    grid.setCol(1);
    grid.setText(QStringLiteral("head"));
    for (int i = 0; i < 5; ++i)
        grid.addItem(QStringLiteral("a\tb\tc"));
    QCOMPARE(grid.rows(), 6);
    QCOMPARE(grid.model()->rowCount(), 5);
    // Cutting back to one row removes every data row from the model but keeps the header text
    // written through row 0.
    grid.setRows(1);
    QCOMPARE(grid.rows(), 1);
    QCOMPARE(grid.model()->rowCount(), 0);
    QCOMPARE(grid.cells().cellText(0, 1), QStringLiteral("head"));
    grid.setRows(3); // growing adds empty rows
    QCOMPARE(grid.cells().cellText(2, 2), QString());
    grid.setRows(0); // never below the header row
    QCOMPARE(grid.rows(), 1);
}

// Each case gives the text passed to addItem and the three cells expected in grid row 2 of a
// three-column grid.
void GridTest::addedRowSplitsAtTabsFromColumnZero_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("one per column") << "1\t2\t3" << QStringList{"1", "2", "3"};
    QTest::newRow("fewer fields leave blanks") << "x" << QStringList{"x", "", ""};
    QTest::newRow("empty fields kept") << "\t\tz" << QStringList{"", "", "z"};
    // The fourth field, and the empty field after the trailing tab, have no column to go to and
    // are dropped.
    QTest::newRow("extra fields dropped") << "1\t2\t3\t4\t" << QStringList{"1", "2", "3"};
    // Blanks are not trimmed, and the trailing tab leaves an empty third field.
    QTest::newRow("blanks unchanged") << " a \t b\t" << QStringList{" a ", " b", ""};
}

void GridTest::addedRowSplitsAtTabsFromColumnZero() {
    QFETCH(QString, text);
    QFETCH(QStringList, cells);
    Grid grid(3);
    // A first row is added so the checked row is grid row 2. This shows that addItem appends and
    // does not overwrite row 1.
    grid.addItem(QStringLiteral("first\trow\there"));
    grid.addItem(text);
    QCOMPARE(grid.rows(), 3);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(grid.cells().cellText(2, c), cells[c]);
}

void GridTest::currentCellSelectsWhatTextReadsAndWrites() {
    Grid grid(2);
    grid.addItem(QStringLiteral("a\tb"));
    grid.addItem(QStringLiteral("c\td"));
    // Grid row 2 is the second data row, model row 1, so the write below lands at model index (1,
    // 1).
    grid.setRow(2);
    grid.setCol(1);
    QCOMPARE(grid.text(), QStringLiteral("d"));
    grid.setText(QStringLiteral("changed"));
    QCOMPARE(grid.model()->data(grid.model()->index(1, 1)).toString(), QStringLiteral("changed"));
    grid.setRow(1);
    QCOMPARE(grid.text(), QStringLiteral("b"));
    grid.setRow(9); // outside the grid: nothing to read, nothing written
    grid.setText(QStringLiteral("lost"));
    QCOMPARE(grid.text(), QString());
    // The lost write added no row: there are still three, the header plus two.
    QCOMPARE(grid.rows(), 3);
}

void GridTest::headerRowIsTheHorizontalHeader() {
    // The second argument is the number of fixed columns: here one, which gives the FixedColumns
    // view found below; plain has none.
    Grid grid(2, 1);
    grid.setRow(0);
    grid.setCol(1);
    grid.setText(QStringLiteral("V1"));
    // Text written in row 0 goes to the model's horizontal header data, not to a data row.
    QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("V1"));
    QVERIFY(grid.horizontalHeader()->isVisibleTo(&grid));
    // Fixed row heights: adding rows never lays out rows by their contents.
    QCOMPARE(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    // No row header is seen: without fixed columns there is none; with them, the fixed columns
    // take its room exactly, beside the scrolling part and not over it.
    Grid plain(2, 0);
    QVERIFY(!plain.verticalHeader()->isVisibleTo(&plain));
    grid.resize(300, 200);
    // At the scale seen elsewhere (1500 twips to 100 pixels, 15 twips a pixel), 900 twips is the
    // 60-pixel width of the fixed view checked below.
    grid.setColWidthTwips(0, 900);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    auto* fixed = grid.findChild<QTableView*>(QStringLiteral("FixedColumns"));
    QVERIFY(fixed);
    QCOMPARE(grid.colWidthTwips(0), 900);
    QCOMPARE(fixed->width(), 60);
    // The scrolling viewport begins on the pixel after the fixed view's right edge, so the two
    // don't overlap.
    QCOMPARE(grid.viewport()->geometry().left(), fixed->geometry().right() + 1);
    // The hidden vertical header lies inside the fixed view, which takes exactly the room the
    // header had.
    QVERIFY(fixed->geometry().contains(grid.verticalHeader()->geometry()));
}

void GridTest::appendingRowsInsertsWithoutResets() {
    Grid grid(34, 1);
    // Each addItem must insert exactly one row. A reset would make the view rebuild all its rows
    // for every append.
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(grid.model(), &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 200; ++i)
        grid.addItem(QString::number(i));
    QCOMPARE(resets.count(), 0);
    QCOMPARE(inserts.count(), 200);
    // The rowsInserted arguments are parent, first and last, so the 200th append is model row 199
    // in both positions.
    QCOMPARE(inserts.last().at(1).toInt(), 199);
    QCOMPARE(inserts.last().at(2).toInt(), 199);
}

void GridTest::firstVisibleRowScrollsAndSignals() {
    Grid grid(1);
    grid.resize(120, 200);
    for (int i = 1; i <= 100; ++i)
        grid.addItem(QString::number(i));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // topRow uses grid numbering, so a grid that has not scrolled reports 1, the first data row.
    QCOMPARE(grid.topRow(), 1);
    QSignalSpy scrolled(&grid, &Grid::gridScrolled);
    grid.setTopRow(40);
    QCOMPARE(grid.topRow(), 40);
    QCOMPARE(grid.rowAt(0), 39); // model row 39 is grid row 40
    // A single setTopRow emits gridScrolled exactly once.
    QCOMPARE(scrolled.count(), 1);
    // Without scroll bars the rows can still be moved by code.
    grid.setScrollBars(Grid::ScrollBars::None);
    QCOMPARE(grid.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    grid.setTopRow(10);
    QCOMPARE(grid.topRow(), 10);
}

void GridTest::scrollingStopsOnWholeRows_data() {
    QTest::addColumn<QString>("how");
    // A case with -1 checks only that scrolling stopped on a whole row.
    QTest::addColumn<int>("target"); // model row that must be whole in view, -1 for none
    QTest::newRow("scroll bar dragged between rows") << "drag" << -1;
    QTest::newRow("page down") << "page" << -1;
    QTest::newRow("row below brought into view") << "ensure" << 60;
    QTest::newRow("row above brought into view") << "ensureUp" << 5;
    QTest::newRow("end of the list") << "end" << 99;
    QTest::newRow("wheel") << "wheel" << -1;
}

void GridTest::scrollingStopsOnWholeRows() {
    QFETCH(QString, how);
    QFETCH(int, target);
    Grid grid(2, 1);
    showHundredRows(grid);
    QScrollBar* bar = grid.verticalScrollBar();
    // h is the fixed row height; every scroll position must be a multiple of it.
    const int h = grid.rowHeight(0);
    if (how == QLatin1String("drag")) {
        bar->setSliderDown(true);
        // The slider is released a third of a row into row 8 (7 rows and h / 3 pixels). On release
        // the grid must settle on a multiple of h.
        bar->setSliderPosition(7 * h + h / 3);
        bar->setSliderDown(false);
    } else if (how == QLatin1String("page")) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    } else if (how == QLatin1String("ensure")) {
        grid.setCurrentIndex(grid.model()->index(target, 1)); // as the arrow keys do
    } else if (how == QLatin1String("ensureUp")) {
        // The view is first scrolled to grid row 50, so model row 5 is above it and the grid must
        // scroll back up to reach it.
        grid.setTopRow(50);
        grid.setCurrentIndex(grid.model()->index(target, 1)); // as the arrow keys do
    } else if (how == QLatin1String("end")) {
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
    } else {
        // An angle delta of -120 is one standard wheel notch downward.
        QWheelEvent wheel(QPointF(50, 50), grid.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid.viewport(), &wheel);
    }
    // Every case must move the view. Otherwise a value of 0 would pass the multiple-of-h check
    // without proving anything.
    QVERIFY(bar->value() > 0);
    QCOMPARE(bar->value() % h, 0);
    // The top row is whole, in the scrolling part and in the fixed column alike.
    const int top = grid.topRow() - 1;
    QCOMPARE(grid.rowAt(0), top);
    QCOMPARE(grid.visualRect(grid.model()->index(top, 1)).top(), 0);
    auto* fixed = grid.findChild<QTableView*>(QStringLiteral("FixedColumns"));
    // The fixed column view must be scrolled to the same top row as the scrolling part.
    QCOMPARE(fixed->rowAt(0), top);
    if (target >= 0) {
        const QRect shown = grid.visualRect(grid.model()->index(target, 1));
        // The target row must be fully inside the viewport, top and bottom.
        QVERIFY(shown.top() >= 0);
        QVERIFY(shown.bottom() < grid.viewport()->height());
    }
}

void GridTest::widthsInTwipsAndCentredAlignment() {
    Grid grid(2);
    grid.setColWidthTwips(1, 1500);
    // 1500 twips show as 100 pixels and read back as 1500 unchanged.
    QCOMPARE(grid.columnWidth(1), 100);
    QCOMPARE(grid.colWidthTwips(1), 1500);
    grid.setColAlignment(1, Grid::AlignCenterCenter);
    grid.addItem(QStringLiteral("a\tb"));
    const QVariant alignment = grid.model()->data(grid.model()->index(0, 1), Qt::TextAlignmentRole);
    // Alignment set on the column reaches the model for rows added later, with AlignCenterCenter
    // stored as Qt::AlignCenter.
    QCOMPARE(Qt::Alignment(alignment.toInt()), Qt::Alignment(Qt::AlignCenter));
    // Only the order of the two widths is checked, so the test holds whatever the font.
    QVERIFY(grid.textWidthTwips(QStringLiteral("AAAAAAAAA")) >
            grid.textWidthTwips(QStringLiteral("AAAAA")));
}

void GridTest::scrollBarPartsAnswerTheMouse() {
    Grid grid(2);
    showHundredRows(grid);
    QScrollBar* bar = grid.verticalScrollBar();
    const int h = grid.rowHeight(0);
    const int length = bar->height();
    QStyleOptionSlider option;
    option.initFrom(bar);
    // Builds the style option from the bar's current state, so subControlRect reports where each
    // part is drawn right now.
    auto part = [&](QStyle::SubControl sub) {
        // The option as the bar paints itself now.
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        option.orientation = Qt::Vertical;
        option.rect = bar->rect();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, sub, bar);
    };
    // The bar is 16 pixels wide. Clicks 8 pixels from either end fall on the arrow buttons, which
    // the handle checks below take as 16 pixels long.
    QCOMPARE(bar->width(), 16);

    // The arrow buttons step a row; the track beside the handle a page.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(8, length - 8));
    // The down arrow moves one single step, which is one row height.
    QCOMPARE(bar->value(), h);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(8, 8));
    QCOMPARE(bar->value(), 0);
    // At value 0 the handle sits at the top, so 20 pixels from the bottom is track below the
    // handle, and the click moves one page.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(8, length - 20));
    QCOMPARE(bar->value(), bar->pageStep());

    // The handle runs between the buttons and follows a drag to the end of the list.
    const QRect handle = part(QStyle::SC_ScrollBarSlider);
    QVERIFY(handle.top() > 16);
    // However long the list, the handle stays at least 24 pixels high.
    QVERIFY(handle.height() >= 24);
    QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
    // The drag ends on the bar's last pixel, beyond the handle's travel, so the value is clamped
    // to the maximum.
    QTest::mouseMove(bar, QPoint(8, length - 1));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(8, length - 1));
    QCOMPARE(bar->value(), bar->maximum());
    // At the maximum, the handle's bottom is the pixel just above the 16-pixel down button.
    QCOMPARE(part(QStyle::SC_ScrollBarSlider).bottom(), length - 16 - 1);
    // Model row 99, the last of the hundred, must show whole once the bar reaches the end.
    const QRect last = grid.visualRect(grid.model()->index(99, 1));
    QVERIFY(last.top() >= 0 && last.bottom() < grid.viewport()->height());
}

void GridTest::clickMakesTheRowCurrent() {
    Grid grid(3);
    grid.resize(300, 200);
    for (int i = 1; i <= 5; ++i)
        grid.addItem(QStringLiteral("%1\tx\ty").arg(i));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy clicked(&grid, &Grid::gridClicked);
    // Model row 2 is grid row 3, which row() reports after the click.
    const QRect cell = grid.visualRect(grid.model()->index(2, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(grid.row(), 3);
    // Column 0 holds the number the row was added with, here 3.
    grid.setCol(0);
    QCOMPARE(grid.text(), QStringLiteral("3"));
}

QTEST_MAIN(GridTest)
#include "tst_Grid.moc"
