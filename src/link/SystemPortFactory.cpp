#include "SystemPortFactory.h"

#include "QtSerialPortAdapter.h"

#include <QSerialPortInfo>
#include <algorithm>

QString SystemPortFactory::processEnvironment(const QString& name) {
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

QList<SystemPortFactory::SystemDevice> SystemPortFactory::systemDevices() {
    QList<SystemDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString name = info.portName();
        const bool usb = info.hasVendorIdentifier() || name.contains(QLatin1String("USB")) ||
                         name.contains(QLatin1String("ACM"));
        devices.append({info.systemLocation(), usb});
    }
    return devices;
}

QStringList SystemPortFactory::orderedPaths(QList<SystemDevice> devices) {
    std::stable_sort(devices.begin(), devices.end(),
                     [](const SystemDevice& a, const SystemDevice& b) {
                         if (a.usb != b.usb)
                             return a.usb;
                         return a.path < b.path;
                     });
    QStringList paths;
    for (const SystemDevice& device : devices)
        paths.append(device.path);
    return paths;
}

SystemPortFactory::SystemPortFactory(EnvironmentLookup environment, DeviceLister devices)
    : environment_(std::move(environment)), devices_(std::move(devices)) {}

std::unique_ptr<SerialPort> SystemPortFactory::create() {
    // The port asks at every open, so a device plugged in after start is found. It keeps its own
    // copy of the mapping: the port may outlive this factory.
    return std::make_unique<QtSerialPortAdapter>(
        [mapping = *this](int n) { return mapping.deviceFor(n); });
}

QString SystemPortFactory::deviceFor(int commPort) const {
    if (commPort < 1)
        return {};
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(commPort);
#else
    if (environment_) {
        const QString named = environment_(QStringLiteral("TARNWELL_COM%1").arg(commPort));
        if (!named.isEmpty())
            return named;
    }
    const QStringList paths = devices_ ? orderedPaths(devices_()) : QStringList();
    return commPort <= paths.size() ? paths.at(commPort - 1) : QString();
#endif
}
