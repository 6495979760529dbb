// What a full harmonic sweep costs, beside two floors:
//   the program's sweep (link queue, select and its settle time, live frames read until their
//   141 bytes are in, the order check, the user's order put back)
//   vs a bare QSerialPort loop on the same line: "E" 2 n, "E" 1 at once, read until 141 bytes,
//   next order; no settle time, no check beyond the order byte
//   vs the wire itself: 63 x (8 + 8 + 141) bytes at 1920 bytes a second.
// Before the turns it measures the settle time the simulated meter needs: after a selection, how
// long before a live request gets a frame of the new order (every order tried at each delay).
// Both talk to one metersim process paced at 19200 baud, on its harmonic page. Figure and floor
// run in turns (floor, figure, floor, ...); medians are reported. bench_spectrum [turns]
#include "BenchSupport.h"
#include "HarmonicSweep.h"
#include "Session.h"
#include "SystemPortFactory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSerialPort>
#include <QTimer>
#include <cstdio>
#include <vector>

namespace {

constexpr int Orders = 63;
constexpr int FrameBytes = 141;
constexpr double WireFloorMs = Orders * (8 + 8 + FrameBytes) / 1920.0 * 1000;

struct Turn {
    double ms = 0;
    int orders = 0; // orders received with their own number
};

QByteArray selectFrame(int order) {
    return QByteArray("\x45\x02", 2) + char(order) + QByteArray(5, '\0');
}
const QByteArray LiveRequest("\x45\x01\0\0\0\0\0\0", 8);

// The bare loop: one port, the next exchange as soon as the last frame is in.
class BareSweep : public QObject {
public:
    explicit BareSweep(const QString& device) {
        port_.setPortName(device);
        if (!port_.open(QIODevice::ReadWrite))
            std::fprintf(stderr, "floor: cannot open %s\n", qPrintable(device));
        port_.setBaudRate(19200);
        connect(&port_, &QSerialPort::readyRead, this, [this] { take(); });
        // A frame lost for good would hold the loop: it moves on after a generous second.
        guard_.setSingleShot(true);
        connect(&guard_, &QTimer::timeout, this, [this] { next(); });
    }
    // Each order selected, then asked for after `settleMs`.
    Turn run(int settleMs = 0) {
        settleMs_ = settleMs;
        turn_ = Turn();
        order_ = 0;
        QElapsedTimer wall;
        wall.start();
        next();
        QCoreApplication::exec();
        turn_.ms = double(wall.nsecsElapsed()) / 1e6;
        return turn_;
    }

private:
    void next() {
        if (++order_ > Orders) {
            QCoreApplication::exit(0);
            return;
        }
        frame_.clear();
        port_.readAll();
        port_.write(selectFrame(order_));
        if (settleMs_ > 0) {
            QTimer::singleShot(settleMs_, Qt::PreciseTimer, this,
                               [this] { port_.write(LiveRequest); });
        } else {
            port_.write(LiveRequest);
        }
        guard_.start(1000);
    }
    void take() {
        frame_ += port_.readAll();
        if (frame_.size() < FrameBytes || order_ > Orders)
            return;
        guard_.stop();
        turn_.orders += frame_.at(94) == char(order_);
        next();
    }
    QSerialPort port_;
    QTimer guard_;
    QByteArray frame_;
    Turn turn_;
    int order_ = 0;
    int settleMs_ = 0;
};

// The figure: the program's own sweep on the program's own link.
struct ProgramSweep {
    explicit ProgramSweep(const QString& device)
        : ports(
              [device](const QString& name) {
                  return name == QLatin1String("TARNWELL_COM1") ? device : QString();
              },
              [] { return QList<SystemPortFactory::SystemDevice>(); }),
          session(ports.create(), ui), sweep(session) {
        if (!session.link.OpenPort(QStringLiteral(" 1")))
            std::fprintf(stderr, "figure: cannot open %s\n", qPrintable(device));
        QObject::connect(&sweep, &HarmonicSweep::finished, [this](const SweepOutcome& out) {
            last = out;
            QCoreApplication::exit(0);
        });
    }
    Turn run() {
        QElapsedTimer wall;
        wall.start();
        sweep.start();
        QCoreApplication::exec();
        return {double(wall.nsecsElapsed()) / 1e6, last.spectrum.received()};
    }
    QuietUi ui;
    SystemPortFactory ports;
    Session session;
    HarmonicSweep sweep;
    SweepOutcome last;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int turns = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 3;

    QProcess meter;
    const QString device = startMetersim(meter, QStringLiteral(METERSIM_PATH));
    if (device.isEmpty())
        return 1;
    meter.write("key 40\n"); // the MAG key: the harmonic page
    meter.waitForBytesWritten(1000);
    std::printf("metersim on %s, paced at 19200 baud, on its harmonic page; %d turns; answer "
                "window %d ms at most, settle time after a selection %d ms\n",
                qPrintable(device), turns, MeterLink::AnswerWindowMs,
                HarmonicSweep::SelectSettleMs);

    // The settle time the meter needs: the live request sent that long after the selection.
    std::printf("settle time measured (frames of the new order, of %d):", Orders);
    int needed = -1;
    for (int settle : {0, 2, 5, 10, 20}) {
        BareSweep bare(device);
        const Turn t = bare.run(settle);
        std::printf(" %d ms: %d;", settle, t.orders);
        if (needed < 0 && t.orders == Orders)
            needed = settle;
    }
    std::printf("\n  the simulated meter needs %s\n",
                needed < 0 ? "more than 20 ms" : qPrintable(QStringLiteral("%1 ms").arg(needed)));

    std::vector<double> floorMs, figureMs;
    int floorOrders = 0, figureOrders = 0, frames = 0;
    for (int i = 0; i < turns; ++i) {
        {
            BareSweep bare(device);
            const Turn t = bare.run();
            floorMs.push_back(t.ms);
            floorOrders += t.orders;
        }
        {
            ProgramSweep program(device);
            const Turn t = program.run();
            figureMs.push_back(t.ms);
            figureOrders += t.orders;
            frames += program.last.framesRead;
            if (!program.last.complete())
                std::fprintf(stderr, "figure: %s\n", qPrintable(program.last.message()));
        }
    }
    const double figure = median(figureMs);
    const double floor = median(floorMs);
    std::printf("orders received: sweep %d of %d (%d live frames read), floor %d of %d\n",
                figureOrders, Orders * turns, frames, floorOrders, Orders * turns);
    std::printf("%-40s %9.0f ms   bare loop %7.0f ms   ratio %5.3f\n", "full sweep of orders 1..63",
                figure, floor, floor > 0 ? figure / floor : 0.0);
    std::printf("%-40s %9.0f ms   wire      %7.0f ms   ratio %5.3f (goal at most 1.5)\n", "",
                figure, WireFloorMs, figure / WireFloorMs);

    meter.closeWriteChannel();
    meter.terminate();
    meter.waitForFinished(2000);
    return 0;
}
