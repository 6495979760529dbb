#pragma once

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

class MeterLink;

// Runs meter commands that a click asks for, in click order, as soon as the line is free.
//
// A click can arrive while another exchange waits for its answer (the waits pump events). The
// link refuses a command started then, which would silently drop the user's key press or clock
// set; here it waits instead until the exchange in progress has finished.
class WhenLineFree : public QObject {
    Q_OBJECT
public:
    explicit WhenLineFree(MeterLink& link, QObject* parent = nullptr);

    // Runs the command now if the line is free and nothing is waiting, else queues it.
    void run(std::function<void()> command);
    bool pending() const { return !queue_.empty(); }

    // For an owner that goes away: commands still waiting are sent, then this object deletes
    // itself (at once when nothing waits).
    void finishAndDelete();

private:
    void drain();

    MeterLink& link_;
    std::deque<std::function<void()>> queue_;
    QTimer retry_;
    bool draining_ = false;
    bool deleteWhenDone_ = false;
};
