#pragma once

#include "SerialPort.h"

// A port with nothing on the other end, for windows and rules that never talk to the meter.
class NullPort : public SerialPort {
public:
    OpenResult open(int, const QString&, int) override { return OpenResult::Failed; }
    void close() override {}
    bool isOpen() const override { return false; }
    bool write(const QByteArray&) override { return false; }
    QByteArray readAll() override { return {}; }
    QString deviceName() const override { return QStringLiteral("none"); }
};
