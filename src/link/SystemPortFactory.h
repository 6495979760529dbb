#pragma once

#include "SerialPort.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Turns "COM n" into a device of this system and creates the production ports.
//
// On Windows "COM n" is the device COMn. Elsewhere the environment variable TARNWELL_COM<n> may
// name a device path (the demo points it at the simulator); otherwise n counts the serial devices
// the system reports, USB adapters first, then the rest, each group sorted by name.
class SystemPortFactory : public PortFactory {
public:
    // Reads one environment variable; an empty text when it is not set.
    using EnvironmentLookup = std::function<QString(const QString& name)>;

    struct SystemDevice {
        QString path; // what the port is opened on, e.g. /dev/ttyUSB0
        bool usb = false;
    };
    using DeviceLister = std::function<QList<SystemDevice>()>;

    static QString processEnvironment(const QString& name);
    static QList<SystemDevice> systemDevices();
    // USB adapters first, then the rest; each group by name.
    static QStringList orderedPaths(QList<SystemDevice> devices);

    explicit SystemPortFactory(EnvironmentLookup environment = processEnvironment,
                               DeviceLister devices = systemDevices);

    std::unique_ptr<SerialPort> create() override;
    // The device path for COM n, or an empty text when there is none.
    QString deviceFor(int commPort) const override;
    QMap<int, QString> devicesFor(int first, int last) const override;
    std::unique_ptr<SerialPort> createFor(const QMap<int, QString>& devices) override;

private:
    // COM n from the environment or from `ordered`, the system's devices in COM order.
    QString deviceIn(int commPort, const QStringList& ordered) const;
    QString namedByEnvironment(int commPort) const;

    EnvironmentLookup environment_;
    DeviceLister devices_;
};
