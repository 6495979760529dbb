// Saves pictures of the meter-control windows for a visual check:
//   tw_control_grab <folder>
#include "KeyPanel_frm.h"
#include "NullPort.h"
#include "Panel.h"
#include "PanelNavigator.h"
#include "RTCSetup.h"
#include "SamplingRateFrm.h"
#include "ScriptedUiServices.h"
#include "Session.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

namespace {} // namespace

// Writes one PNG for each window state into the folder named by the first argument, or into the
// current folder if there is none.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    ScriptedUiServices ui;
    // The session runs on a NullPort, so nothing reaches a meter and every picture shows only the
    // values set here.
    Session session(std::make_unique<NullPort>(), ui);
    // The PC clock and the meter clock are fixed, with the meter two seconds behind, so the
    // pictures come out the same on every run.
    session.now = [] { return QDateTime(QDate(2016, 5, 24), QTime(15, 30, 52)); };
    session.meterClock = {16, 5, 24, 15, 30, 50};

    QWidget main;
    main.setGeometry(100, 100, 800, 600);

    auto* keys = new KeyPanel_frm(session, &main);
    keys->show();
    keys->grab().save(out.filePath(QStringLiteral("KeyPanel_frm.png")));
    session.liveReading.MaxHold = true;
    // followMeter picks up the MaxHold flag set directly on the session's live reading, without
    // any exchange.
    keys->followMeter();
    // setDown only draws the button as pressed; nothing is clicked, so no key frame is queued.
    keys->button(QStringLiteral("HoldBtn"))->setDown(true);
    keys->grab().save(out.filePath(QStringLiteral("KeyPanel_frm_max.png")));
    keys->close();

    auto* clock = new RTCSetup(session, &main);
    clock->show();
    clock->grab().save(out.filePath(QStringLiteral("RTCSetup_captions.png")));
    // Each display option is switched on and then followed by a refresh so that it is drawn.
    clock->ShowPcTime = true;
    clock->refresh();
    clock->ShowMeterTime = true;
    clock->refresh(); // the closed port leaves the last read values on show
    clock->grab().save(out.filePath(QStringLiteral("RTCSetup_times.png")));
    clock->close();

    auto* chooser = new SamplingRateFrm(session, &main);
    chooser->show();
    chooser->grab().save(out.filePath(QStringLiteral("SamplingRateFrm.png")));
    // Choosing the meter option changes the form, which the second picture records.
    chooser->findChild<QRadioButton*>(QStringLiteral("MeterIntervalTimeOpt"))->setChecked(true);
    chooser->grab().save(out.filePath(QStringLiteral("SamplingRateFrm_meter.png")));
    chooser->close();

    // The main window's toolbar and its manual panel.
    Panel panel(session);
    PanelNavigator navigator(session, panel);
    panel.show();
    panel.toolbar()->grab().save(out.filePath(QStringLiteral("Toolbar1.png")));
    for (const QString& key : PanelNavigator::keys())
        navigator.action(key)->setEnabled(true); // the artwork of the buttons still to come
    panel.toolbar()->grab().save(out.filePath(QStringLiteral("Toolbar1_artwork.png")));
    // Clicking Help opens the manual panel, which the last picture shows inside the panel.
    navigator.Toolbar1_ButtonClick(QStringLiteral("Help"));
    panel.grab().save(out.filePath(QStringLiteral("Panel_manual.png")));
    return 0;
}
