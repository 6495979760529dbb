#pragma once

#include "SerialPort.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>

// A real port (usually the simulator's pty) with a record of every frame the program wrote on it.
// A test may also alter what arrives, for values the simulated meter never sends.
class TappedPort : public SerialPort {
public:
    TappedPort(std::unique_ptr<SerialPort> inner, QList<QByteArray>& written)
        : inner_(std::move(inner)), written_(written) {}
    OpenResult open(int commPort, const QString& settings, int handshaking) override {
        ++opens;
        return inner_->open(commPort, settings, handshaking);
    }
    QString openProblem() const override { return inner_->openProblem(); }
    void close() override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    bool write(const QByteArray& bytes) override {
        written_.append(bytes);
        return inner_->write(bytes);
    }
    QByteArray readAll() override {
        QByteArray received = inner_->readAll();
        if (alter)
            alter(received);
        return received;
    }
    QString deviceName() const override { return inner_->deviceName(); }
    void setEvents(Events events) override { inner_->setEvents(std::move(events)); }

    std::function<void(QByteArray&)> alter;
    int opens = 0; // open attempts

private:
    std::unique_ptr<SerialPort> inner_;
    QList<QByteArray>& written_;
};
