#include "MeterLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

Q_LOGGING_CATEGORY(lcLink, "meter.link", QtWarningMsg)

MeterLink::MeterLink(std::unique_ptr<SerialPort> port) : port_(std::move(port)) {}

bool MeterLink::OpenPort(const QString& portText, const QString& settings, int handshaking) {
    // Closing the line under a waiting exchange would cut its answer off.
    if (busy()) {
        qCDebug(lcLink) << "OpenPort refused: the line is busy";
        return false;
    }
    if (port_->isOpen())
        port_->close();
    bool ok = false;
    const int number = portText.trimmed().toShort(&ok);
    if (!ok)
        return false;
    lastPort_ = number;
    lastSettings_ = settings;
    lastHandshaking_ = handshaking;
    const bool opened =
        port_->open(number, settings, handshaking) == SerialPort::OpenResult::Opened;
    qCDebug(lcLink) << "OpenPort" << number << port_->deviceName() << opened;
    return opened;
}

void MeterLink::sendUnchecked(const CommandFrame& frame) {
    if (!port_->isOpen() && lastPort_ > 0)
        port_->open(lastPort_, lastSettings_, lastHandshaking_);
    if (!port_->isOpen())
        return;
    if (!port_->write(frame.toByteArray()))
        qCDebug(lcLink) << "write failed";
}

void MeterLink::SendFrame(const CommandFrame& frame) {
    if (busy()) {
        qCDebug(lcLink) << "SendFrame refused: the line is busy";
        return;
    }
    sendUnchecked(frame);
}

void MeterLink::ReadAnswer() {
    if (busy() || !port_->isOpen())
        return;
    ReceiveBuffer = port_->readAll();
}

void MeterLink::ReadInput() {
    if (busy() || !port_->isOpen())
        return;
    port_->readAll();
    ReceiveBuffer.clear();
}

bool MeterLink::Transact(const CommandFrame& frame) {
    if (busy()) {
        qCDebug(lcLink) << "Transact refused: the line is busy";
        ReceiveBuffer.clear();
        return false;
    }
    ++busy_;
    sendUnchecked(frame);
    DelaySeconds(AnswerWindowSeconds);
    if (port_->isOpen())
        ReceiveBuffer = port_->readAll();
    --busy_;
    return true;
}

void MeterLink::DelaySeconds(double seconds) {
    // Measured on a monotonic clock, not the time of day: a wait that spans midnight or a change
    // of the PC clock still lasts its full time, so the answer window is never cut short there.
    QElapsedTimer clock;
    clock.start();
    const qint64 wanted = qMax<qint64>(0, qRound64(seconds * 1000.0));
    QCoreApplication::processEvents();
    while (clock.elapsed() < wanted) {
        // A short nested loop: it sleeps until an event or the timer arrives, so the wait
        // neither spins nor stops the windows from being served.
        QEventLoop loop;
        QTimer::singleShot(int(qMin<qint64>(wanted - clock.elapsed(), 20)), Qt::PreciseTimer, &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
}

MeterLink::Exclusive::Exclusive(MeterLink& link) : link_(link), acquired_(!link.busy()) {
    if (acquired_)
        ++link_.busy_;
}

MeterLink::Exclusive::~Exclusive() {
    if (acquired_)
        --link_.busy_;
}

void MeterLink::sendWithin(const CommandFrame& frame) {
    sendUnchecked(frame);
}

QByteArray MeterLink::takeWaiting() {
    return port_->isOpen() ? port_->readAll() : QByteArray();
}
