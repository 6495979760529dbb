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
// set; here it waits instead until the exchange in progress has finished. There is one queue
// for the whole run (the Session's), so commands from different windows keep their click order
// and a command still goes out after the window that asked for it has closed.
class WhenLineFree : public QObject {
    Q_OBJECT
public:
    explicit WhenLineFree(MeterLink& link, QObject* parent = nullptr);

    // Runs the command now if the line is free and nothing is waiting, else queues it.
    void run(std::function<void()> command);
    bool pending() const { return !queue_.empty(); }

private:
    void drain();

    MeterLink& link_;
    std::deque<std::function<void()>> queue_;
    QTimer retry_;
    bool draining_ = false;
};
