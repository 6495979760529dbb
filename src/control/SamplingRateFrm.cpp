/*
 * Builds a frameless modal dialog that asks which sampling interval to set, and keeps Session
 * informed of it. The constructor lays the widgets out in twips, places the window over the main
 * window and sets the session's SamplingRateFrmOpen flag. OK stores the choice in
 * IntervalPanelRequest and closes the window. Whichever of done, closeEvent or the destructor runs
 * first clears the flag through unload().
 */
#include "SamplingRateFrm.h"

#include "Session.h"
#include "Twips.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>

SamplingRateFrm::SamplingRateFrm(Session& session, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint), session_(session) {
    setObjectName(QStringLiteral("SamplingRateFrm"));
    setModal(true);
    // Because of this, the close() in ok() ends in the destructor, which calls unload() again
    // after closeEvent has already done so.
    setAttribute(Qt::WA_DeleteOnClose); // closing unloads the window
    // 3300 and 1800 twips give 220 by 120 pixels.
    setFixedSize(Twips::px(3300), Twips::px(1800));

    // Without a title bar the window needs an edge of its own to stand out from the main window.
    auto* edge = new QFrame(this);
    edge->setFrameStyle(QFrame::Panel | QFrame::Raised);
    edge->setLineWidth(2);
    // This follows setFixedSize, so rect() already covers the whole 220 by 120 window.
    edge->setGeometry(rect());

    QFont options(QStringLiteral("Times New Roman"), 12);
    // Liberation Serif stands in where Times New Roman is not installed.
    options.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
    options.setBold(true);

    PCIntervalTimeOpt = new QRadioButton(QStringLiteral("PC Sampling Rate"), this);
    PCIntervalTimeOpt->setObjectName(QStringLiteral("PCIntervalTimeOpt"));
    PCIntervalTimeOpt->setFont(options);
    PCIntervalTimeOpt->setGeometry(Twips::px(240), Twips::px(180), Twips::px(2880), Twips::px(375));

    MeterIntervalTimeOpt = new QRadioButton(QStringLiteral("Meter Sampling Rate"), this);
    MeterIntervalTimeOpt->setObjectName(QStringLiteral("MeterIntervalTimeOpt"));
    MeterIntervalTimeOpt->setFont(options);
    MeterIntervalTimeOpt->setGeometry(Twips::px(240), Twips::px(630), Twips::px(2880),
                                      Twips::px(375));

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(Twips::px(1080), Twips::px(1200), Twips::px(1140), Twips::px(420));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &SamplingRateFrm::ok);

    WindowPlacement::overMain(*this, mainWindow, {Twips::px(100), Twips::px(1000)});
    session_.flags.SamplingRateFrmOpen = true;
}

SamplingRateFrm::~SamplingRateFrm() {
    unload();
}

// With neither option checked, IntervalPanelRequest keeps its earlier value and the window still
// closes.
void SamplingRateFrm::ok() {
    if (PCIntervalTimeOpt->isChecked())
        session_.IntervalPanelRequest = 1;
    else if (MeterIntervalTimeOpt->isChecked())
        session_.IntervalPanelRequest = 2;
    close();
}

void SamplingRateFrm::done(int result) {
    unload();
    QDialog::done(result);
}

void SamplingRateFrm::closeEvent(QCloseEvent* event) {
    unload();
    QDialog::closeEvent(event);
}

// The unloaded_ guard makes the flag clear happen once, however many of the three exits run.
void SamplingRateFrm::unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    session_.flags.SamplingRateFrmOpen = false;
}
