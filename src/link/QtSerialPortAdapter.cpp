#include "QtSerialPortAdapter.h"

#include "MeterLink.h"
#include "PortOpenProblem.h"

#include <QStringList>

std::optional<QtSerialPortAdapter::LineSettings>
QtSerialPortAdapter::parseSettings(const QString& settings) {
    const QStringList parts = settings.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    LineSettings line;
    bool ok = false;
    line.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || line.baud <= 0)
        return std::nullopt;

    const QString parity = parts[1].trimmed().toLower();
    if (parity == QLatin1String("n"))
        line.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("e"))
        line.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("o"))
        line.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("m"))
        line.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("s"))
        line.parity = QSerialPort::SpaceParity;
    else
        return std::nullopt;

    const int data = parts[2].trimmed().toInt(&ok);
    if (!ok || data < 5 || data > 8)
        return std::nullopt;
    line.dataBits = static_cast<QSerialPort::DataBits>(data);

    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        line.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        line.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        line.stopBits = QSerialPort::TwoStop;
    else
        return std::nullopt;
    return line;
}

std::optional<QSerialPort::FlowControl> QtSerialPortAdapter::flowControlFor(int handshaking) {
    switch (handshaking) {
    case 0:
        return QSerialPort::NoFlowControl;
    case 1:
        return QSerialPort::SoftwareControl;
    case 2:
    case 3:
        return QSerialPort::HardwareControl;
    default:
        return std::nullopt;
    }
}

QtSerialPortAdapter::QtSerialPortAdapter(DeviceResolver resolver) : resolver_(std::move(resolver)) {
    QObject::connect(&port_, &QSerialPort::readyRead, [this] {
        // Not from inside readAll: whoever is reading takes those bytes already.
        if (events_.bytesArrived && !reading_)
            events_.bytesArrived();
    });
    QObject::connect(&port_, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) {
        // A device that went away (adapter pulled out, pseudo-terminal closed) reports a resource
        // error, on every read the event loop tries, until the port is closed.
        if (e == QSerialPort::ResourceError && port_.isOpen()) {
            qCDebug(lcLink) << "device failed:" << device_ << port_.errorString();
            if (events_.failed)
                events_.failed();
        }
    });
}

void QtSerialPortAdapter::setEvents(Events events) {
    events_ = std::move(events);
}

SerialPort::OpenResult QtSerialPortAdapter::open(int commPort, const QString& settings,
                                                 int handshaking) {
    device_ = resolver_ ? resolver_(commPort) : QString();
    openProblem_.clear();
    const auto line = parseSettings(settings);
    const auto flow = flowControlFor(handshaking);
    if (device_.isEmpty()) {
        qCDebug(lcLink) << "no device for COM" << commPort;
        openProblem_ =
            QStringLiteral("no such device: COM %1 stands for no serial device here").arg(commPort);
        return OpenResult::Failed;
    }
    if (!line || !flow) {
        qCDebug(lcLink) << "bad settings for COM" << commPort << settings << handshaking;
        openProblem_ = QStringLiteral("the line settings \"%1\" (handshaking %2) are not valid")
                           .arg(settings)
                           .arg(handshaking);
        return OpenResult::Failed;
    }
    if (port_.isOpen())
        port_.close();
    port_.setPortName(device_);
    if (!port_.open(QIODevice::ReadWrite)) {
        const auto error = port_.error();
        openProblem_ = PortOpenProblem::describe(error, device_, port_.errorString());
        qCDebug(lcLink) << "cannot open" << device_ << port_.errorString() << openProblem_;
        port_.clearError();
        // Another program holding the port shows up as a permission error (lock file or
        // exclusive mode refused); the scan counts it as a port that exists.
        return error == QSerialPort::PermissionError ? OpenResult::HeldByOther : OpenResult::Failed;
    }
    const bool configured = port_.setBaudRate(line->baud) && port_.setParity(line->parity) &&
                            port_.setDataBits(line->dataBits) &&
                            port_.setStopBits(line->stopBits) && port_.setFlowControl(*flow);
    if (!configured) {
        qCDebug(lcLink) << "cannot set" << settings << "on" << device_ << port_.errorString();
        openProblem_ = QStringLiteral("%1 does not take the line settings %2: %3")
                           .arg(device_, settings, port_.errorString());
        port_.close();
        port_.clearError();
        return OpenResult::Failed;
    }
    // Bytes that reached the line before this open (the rest of an answer another run never
    // read) belong to no exchange of ours: the first answer read here must be the meter's reply.
    port_.clear(QSerialPort::Input);
    return OpenResult::Opened;
}

void QtSerialPortAdapter::close() {
    if (port_.isOpen())
        port_.close();
    port_.clearError();
}

bool QtSerialPortAdapter::isOpen() const {
    return port_.isOpen();
}

bool QtSerialPortAdapter::write(const QByteArray& bytes) {
    if (!port_.isOpen())
        return false;
    if (port_.write(bytes) != bytes.size())
        return false;
    // Hand the frame to the driver now instead of on the next event-loop turn; with nothing
    // waiting in the way this returns at once. QSerialPort takes any write into its own buffer,
    // so a device that is gone shows only here: nothing left the buffer, or the port failed.
    port_.flush();
    const auto error = port_.error();
    if (error == QSerialPort::ResourceError || error == QSerialPort::WriteError)
        return false;
    return true;
}

QByteArray QtSerialPortAdapter::readAll() {
    if (!port_.isOpen())
        return {};
    // The event loop may not have delivered readyRead yet: pull what the driver holds right now,
    // without waiting. The bound keeps a peer that never stops sending from holding us here.
    reading_ = true;
    for (int pulls = 0; pulls < 64 && port_.waitForReadyRead(0); ++pulls) {
    }
    reading_ = false;
    return port_.readAll();
}

QString QtSerialPortAdapter::deviceName() const {
    return device_;
}

QString QtSerialPortAdapter::openProblem() const {
    return openProblem_;
}
