/*
 * Builds the "COM  n" entries of the port list, turns an entry back into its port number, and
 * probes ports 1 to 16 by opening each with the meter's line settings and no handshaking. A probe
 * counts a port as present when it opens or when another program holds it, and closes any port it
 * opened at once. Because open does not reopen a port, a probe first closes a port object that is
 * already open.
 */
#include "ScanPorts.h"

#include "MeterLink.h"

namespace PortList {

QString entry(int commPort) {
    return QStringLiteral("COM  ") + QString::number(commPort);
}

QStringList allEntries() {
    QStringList entries;
    for (int n = FirstPort; n <= LastPort; ++n)
        entries.append(entry(n));
    return entries;
}

QString portNumberOf(const QString& entry) {
    // "COM  7" gives " 7" and "COM  12" gives "12"; the blank of the first is kept here.
    return entry.right(2);
}

int commPortOf(const QString& entry) {
    bool ok = false;
    // Trimming lets " 7" read as 7; a text that is not a number gives 0, which is below FirstPort.
    const int n = portNumberOf(entry).trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace PortList

bool ScanPort(SerialPort& port, int commPort) {
    if (port.isOpen())
        port.close();
    switch (port.open(commPort, QString::fromLatin1(MeterLink::LineSettings), 0)) {
    case SerialPort::OpenResult::Opened:
        port.close();
        return true;
    case SerialPort::OpenResult::HeldByOther:
        // Another program has it open: it exists, and may well be the meter's port once that
        // program lets it go.
        return true;
    case SerialPort::OpenResult::Failed:
        // Failed falls out of the switch to the false below.
        break;
    }
    return false;
}

QStringList ScanPorts(SerialPort& port, const std::function<void(int, int)>& progress) {
    QStringList found;
    for (int n = PortList::FirstPort; n <= PortList::LastPort; ++n) {
        if (progress)
            progress(n, PortList::LastPort);
        if (ScanPort(port, n))
            found.append(PortList::entry(n));
    }
    qCDebug(lcLink) << "port scan found" << found;
    return found;
}
