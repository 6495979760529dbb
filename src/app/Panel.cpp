#include "Panel.h"

#include "EnergyPic.h"
#include "HarmonicPic.h"
#include "IntervalPanels.h"
#include "LivePoller.h"
#include "MeterCommands.h"
#include "NormalPic.h"
#include "NoticeBar.h"
#include "PanelRules.h"
#include "PrintFonts.h"
#include "PrintPicture.h"
#include "Printout.h"
#include "Session.h"
#include "ThdPic.h"
#include "UiServices.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {
constexpr int StatusHeight = 26;
const QString NoCom = QStringLiteral("No  COM");
const QString DatedCaption = QStringLiteral("Tarnwell Panel V10.03   2016-07-07.01");
const QString PlainCaption = QStringLiteral("Tarnwell Panel V10.03");
} // namespace

Panel::Panel(Session& session, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      session_(session) {
    setObjectName(QStringLiteral("Panel"));
    setWindowTitle(QString::fromLatin1(Caption));

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setIconSize(QSize(24, 24));
    Toolbar1->toggleViewAction()->setEnabled(false);
    addToolBar(Qt::TopToolBarArea, Toolbar1);
    setContextMenuPolicy(Qt::NoContextMenu);

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("PanelArea"));
    area->setFixedSize(NormalPic::PageWidth, NormalPic::PageHeight + StatusHeight);
    area->setAutoFillBackground(true);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, QColor(238, 242, 246));
    area->setPalette(palette);
    setCentralWidget(area);
    // Under the pages, a status line of notices, which takes room only while there are some.
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("NoticeLine"));
    status->setSizeGripEnabled(false);
    notices_ = new NoticeBar(status);
    notices_->setMaximumWidth(NormalPic::PageWidth);
    status->addWidget(notices_, 1);
    brokerLine_ = new QLabel(status);
    brokerLine_->setObjectName(QStringLiteral("BrokerLine"));
    brokerLine_->hide();
    status->addPermanentWidget(brokerLine_);
    setStatusBar(status);
    status->hide();
    connect(notices_, &NoticeBar::countChanged, this, &Panel::showStatusLine);

    NormalPic_ = new NormalPic(area);
    ThdPic_ = new ThdPic(area);
    ThdPic_->hide();
    HarmonicPic_ = new HarmonicPic(area);
    HarmonicPic_->hide();

    ComLbl = new QLabel(QStringLiteral("COM N"), area);
    ComLbl->setObjectName(QStringLiteral("ComLbl"));
    ComLbl->setGeometry(NormalPic::PageWidth - 128, NormalPic::PageHeight, 120, StatusHeight - 4);
    ComLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = ComLbl->font();
    font.setPointSize(11);
    font.setBold(true);
    ComLbl->setFont(font);
    ComLbl->setStyleSheet(QStringLiteral("color: rgb(210, 0, 0);"));
    // Read as what it shows ("COM  1", "No  COM"); what it is comes as the description.
    ComLbl->setAccessibleDescription(QStringLiteral("Port"));
    ComLbl->installEventFilter(this);

    intervals_ = new IntervalPanels(session_, area);

    // The time stamp of a printed page. It sits where the toolbar is, so it only shows on paper,
    // when the toolbar is out of the picture.
    DateTimeLbl = new QLabel(QStringLiteral("Label3"), this);
    DateTimeLbl->setObjectName(QStringLiteral("DateTimeLbl"));
    QFont stampFont = PrintFonts::font(QStringLiteral("Times New Roman"), 18);
    stampFont.setBold(true);
    DateTimeLbl->setFont(stampFont);
    DateTimeLbl->adjustSize();
    DateTimeLbl->hide();
    connect(HarmonicPic_, &HarmonicPic::printRequested, this, &Panel::Command1_Click);

    connect(HarmonicPic_, &HarmonicPic::selectionChosen, this, &Panel::harmonicChosen);
    connect(&session_.Timer1, &QTimer::timeout, this, &Panel::Timer1_Timer);
    // A refused frame (a mark wrong) is not shown: its values may be anything, and the list and
    // the graphs do not take it either. The labels keep the last good values and the port label
    // says "No  COM" until a good frame comes, as for a meter that does not answer.
    connect(&session_.poller, &LivePoller::accepted, this, &Panel::liveAccepted);
    connect(&session_.poller, &LivePoller::failed, this, [this] { endTick(false); });

    // A fixed window that still grows with the toolbar once its buttons are added.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

Panel::~Panel() = default;

void Panel::showStatusLine() {
    statusBar()->setVisible(notices_->count() > 0 || !brokerLine_->text().isEmpty());
}

void Panel::setBrokerLine(const QString& text) {
    brokerLine_->setText(text);
    brokerLine_->setAccessibleName(text);
    brokerLine_->setVisible(!text.isEmpty());
    showStatusLine();
}

EnergyPic* Panel::energyPic() const {
    return NormalPic_->energyPic();
}

bool Panel::load() {
    if (!session_.link.OpenPort(session_.PortNumber)) {
        // The two fixed texts stay; under the first, why the port did not open and what to do.
        QString why = session_.link.openProblem();
        if (!why.isEmpty())
            why = why.at(0).toUpper() + why.mid(1) + QLatin1Char('.');
        session_.ui.message(this, QStringLiteral("Open Port Error"), UiServices::Icon::Critical,
                            QString(), why);
        session_.ui.message(this, QStringLiteral("No Device !!!"), UiServices::Icon::Critical);
        return false;
    }
    setComLblPort();
    session_.PcIntervalMs = 1000;
    session_.ResumePolling(PollingHold::Stopped);
    return true;
}

void Panel::setComLblPort() {
    ComLbl->setText(QStringLiteral("COM  ") + session_.PortNumber);
}

void Panel::Timer1_Timer() {
    // One live request at a time: ticks never pile up behind a slow or busy line.
    if (tickUnderWay_)
        return;
    tickUnderWay_ = true;

    switch (session_.IntervalPanelRequest) {
    case 1:
        intervals_->showPcPanel();
        session_.IntervalPanelRequest = 0;
        break;
    case 2:
        ReadMeterInterval(
            session_.link, this,
            [this](std::optional<std::int16_t> index) {
                // Without an answer the request stays, and the next tick asks again.
                if (!index) {
                    endTick(false);
                    return;
                }
                session_.MeterIntervalIndex = *index;
                intervals_->showMeterPanel(*index);
                session_.IntervalPanelRequest = 0;
                pollLive();
            },
            /*drainFirst=*/true);
        return;
    default:
        break;
    }
    pollLive();
}

void Panel::pollLive() {
    // When a poll is still under way (asked for elsewhere), its outcome ends this tick.
    session_.poller.PollLiveReading();
}

void Panel::liveAccepted() {
    showLiveReading();
    emit liveReadingShown();
    endTick(true);
}

void Panel::endTick(bool ok) {
    tickUnderWay_ = false;
    if (ok)
        setComLblPort();
    else
        ComLbl->setText(NoCom); // every label keeps its last value
    emit tickEnded(ok);
}

void Panel::showLiveReading() {
    const LiveReading& r = session_.liveReading;
    const QLocale loc = locale();

    const PageChoice choice = PanelRules::choosePage(r);
    NormalPic_->setVisible(choice.page == LivePage::Normal);
    ThdPic_->setVisible(choice.page == LivePage::Thd);
    HarmonicPic_->setVisible(choice.page == LivePage::Harmonic);
    energyPic()->setVisible(choice.energyShown);
    // The THD labels are written only while their page is up; the others on every tick.
    if (choice.page == LivePage::Thd)
        ThdPic_->fill(PanelRules::thd(r, loc));

    NormalPic_->showWiring(PanelRules::wiringFor(r.WireType));
    HarmonicPic_->fill(PanelRules::harmonic(r, loc));
    energyPic()->fill(PanelRules::energy(r, loc));
    NormalPic_->showPhaseRows(PanelRules::phaseRows(r, loc));
    NormalPic_->showShownPhase(PanelRules::shownPhase(r, loc));
}

void Panel::harmonicChosen(int order, int phase) {
    // Queued behind any live request under way; the next tick shows the order chosen.
    SelectHarmonic(session_.link, order, phase, this, {});
}

QImage Panel::stampedPicture() {
    DateTimeLbl->setText(session_.now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    DateTimeLbl->adjustSize();
    DateTimeLbl->move(0, 0);
    // The toolbar leaves the picture but not the layout: the pages stay where they are, with the
    // stamp in the strip above them. It is back before the window is drawn again.
    const bool toolbarShown = !Toolbar1->isHidden();
    layout()->setEnabled(false);
    Toolbar1->hide();
    DateTimeLbl->show();
    DateTimeLbl->raise();
    const QImage picture = PrintPicture::of(*this);
    DateTimeLbl->hide();
    Toolbar1->setVisible(toolbarShown);
    layout()->setEnabled(true);
    return picture;
}

void Panel::Command1_Click() {
    // The picture is taken at the press: polling goes on while the printer dialog is open, and
    // the meter may leave its harmonic page meanwhile. It is of one tick's values: no tick is let
    // in while it is drawn.
    session_.SuspendPolling(PollingHold::PrintSnapshot);
    Printout printout;
    printout.picture = stampedPicture();
    session_.ResumePolling(PollingHold::PrintSnapshot);
    PrintRequest request;
    request.documentName = QStringLiteral("Harmonic");
    // The window is wider than it is tall.
    request.orientation = QPageLayout::Landscape;
    request.make = [printout] { return printout; };
    session_.ui.print(this, request);
}

void Panel::ComLbl_Click() {
    setWindowTitle(windowTitle().contains(QStringLiteral("2016-07-07.01")) ? PlainCaption
                                                                           : DatedCaption);
}

bool Panel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ComLbl && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ComLbl_Click();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Panel::closeEvent(QCloseEvent* event) {
    session_.SuspendPolling(PollingHold::Stopped);
    QMainWindow::closeEvent(event);
    emit closed();
}
