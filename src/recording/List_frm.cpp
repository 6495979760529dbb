/*
 * The real-time list window. The constructor builds the toolbar, a grid whose row 0 is the header,
 * and a hidden status label, places the window beside the main window and raises the session's
 * List_frmOpen flag. appendSample adds each row to the grid, appends that sample's time, counts
 * and wiring to three parallel lists at the same index, and copies the row to the journal. Gaps
 * and refused frames go through gaps_ to showStatus, which grows or shrinks the window. Save and
 * rollover clear rowsSinceSave_ and discard the journal; closing clears the flag and keeps the
 * journal's unsaved rows, once, guarded by closed_.
 */
#include "List_frm.h"

#include "FileDialogs.h"
#include "ListFileReader.h"
#include "ListFileWriter.h"
#include "ListPrintout.h"
#include "PanelRules.h"
#include "Printout.h"
#include "ProgressCaption.h"
#include "RecordingLog.h"
#include "RecordingRow.h"
#include "RecordsPrintRequest.h"
#include "Session.h"
#include "ToolbarIcons.h"
#include "Twips.h"
#include "UiServices.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Counted with the header row: once the grid holds more than 15 rows, each new row moves the top
// row down by one so the newest stays in view.
constexpr int ScrollAfterRows = 15;
} // namespace

// No parent makes it a top-level window, and WA_DeleteOnClose destroys it on close, so holders
// must expect the object to vanish; the journal lives in the data folder's "List" subfolder.
List_frm::List_frm(Session& session, QWidget* mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      session_(session), mainWindow_(mainWindow),
      journal_(QDir(session.dataDir).filePath(QStringLiteral("List")),
               RecordingRow::headerTexts()) {
    setObjectName(QStringLiteral("List_frm"));
    setWindowTitle(QStringLiteral("List"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette teal = palette();
    teal.setColor(QPalette::Window, QColor(0, 128, 128));
    setPalette(teal);
    // The size is fixed; showStatus later changes only the height, starting from baseHeight_.
    setFixedSize(Twips::px(7890), Twips::px(5235));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setIconSize(QSize(20, 20));
    toolbar_->setAutoFillBackground(true);
    toolbar_->setPalette(QApplication::palette());
    // Each action's objectName is its key: toolbarAction and the dispatch lambda below both find
    // actions by that name, so a key change must be made in all three places.
    for (const QString& key : {QStringLiteral("Save"), QStringLiteral("ExportCsv"),
                               QStringLiteral("Print"), QStringLiteral("Report")}) {
        QAction* action = toolbar_->addAction(ToolbarIcons::forKey(key), key);
        action->setObjectName(key);
        action->setToolTip(key == QLatin1String("Save") ? QStringLiteral("Save As") : key);
        if (key == QLatin1String("ExportCsv")) {
            action->setText(QStringLiteral("Export CSV"));
            action->setToolTip(QStringLiteral("Export CSV"));
        } else if (key == QLatin1String("Report")) {
            action->setToolTip(QStringLiteral("Power quality report"));
        }
    }
    connect(toolbar_, &QToolBar::actionTriggered, this, [this](QAction* action) {
        if (action->objectName() == QLatin1String("Save"))
            save();
        else if (action->objectName() == QLatin1String("ExportCsv"))
            exportCsv();
        else if (action->objectName() == QLatin1String("Print"))
            print();
        else if (action->objectName() == QLatin1String("Report"))
            report();
    });
    layout->addWidget(toolbar_);

    // One row to start with, row 0, which buildHeader fills with the column titles.
    grid_ = new Grid(RecordingRow::ColumnCount, 1, this);
    grid_->setObjectName(QStringLiteral("Grid"));
    grid_->setPalette(QApplication::palette());
    grid_->setFixedHeight(Twips::px(4815));
    layout->addWidget(grid_);
    layout->addStretch(1);
    // Under the rows, what the rows alone do not show: gaps, refused frames. It takes room only
    // while it has something to tell.
    StatusLbl = new QLabel(this);
    StatusLbl->setObjectName(QStringLiteral("StatusLbl"));
    StatusLbl->setWordWrap(true);
    StatusLbl->setContentsMargins(6, 3, 6, 3);
    StatusLbl->setAutoFillBackground(true);
    StatusLbl->setPalette(QApplication::palette());
    StatusLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    StatusLbl->hide();
    layout->addWidget(StatusLbl);
    // Taken while the status label is hidden: the window's height with no status, to which
    // showStatus adds the label's height.
    baseHeight_ = height();

    // While the key panel window is open, its frame height is handed to besideMain as an offset.
    int dropBy = 0;
    if (session_.flags.KeyPanel_frmOpen) {
        if (QWidget* keys = WindowPlacement::findOpenWindow(QStringLiteral("KeyPanel_frm")))
            dropBy = keys->frameGeometry().height();
    }
    WindowPlacement::besideMain(*this, mainWindow_, dropBy);

    // PcRecorder writes rows only while this flag is set and its pointer to the list is live.
    session_.flags.List_frmOpen = true;
    buildHeader();
}

// Reached without closeEvent when the window is destroyed directly; the flag is still cleared and
// the unsaved rows kept, while closed_ stops a second keep after a close.
List_frm::~List_frm() {
    if (!closed_) {
        session_.flags.List_frmOpen = false;
        keepUnsavedRows();
    }
}

// Null when no action carries that key.
QAction* List_frm::toolbarAction(const QString& key) const {
    return toolbar_->findChild<QAction*>(key);
}

void List_frm::buildHeader() {
    const QStringList& headers = RecordingRow::headerTexts();
    const QStringList& samples = RecordingRow::widthSamples();
    grid_->setRow(0);
    for (int c = 0; c < RecordingRow::ColumnCount; ++c) {
        grid_->setCol(c);
        // Each column is as wide as its sample text, so values of that width fit without resizing.
        grid_->setColWidthTwips(c, grid_->textWidthTwips(samples[c]));
        grid_->setColAlignment(c, Grid::AlignCenterCenter);
        grid_->setText(headers[c]);
    }
}

void List_frm::appendSample(const QStringList& cells, const QDateTime& now,
                            const LiveReading& reading) {
    // Only the first row sets the wiring; later rows never change it, so PcRecorder compares each
    // reading's wiring with wiringText before appending.
    if (wiring_.isEmpty())
        wiring_ = wiringName(reading.WireType);
    // The first row after skipped ticks closes the open gap at this row's time.
    if (gaps_.inGap()) {
        gaps_.rowWritten(now);
        showStatus();
    }
    grid_->cells().addRow(cells);
    sampleTimes_.append(now);
    sampleCounts_.append(Quantities::counts(reading));
    sampleWirings_.append(PanelRules::wiringFor(reading.WireType).wireText);
    // Counts rows held in no saved or rolled-over file; closeEvent and rowsKeptOnClose compare it
    // with the journal.
    ++rowsSinceSave_;
    if (grid_->rows() > ScrollAfterRows)
        grid_->setTopRow(grid_->topRow() + 1);

    // A failing journal is told once until rowsSecured clears the flag; the rows keep counting in
    // rowsSinceSave_, so closing can still offer to save them.
    if (!journal_.append(cells, now) && !journalFailureTold_) {
        journalFailureTold_ = true;
        qCWarning(lcRecording) << "journal:" << journal_.error();
        // This runs in the recording tick: a notice, so that the next sample comes on time.
        session_.ui.notice(QStringLiteral("The recorded rows cannot be copied to the \"List\" "
                                          "folder (%1). They stay in the list; save the list "
                                          "before closing it.")
                               .arg(journal_.error()),
                           QString(), UiServices::Icon::Warning);
    }
}

void List_frm::rowSkipped(const QDateTime& now, RecordingGaps::Cause cause) {
    gaps_.rowSkipped(now, cause);
    showStatus();
}

void List_frm::frameRefused() {
    gaps_.frameRefused();
    showStatus();
}

void List_frm::setStartNote(const QString& text) {
    startNote_ = text;
    showStatus();
}

// Empty while the label is hidden, even if it keeps stale text.
QString List_frm::statusText() const {
    return StatusLbl->isHidden() ? QString() : StatusLbl->text();
}

// The start note comes first, then the gap lines, one per line.
void List_frm::showStatus() {
    QStringList lines;
    if (!startNote_.isEmpty())
        lines << startNote_;
    if (const QString gaps = gaps_.text(); !gaps.isEmpty())
        lines << gaps;
    const QString text = lines.join(QLatin1Char('\n'));
    // Skipped ticks call this every second; unchanged text and visibility return here so the
    // window is not resized each time.
    if (text == StatusLbl->text() && StatusLbl->isHidden() == text.isEmpty())
        return;
    StatusLbl->setText(text);
    StatusLbl->setHidden(text.isEmpty());
    // The label wraps, so its height is asked for at the window's width: one line of text adds one
    // line's height, three lines add three.
    const int extra = text.isEmpty() ? 0 : StatusLbl->heightForWidth(width());
    setFixedHeight(baseHeight_ + extra);
}

bool List_frm::rowsKeptOnClose() const {
    // False only when the journal failed and more rows came since the last save than it holds:
    // with 40 rows in it and 55 since the save, 15 exist only in the grid.
    return !(journal_.failed() && rowsSinceSave_ > journal_.unsavedRows());
}

void List_frm::endList(const QString& why) {
    // Stored before close() so that keepUnsavedRows, run from closeEvent, puts the reason into its
    // notice; closeEvent asks nothing as long as rowsKeptOnClose holds.
    endReason_ = why;
    close();
}

void List_frm::save() {
    // The busy cursor comes after the dialog: an application-wide cursor would sit over the
    // dialog too, while the user is still choosing the file.
    const QString path = FileDialogs::ChooseSaveFile(session_.ui, this);
    if (path.isEmpty())
        return;
    // Written in one go: no recording tick runs meanwhile.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString caption = windowTitle();
    // The header row is not counted; the title shows the progress and is restored after writing.
    ProgressCaption progress(grid_->rows() - 1,
                             [this](const QString& text) { setWindowTitle(text); });
    const auto result =
        ListFileWriter::WriteRealTimeList(path, grid_->cells(), wiringText(), session_.PcIntervalMs,
                                          [&progress](int row) { progress.row(row); });
    setWindowTitle(caption);
    QApplication::restoreOverrideCursor();
    // Only a successful write clears the unsaved count and the journal; on failure both stay.
    if (result.ok) {
        rowsSecured();
    } else {
        qCWarning(lcRecording) << "saving the list failed:" << result.error;
        session_.ui.message(this, result.error, UiServices::Icon::Critical, windowTitle());
    }
}

void List_frm::exportCsv() {
    // Checked before the file dialog, so the user is not asked for a file that would get only a
    // header.
    if (sampleTimes_.isEmpty()) {
        session_.ui.message(this,
                            QStringLiteral("The list has no recorded rows yet; nothing was "
                                           "exported."),
                            UiServices::Icon::Information, windowTitle());
        return;
    }
    const QString path = FileDialogs::ChooseCsvFile(session_.ui, this);
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QList<QByteArray> lines;
    lines.reserve(sampleTimes_.size() + 1);
    lines << CsvWriter::line(CsvWriter::liveHeader());
    // The three lists share an index per sample, which appendSample keeps by appending to each
    // once.
    for (qsizetype i = 0; i < sampleTimes_.size(); ++i)
        lines << CsvWriter::line(
            CsvWriter::liveRow(sampleTimes_[i], sampleWirings_[i], sampleCounts_[i]));
    QString error;
    const bool written = CsvWriter::writeLines(path, lines, error);
    QApplication::restoreOverrideCursor();
    if (!written) {
        qCWarning(lcRecording) << "exporting the list failed:" << error;
        session_.ui.message(this, error, UiServices::Icon::Critical, windowTitle());
    }
}

void List_frm::report() {
    // The list's powers are in units, or kilo-units marked " k"; the samples kept beside its cells
    // give every reading at the meter's full resolution and its own time.
    const RecordTable table =
        ListFileReader::realTimeTable(grid_->cells(), wiringText(), session_.PcIntervalMs);
    const TableSource source{QStringLiteral("real-time list"), TableKind::RealTimeList};
    // The live variant also gets the kept samples; without it the table alone goes to the plain
    // report, and with neither nothing opens.
    if (session_.open.reportLive)
        session_.open.reportLive(this, table, source, {sampleTimes_, sampleCounts_});
    else if (session_.open.report)
        session_.open.report(this, table, source);
}

void List_frm::print() {
    // Row 0 is the header, so fewer than two rows means no sample.
    if (grid_->rows() < 2) {
        session_.ui.message(this, QStringLiteral("The list has no samples to print yet."),
                            UiServices::Icon::Information, windowTitle());
        return;
    }
    PrintRequest request =
        recordsPrintRequest(this, toolbarAction(QStringLiteral("Print")), [this] {
            // Built when the lambda runs rather than now, so the rows printed are those in the
            // grid at that moment.
            Printout printout;
            printout.lines = ListPrintout::lines(grid_->cells().dataCells(), wiringText(),
                                                 session_.PcIntervalMs);
            // The five title and header lines before the first sample line.
            printout.headLines = ListPrintout::HeadLines;
            return printout;
        });
    // A sample line is wider than a portrait page can take at 8 points.
    request.orientation = QPageLayout::Landscape;
    session_.ui.print(this, request);
}

void List_frm::rowsSecured() {
    rowsSinceSave_ = 0;
    journal_.discard();
    // A later journal failure is told again.
    journalFailureTold_ = false;
}

QString List_frm::wiringName(int wireType) {
    // Types 0 to 3 have their own names; any other value, negative ones included, gives 3P4W.
    switch (wireType) {
    case 0:
        return QStringLiteral("1P2W");
    case 1:
        return QStringLiteral("1P3W");
    case 2:
        return QStringLiteral("3P3W2M");
    case 3:
        return QStringLiteral("3P3W3M");
    default:
        return QStringLiteral("3P4W");
    }
}

QString List_frm::wiringText() const {
    // First the wiring of the list's first row, then the main window's WireLbl text, and last the
    // live reading's wiring.
    if (!wiring_.isEmpty())
        return wiring_;
    if (mainWindow_) {
        if (auto* label = mainWindow_->findChild<QLabel*>(QStringLiteral("WireLbl")))
            return label->text();
    }
    return wiringName(session_.liveReading.WireType);
}

void List_frm::keepUnsavedRows() {
    // Read before keep(), which takes the rows out of the journal, so the notice gives the count
    // the list had.
    const int rows = journal_.unsavedRows();
    const QString kept = journal_.keep();
    // A notice, not a message box: the list is also ended by the recording tick (a new wiring),
    // which must not stop for it.
    if (kept.isEmpty()) {
        // Nothing was kept: only an end reason, if there is one, is told.
        if (!endReason_.isEmpty())
            session_.ui.notice(endReason_, QString(), UiServices::Icon::Information);
        return;
    }
    qCInfo(lcRecording) << rows << "unsaved rows kept in" << kept;
    const QString where = QStringLiteral("Its %1 unsaved rows are kept in %2")
                              .arg(rows)
                              .arg(QDir::toNativeSeparators(kept));
    session_.ui.notice(endReason_.isEmpty()
                           ? QStringLiteral("The list was closed without saving. ") + where
                           : endReason_ + QLatin1Char(' ') + where,
                       kept, UiServices::Icon::Information);
}

void List_frm::closeEvent(QCloseEvent* event) {
    // Rows the journal could not take exist only here: offer to save them before they go.
    if (journal_.failed() && rowsSinceSave_ > journal_.unsavedRows() &&
        session_.ui.ask(this,
                        QStringLiteral("%1 recorded rows are not saved anywhere. Save the list "
                                       "before it closes?")
                            .arg(rowsSinceSave_),
                        windowTitle()))
        save();
    session_.flags.List_frmOpen = false;
    // Set before keeping the rows so the destructor does not keep them a second time.
    closed_ = true;
    keepUnsavedRows();
    event->accept();
}
