/*
 * Installs the process's stop handlers on construction and removes them on destruction. On Windows
 * a console control handler queues stopRequested through a global pointer. Elsewhere, a socket
 * pair carries one byte from the signal handler to a QSocketNotifier, whose slot emits the signal.
 */
#include "StopSignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_WIN
#include <QMetaObject>
#include <atomic>
#include <windows.h>
#else
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
#ifdef Q_OS_WIN
// It is atomic because the console handler reads it on a system thread while the main thread sets
// and clears it.
std::atomic<StopSignals*> watcher{nullptr};

// Runs on a thread of its own that the system starts; a queued call hands the stop to the
// event loop.
BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    if (StopSignals* w = watcher.load())
        QMetaObject::invokeMethod(w, "stopRequested", Qt::QueuedConnection);
    // TRUE reports the event as handled, so Ctrl-C and Ctrl-Break do not end the process by
    // default.
    return TRUE;
}
#else
int pipeEnds[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Nothing else is safe here; a full pipe already holds a pending stop.
    [[maybe_unused]] const auto written = ::write(pipeEnds[0], &byte, 1);
}
#endif
} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
#ifdef Q_OS_WIN
    watcher = this;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    // If the pair cannot be made, no handlers are installed, and SIGINT and SIGTERM keep their
    // default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pipeEnds) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Reads up to 16 bytes, so several signals that came close together are drained and
        // reported as one stop.
        [[maybe_unused]] const auto n = ::read(pipeEnds[1], bytes, sizeof bytes);
        emit stopRequested();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls the signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

StopSignals::~StopSignals() {
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    watcher = nullptr;
#else
    // The default actions are restored before the socket ends close, so a late signal cannot write
    // to a closed descriptor.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    delete notifier_;
    for (int& end : pipeEnds) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
#endif
}
