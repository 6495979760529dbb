// What a full harmonic sweep costs, beside a floor measured in the same run:
//   the program's sweep (link queue, live decode, order check, the user's order put back)
//   vs a bare QSerialPort program doing the same 63 select-and-read exchanges: "E" 2 n, the
//   answer window, "E" 1, the answer window, read all
// Both talk to one metersim process paced at 19200 baud, on its harmonic page, with the same
// 200 ms answer window. Figure and floor run in turns (floor, figure, floor, ...); medians are
// reported. bench_spectrum [turns]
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

struct Turn {
    double ms = 0;
    int orders = 0; // orders received with their own number
};

// The floor: one port, one timer, the exchanges one after another from the event loop.
class BareSweep : public QObject {
public:
    explicit BareSweep(const QString& device) {
        port_.setPortName(device);
        if (!port_.open(QIODevice::ReadWrite))
            std::fprintf(stderr, "floor: cannot open %s\n", qPrintable(device));
        port_.setBaudRate(19200);
    }
    Turn run() {
        Turn turn;
        QElapsedTimer wall;
        wall.start();
        order_ = 0;
        next(turn);
        QCoreApplication::exec();
        turn.ms = double(wall.nsecsElapsed()) / 1e6;
        return turn;
    }

private:
    void next(Turn& turn) {
        if (++order_ > 63) {
            QCoreApplication::exit(0);
            return;
        }
        port_.readAll();
        port_.write(QByteArray("\x45\x02", 2) + char(order_) + QByteArray(5, '\0'));
        QTimer::singleShot(MeterLink::AnswerWindowMs, Qt::PreciseTimer, this, [this, &turn] {
            port_.readAll();
            port_.write(QByteArray("\x45\x01\0\0\0\0\0\0", 8));
            QTimer::singleShot(MeterLink::AnswerWindowMs, Qt::PreciseTimer, this, [this, &turn] {
                const QByteArray frame = port_.readAll();
                turn.orders += frame.size() >= 141 && frame.at(94) == char(order_);
                next(turn);
            });
        });
    }
    QSerialPort port_;
    int order_ = 0;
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
    std::printf("metersim on %s, paced at 19200 baud, on its harmonic page; %d turns, answer "
                "window %d ms\n",
                qPrintable(device), turns, MeterLink::AnswerWindowMs);

    std::vector<double> floorMs, figureMs;
    int floorOrders = 0, figureOrders = 0;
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
            if (!program.last.complete())
                std::fprintf(stderr, "figure: %s\n", qPrintable(program.last.message()));
        }
    }
    const double figure = median(figureMs);
    const double floor = median(floorMs);
    std::printf("orders received: sweep %d of %d, floor %d of %d\n", figureOrders, 63 * turns,
                floorOrders, 63 * turns);
    std::printf("%-40s %9.0f ms   floor %9.0f ms   ratio %5.3f (goal at most 1.2)\n",
                "full sweep of orders 1..63", figure, floor, floor > 0 ? figure / floor : 0.0);

    meter.closeWriteChannel();
    meter.terminate();
    meter.waitForFinished(2000);
    return 0;
}
