#pragma once

#include "SerialPort.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <memory>

// A machine's serial ports as a script: which numbers exist and which of them another program
// holds. A real system cannot be made to show "held by another program" on demand.
struct PortScript {
    QSet<int> present;
    QSet<int> held;
    QMap<int, QString> devices;
    QList<int> opened;   // every successful open, in order
    QList<int> attempts; // every open tried, in order
};

class ScriptedPort : public SerialPort {
public:
    explicit ScriptedPort(PortScript& script) : script_(script) {}
    OpenResult open(int commPort, const QString&, int) override {
        script_.attempts.append(commPort);
        if (open_ != 0)
            return OpenResult::Failed; // the caller must close first
        if (!script_.present.contains(commPort))
            return OpenResult::Failed;
        if (script_.held.contains(commPort))
            return OpenResult::HeldByOther;
        open_ = commPort;
        script_.opened.append(commPort);
        return OpenResult::Opened;
    }
    void close() override { open_ = 0; }
    bool isOpen() const override { return open_ != 0; }
    bool write(const QByteArray&) override {
        ++writes;
        return open_ != 0;
    }
    QByteArray readAll() override { return {}; }
    QString deviceName() const override { return script_.devices.value(open_); }

    int writes = 0;

private:
    PortScript& script_;
    int open_ = 0;
};

class ScriptedPortFactory : public PortFactory {
public:
    explicit ScriptedPortFactory(PortScript& script) : script_(script) {}
    std::unique_ptr<SerialPort> create() override {
        auto port = std::make_unique<ScriptedPort>(script_);
        last = port.get();
        return port;
    }
    QString deviceFor(int commPort) const override { return script_.devices.value(commPort); }
    ScriptedPort* last = nullptr;

private:
    PortScript& script_;
};
