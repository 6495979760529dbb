/*
 * Builds two hidden setting panels on the host window: one picks the PC recording interval in
 * whole seconds, the other picks the meter's logging interval from a fixed list. The show methods
 * preselect each list from the session's current value and bring the panel forward. Set writes the
 * choice into the shared Session, or for the meter also sends a command on the session's link, and
 * then hides the panel. Exit only hides it.
 */
#include "IntervalPanels.h"

#include "MeterCommands.h"
#include "NoTypingFilter.h"
#include "Session.h"
#include "UiServices.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {
// Upper bound of the PC list. An entry's index equals its seconds, so the list holds 61 entries, 0
// through 60.
constexpr int MaxPcSeconds = 60;

// Every panel sits at (8, 8) with height 64 and only its width differs, so the two panels overlap.
// Each starts hidden, and its bold caption spans the frame less a 10 px margin on each side.
QFrame* panel(QWidget* host, const char* name, const char* title, int width) {
    auto* frame = new QFrame(host);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(2);
    frame->setAutoFillBackground(true);
    frame->setGeometry(8, 8, width, 64);
    auto* caption = new QLabel(QString::fromLatin1(title), frame);
    caption->setGeometry(10, 4, width - 20, 20);
    QFont font = caption->font();
    font.setBold(true);
    caption->setFont(font);
    frame->hide();
    return frame;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, QRect geometry) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    return b;
}
} // namespace

const QStringList& IntervalPanels::meterIntervals() {
    // Order matters: an entry's index is what SetBtn_Click stores and sends to the meter, and what
    // showMeterPanel is given.
    static const QStringList entries{"5 Sec", "10 Sec", "30 Sec", "1 Min", "2 Min"};
    return entries;
}

IntervalPanels::IntervalPanels(Session& session, QWidget* host) : QObject(host), session_(session) {
    PcIntervalSSP = panel(host, "PcIntervalSSP", "PC Sampling Rate (seconds)", 250);
    PcSecCbx = new QComboBox(PcIntervalSSP);
    PcSecCbx->setObjectName(QStringLiteral("PcSecCbx"));
    // Entries are zero-padded to two digits ("00" to "60"), and each index is its value in
    // seconds, which showPcPanel and PcSetBtn_Click rely on.
    for (int s = 0; s <= MaxPcSeconds; ++s)
        PcSecCbx->addItem(QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0')));
    PcSecCbx->setGeometry(10, 28, 70, 26);
    PcSecCbx->setAccessibleName(QStringLiteral("PC sampling interval in seconds"));
    PcSetBtn = button(PcIntervalSSP, "PcSetBtn", "Set", {90, 28, 70, 26});
    PcExitBtn = button(PcIntervalSSP, "PcExitBtn", "Exit", {168, 28, 70, 26});

    IntervalSSP = panel(host, "IntervalSSP", "Meter Sampling Rate", 270);
    IntervalTimeListCbx = new QComboBox(IntervalSSP);
    IntervalTimeListCbx->setObjectName(QStringLiteral("IntervalTimeListCbx"));
    IntervalTimeListCbx->addItems(meterIntervals());
    IntervalTimeListCbx->setGeometry(10, 28, 90, 26);
    IntervalTimeListCbx->setAccessibleName(QStringLiteral("Meter sampling interval"));
    SetBtn = button(IntervalSSP, "SetBtn", "Set", {110, 28, 70, 26});
    ExitBtn = button(IntervalSSP, "ExitBtn", "Exit", {188, 28, 70, 26});

    NoTypingFilter::install(PcSecCbx);
    NoTypingFilter::install(IntervalTimeListCbx);

    connect(PcSetBtn, &QPushButton::clicked, this, &IntervalPanels::PcSetBtn_Click);
    connect(PcExitBtn, &QPushButton::clicked, PcIntervalSSP, &QWidget::hide);
    connect(SetBtn, &QPushButton::clicked, this, &IntervalPanels::SetBtn_Click);
    connect(ExitBtn, &QPushButton::clicked, IntervalSSP, &QWidget::hide);
}

void IntervalPanels::showPcPanel() {
    // Converts milliseconds to whole seconds and clamps them into the list: 2500 ms selects index
    // 2, and 90000 ms selects 60.
    PcSecCbx->setCurrentIndex(qBound(0, session_.timer2Interval() / 1000, MaxPcSeconds));
    PcIntervalSSP->show();
    PcIntervalSSP->raise();
}

void IntervalPanels::showMeterPanel(int meterIntervalIndex) {
    const bool known = meterIntervalIndex >= 0 && meterIntervalIndex < meterIntervals().size();
    // An index of -1 clears the selection, so SetBtn_Click then returns without sending anything.
    IntervalTimeListCbx->setCurrentIndex(known ? meterIntervalIndex : -1);
    IntervalSSP->show();
    IntervalSSP->raise();
}

void IntervalPanels::PcSetBtn_Click() {
    // The index is the number of seconds because of how the list was filled. It is -1 only when
    // nothing is selected, which the check below skips.
    const int seconds = PcSecCbx->currentIndex();
    if (seconds == 0)
        session_.ui.message(PcIntervalSSP->window(),
                            QStringLiteral("Error Pc Sampling Rate = 0 !!!"),
                            UiServices::Icon::Critical);
    // Applied even for "00": the recording timer then stops until another interval is set.
    if (seconds >= 0) {
        // The session's stored interval and the live timer get the same milliseconds; index 5
        // gives 5000.
        session_.PcIntervalMs = float(seconds * 1000);
        session_.setTimer2Interval(seconds * 1000);
    }
    PcIntervalSSP->hide();
}

void IntervalPanels::SetBtn_Click() {
    const int index = IntervalTimeListCbx->currentIndex();
    // Hidden before the check, so Set closes the panel even when nothing is sent.
    IntervalSSP->hide();
    if (index < 0)
        return; // the meter reported an interval the list does not hold and nobody chose one
    // The narrowing holds because the list has five entries, so the index is at most 4.
    session_.MeterIntervalIndex = std::int16_t(index);
    // Clicked while the polling tick waits for its answer, it follows that answer on the line.
    SetMeterInterval(session_.link, std::int16_t(index));
}
