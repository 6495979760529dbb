#include "RTCSetup.h"

#include "ControlLog.h"
#include "MeterClockText.h"
#include "MeterCommands.h"
#include "Session.h"
#include "Twips.h"
#include "WaitingSign.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {
constexpr int WidthTwips = 3255;
constexpr int HeightTwips = 2430;

const QString PcCaption = QStringLiteral("PC System Time");
const QString MeterCaption = QStringLiteral("Meter Time");
} // namespace

RTCSetup::RTCSetup(Session& session, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint), session_(session) {
    setObjectName(QStringLiteral("RTCSetup"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose); // closing unloads the window
    setFixedSize(Twips::px(WidthTwips), Twips::px(HeightTwips));
    QFont dialogFont;
    dialogFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                            QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    dialogFont.setPointSizeF(8.25);
    setFont(dialogFont);

    // Without a title bar the window needs an edge of its own to stand out from the main window.
    auto* edge = new QFrame(this);
    edge->setFrameStyle(QFrame::Panel | QFrame::Raised);
    edge->setLineWidth(2);
    edge->setGeometry(rect());

    FrameTime = new QGroupBox(QStringLiteral("Time"), this);
    FrameTime->setObjectName(QStringLiteral("FrameTime"));
    FrameTime->setGeometry(Twips::px(120), Twips::px(75), Twips::px(3015), Twips::px(2235));

    QFont display(QStringLiteral("Arial"), 12);
    display.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    display.setBold(true);

    auto makeLabel = [&](const QString& name, const QString& text, int top) {
        auto* label = new QLabel(text, FrameTime);
        label->setObjectName(name);
        label->setFont(display);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setCursor(Qt::PointingHandCursor);
        label->setToolTip(QStringLiteral("Click to switch the display"));
        label->setGeometry(Twips::px(120), Twips::px(top), Twips::px(2775), Twips::px(405));
        label->installEventFilter(this);
        return label;
    };
    LblPCTime = makeLabel(QStringLiteral("LblPCTime"), PcCaption, 300);
    LblMeterTime = makeLabel(QStringLiteral("LblMeterTime"), MeterCaption, 825);

    CmdSetTime = new QPushButton(QStringLiteral("Set Meter Time To System Time"), FrameTime);
    CmdSetTime->setObjectName(QStringLiteral("CmdSetTime"));
    CmdSetTime->setGeometry(Twips::px(120), Twips::px(1380), Twips::px(2775), Twips::px(375));
    CmdSetTime->setAutoDefault(false);
    connect(CmdSetTime, &QPushButton::clicked, this, &RTCSetup::setMeterTimeToSystemTime);

    CmdExit = new QPushButton(QStringLiteral("Exit"), FrameTime);
    CmdExit->setObjectName(QStringLiteral("CmdExit"));
    CmdExit->setGeometry(Twips::px(1005), Twips::px(1800), Twips::px(1005), Twips::px(330));
    CmdExit->setAutoDefault(false);
    connect(CmdExit, &QPushButton::clicked, this, &QWidget::close);
    sign_ = new WaitingSign(session_.link, this);

    WindowPlacement::centredOverMain(*this, mainWindow, Twips::px(1000));

    session_.SuspendPolling(PollingHold::ClockWindow);
    ShowPcTime = false;
    ShowMeterTime = false;
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(RefreshMs);
    connect(&Timer1, &QTimer::timeout, this, &RTCSetup::refresh);
    Timer1.start();
    session_.flags.RTCSetupOpen = true;
}

RTCSetup::~RTCSetup() {
    unload();
}

void RTCSetup::refresh() {
    if (unloaded_)
        return;
    if (session_.flags.RTCSetupOpen && !isVisible()) {
        close(); // loaded but hidden: nobody can reach its Exit any more
        return;
    }
    if (ShowMeterTime) {
        // One read at a time: a meter slower than this timer never gets a pile of requests.
        if (!clockReadUnderWay_) {
            clockReadUnderWay_ = true;
            ReadMeterClock(session_.link, this, [this](bool ok, const QByteArray& answer) {
                clockReadUnderWay_ = false;
                if (ok)
                    DecodeClockAnswer(answer, session_.meterClock);
                // Without a 7-byte answer the last values stay on show.
                if (ShowMeterTime && !unloaded_)
                    LblMeterTime->setText(MeterClockText::meterDisplay(session_.meterClock));
            });
        }
    } else {
        LblMeterTime->setText(MeterCaption);
    }
    LblPCTime->setText(ShowPcTime ? MeterClockText::pcDisplay(session_.now()) : PcCaption);
}

void RTCSetup::setMeterTimeToSystemTime() {
    // The BCD codes go into a clock of their own: the displayed meter clock keeps the last values
    // read from the meter, so a meter that stops answering never shows BCD codes as a time.
    const MeterClock bcd = MeterClockText::bcdFromLocal(session_.now());
    qCDebug(lcControl) << "set meter clock" << MeterClockText::localText(session_.now());
    // Queued behind at most the clock read under way; the window stays open meanwhile.
    sign_->track(SetMeterClock(session_.link, bcd));
    if (!unloaded_ && !Timer1.isActive())
        Timer1.start();
}

bool RTCSetup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == LblMeterTime) {
            ShowMeterTime = !ShowMeterTime;
            return true;
        }
        if (watched == LblPCTime) {
            ShowPcTime = !ShowPcTime;
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RTCSetup::done(int result) {
    unload();
    QDialog::done(result);
}

void RTCSetup::closeEvent(QCloseEvent* event) {
    unload();
    QDialog::closeEvent(event);
}

void RTCSetup::unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    session_.flags.RTCSetupOpen = false;
    Timer1.stop();
    session_.ResumePolling(PollingHold::ClockWindow);
}
