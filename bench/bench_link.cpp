// What polling the meter costs, beside floors measured in the same run on the same machine:
//   the main window polling the simulated meter at 4 Hz (link queue, live decode, every label)
//   vs a bare QSerialPort program doing the same exchange at 4 Hz ("E" 1 out, 0.2 s, read all)
//   and vs that bare program also showing the answer's values in a window of plain QLabels, as
//   many as the main window's first page shows
// Both talk to one metersim process at the real line speed; its own CPU is not counted. For each:
//   CPU     process CPU time per second of wall time (share of one core)
//   blocked time spent inside event handlers per tick (the event loop can serve nothing else
//           meanwhile), and the longest single handler seen
// Figure and floors run in turns (floor, window floor, figure, floor, ...); medians are reported.
#include "BenchSupport.h"
#include "Panel.h"
#include "Session.h"
#include "SystemPortFactory.h"
#include "UiServices.h"

#include <QApplication>
#include <QLabel>
#include <QElapsedTimer>
#include <QProcess>
#include <QSerialPort>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ctime>
#include <vector>

namespace {

constexpr int TurnMs = 4000;
constexpr int Turns = 3;

double cpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Times every event the application dispatches from its event loop (nested sends count with the
// event that caused them).
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        QElapsedTimer t;
        t.start();
        const bool handled = QApplication::notify(receiver, event);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        --depth_;
        busyMs += ms;
        longestMs = std::max(longestMs, ms);
        return handled;
    }
    void reset() {
        busyMs = 0;
        longestMs = 0;
    }
    double busyMs = 0;
    double longestMs = 0;

private:
    int depth_ = 0;
};

struct Turn {
    double cpuShare = 0;  // CPU ms per wall ms
    double blockedMs = 0; // handler time per tick
    double longestMs = 0; // longest single handler
    int ticks = 0;
    int answered = 0;
};

template <typename Setup> Turn measure(TimedApplication& app, Setup&& setup) {
    Turn turn;
    auto running = setup(turn); // starts polling; polling ends when `running` goes
    // The first ticks and the window's first paint are not counted.
    QTimer::singleShot(500, &app, [] { QApplication::exit(0); });
    QApplication::exec();
    turn.ticks = 0;
    turn.answered = 0;
    app.reset();
    const double cpu0 = cpuMs();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(TurnMs, &app,
                       [] { QApplication::exit(0); }); // quit() would close the windows
    QApplication::exec();
    turn.cpuShare = (cpuMs() - cpu0) / double(wall.elapsed());
    turn.blockedMs = app.busyMs / std::max(1, turn.ticks);
    turn.longestMs = app.longestMs;
    running.reset();
    return turn;
}

// The floor: a bare program with a serial port and two timers.
struct BarePoller {
    BarePoller(const QString& device, Turn& turn) : turn_(turn) {
        port_.setPortName(device);
        if (!port_.open(QIODevice::ReadWrite))
            std::fprintf(stderr, "floor: cannot open %s\n", qPrintable(device));
        port_.setBaudRate(19200);
        tick_.setInterval(250);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            if (waiting_)
                return;
            port_.readAll();
            port_.write(QByteArray("\x45\x01\0\0\0\0\0\0", 8));
            port_.flush();
            waiting_ = true;
            QTimer::singleShot(200, Qt::PreciseTimer, &port_, [this] {
                waiting_ = false;
                ++turn_.ticks;
                const QByteArray answer = port_.readAll();
                turn_.answered += answer.size() == 141;
                if (shown_ && answer.size() == 141)
                    shown_(answer);
            });
        });
        tick_.start();
    }
    QSerialPort port_;
    QTimer tick_;
    Turn& turn_;
    bool waiting_ = false;
    std::function<void(const QByteArray&)> shown_;
};

// The second floor: the bare exchange, its answer's values shown in plain labels.
struct BareWindowPoller : BarePoller {
    static constexpr int Values = 13; // the value labels of the main window's first page
    BareWindowPoller(const QString& device, Turn& turn) : BarePoller(device, turn) {
        window_.resize(640, 450);
        for (int i = 0; i < Values; ++i) {
            auto* label = new QLabel(&window_);
            label->setGeometry(20 + (i % 3) * 200, 20 + (i / 3) * 40, 180, 30);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            labels_.push_back(label);
        }
        window_.show();
        shown_ = [this](const QByteArray& answer) {
            for (int i = 0; i < Values; ++i) {
                float value = 0;
                std::memcpy(&value, answer.constData() + 8 + 4 * i, sizeof value);
                labels_[size_t(i)]->setText(QString::number(double(value), 'f', 1) +
                                            QStringLiteral(" V"));
            }
        };
    }
    QWidget window_;
    std::vector<QLabel*> labels_;
};

// The figure: the program's own main window on the program's own link.
struct PanelPoller {
    PanelPoller(const QString& device, Turn& turn)
        : ports(
              [device](const QString& name) {
                  return name == QLatin1String("TARNWELL_COM1") ? device : QString();
              },
              [] { return QList<SystemPortFactory::SystemDevice>(); }),
          session(ports.create(), ui), panel(session) {
        session.PortNumber = QStringLiteral(" 1");
        QObject::connect(&panel, &Panel::tickEnded, [&turn](bool ok) {
            ++turn.ticks;
            turn.answered += ok;
        });
        if (!panel.load())
            std::fprintf(stderr, "figure: cannot open %s\n", qPrintable(device));
        panel.show();
    }
    QuietUi ui;
    SystemPortFactory ports;
    Session session;
    Panel panel;
};

} // namespace

int main(int argc, char** argv) {
    TimedApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QProcess meter;
    const QString device = startMetersim(meter, QStringLiteral(METERSIM_PATH));
    if (device.isEmpty())
        return 1;
    std::printf("metersim on %s, paced at 19200 baud; %d turns of %d ms each\n", qPrintable(device),
                Turns, TurnMs);

    std::vector<double> floorCpu, figureCpu, floorBlocked, figureBlocked, floorLongest,
        figureLongest, windowCpu, windowBlocked;
    int floorTicks = 0, floorAnswered = 0, figureTicks = 0, figureAnswered = 0;
    for (int i = 0; i < Turns; ++i) {
        const Turn f =
            measure(app, [&](Turn& t) { return std::make_unique<BarePoller>(device, t); });
        const Turn w =
            measure(app, [&](Turn& t) { return std::make_unique<BareWindowPoller>(device, t); });
        windowCpu.push_back(w.cpuShare);
        windowBlocked.push_back(w.blockedMs);
        const Turn p =
            measure(app, [&](Turn& t) { return std::make_unique<PanelPoller>(device, t); });
        floorCpu.push_back(f.cpuShare);
        figureCpu.push_back(p.cpuShare);
        floorBlocked.push_back(f.blockedMs);
        figureBlocked.push_back(p.blockedMs);
        floorLongest.push_back(f.longestMs);
        figureLongest.push_back(p.longestMs);
        floorTicks += f.ticks;
        floorAnswered += f.answered;
        figureTicks += p.ticks;
        figureAnswered += p.answered;
    }

    const auto row = [](const char* what, double figure, double floor, const char* unit) {
        std::printf("%-40s %9.3f %-6s floor %9.3f %-6s ratio %6.2f\n", what, figure, unit, floor,
                    unit, floor > 0 ? figure / floor : 0.0);
    };
    std::printf("ticks answered: main window %d of %d, floor %d of %d\n", figureAnswered,
                figureTicks, floorAnswered, floorTicks);
    row("CPU at idle polling (share of a core)", 100 * median(figureCpu), 100 * median(floorCpu),
        "%");
    row("event loop blocked per tick", median(figureBlocked), median(floorBlocked), "ms");
    row("longest single handler", median(figureLongest), median(floorLongest), "ms");
    std::printf("beside the floor that also shows the values in plain labels:\n");
    row("CPU at idle polling (share of a core)", 100 * median(figureCpu), 100 * median(windowCpu),
        "%");
    row("event loop blocked per tick", median(figureBlocked), median(windowBlocked), "ms");

    meter.terminate();
    meter.waitForFinished(2000);
    return 0;
}
