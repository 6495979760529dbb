/*
 * Maps "COM n" to a device. On Windows it is the name COMn; elsewhere it is the path named by
 * TARNWELL_COM<n> when that is set, else the nth path of the system's serial devices, USB ones
 * first. deviceFor reads the device list for one port. devicesFor reads it once for a whole range,
 * and createFor hands that map to a port, so a scan does not query the system for every port.
 * create gives a port that resolves its device at each open through its own copy of this factory.
 */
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
        // A device counts as USB when it reports a vendor id or its name contains USB or ACM, as
        // ttyUSB0 or ttyACM0 do.
        const bool usb = info.hasVendorIdentifier() || name.contains(QLatin1String("USB")) ||
                         name.contains(QLatin1String("ACM"));
        devices.append({info.systemLocation(), usb});
    }
    return devices;
}

QStringList SystemPortFactory::orderedPaths(QList<SystemDevice> devices) {
    // Example: ttyS0, ttyUSB1 and ttyUSB0 come out as ttyUSB0, ttyUSB1, ttyS0, so COM 1 is ttyUSB0
    // and COM 3 is ttyS0.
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

QString SystemPortFactory::namedByEnvironment(int commPort) const {
    // Without a lookup the environment step is skipped and the empty text sends the caller to the
    // device list.
    return environment_ ? environment_(QStringLiteral("TARNWELL_COM%1").arg(commPort)) : QString();
}

QString SystemPortFactory::deviceIn(int commPort, const QStringList& ordered) const {
    // Zero and negative numbers have no device on any platform.
    if (commPort < 1)
        return {};
#ifdef Q_OS_WIN
    Q_UNUSED(ordered);
    return QStringLiteral("COM%1").arg(commPort);
#else
    const QString named = namedByEnvironment(commPort);
    if (!named.isEmpty())
        return named;
    // COM n is entry n-1; with two devices, COM 3 and higher give an empty text.
    return commPort <= ordered.size() ? ordered.at(commPort - 1) : QString();
#endif
}

QString SystemPortFactory::deviceFor(int commPort) const {
#ifndef Q_OS_WIN
    // The system's list is read only when the environment does not name the device.
    if (commPort >= 1 && namedByEnvironment(commPort).isEmpty())
        return deviceIn(commPort, devices_ ? orderedPaths(devices_()) : QStringList());
#endif
    return deviceIn(commPort, {});
}

QMap<int, QString> SystemPortFactory::devicesFor(int first, int last) const {
    QStringList ordered;
#ifndef Q_OS_WIN
    if (devices_)
        ordered = orderedPaths(devices_());
#endif
    QMap<int, QString> devices;
    for (int n = first; n <= last; ++n)
        devices.insert(n, deviceIn(n, ordered));
    return devices;
}

std::unique_ptr<SerialPort> SystemPortFactory::createFor(const QMap<int, QString>& devices) {
    // A number missing from the map gives QMap::value's default, an empty text.
    return std::make_unique<QtSerialPortAdapter>([devices](int n) { return devices.value(n); });
}
