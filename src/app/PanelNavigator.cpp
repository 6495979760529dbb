#include "PanelNavigator.h"

#include "AppFolders.h"
#include "ControlLog.h"
#include "DesktopPublisher.h"
#include "HarmonicPic.h"
#include "KeyPanel_frm.h"
#include "ListFileOpener.h"
#include "List_frm.h"
#include "LiveGraphs.h"
#include "LoggerFlows.h"
#include "NormalPic.h"
#include "NoticeBar.h"
#include "Panel.h"
#include "PcRecorder.h"
#include "PhasorWindow.h"
#include "RTCSetup.h"
#include "SamplingRateFrm.h"
#include "Session.h"
#include "SpectrumWindow.h"
#include "ToolbarIcons.h"
#include "Twips.h"
#include "UiServices.h"
#include "WindowOpenerSetup.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
struct Entry {
    const char* key;
    const char* tooltip;
};
// Left to right; the dispatch compares keys in this order too.
constexpr Entry Toolbar[] = {
    {"Open", "Open File"},
    {"Sampling", "Sampling"},
    {"RTC", "Set Real Time Clock to System Time"},
    {"Key", "Key Panel"},
    {"List", "List Display"},
    {"Graph", "Graphic Display"},
    {"SDMemory", "Data Logger"},
    {"SingleRecord", "Single Record"},
    {"Delete", "Delete SD File"},
    {"Help", "Help"},
    // Enabled while the meter shows its harmonic page.
    {"Spectrum", "Harmonic Spectrum"},
    {"Phasor", "Phasor Diagram"},
    // The readings to an MQTT broker, and the meters on it.
    {"Publish", "Publish to a Broker"},
    {"Fleet", "Fleet"},
};
} // namespace

PanelNavigator::PanelNavigator(Session& session, Panel& panel)
    : QObject(&panel), session_(session), panel_(panel) {
    setObjectName(QStringLiteral("PanelNavigator"));
    installWindowOpeners(session_);
    buildToolbar();
    buildManualPanel();
    setHandler(QStringLiteral("Sampling"), [this] { openSampling(); });
    setHandler(QStringLiteral("RTC"), [this] { openClock(); });
    setHandler(QStringLiteral("Key"), [this] { openKeyPanel(); });
    setHandler(QStringLiteral("Help"), [this] { showManualPanel(); });

    // PC recording and list files: "List" starts a recording into a fresh list, "Open" reads a
    // list data file into FileListFrm. Rows left by a run that ended abruptly are looked for once
    // the main window is shown (not while the port is being opened and may fail).
    auto* recorder = new PcRecorder(session_, &panel_, this);
    recorder_ = recorder;
    recorder->closeGraphWall = [] { closeLoadedWindow(QStringLiteral("RealTimeAllFrm")); };
    panel_.installEventFilter(this);
    setHandler(QStringLiteral("List"), [this] { openList(); });
    setHandler(QStringLiteral("Open"),
               [this] { ListFileOpener::openFromDialog(session_, &panel_); });
    connect(panel_.notices(), &NoticeBar::openRequested, this, &PanelNavigator::openNoticeFile);

    // The live graph wall; its history is kept for the rest of the run once it first opens.
    auto* graphs = new LiveGraphs(session_, &panel_, this);
    setHandler(QStringLiteral("Graph"), [graphs] { graphs->openWall(); });
    connect(&panel_, &Panel::tickEnded, graphs, &LiveGraphs::setMeterAnswering);

    // The data logger: record sets listed and downloaded, single records, clearing.
    logger_ = new LoggerFlows(session_, panel_, [this] { CheckFlag(); });
    setHandler(QStringLiteral("SDMemory"), [this] { logger_->SDMemory(); });
    setHandler(QStringLiteral("SingleRecord"), [this] { logger_->SingleRecord(); });
    setHandler(QStringLiteral("Delete"), [this] { logger_->Delete(); });

    // The harmonic spectrum: from the harmonic page's own button, or from the toolbar while
    // the meter shows that page.
    setHandler(QStringLiteral("Spectrum"), [this] { openSpectrum(); });
    connect(panel_.harmonicPic(), &HarmonicPic::spectrumRequested, this,
            &PanelNavigator::openSpectrum);
    const auto followPage = [this] {
        action(QStringLiteral("Spectrum"))->setEnabled(!panel_.harmonicPic()->isHidden());
    };
    connect(&panel_, &Panel::liveReadingShown, this, followPage);
    followPage();

    // The phasor diagram and wiring check: from the toolbar or the normal page.
    setHandler(QStringLiteral("Phasor"), [this] { openPhasors(); });
    connect(panel_.normalPic(), &NormalPic::phasorRequested, this, &PanelNavigator::openPhasors);

    publisher_ = new DesktopPublisher(session_, panel_, this);
    setHandler(QStringLiteral("Publish"), [this] { publisher_->openDialog(); });
    setHandler(QStringLiteral("Fleet"), [this] { publisher_->openFleet(); });
    // Publishing that was on at the last end goes on once the main window polls.
    QTimer::singleShot(0, publisher_, &DesktopPublisher::resume);
}

PhasorWindow* PanelNavigator::phasorWindow() const {
    return phasors_;
}

void PanelNavigator::openPhasors() {
    // One phasor window: a second press brings it forward.
    if (!phasors_) {
        phasors_ = new PhasorWindow(session_, &panel_);
        phasors_->setAttribute(Qt::WA_DeleteOnClose);
        // It fills at the next tick: the reading as it stands may be no reading at all yet.
        PhasorWindow* window = phasors_;
        connect(&panel_, &Panel::liveReadingShown, window,
                [this, window] { window->showReading(session_.liveReading); });
        connect(&panel_, &Panel::tickEnded, window, &PhasorWindow::setMeterAnswering);
    }
    phasors_->show();
    phasors_->raise();
    phasors_->activateWindow();
}

SpectrumWindow* PanelNavigator::spectrumFrm() const {
    return spectrum_;
}

void PanelNavigator::openSpectrum() {
    // One spectrum window: a second press brings it forward with its sweep.
    if (!spectrum_) {
        spectrum_ = new SpectrumWindow(session_, &panel_);
        spectrum_->setAttribute(Qt::WA_DeleteOnClose);
        // The meter's own THD-F beside the sweep's, with the time its THD page showed it.
        connect(&panel_, &Panel::liveReadingShown, spectrum_, &SpectrumWindow::meterReadingShown);
    }
    spectrum_->show();
    spectrum_->raise();
    spectrum_->activateWindow();
}

bool PanelNavigator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &panel_ && event->type() == QEvent::Show && !recoveryDone_) {
        recoveryDone_ = true;
        QTimer::singleShot(0, recorder_, &PcRecorder::recoverAbandonedRows);
    }
    return QObject::eventFilter(watched, event);
}

// "Open" on a notice: a kept list opens as a list; anything else with the system's handler.
void PanelNavigator::openNoticeFile(const QString& path) {
    if (QFileInfo(path).isFile())
        ListFileOpener::OpenListFile(session_, &panel_, path);
    else
        session_.ui.openPath(path);
}

QStringList PanelNavigator::keys() {
    QStringList all;
    for (const Entry& e : Toolbar)
        all << QLatin1String(e.key);
    return all;
}

void PanelNavigator::buildToolbar() {
    QToolBar* bar = panel_.toolbar();
    for (const Entry& e : Toolbar) {
        Button b;
        b.key = QLatin1String(e.key);
        b.tooltip = QLatin1String(e.tooltip);
        b.action = bar->addAction(ToolbarIcons::forKey(b.key), b.tooltip);
        b.action->setObjectName(b.key);
        b.action->setToolTip(b.tooltip);
        b.action->setEnabled(false); // until its flow is attached
        if (QWidget* w = bar->widgetForAction(b.action)) {
            w->setObjectName(b.key);
            w->setAccessibleName(b.tooltip);
        }
        const QString key = b.key;
        connect(b.action, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        buttons_.push_back(std::move(b));
    }
}

void PanelNavigator::setHandler(const QString& key, Handler handler) {
    for (Button& b : buttons_)
        if (b.key == key) {
            b.action->setEnabled(bool(handler));
            b.handler = std::move(handler);
            return;
        }
    qCWarning(lcControl) << "no toolbar button" << key;
}

QAction* PanelNavigator::action(const QString& key) const {
    for (const Button& b : buttons_)
        if (b.key == key)
            return b.action;
    return nullptr;
}

void PanelNavigator::Toolbar1_ButtonClick(const QString& key) {
    for (const Button& b : buttons_) {
        if (b.key != key)
            continue;
        if (b.handler) {
            // A copy: the flow may replace handlers while it runs (a modal window is open then).
            const Handler run = b.handler;
            run();
        }
        return;
    }
}

void PanelNavigator::closeLoadedWindow(const QString& objectName) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->objectName() == objectName && w->isVisible())
            w->close();
}

void PanelNavigator::CheckFlag() {
    if (session_.flags.RTCSetupOpen)
        closeLoadedWindow(QStringLiteral("RTCSetup"));
    // The real-time list stays: its recording goes on beside the clock window (paused while that
    // holds the line) and beside a single record, and ends only when the user ends it.
}

void PanelNavigator::openList() {
    // One recording at a time: a new list ends the running one, so the user says so first. This
    // runs from a click, never from a tick, and the recording goes on while the question is up.
    if (List_frm* running = recorder_->list(); running && session_.flags.List_frmOpen) {
        if (!session_.ui.ask(&panel_, QStringLiteral("Stop the recording?"),
                             QStringLiteral("List Display"))) {
            running->raise();
            running->activateWindow();
            return;
        }
    }
    recorder_->startList();
}

void PanelNavigator::openSampling() {
    if (session_.flags.SamplingRateFrmOpen)
        closeLoadedWindow(QStringLiteral("SamplingRateFrm"));
    // Modal, but shown without a loop of its own: polling and every exchange go on meanwhile.
    // OK leaves its request for the polling tick; the window deletes itself on closing.
    auto* chooser = new SamplingRateFrm(session_, &panel_);
    chooser->show();
}

void PanelNavigator::openClock() {
    CheckFlag();
    if (session_.flags.KeyPanel_frmOpen && keyPanel_)
        keyPanel_->close();
    // Modal without a loop of its own, so its clock commands go out while it is open.
    auto* clockWindow = new RTCSetup(session_, &panel_);
    clockWindow->show(); // deletes itself on closing
}

void PanelNavigator::openKeyPanel() {
    if (session_.flags.KeyPanel_frmOpen && keyPanel_)
        keyPanel_->close();
    keyPanel_ = new KeyPanel_frm(session_, &panel_);
    connect(&panel_, &Panel::liveReadingShown, keyPanel_, &KeyPanel_frm::followMeter);
    keyPanel_->show();
}

void PanelNavigator::buildManualPanel() {
    QWidget* host = panel_.centralWidget();
    PicManual = new QFrame(host);
    PicManual->setObjectName(QStringLiteral("PicManual"));
    PicManual->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PicManual->setLineWidth(2);
    PicManual->setAutoFillBackground(true);
    PicManual->resize(Twips::px(1455), Twips::px(840));

    const char* captions[] = {"English", "Other"};
    for (int i = 0; i < 2; ++i) {
        auto* option = new QRadioButton(QLatin1String(captions[i]), PicManual);
        option->setObjectName(QStringLiteral("OptManual_%1").arg(i));
        option->setGeometry(Twips::px(105), Twips::px(90 + i * 345), Twips::px(1245),
                            Twips::px(300));
        option->setAutoFillBackground(true);
        connect(option, &QRadioButton::clicked, this, [this, i] { OptManual_Click(i); });
        OptManual.push_back(option);
    }
    OptManual[1]->setStyleSheet(QStringLiteral("background-color: rgb(0, 192, 0);"));
    PicManual->hide();
}

void PanelNavigator::showManualPanel() {
    // Just below the Help button, inside the window.
    QWidget* host = PicManual->parentWidget();
    int left = Twips::px(120);
    if (QWidget* help = panel_.toolbar()->widgetForAction(action(QStringLiteral("Help"))))
        left = host->mapFromGlobal(help->mapToGlobal(QPoint(0, 0))).x();
    left = qBound(0, left, qMax(0, host->width() - PicManual->width()));
    PicManual->move(left, Twips::px(60));
    PicManual->show();
    PicManual->raise();
}

void PanelNavigator::OptManual_Click(int index) {
    const QString& folder = session_.manualDir;
    const QString target =
        index == 0 ? AppFolders::manualFileIn(folder) : folder + QLatin1Char('/');
    session_.ui.openPath(QDir::toNativeSeparators(target)); // the outcome is not looked at
    QRadioButton* option = OptManual.at(std::size_t(index));
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
    PicManual->hide();
}
