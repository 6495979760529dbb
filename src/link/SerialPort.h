#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

// What the transport needs of a serial port. The production port is QSerialPort; tests may put a
// scripted port in its place to show faults a real line cannot.
class SerialPort {
public:
    enum class OpenResult {
        Opened,
        HeldByOther, // the port exists but another program has it open
        Failed,      // no such port, or any other error
    };

    virtual ~SerialPort() = default;

    // Opens COM `commPort` with a settings text such as "19200,n,8,1" and a handshaking code
    // (0 = none). An open port is not reopened here; the caller closes it first.
    virtual OpenResult open(int commPort, const QString& settings, int handshaking) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Writes all bytes; false when the port is closed or the write failed.
    virtual bool write(const QByteArray& bytes) = 0;
    // Takes every byte waiting in the receive queue (possibly none).
    virtual QByteArray readAll() = 0;
    // The device the port was last opened on (or would be), for messages.
    virtual QString deviceName() const = 0;
    // Why the last open failed, for the user: one line without a final stop (see
    // PortOpenProblem). Empty after an open that worked, and from a port that cannot tell.
    virtual QString openProblem() const { return {}; }

    // Whom the port tells, from the event loop, that bytes have arrived and that the device failed
    // under way (a USB adapter pulled out). A port that cannot tell keeps the default: its bytes
    // are then found only when read, and a failure only when a write fails.
    struct Events {
        std::function<void()> bytesArrived;
        std::function<void()> failed;
    };
    virtual void setEvents(Events events) { (void)events; }
};

// Creates ports and tells which device a "COM n" entry stands for.
class PortFactory {
public:
    virtual ~PortFactory() = default;
    virtual std::unique_ptr<SerialPort> create() = 0;
    virtual QString deviceFor(int commPort) const = 0;

    // The devices of COM `first` to `last` as the system reports them now, in one look at the
    // system's port list (reading it is slow where many serial devices exist).
    virtual QMap<int, QString> devicesFor(int first, int last) const {
        QMap<int, QString> devices;
        for (int n = first; n <= last; ++n)
            devices.insert(n, deviceFor(n));
        return devices;
    }
    // A port that opens COM n on `devices`' entry for n, without asking the system again: for a
    // scan over a list just read.
    virtual std::unique_ptr<SerialPort> createFor(const QMap<int, QString>& devices) {
        Q_UNUSED(devices);
        return create();
    }
};
