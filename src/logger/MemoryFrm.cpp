/*
 * Builds and updates the "Data Logger" window: two heading panels over the memory size and
 * remaining memory, a process text, a progress bar with Cancel, and a grid whose header row is
 * followed by one row per record set. Its owner fills it through showMemory and addSet, and drives
 * the progress row through setListing and showListed while sets are listed, or setDownloading and
 * showProgress while a set downloads. A click on a set's row looks up the matching stored
 * ListedSet and emits setChosen. The window sets the session's MemoryFrmOpen flag while it is open
 * and clears it when it closes or is destroyed.
 */
#include "MemoryFrm.h"

#include "Grid.h"
#include "LoggerProgress.h"
#include "Session.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A raised 3D panel with a centred caption, the heading over a value.
QLabel* headingPanel(const QString& name, const QString& caption, QWidget* parent) {
    auto* panel = new QLabel(caption, parent);
    panel->setObjectName(name);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setMinimumHeight(24);
    return panel;
}

QLabel* valueLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setTextFormat(Qt::PlainText);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(13.5);
    font.setBold(true);
    label->setFont(font);
    // A QLabel paints its palette's Window colour only when auto-fill is on; without it the yellow
    // ground would not show.
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor(255, 255, 0));
    p.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(p);
    label->setMinimumHeight(34);
    return label;
}
} // namespace

MemoryFrm::MemoryFrm(Session& session, QWidget* mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      session_(session) {
    setObjectName(QStringLiteral("MemoryFrm"));
    setWindowTitle(QStringLiteral("Data Logger"));
    // Closing deletes the window, so anyone holding it must be able to see it vanish (LoggerFlows
    // keeps it in a QPointer).
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette bg = palette();
    bg.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(bg);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto* memory = new QGridLayout;
    memory->setHorizontalSpacing(8);
    memory->setVerticalSpacing(2);
    memory->addWidget(headingPanel(QStringLiteral("SSPanel1"), QStringLiteral("Memory Size"), this),
                      0, 0);
    memory->addWidget(headingPanel(QStringLiteral("SSPanel2"), QStringLiteral("Remained"), this), 0,
                      1);
    // The size shown until showMemory replaces it.
    LblSize_ = valueLabel(QStringLiteral("LblSize"), QStringLiteral("64 K"), this);
    LblRemain_ = valueLabel(QStringLiteral("LblRemain"), QString(), this);
    memory->addWidget(LblSize_, 1, 0);
    memory->addWidget(LblRemain_, 1, 1);
    layout->addLayout(memory);

    Process_lbl_ = new QLabel(this);
    Process_lbl_->setObjectName(QStringLiteral("Process_lbl"));
    Process_lbl_->setTextFormat(Qt::PlainText);
    QFont processFont(QStringLiteral("Times New Roman"));
    processFont.setPointSizeF(9.75);
    processFont.setBold(true);
    Process_lbl_->setFont(processFont);
    Process_lbl_->setMinimumHeight(20);
    layout->addWidget(Process_lbl_);

    // Shown only while a download runs.
    auto* progressRow = new QHBoxLayout;
    ProgressBar_ = new QProgressBar(this);
    ProgressBar_->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar_->setAccessibleName(QStringLiteral("Download progress"));
    // Thousandths give one step per tenth of a percent, matching the one-decimal text: 573 of 1000
    // bytes gives 573 here and "57.3% Completed".
    ProgressBar_->setRange(0, 1000);
    ProgressBar_->setTextVisible(false);
    CancelBtn_ = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn_->setToolTip(QStringLiteral("Stop listing or downloading; what was received stays"));
    progressRow->addWidget(ProgressBar_, 1);
    progressRow->addWidget(CancelBtn_);
    layout->addLayout(progressRow);
    connect(CancelBtn_, &QPushButton::clicked, this, &MemoryFrm::cancelRequested);

    GridSet_ = new Grid(3, 1, this);
    GridSet_->setObjectName(QStringLiteral("GridSet"));
    GridSet_->setAccessibleName(QStringLiteral("Record sets"));
    // Only the header row exists at first; each addSet appends one row, so grid row k shows
    // sets_[k - 1].
    GridSet_->setRows(1);
    GridSet_->setRow(0);
    const char* const headers[] = {"Set", "Date Time", "Records"};
    // The columns are sized to these padded samples rather than to the headings, leaving room for
    // the widest value each column is expected to hold.
    const char* const widths[] = {"   Set   ", "000000Data Time000000", "  Records  "};
    for (int k = 0; k < 3; ++k) {
        GridSet_->setCol(k);
        GridSet_->setColAlignment(k, Grid::AlignCenterCenter);
        GridSet_->setColWidthTwips(k, GridSet_->textWidthTwips(QLatin1String(widths[k])));
        GridSet_->setText(QLatin1String(headers[k]));
    }
    // Leaves the current cell in the first column after the loop has stepped through all three.
    GridSet_->setCol(0);
    // The grid is fixed to exactly the width of its columns; the window adds 16 for its 8-pixel
    // margins on each side and is never narrower than 300.
    const int width = GridSet_->widthForAllColumns();
    GridSet_->setFixedWidth(width);
    GridSet_->setMinimumHeight(180);
    layout->addWidget(GridSet_, 1, Qt::AlignHCenter);
    connect(GridSet_, &Grid::gridClicked, this, &MemoryFrm::GridSet_Click);

    // Starts idle: progress row hidden and list enabled.
    setDownloading(false);
    setFixedSize(qMax(width + 16, 300), 360);

    WindowPlacement::besideMain(*this, mainWindow);
    // Cleared again by closeEvent or, failing that, by the destructor.
    session_.flags.MemoryFrmOpen = true;
}

MemoryFrm::~MemoryFrm() {
    // Skipped once closeEvent has cleared the flag, so a deferred destruction cannot clear a flag
    // that a newer window has set in the meantime.
    if (!flagCleared_)
        session_.flags.MemoryFrmOpen = false;
}

void MemoryFrm::closeEvent(QCloseEvent* event) {
    session_.flags.MemoryFrmOpen = false;
    flagCleared_ = true;
    // Emitted before the close is accepted, so listeners react while the window still exists.
    emit closing();
    event->accept();
}

void MemoryFrm::showMemory(const QString& size, const QString& remain) {
    LblSize_->setText(size);
    LblRemain_->setText(remain);
}

void MemoryFrm::addSet(const ListedSet& set) {
    // sets_ grows in step with the grid rows, which is what lets GridSet_Click turn a row into a
    // set.
    sets_.push_back(set);
    // The three cell texts are joined with tabs, one per column.
    GridSet_->addItem(QString::number(set.number) + u'\t' + set.dateTime + u'\t' +
                      set.recordsText());
}

void MemoryFrm::setProcessText(const QString& text) {
    Process_lbl_->setText(text);
}

void MemoryFrm::setDownloading(bool running) {
    GridSet_->setEnabled(!running);
    // Resets the name that setListing may have changed, so assistive tools announce a download.
    ProgressBar_->setAccessibleName(QStringLiteral("Download progress"));
    ProgressBar_->setVisible(running);
    CancelBtn_->setVisible(running);
    if (running)
        ProgressBar_->setValue(0);
}

// Unlike setDownloading, this leaves the list enabled.
void MemoryFrm::setListing(bool running) {
    ProgressBar_->setVisible(running);
    CancelBtn_->setVisible(running);
    ProgressBar_->setAccessibleName(running ? QStringLiteral("Listing progress")
                                            : QStringLiteral("Download progress"));
    if (running)
        ProgressBar_->setValue(0);
}

void MemoryFrm::showListed(int listed, int count) {
    Process_lbl_->setText(LoggerProgress::loading(listed, count));
    // Two of five sets gives 0.4 × 1000 = 400; a count of zero shows a full bar, and more listed
    // than counted is clamped to full.
    ProgressBar_->setValue(count > 0 ? int(qMin(1.0, double(listed) / count) * 1000) : 1000);
}

void MemoryFrm::showProgress(qsizetype received, qsizetype expected) {
    Process_lbl_->setText(LoggerProgress::completed(double(received), double(expected)));
    // Without an expected length the bar reads full; more bytes than expected is clamped to 1000
    // below, while completed() caps the text on its own.
    const double part = expected > 0 ? double(received) / double(expected) : 1.0;
    ProgressBar_->setValue(int(qMin(1.0, part) * 1000));
}

void MemoryFrm::GridSet_Click() {
    // The header row is no set: a click there asks for nothing.
    const int row = GridSet_->row();
    // Rows past the stored sets, and any click while the list is disabled during a download, are
    // also ignored.
    if (row < 1 || row > int(sets_.size()) || !GridSet_->isEnabled())
        return;
    // Row 3 gives sets_[2], since row 0 is the header.
    emit setChosen(sets_[std::size_t(row - 1)]);
}
