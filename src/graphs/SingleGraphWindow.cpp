/*
 * One window class serves two twins, live and file plot, chosen by Twin. The twin decides the
 * object name, title, height and which session flag marks the window open. The constructor builds
 * the controls and selects track mode Normal; open() then loads a series and fixes the ranges that
 * Reset returns to. Range edits feed applyRanges(), and list picks feed Combo1_Click(). The open
 * flag is set on construction and cleared on close, or on destruction without a close.
 */
#include "SingleGraphWindow.h"

#include "NumEdit.h"
#include "PrintPicture.h"
#include "Printout.h"
#include "Quantities.h"
#include "Session.h"
#include "Twips.h"
#include "UiServices.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace {
// One list entry: the text shown in the track mode list and the text shown in the description box.
struct TrackModeText {
    const char* item;
    const char* description;
};
// In list order, which is also the order of GraphControl::TrackMode.
constexpr TrackModeText TrackModes[] = {
    {"Normal", "Normal mode"},
    {"Cursor Coordinates",
     "Drag the cursor with your mouse to get X (Count) and Y (Value) position."},
    {"PanXY", "Click anywhere on the plot area and drag to pan the graph both horizontally and "
              "vertically."},
    {"PanX", "Click anywhere on the plot area and drag to pan the graph horizontally."},
    {"PanY", "Click anywhere on the plot area and drag to pan the graph vertically."},
    {"ZoomXY", "Select a region on the graph to zoom both horizontally and vertically."},
    {"ZoomX", "Select a region on the graph to zoom horizontally."},
    {"ZoomY", "Select a region on the graph to zoom vertically."},
};
// Bounds every index into TrackModes; the list has eight modes.
constexpr int TrackModeCount = int(std::size(TrackModes));

// Shown as tooltip and accessible description of both edits of an axis whose range was refused.
const QString InvalidRange = QStringLiteral(
    "Not applied: the minimum must be below the maximum. The graph keeps its last range.");

// A bold, centred 12-point Arial heading, named so it can be found by object name.
QLabel* headingLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A framed read-out whose text can be selected with the mouse; `what` describes it to assistive
// tools.
QLabel* readout(const char* name, const QString& what, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setMinimumWidth(90);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAccessibleDescription(what);
    return label;
}
} // namespace

SingleGraphWindow::SingleGraphWindow(Twin twin, Session& session, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      twin_(twin), session_(session) {
    const bool live = twin == Twin::Live;
    // closeOpen() finds an open twin by this object name.
    setObjectName(live ? QStringLiteral("RealTimeGraphFrm") : QStringLiteral("PlotFrm"));
    setWindowTitle(live ? QStringLiteral("Real Time Graph") : QStringLiteral("Plot"));
    setAccessibleName(windowTitle());
    setAttribute(Qt::WA_DeleteOnClose);
    // The live twin is 15 twips taller than the file twin.
    setFixedSize(Twips::px(10560), Twips::px(live ? 8400 : 8385));
    buildControls();

    // Load: top-left corner of the screen, flag set, track mode "Normal".
    WindowPlacement::screenTopLeft(*this);
    // The flag marks this twin open; closeEvent() or the destructor clears it again.
    openFlag() = true;
    Combo1->setCurrentIndex(0);
    // The list already stands at 0 after its first addItem, so setCurrentIndex(0) emits no change;
    // the explicit call applies Normal mode and its description.
    Combo1_Click();
}

SingleGraphWindow::~SingleGraphWindow() {
    // A closed twin is deleted later, and by then a new twin may have set the flag again. Clearing
    // it only when closeEvent() did not run keeps the destructor from undoing that.
    if (!flagCleared_)
        openFlag() = false;
}

bool& SingleGraphWindow::openFlag() {
    // A reference into the session, so writes through it change the shared flag.
    return twin_ == Twin::Live ? session_.flags.RealTimeGraphFrmOpen : session_.flags.PlotFrmOpen;
}

void SingleGraphWindow::closeEvent(QCloseEvent* event) {
    openFlag() = false;
    flagCleared_ = true;
    event->accept();
}

void SingleGraphWindow::closeOpen(Twin twin) {
    const QString name =
        twin == Twin::Live ? QStringLiteral("RealTimeGraphFrm") : QStringLiteral("PlotFrm");
    // Every visible top-level window with the twin's name is closed, which runs its closeEvent()
    // and clears the flag.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            w->close();
}

QString SingleGraphWindow::trackModeItem(int index) {
    // An index outside the list gives an empty text.
    return index >= 0 && index < TrackModeCount ? QString::fromLatin1(TrackModes[index].item)
                                                : QString();
}

QString SingleGraphWindow::trackModeDescription(int index) {
    return index >= 0 && index < TrackModeCount ? QString::fromLatin1(TrackModes[index].description)
                                                : QString();
}

void SingleGraphWindow::buildControls() {
    CWGraph1 = new GraphControl(GraphControl::Look::Full, this);
    CWGraph1->setObjectName(QStringLiteral("CWGraph1"));
    CWGraph1->setGeometry(Twips::px(120), Twips::px(120), Twips::px(10320), Twips::px(5280));

    FrmGraphic = new QGroupBox(QStringLiteral("Graphic Plot"), this);
    FrmGraphic->setObjectName(QStringLiteral("FrmGraphic"));
    const int top = Twips::px(120 + 5280 + 60);
    // The group box fills the height below the graph, less a 120-twip margin at the bottom.
    FrmGraphic->setGeometry(Twips::px(120), top, Twips::px(10320), height() - top - Twips::px(120));
    auto* row = new QHBoxLayout(FrmGraphic);
    row->setContentsMargins(6, 4, 6, 6);
    row->setSpacing(8);

    // Graph Range: the X column ("No.s") and the value column, minimum above maximum.
    auto* SSFrame4 = new QGroupBox(QStringLiteral("Graph Range"), FrmGraphic);
    SSFrame4->setObjectName(QStringLiteral("SSFrame4"));
    auto* ranges = new QGridLayout(SSFrame4);
    ranges->setContentsMargins(6, 2, 6, 6);
    ranges->setHorizontalSpacing(6);
    ranges->setVerticalSpacing(6);
    ranges->addWidget(headingLabel(QStringLiteral("No.s"), "Label3", SSFrame4), 0, 1);
    LblUnit = headingLabel(QStringLiteral("KW1"), "LblUnit", SSFrame4);
    ranges->addWidget(LblUnit, 0, 2);
    ranges->addWidget(headingLabel(QStringLiteral("Min"), "Label6", SSFrame4), 1, 0);
    ranges->addWidget(headingLabel(QStringLiteral("Max"), "Label5", SSFrame4), 2, 0);
    // k = 1 is the X axis and k = 2 the value axis; they are stored at index k − 1 of AxisMin and
    // AxisMax.
    for (int k = 1; k <= 2; ++k) {
        auto* min = new NumEdit(SSFrame4);
        auto* max = new NumEdit(SSFrame4);
        min->setObjectName(QStringLiteral("AxisMin_%1").arg(k));
        max->setObjectName(QStringLiteral("AxisMax_%1").arg(k));
        const QString axis = k == 1 ? QStringLiteral("X") : QStringLiteral("value");
        min->setAccessibleName(QStringLiteral("%1 axis minimum").arg(axis));
        max->setAccessibleName(QStringLiteral("%1 axis maximum").arg(axis));
        for (NumEdit* edit : {min, max}) {
            // X edits show the plain number and step by 1. Value edits start with one decimal, and
            // open() sets them to the quantity's own decimals.
            edit->setDisplayFormat(k == 1 ? QString() : QStringLiteral("0.0"));
            edit->setStep(k == 1 ? 1.0 : 0.1);
            edit->setMinimumWidth(96);
            // Any value change, also one made by the program, runs applyRanges() unless
            // axisEditsLocked_ is set.
            connect(edit, &QDoubleSpinBox::valueChanged, this, &SingleGraphWindow::applyRanges);
        }
        ranges->addWidget(min, 1, k);
        ranges->addWidget(max, 2, k);
        AxisMin[std::size_t(k - 1)] = min;
        AxisMax[std::size_t(k - 1)] = max;
    }
    // The stretch under the edits keeps them at the top of the box.
    ranges->setRowStretch(3, 1);
    row->addWidget(SSFrame4);

    // Track Mode: the list and what the chosen mode does.
    auto* SSFrame3 = new QGroupBox(QStringLiteral("Track Mode"), FrmGraphic);
    SSFrame3->setObjectName(QStringLiteral("SSFrame3"));
    auto* modes = new QVBoxLayout(SSFrame3);
    modes->setContentsMargins(6, 2, 6, 6);
    Combo1 = new QComboBox(SSFrame3);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setAccessibleName(QStringLiteral("Track Mode"));
    for (int i = 0; i < TrackModeCount; ++i)
        Combo1->addItem(trackModeItem(i));
    modes->addWidget(Combo1);
    txtDescription = new QPlainTextEdit(SSFrame3);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setReadOnly(true);
    txtDescription->setAccessibleName(QStringLiteral("Track mode description"));
    txtDescription->setFocusPolicy(Qt::NoFocus);
    modes->addWidget(txtDescription);
    row->addWidget(SSFrame3, 1);
    // A pick from the list, even of the item already shown (which centres the cursor again), and
    // a change made by the program.
    connect(Combo1, &QComboBox::activated, this, &SingleGraphWindow::Combo1_Click);
    // A pick of a different item emits both signals, so Combo1_Click() runs twice for it.
    connect(Combo1, &QComboBox::currentIndexChanged, this, &SingleGraphWindow::Combo1_Click);

    // Cursor Information and the two buttons.
    auto* right = new QVBoxLayout;
    auto* SSFrame2 = new QGroupBox(QStringLiteral("Cursor Information"), FrmGraphic);
    SSFrame2->setObjectName(QStringLiteral("SSFrame2"));
    auto* cursorGrid = new QGridLayout(SSFrame2);
    cursorGrid->setContentsMargins(6, 2, 6, 6);
    auto* Label1 = new QLabel(QStringLiteral("No.s ( X ) :"), SSFrame2);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* Label2 = new QLabel(QStringLiteral("Value ( Y ) :"), SSFrame2);
    Label2->setObjectName(QStringLiteral("Label2"));
    XPosition = readout("XPosition", QStringLiteral("Cursor No.s (X)"), SSFrame2);
    YPosition = readout("YPosition", QStringLiteral("Cursor value (Y)"), SSFrame2);
    Label1->setBuddy(XPosition);
    Label2->setBuddy(YPosition);
    cursorGrid->addWidget(Label1, 0, 0);
    cursorGrid->addWidget(XPosition, 0, 1);
    cursorGrid->addWidget(Label2, 1, 0);
    cursorGrid->addWidget(YPosition, 1, 1);
    right->addWidget(SSFrame2);
    auto* buttons = new QHBoxLayout;
    CmdReset = new QPushButton(QStringLiteral("Reset Scale"), FrmGraphic);
    CmdReset->setObjectName(QStringLiteral("CmdReset"));
    CmdPrint = new QPushButton(QStringLiteral("Print Graph"), FrmGraphic);
    CmdPrint->setObjectName(QStringLiteral("CmdPrint"));
    buttons->addWidget(CmdReset);
    buttons->addWidget(CmdPrint);
    right->addLayout(buttons);
    row->addLayout(right);
    connect(CmdReset, &QPushButton::clicked, this, &SingleGraphWindow::CmdReset_Click);
    connect(CmdPrint, &QPushButton::clicked, this, &SingleGraphWindow::CmdPrint_Click);

    // Only a dragged cursor reports here; cursors placed by the program are shown by
    // Combo1_Click() itself.
    connect(CWGraph1, &GraphControl::cursorChanged, this, &SingleGraphWindow::showCursorReadout);
}

void SingleGraphWindow::open(const Opening& opening, std::span<const double> series,
                             std::span<const double> rest) {
    quantityIndex_ = opening.quantityIndex;
    // The two parts together are the whole series; `rest` is empty unless a ring has turned.
    pointCount_ = qsizetype(series.size() + rest.size());
    // 0 points gives 0..2, 1 point also 0..2, and 500 points gives 1..500.
    resetX_ = GraphRules::pointRange(pointCount_);
    const int decimals = Quantities::all[std::size_t(opening.quantityIndex)].decimals();
    // A range that cannot be shown is widened by autoScale(). Min and max both 5 with 1 decimal
    // gives a band of max(0.05, 1.0), so 4..6.
    resetValue_ =
        GraphRules::usable(opening.valueRange)
            ? opening.valueRange
            : GraphRules::autoScale(opening.valueRange.min, opening.valueRange.max, decimals);

    CWGraph1->setXCaption(opening.xCaption);
    CWGraph1->setAccessibleName(opening.label); // also for the file twin, whose caption is empty
    // While locked, the four setValue calls do not reach applyRanges(), which would otherwise
    // apply half-updated pairs.
    axisEditsLocked_ = true;
    axisMax(1)->setValue(resetX_.max);
    axisMin(1)->setValue(resetX_.min);
    for (NumEdit* edit : {axisMax(2), axisMin(2)}) {
        // Only a quantity with 3 decimals gets "0.000"; any other count shows one decimal.
        edit->setDisplayFormat(decimals == 3 ? QStringLiteral("0.000") : QStringLiteral("0.0"));
        edit->setStep(decimals == 3 ? 0.001 : 0.1);
    }
    axisMax(2)->setValue(resetValue_.max);
    axisMin(2)->setValue(resetValue_.min);
    axisEditsLocked_ = false;

    LblUnit->setText(opening.label);
    // The graph's ranges are set directly because applyRanges() was locked while the edits
    // changed.
    CWGraph1->setAxisRange(GraphControl::Axis::Value, resetValue_.min, resetValue_.max);
    CWGraph1->setAxisRange(GraphControl::Axis::X, resetX_.min, resetX_.max);
    CWGraph1->setMessage(pointCount_ == 0 ? opening.emptyText : QString());

    show();
    // Points are placed at 1, 2, 3, ..., which is the numbering of resetX_ and of the X read-out.
    CWGraph1->plot(series, 1, 1, rest);
}

void SingleGraphWindow::Combo1_Click() {
    // A value typed but not confirmed is applied before the mode changes.
    applyTypedValues();
    // An index of −1 (no current item) is taken as Normal.
    const int index = qBound(0, Combo1->currentIndex(), TrackModeCount - 1);
    // The list order matches the TrackMode enum, so the index converts directly.
    const auto mode = GraphControl::TrackMode(index);
    CWGraph1->setTrackMode(mode);
    txtDescription->setPlainText(trackModeDescription(index));
    if (mode == GraphControl::TrackMode::Cursor) {
        const GraphRules::Range x = CWGraph1->axisRange(GraphControl::Axis::X);
        const GraphRules::Range y = CWGraph1->axisRange(GraphControl::Axis::Value);
        CWGraph1->setCursorVisible(1, true);
        // This window uses only cursor 1; showCursorReadout() ignores the others.
        CWGraph1->setCursorVisible(2, false);
        // From the middle of the view onto the sample nearest to it, so that the read-out is a
        // sample's number and its value from the start.
        CWGraph1->setCursorPosition(1, (x.min + x.max) / 2, (y.min + y.max) / 2);
        // If no plotted point holds a value, the cursor stays mid-view and the read-out shows that
        // position.
        CWGraph1->snapCursor(1);
        const QPointF at = CWGraph1->cursorPosition(1);
        showCursorReadout(1, at.x(), at.y());
    } else {
        CWGraph1->setCursorVisible(1, false);
        CWGraph1->setCursorVisible(2, false);
    }
}

void SingleGraphWindow::applyRanges() {
    if (axisEditsLocked_)
        return;
    // Both axes from all four edits. An axis whose minimum is not below its maximum keeps the
    // range it shows, and its two edits are marked until they are put right.
    for (int k = 1; k <= 2; ++k) {
        const auto axis = k == 1 ? GraphControl::Axis::X : GraphControl::Axis::Value;
        // setAxisRange() refuses a min of 10 with a max of 5, and both edits are marked. Fixing
        // either edit runs this again and clears the marks. Both axes are set on every call, so
        // changing one edit also returns the other axis to its edits' values.
        const bool applied = CWGraph1->setAxisRange(axis, axisMin(k)->value(), axisMax(k)->value());
        axisMin(k)->setMarked(!applied, InvalidRange);
        axisMax(k)->setMarked(!applied, InvalidRange);
    }
}

void SingleGraphWindow::showCursorReadout(int cursor, double x, double y) {
    // Only cursor 1 has a read-out.
    if (cursor != 1)
        return;
    const QLocale loc = locale();
    // Samples and records are counted: the cursor stands on one of them.
    XPosition->setText(GraphRules::plainNumber(std::round(x), loc));
    YPosition->setText(
        GraphRules::valueText(y, Quantities::all[std::size_t(quantityIndex_)].decimals(), loc));
}

void SingleGraphWindow::applyTypedValues() {
    // A value typed into a range edit and not yet confirmed counts from the moment another
    // control of the window is used, whether or not that control took the focus.
    for (int k = 1; k <= 2; ++k)
        for (NumEdit* edit : {axisMin(k), axisMax(k)})
            edit->interpretText();
}

void SingleGraphWindow::CmdReset_Click() {
    // The edits are not locked here, so each setValue runs applyRanges() with a partly reset pair,
    // which may briefly mark edits. The direct range calls and the unmarking after them decide the
    // final state.
    applyTypedValues();
    axisMax(1)->setValue(resetX_.max);
    axisMin(1)->setValue(resetX_.min);
    axisMax(2)->setValue(resetValue_.max);
    axisMin(2)->setValue(resetValue_.min);
    CWGraph1->setAxisRange(GraphControl::Axis::Value, resetValue_.min, resetValue_.max);
    CWGraph1->setAxisRange(GraphControl::Axis::X, resetX_.min, resetX_.max);
    for (int k = 1; k <= 2; ++k) {
        axisMin(k)->setMarked(false);
        axisMax(k)->setMarked(false);
    }
}

QImage SingleGraphWindow::printPicture() {
    const QColor background = CWGraph1->backgroundColor();
    // The graph is printed on white, and its own background is restored afterwards.
    CWGraph1->setBackgroundColor(Qt::white);
    const int scale = PrintPicture::Scale;
    // Width 11550 twips by the window height, scaled by PrintPicture::Scale. With the matching
    // device pixel ratio, painting stays in logical pixels.
    QImage picture(QSize(Twips::px(11550), height()) * scale, QImage::Format_RGB32);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::white);
    {
        // The painter is scoped so it has finished before the background is restored and the image
        // returned.
        QPainter painter(&picture);
        painter.translate(Twips::px(720), Twips::px(720));
        CWGraph1->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    CWGraph1->setBackgroundColor(background);
    return picture;
}

void SingleGraphWindow::CmdPrint_Click() {
    applyTypedValues();
    // The print callbacks may run after this window has closed and been deleted; the QPointer is
    // then null.
    QPointer<SingleGraphWindow> self(this);
    PrintRequest request;
    request.documentName = windowTitle();
    request.orientation = QPageLayout::Landscape;
    request.make = [self] {
        Printout printout;
        // If the window is gone, the printout carries no picture.
        if (self)
            printout.picture = self->printPicture();
        return printout;
    };
    // One printout at a time; the button comes back when it has ended.
    CmdPrint->setEnabled(false);
    request.done = [self](const PrintOutcome&) {
        if (self)
            self->CmdPrint->setEnabled(true);
    };
    session_.ui.print(this, request);
}
