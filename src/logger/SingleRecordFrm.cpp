/*
 * Builds the "Single Record" window: a Print button, the wiring and the date and time, and a table
 * of a record-number list and eight rows of values under U1, U2, U3 and I4. The owner fills the
 * list with setRecordCount and may pick an entry through select; each pick asks DataLogger's
 * ReadSingleRecord for that record, and the answer fills the labels through showRecord, which then
 * emits recordShown. Picks held back while a download occupies the line are tracked by a
 * WaitingSign; when they are cancelled, the list returns to the record on show. Print captures the
 * window as a picture and keeps the button disabled until that print request has ended.
 */
#include "SingleRecordFrm.h"

#include "DataLogger.h"
#include "LoggerLog.h"
#include "PrintPicture.h"
#include "Printout.h"
#include "RecordSetParser.h"
#include "Session.h"
#include "UiServices.h"
#include "WaitingSign.h"
#include "WindowPlacement.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The gap between cells and around them, through which the black ground shows as the table's
// lines.
constexpr int LineWidth = 3;
const QColor Cell(224, 224, 224);
const QColor Green(0, 192, 0);
const QColor Lines(0, 0, 0);

QFont timesBold(double points) {
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

QLabel* cellLabel(const QString& name, const QString& text, Qt::Alignment align,
                  const QColor& background, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(align | Qt::AlignVCenter);
    label->setFont(timesBold(14.25));
    label->setAutoFillBackground(true);
    label->setContentsMargins(6, 2, 6, 2);
    label->setMinimumSize(96, 30);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(p);
    return label;
}
} // namespace

SingleRecordFrm::SingleRecordFrm(DataLogger& logger, QWidget* mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      logger_(logger) {
    setObjectName(QStringLiteral("SingleRecordFrm"));
    setWindowTitle(QStringLiteral("Single Record"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    // Above the table: Print, the wiring and the date and time of the record.
    auto* top = new QHBoxLayout;
    PrintBtn_ = new QPushButton(QStringLiteral("Print"), this);
    PrintBtn_->setObjectName(QStringLiteral("PrintBtn"));
    PrintBtn_->setFont(timesBold(14.25));
    PrintBtn_->setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(0, 192, 0); }"
                                            "QPushButton:disabled { color: rgb(96, 96, 96); }"));
    PrintBtn_->setToolTip(QStringLiteral("Print the record"));
    connect(PrintBtn_, &QPushButton::clicked, this, &SingleRecordFrm::PrintBtn_Click);
    top->addWidget(PrintBtn_);
    top->addSpacing(16);
    // The values size to their text: room is kept for the widest the meter sends.
    auto addPair = [&](const char* name, const char* caption, const char* valueName,
                       const char* widest, QLabel*& value) {
        auto* label = new QLabel(QLatin1String(caption), this);
        label->setObjectName(QLatin1String(name));
        label->setFont(timesBold(15.75));
        // A placeholder until the first record arrives.
        value = new QLabel(QStringLiteral("123"), this);
        value->setObjectName(QLatin1String(valueName));
        value->setTextFormat(Qt::PlainText);
        value->setFont(timesBold(15.75));
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QLatin1String(widest)));
        top->addWidget(label);
        top->addWidget(value);
        top->addSpacing(16);
    };
    addPair("WireTypeLbl", "Wire Type:", "WireTypeVal", "3P3W2M0", WireTypeVal_);
    addPair("DateTimeLbl", "Date Time :", "DateTimeVal", "00/00/00  00:00:000", DateTimeVal_);
    top->addStretch(1);
    layout->addLayout(top);

    // The table: cells on a black ground, three pixels apart, so the ground draws the lines.
    auto* table = new QWidget(this);
    table->setObjectName(QStringLiteral("RecordTable"));
    table->setAutoFillBackground(true);
    QPalette ground = table->palette();
    ground.setColor(QPalette::Window, Lines);
    table->setPalette(ground);
    auto* grid = new QGridLayout(table);
    grid->setSpacing(LineWidth);
    grid->setContentsMargins(LineWidth, LineWidth, LineWidth, LineWidth);

    SelectIndexCbx_ = new QComboBox(table);
    SelectIndexCbx_->setObjectName(QStringLiteral("SelectIndexCbx"));
    SelectIndexCbx_->setAccessibleName(QStringLiteral("Record number"));
    SelectIndexCbx_->setEditable(false);
    SelectIndexCbx_->setFont(timesBold(15.75));
    grid->addWidget(SelectIndexCbx_, 0, 0);
    // activated fires only on the user's choice, not on setCurrentIndex; so select() reads the
    // record itself, and restoring the index after a cancellation starts no read.
    connect(SelectIndexCbx_, &QComboBox::activated, this, &SingleRecordFrm::SelectIndexCbx_Click);

    const char* const headings[][2] = {
        {"U1Lbl", "U1"}, {"U2Lbl", "U2"}, {"U3Lbl", "U3"}, {"I4Lbl", "I4"}};
    for (int c = 0; c < 4; ++c)
        grid->addWidget(cellLabel(QLatin1String(headings[c][0]), QLatin1String(headings[c][1]),
                                  Qt::AlignHCenter, Cell, table),
                        0, c + 1);

    const char* const rows[][3] = {
        {"ElectricCurrentLbl", "Electric Current", "CurrentsVal"},
        {"VoltageLbl", "Voltage", "VoltageVal"},
        {"PLbl", "P", "PVal"},
        {"QLbl", "Q", "QVal"},
        {"SLbl", "S", "SVal"},
        {"PFLbl", "PF", "PFVal"},
        {"HzLbl", "Hz", "HzVal"},
        {"ThetaLbl", "Theta", "ThetaVal"},
    };
    // Table rows 1 to 8 map to values_[0..7], in the order of rows[] above.
    for (int r = 0; r < 8; ++r) {
        grid->addWidget(cellLabel(QLatin1String(rows[r][0]), QLatin1String(rows[r][1]),
                                  Qt::AlignRight, Cell, table),
                        r + 1, 0);
        for (int c = 0; c < 4; ++c) {
            // The fourth column from the voltage row down holds the totals on green.
            const QColor background = (c == 3 && r >= 1) ? Green : Cell;
            // The voltage has only three phases, so its fourth cell carries the "Total" caption
            // over the green totals; values_[1][3] is never set here, and showRecord skips a null
            // cell.
            if (r == 1 && c == 3) {
                auto* total = cellLabel(QStringLiteral("TotalLbl"), QStringLiteral("Total"),
                                        Qt::AlignHCenter, background, table);
                total->setFont(timesBold(20.25));
                grid->addWidget(total, r + 1, c + 1);
                continue;
            }
            // Value labels are named after the row and the column index, for example "PVal_2".
            QLabel* v = cellLabel(QStringLiteral("%1_%2").arg(QLatin1String(rows[r][2])).arg(c),
                                  QStringLiteral("0"), Qt::AlignHCenter, background, table);
            values_[r][c] = v;
            grid->addWidget(v, r + 1, c + 1);
        }
    }
    layout->addWidget(table);
    // Fixed to the layout's size once every cell is in place.
    setFixedSize(sizeHint());

    // A pick made while a download holds the line waits, and can be taken back: the list then
    // shows the record on show again.
    sign_ = new WaitingSign(logger_.session().link, this);
    connect(sign_, &WaitingSign::commandsCancelled, this, [this](int count) {
        // Each cancelled read no longer awaits an answer; the list goes back to the last record
        // whose answer was shown.
        readsPending_ -= count;
        SelectIndexCbx_->setCurrentIndex(shownIndex_);
    });

    WindowPlacement::besideMain(*this, mainWindow);
}

void SingleRecordFrm::setRecordCount(int count) {
    SelectIndexCbx_->clear();
    for (int n = 1; n <= count; ++n)
        SelectIndexCbx_->addItem(QString::number(n));
}

void SingleRecordFrm::select(int index) {
    // Sets the list and reads the record, since setCurrentIndex alone does not emit activated.
    SelectIndexCbx_->setCurrentIndex(index);
    SelectIndexCbx_Click(index);
}

void SingleRecordFrm::SelectIndexCbx_Click(int index) {
    // An index of -1 means no entry, for example when the list is empty.
    if (index < 0)
        return;
    // The record is the entry's place in the list, not its text.
    ++readsPending_;
    qCDebug(lcLogger) << "single record" << index + 1;
    sign_->track(
        logger_.ReadSingleRecord(index + 1, this, [this, index](const SingleRecordData& record) {
            --readsPending_;
            // The shown index changes only when an answer arrives, so a cancelled pick falls back
            // to the record still on show.
            shownIndex_ = index;
            showRecord(record);
        }));
}

void SingleRecordFrm::showRecord(const SingleRecordData& d) {
    WireTypeVal_->setText(d.WireType);
    DateTimeVal_->setText(d.DateTime);
    // Maps table rows to the record's four-entry arrays; the voltage row is null because Voltage
    // holds only three entries and is read on its own below.
    const std::array<const std::array<QString, 4>*, 8> fourColumns = {
        &d.Current, nullptr, &d.P, &d.Q, &d.S, &d.PF, &d.Hz, &d.Theta};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 4; ++c) {
            if (!values_[r][c])
                continue;
            const QString& text = r == 1 ? d.Voltage[c] : (*fourColumns[r])[c];
            // The meter right-aligns values in blanks; " 230.5" shows as "230.5".
            values_[r][c]->setText(WithoutBlanks(text));
        }
    emit recordShown();
}

void SingleRecordFrm::PrintBtn_Click() {
    // The window as the user saw it when pressing Print, before its button greys out.
    Printout printout;
    printout.picture = PrintPicture::of(*this);
    // The window deletes itself on close, so the done callback must check that it still exists
    // before re-enabling the button.
    QPointer<SingleRecordFrm> self(this);
    PrintRequest request;
    request.documentName = windowTitle();
    // The printout is captured by value now, so later changes to the window do not alter what
    // prints.
    request.make = [printout] { return printout; };
    // One printout at a time; the button comes back when it has ended.
    PrintBtn_->setEnabled(false);
    request.done = [self](const PrintOutcome&) {
        if (self)
            self->PrintBtn_->setEnabled(true);
    };
    logger_.session().ui.print(this, request);
}
