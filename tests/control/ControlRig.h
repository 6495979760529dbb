#pragma once

#include "ScriptedUiServices.h"
#include "Session.h"
#include "SimOnPty.h"

#include <QByteArray>
#include <QList>
#include <QWidget>
#include <memory>

// The real serial line to the simulator, with a note of every frame that went out on it.
class RecordingPort : public SerialPort {
public:
    explicit RecordingPort(std::unique_ptr<SerialPort> line) : line_(std::move(line)) {}

    OpenResult open(int commPort, const QString& settings, int handshaking) override {
        return line_->open(commPort, settings, handshaking);
    }
    void close() override { line_->close(); }
    bool isOpen() const override { return line_->isOpen(); }
    bool write(const QByteArray& bytes) override {
        written.append(bytes);
        return line_->write(bytes);
    }
    QByteArray readAll() override { return line_->readAll(); }
    QString deviceName() const override { return line_->deviceName(); }
    void setEvents(Events events) override { line_->setEvents(std::move(events)); }

    QList<QByteArray> written;

private:
    std::unique_ptr<SerialPort> line_;
};

// One run's state on the simulator's line, with a stand-in for the main window to place against.
struct ControlRig {
    ControlRig() {
        auto recording = std::make_unique<RecordingPort>(sim.portFor(1));
        port = recording.get();
        session = std::make_unique<Session>(std::move(recording), ui);
        opened = session->link.OpenPort(QStringLiteral(" 1"));
        mainWindow.setGeometry(150, 120, 640, 480);
        mainWindow.show(); // the main window is up before any other window loads
    }

    SimOnPty sim;
    ScriptedUiServices ui;
    RecordingPort* port = nullptr;
    std::unique_ptr<Session> session;
    QWidget mainWindow;
    bool opened = false;
};

inline QByteArray hexFrame(const char* hex) {
    return QByteArray::fromHex(hex);
}
