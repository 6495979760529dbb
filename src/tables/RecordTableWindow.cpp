/*
 * Builds and runs the window that shows a record table page by page: a toolbar, three header
 * labels, a reading progress bar, a tab bar and one frame per page holding a grid, with only the
 * chosen page's frame visible. setTable() and appendRecords() load rows into the grids page by
 * page, and table() rebuilds a RecordTable from the labels and grids for save, export, plot,
 * report and print. The session flag for the window's kind is set on construction and cleared on
 * close or destruction. While a file is read, showReading() disables the toolbar until
 * endReading().
 */
#include "RecordTableWindow.h"

#include "FileDialogs.h"
#include "ListHeader.h"
#include "ListFileWriter.h"
#include "Printout.h"
#include "ProgressCaption.h"
#include "RecordTablePrintout.h"
#include "RecordsPrintRequest.h"
#include "Session.h"
#include "TablesLog.h"
#include "ToolbarIcons.h"
#include "UiServices.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

// Messages below critical in this category are off by default, so the warnings logged on a failed
// save or export show only when logging rules enable them.
Q_LOGGING_CATEGORY(lcTables, "meter.tables", QtCriticalMsg)

namespace {
// Indexed by page, in the order U1, U2, U3, UT.
const char* const GridNames[] = {"GridA", "GridB", "GridC", "GridT"};
const char* const FrameNames[] = {"UAFm", "UBFm", "UCFm", "UTFm"};

// The sample text measured for a column's width: column 0, the record number, gets the shorter
// one.
QString widthText(int column) {
    return column == 0 ? QStringLiteral("ABADEAA") : QStringLiteral("ABADEAAAA");
}

// The header labels' row: margins at both ends, a gap between the labels.
constexpr int LabelMargin = 8;
constexpr int LabelGap = 24;

struct HeaderFit {
    std::array<int, 3> widths;
    int gap;
};

// Three labels side by side in `room` pixels, each as wide as its text wants, `gap` apart. Where
// the room is too narrow, the gaps shrink first; only then are the widest texts cut, the narrower
// ones keeping their width (a text from a file may be anything, and none may push the window off
// the screen).
HeaderFit fitHeaders(const std::array<int, 3>& wanted, int room, int gap) {
    const int total = wanted[0] + wanted[1] + wanted[2];
    HeaderFit fit{wanted, gap};
    if (total + 2 * gap <= room)
        return fit;
    // Example: wanted widths of 100, 300 and 200 fit in 620 pixels with the gap cut to 10; in 500
    // pixels the gap becomes 0 and the widths are cut below.
    fit.gap = qMax(0, (room - total) / 2);
    if (total <= room)
        return fit;
    std::array<int, 3> order{0, 1, 2};
    std::sort(order.begin(), order.end(), [&](int a, int b) { return wanted[a] < wanted[b]; });
    int left = room;
    // The narrowest text goes first and takes at most an even share of what is left, so what it
    // does not need passes on to the wider ones: in 500 pixels, 100 takes 100 of a 166 share, 200
    // takes 200 of 400/2, and 300 gets the last 200.
    for (int k = 0; k < 3; ++k) {
        const int i = order[k];
        // Each width stays at least 1 pixel, even when the room is zero or less.
        fit.widths[i] = qMax(1, qMin(wanted[i], left / (3 - k)));
        left -= fit.widths[i];
    }
    return fit;
}
} // namespace

RecordTableWindow::RecordTableWindow(Kind kind, Session& session, QWidget* mainWindow)
    : QWidget(nullptr, Qt::Window), kind_(kind), session_(session), mainWindow_(mainWindow) {
    const bool dataList = kind == Kind::DataList;
    setObjectName(dataList ? QStringLiteral("DataListFrm") : QStringLiteral("FileListFrm"));
    setWindowTitle(dataList ? QStringLiteral("DataList") : QStringLiteral("FileList"));
    // The window has no parent and deletes itself when closed, so the destructor runs after each
    // close.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setIconSize(QSize(24, 24));
    const QString exportKey = QStringLiteral("ExportCsv");
    const QString reportKey = QStringLiteral("Report");
    const QStringList keys =
        dataList
            ? QStringList{QStringLiteral("Save"), exportKey, QStringLiteral("Print"), reportKey}
            : QStringList{exportKey, QStringLiteral("Print"), QStringLiteral("Plot"), reportKey};
    for (const QString& key : keys) {
        QAction* action = toolbar_->addAction(ToolbarIcons::forKey(key), key);
        action->setObjectName(key);
        action->setToolTip(key == QLatin1String("Save") ? QStringLiteral("Save As") : key);
        if (key == exportKey) {
            action->setText(QStringLiteral("Export CSV"));
            action->setToolTip(QStringLiteral("Export CSV"));
        } else if (key == reportKey) {
            action->setToolTip(QStringLiteral("Power quality report"));
        }
    }
    // Actions are told apart by object name; the kind checks let Save act only in a DataList
    // window and Plot only in a FileList window.
    connect(toolbar_, &QToolBar::actionTriggered, this, [this](QAction* action) {
        if (action->objectName() == QLatin1String("Save") && kind_ == Kind::DataList)
            save();
        else if (action->objectName() == QLatin1String("Plot") && kind_ == Kind::FileList)
            plot();
        else if (action->objectName() == QLatin1String("ExportCsv"))
            exportCsv();
        else if (action->objectName() == QLatin1String("Print"))
            print();
        else if (action->objectName() == QLatin1String("Report"))
            report();
    });
    layout->addWidget(toolbar_);

    auto* labelRow = new QHBoxLayout;
    labelRow->setContentsMargins(LabelMargin, 0, LabelMargin, 0);
    // This spacing is only a start: fitHeaderLabels() sets the gap that fits the screen.
    labelRow->setSpacing(LabelGap);
    labelRow_ = labelRow;
    const QStringList labelNames{QStringLiteral("WireTypeLbl"), QStringLiteral("DateTimeLbl"),
                                 QStringLiteral("IntervalLbl")};
    const QStringList labelTexts{QStringLiteral("WireType"), QStringLiteral("Date & Time"),
                                 QStringLiteral("Interval")};
    QFont labelFont(QStringLiteral("Times New Roman"));
    labelFont.setPointSizeF(14.25);
    labelFont.setBold(true);
    for (int i = 0; i < 3; ++i) {
        labels_[i] = new QLabel(labelTexts[i], this);
        labels_[i]->setObjectName(labelNames[i]);
        labels_[i]->setFont(labelFont);
        // Texts read from a file are shown as they are, never as rich text.
        labels_[i]->setTextFormat(Qt::PlainText);
        labels_[i]->setAttribute(Qt::WA_TranslucentBackground);
        labelRow->addWidget(labels_[i]);
    }
    labelRow->addStretch(1);
    layout->addLayout(labelRow);
    fitHeaderLabels();

    // Shown only while a long file is read into the window.
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ReadProgress"));
    progress_->setRange(0, 100);
    progress_->setFormat(QStringLiteral("Reading %p%"));
    progress_->setAccessibleName(QStringLiteral("Reading the file"));
    progress_->hide();
    layout->addWidget(progress_);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("TabStrip1"));
    for (int page = 0; page < RecordTable::PageCount; ++page)
        tabs_->addTab(RecordTable::pageName(RecordTable::Page(page)));
    layout->addWidget(tabs_);

    for (int page = 0; page < RecordTable::PageCount; ++page) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QString::fromLatin1(FrameNames[page]));
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* grid = new Grid(RecordTable::ColumnCount, 0, frame);
        grid->setObjectName(QLatin1String(GridNames[page]));
        // The width is fixed in buildHeaders(); the stretch added after the grid takes the spare
        // room to its right.
        grid->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        grids_[page] = grid;
        row->addWidget(grid);
        row->addStretch(1);
        frames_[page] = frame;
        layout->addWidget(frame, 1);
    }
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        // A tab bar with no current tab reports -1; only real page indexes change the page.
        if (index >= 0 && index < RecordTable::PageCount)
            showPage(RecordTable::Page(index));
    });

    // Placement: below the data logger window when it is open, else beside the main window.
    if (QWidget* memory = session_.flags.MemoryFrmOpen
                              ? WindowPlacement::findOpenWindow(QStringLiteral("MemoryFrm"))
                              : nullptr)
        WindowPlacement::below(*this, *memory);
    else
        WindowPlacement::besideMain(*this, mainWindow);

    // Set here and cleared by closeEvent() or, where no close came first, by the destructor.
    openFlag() = true;
    buildHeaders();
    showPage(RecordTable::U1);
}

RecordTableWindow::~RecordTableWindow() {
    // A window closed first has already cleared the flag, and its deletion may come later, so
    // clearing it again here could reset a flag that a newer window of the same kind has set.
    if (!flagCleared_)
        openFlag() = false;
}

bool& RecordTableWindow::openFlag() {
    // A reference, so callers set or clear the session's flag for this window's kind directly.
    return kind_ == Kind::DataList ? session_.flags.DataListFrmOpen
                                   : session_.flags.FileListFrmOpen;
}

void RecordTableWindow::closeEvent(QCloseEvent* event) {
    openFlag() = false;
    flagCleared_ = true;
    event->accept();
}

QAction* RecordTableWindow::toolbarAction(const QString& key) const {
    return toolbar_->findChild<QAction*>(key);
}

void RecordTableWindow::buildHeaders() {
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int width = 0;
    for (int page = 0; page < RecordTable::PageCount; ++page) {
        Grid& g = *grids_[page];
        // Cut to its header row; the loop below writes each header cell after choosing it with
        // setRow(0) and setCol(k).
        g.setRows(1);
        g.setRow(0);
        int columns = 0;
        for (int k = 0; k < RecordTable::ColumnCount; ++k) {
            g.setCol(k);
            g.setColAlignment(k, Grid::AlignCenterCenter);
            g.setColWidthTwips(k, g.textWidthTwips(widthText(k)));
            g.setText(RecordTable::headerText(RecordTable::Page(page), k));
            columns += g.columnWidth(k);
        }
        g.setCol(0);
        // The grid is exactly as wide as its columns and the vertical scroll bar; without a scroll
        // bar the last column takes its room.
        const int gridWidth = columns + 2 * g.frameWidth() + scrollBar;
        g.setFixedWidth(gridWidth);
        g.horizontalHeader()->setStretchLastSection(true);
        g.setScrollBars(Grid::ScrollBars::Vertical);
        g.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        width = qMax(width, gridWidth);
    }
    // Example: grids 700 wide on a screen with 1904 pixels of room may grow to 1904 and open 700
    // by 420; grids narrower than 400 still open 400 wide, never wider than the screen.
    setMaximumWidth(qMax(width, availableWidth()));
    resize(qMin(qMax(width, 400), availableWidth()), 420);
}

void RecordTableWindow::fitHeaderLabels() {
    std::array<int, 3> wanted{};
    for (int i = 0; i < 3; ++i) {
        const QLabel& label = *labels_[i];
        // Measured as the label draws it: a tab moves on to the next tab stop.
        const QMargins m = label.contentsMargins();
        // The label's margin counts on both sides, plus its contents margins, so this is the width
        // the label needs to show its text uncut.
        wanted[i] = label.fontMetrics().size(Qt::TextExpandTabs, label.text()).width() +
                    2 * label.margin() + m.left() + m.right();
    }
    // The row's own margins come out of the room first.
    const HeaderFit fit = fitHeaders(wanted, availableWidth() - 2 * LabelMargin, LabelGap);
    labelRow_->setSpacing(fit.gap);
    for (int i = 0; i < 3; ++i) {
        labels_[i]->setFixedWidth(fit.widths[i]);
        // A text cut short can still be read whole in its tooltip.
        labels_[i]->setToolTip(fit.widths[i] < wanted[i] ? labels_[i]->text() : QString());
    }
}

int RecordTableWindow::availableWidth() const {
    // screen() can be null before the window is shown; then the primary screen is used, and 1024
    // pixels when there is no screen at all.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // The frame the window manager adds comes out of the room too.
    return s ? s->availableGeometry().width() - 16 : 1024;
}

void RecordTableWindow::showPage(RecordTable::Page page) {
    for (int p = 0; p < RecordTable::PageCount; ++p)
        frames_[p]->setVisible(p == page);
    // The signal is blocked so that setting the tab does not call showPage() a second time.
    if (tabs_->currentIndex() != page) {
        const QSignalBlocker blocker(tabs_);
        tabs_->setCurrentIndex(page);
    }
}

RecordTable::Page RecordTableWindow::shownPage() const {
    // isHidden() rather than isVisible(), so the answer holds while the window itself is hidden.
    for (int p = 0; p < RecordTable::PageCount; ++p)
        if (!frames_[p]->isHidden())
            return RecordTable::Page(p);
    return RecordTable::U1;
}

void RecordTableWindow::clearRows() {
    // setRows(1) keeps each header row; the row times are emptied with the rows.
    for (Grid* g : grids_)
        g->setRows(1);
    rowTimes_ = TextCells();
}

void RecordTableWindow::setTable(const RecordTable& table) {
    const QString texts[] = {table.wireType, table.dateTime, table.interval};
    // The labels get their texts before fitHeaderLabels() measures them.
    for (int i = 0; i < 3; ++i) {
        labels_[i]->setText(texts[i]);
    }
    // Every value whole, the window growing to hold them as far as the screen allows.
    fitHeaderLabels();
    clearRows();
    for (int page = 0; page < RecordTable::PageCount; ++page)
        grids_[page]->cells().appendRows(table.pages[page]);
    rowTimes_ = table.rowTimes;
}

void RecordTableWindow::appendRecords(const RecordTable& table) {
    // The labels stay as setTable() left them; each page and the row times only grow by the new
    // records.
    for (int page = 0; page < RecordTable::PageCount; ++page)
        grids_[page]->cells().appendRows(table.pages[page]);
    rowTimes_.appendAll(table.rowTimes);
}

void RecordTableWindow::showReading(int percent) {
    // A percent outside 0..100 is clamped before it is shown.
    progress_->setValue(qBound(0, percent, 100));
    progress_->show();
    // What the toolbar does needs the whole table.
    for (QAction* action : toolbar_->actions())
        action->setEnabled(false);
}

void RecordTableWindow::endReading() {
    progress_->hide();
    for (QAction* action : toolbar_->actions())
        action->setEnabled(true);
}

bool RecordTableWindow::isReading() const {
    // True from showReading() until endReading(), judged by the bar alone, even while the window
    // is hidden.
    return !progress_->isHidden();
}

RecordTable RecordTableWindow::table() const {
    RecordTable t;
    // The header texts are read back from the labels, so the table carries them as shown.
    t.wireType = labels_[0]->text();
    t.dateTime = labels_[1]->text();
    t.interval = labels_[2]->text();
    for (int page = 0; page < RecordTable::PageCount; ++page)
        t.pages[page] = grids_[page]->cells().dataCells();
    t.rowTimes = rowTimes_;
    return t;
}

// Nothing happens when the session has no graph opener set.
void RecordTableWindow::plot() {
    // The wall takes its own copy of the table (the texts are shared, not copied).
    if (session_.open.tableGraphs)
        session_.open.tableGraphs(*this, table(), mainWindow_);
}

void RecordTableWindow::save() {
    // Polling and recording go on while the user picks a file. The file is written in one go,
    // so no tick runs while it is.
    const QString path = FileDialogs::ChooseSaveFile(session_.ui, this);
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString caption = windowTitle();
    // The window title serves as the progress caption while rows are written and is put back
    // afterwards.
    ProgressCaption progress(recordCount(), [this](const QString& text) { setWindowTitle(text); });
    const auto result =
        ListFileWriter::WriteDataList(path, table(), [&progress](int row) { progress.row(row); });
    setWindowTitle(caption);
    // The cursor is restored before any message, so an error box shows with the normal cursor.
    QApplication::restoreOverrideCursor();
    if (!result.ok) {
        qCWarning(lcTables) << "saving the table failed:" << result.error;
        session_.ui.message(this, result.error, UiServices::Icon::Critical, windowTitle());
    }
}

void RecordTableWindow::exportCsv() {
    // An empty table is reported before any file dialog opens.
    if (recordCount() == 0) {
        session_.ui.message(this, QStringLiteral("The table has no records; nothing was exported."),
                            UiServices::Icon::Information, windowTitle());
        return;
    }
    const QString path = FileDialogs::ChooseCsvFile(session_.ui, this);
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    // One snapshot serves both the written file and the check on its header below, so the two
    // always match.
    const RecordTable shown = table();
    const bool written = CsvWriter::writeTable(path, shown, csvSource_, error);
    QApplication::restoreOverrideCursor();
    // After a successful write, a table without row times needs a start that reads as a time and a
    // nonzero interval to fill the Time column; when either is missing the file is still written
    // and the user is told.
    if (!written) {
        qCWarning(lcTables) << "exporting the table failed:" << error;
        session_.ui.message(this, error, UiServices::Icon::Critical, windowTitle());
    } else if (const ListHeader head = ListHeader::of(shown);
               !shown.hasRowTimes() && (!head.start.isValid() || !head.intervalSeconds)) {
        session_.ui.message(this,
                            QStringLiteral("The table's start (%1) or interval (%2) does not read "
                                           "as a time; the Time column is left empty.")
                                .arg(shown.dateTime.simplified(), shown.interval.simplified()),
                            UiServices::Icon::Information, windowTitle());
    }
}

// Runs only when a report opener is set; the source name falls back to the window title.
void RecordTableWindow::report() {
    // The logger's texts (and files written from them) hold powers in kilo-units.
    if (session_.open.report)
        session_.open.report(this, table(), {sourceName(), csvSource_});
}

void RecordTableWindow::print() {
    RecordTable::Page page = RecordTable::U1;
    for (;;) {
        const PhasePrompt::Answer answer = PhasePrompt::judge(
            session_.ui.input(this, PhasePrompt::text(), QString(), PhasePrompt::defaultAnswer()));
        // Example: "5" or "-1" asks again; "01" or "1.5" ends with nothing printed, as does an
        // empty answer.
        if (answer.outcome == PhasePrompt::Outcome::AskAgain)
            continue;
        if (answer.outcome != PhasePrompt::Outcome::Print)
            return;
        page = answer.page;
        break;
    }
    PrintRequest request =
        recordsPrintRequest(this, toolbarAction(QStringLiteral("Print")), [this, page] {
            Printout printout;
            // table() is called inside the callback, so the printout holds the grids as they are
            // when the printout is built, not as they were at the prompt.
            printout.lines = RecordTablePrintout::lines(table(), page);
            printout.headLines = RecordTablePrintout::HeadLines;
            return printout;
        });
    // The chosen page's short name is added to the document name after a blank.
    request.documentName += QLatin1Char(' ') + RecordTable::pageName(page);
    session_.ui.print(this, request);
}
