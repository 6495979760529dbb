#pragma once

#include "CommandFrame.h"
#include "SerialPort.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcLink)

// The only road to the meter: one serial port, one frame out, a fixed wait, whatever arrived in.
//
// Waits pump window events, so a click or a timer can run inside another exchange's wait. Such a
// nested meter operation is refused (the caller sees an empty answer) instead of being put on the
// wire in the middle of the exchange that is waiting.
class MeterLink {
public:
    static constexpr const char* LineSettings = "19200,n,8,1";
    static constexpr double AnswerWindowSeconds = 0.2;

    explicit MeterLink(std::unique_ptr<SerialPort> port);

    // Closes an open port, then opens COM <numeric value of portText>. False when it cannot, and
    // while an exchange waits (the line is not pulled from under it).
    bool OpenPort(const QString& portText, const QString& settings = LineSettings,
                  int handshaking = 0);
    // Writes one frame; opens the port first if it is closed. Failures are silent.
    void SendFrame(const CommandFrame& frame);
    // Replaces ReceiveBuffer with everything waiting. A closed port leaves it unchanged.
    void ReadAnswer();
    // Throws away everything waiting and empties ReceiveBuffer.
    void ReadInput();
    // SendFrame, DelaySeconds(0.2), ReadAnswer. False when refused because another exchange is
    // under way; ReceiveBuffer is then empty.
    bool Transact(const CommandFrame& frame);
    // Waits at least `seconds` on a monotonic clock while pumping events (always pumps once).
    static void DelaySeconds(double seconds);

    // True while an exchange or an exclusive section (a download) holds the line.
    bool busy() const { return busy_ > 0; }

    // Holds the line for a longer operation (a logger download): while it lives, every other
    // exchange is refused. Check `acquired()`: a section cannot start inside another exchange.
    class Exclusive {
    public:
        explicit Exclusive(MeterLink& link);
        ~Exclusive();
        Exclusive(const Exclusive&) = delete;
        Exclusive& operator=(const Exclusive&) = delete;
        bool acquired() const { return acquired_; }

    private:
        MeterLink& link_;
        bool acquired_;
    };
    // Operations for the holder of an Exclusive section; they bypass the busy check.
    void sendWithin(const CommandFrame& frame);
    QByteArray takeWaiting();

    SerialPort& port() { return *port_; }
    bool isOpen() const { return port_->isOpen(); }

    // The bytes of the last ReadAnswer or ReadInput; index k is the k-th byte received.
    QByteArray ReceiveBuffer;

private:
    void sendUnchecked(const CommandFrame& frame);
    std::unique_ptr<SerialPort> port_;
    int busy_ = 0;
    // Remembered from the last OpenPort, so that SendFrame can reopen a port that was closed.
    int lastPort_ = 0;
    QString lastSettings_;
    int lastHandshaking_ = 0;
};
