#pragma once

#include "SerialPort.h"

#include <QSerialPort>
#include <functional>
#include <optional>

// The production serial port, on QSerialPort. "COM n" is turned into a device by the resolver
// that the factory hands in.
class QtSerialPortAdapter : public SerialPort {
public:
    using DeviceResolver = std::function<QString(int commPort)>;

    struct LineSettings {
        qint32 baud = 19200;
        QSerialPort::Parity parity = QSerialPort::NoParity;
        QSerialPort::DataBits dataBits = QSerialPort::Data8;
        QSerialPort::StopBits stopBits = QSerialPort::OneStop;
        bool operator==(const LineSettings&) const = default;
    };

    // "19200,n,8,1": baud, parity letter (n, e, o, m, s), data bits (5 to 8), stop bits (1, 1.5,
    // 2). Nothing when the text does not read as such.
    static std::optional<LineSettings> parseSettings(const QString& settings);
    // Handshaking codes: 0 none, 1 XOn/XOff, 2 RTS/CTS, 3 both (RTS/CTS is what the line can do).
    static std::optional<QSerialPort::FlowControl> flowControlFor(int handshaking);

    explicit QtSerialPortAdapter(DeviceResolver resolver);

    OpenResult open(int commPort, const QString& settings, int handshaking) override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    QString deviceName() const override;
    QString openProblem() const override;
    void setEvents(Events events) override;

private:
    DeviceResolver resolver_;
    QSerialPort port_;
    QString device_;
    QString openProblem_;
    Events events_;
    bool reading_ = false;
};
