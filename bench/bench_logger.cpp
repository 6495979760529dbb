// The data logger's two costs, each beside a floor measured in the same run:
//   - download throughput of a 255-record set from a metersim process paced at 19200 baud,
//     through the program's link and DataLogger, vs a bare QSerialPort program that writes the
//     same frame and reads until the whole text is in; both as received bytes per second
//     divided by the line's 1920 bytes per second;
//   - decoding that set into a shown DataListFrm (model filled, view attached) vs a bare loop
//     that cuts the same 31 fields out of the same bytes and drops their blanks.
#include "BenchSupport.h"
#include "DataLogger.h"
#include "LoggerAnswers.h"
#include "MeterModel.h"
#include "NullPort.h"
#include "RecordSetParser.h"
#include "RecordTableWindow.h"
#include "Session.h"
#include "SystemPortFactory.h"
#include "UiServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSerialPort>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Records = 255;
constexpr double LineBytesPerSecond = 1920.0;
constexpr int DecodeTurns = 101;

struct Transfer {
    qsizetype bytes = 0;
    double wholeS = 0;  // from the request to the last byte
    double onLineS = 0; // from the first byte to the last
    double rate() const { return onLineS > 0 ? double(bytes) / onLineS : 0; }
    double wholeRate() const { return wholeS > 0 ? double(bytes) / wholeS : 0; }
};

// The floor: a bare port, one frame out, read until the whole text is in.
Transfer bareDownload(const QString& device, qsizetype expected) {
    Transfer t;
    QSerialPort port(device);
    port.setBaudRate(19200);
    if (!port.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "floor: cannot open %s\n", qPrintable(device));
        return t;
    }
    QEventLoop loop; // the benchmark's own loop; the program never nests one
    QElapsedTimer clock;
    qint64 firstByteNs = -1;
    QByteArray text;
    QObject::connect(&port, &QSerialPort::readyRead, [&] {
        if (firstByteNs < 0)
            firstByteNs = clock.nsecsElapsed();
        text += port.readAll();
        if (text.size() >= expected)
            loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    clock.start();
    port.write(LoggerFrames::SetData(1).toByteArray());
    loop.exec();
    const double endS = double(clock.nsecsElapsed()) / 1e9;
    t.bytes = text.size();
    t.wholeS = endS;
    t.onLineS = endS - double(firstByteNs) / 1e9;
    return t;
}

// The figure: the program's link and DataLogger.
Transfer programDownload(const QString& device, qsizetype expected) {
    Transfer t;
    QuietUi ui;
    SystemPortFactory ports(
        [device](const QString& name) {
            return name == QLatin1String("TARNWELL_COM1") ? device : QString();
        },
        [] { return QList<SystemPortFactory::SystemDevice>(); });
    Session session(ports.create(), ui);
    if (!session.link.OpenPort(QStringLiteral(" 1"))) {
        std::fprintf(stderr, "figure: cannot open %s\n", qPrintable(device));
        return t;
    }
    DataLogger logger(session);
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 firstByteNs = -1;
    QObject::connect(&logger, &DataLogger::downloadProgress, [&](qsizetype got, qsizetype) {
        if (firstByteNs < 0 && got > 0)
            firstByteNs = clock.nsecsElapsed();
    });
    QObject::connect(&logger, &DataLogger::downloadEnded, [&](const DownloadOutcome& out) {
        t.bytes = out.received;
        if (!out.ok())
            std::fprintf(stderr, "figure: download ended %d\n", int(out.end));
        loop.quit();
    });
    clock.start();
    logger.DownloadRecordSet(1, Records);
    loop.exec();
    const double endS = double(clock.nsecsElapsed()) / 1e9;
    t.wholeS = endS;
    t.onLineS = endS - double(firstByteNs) / 1e9;
    Q_UNUSED(expected);
    return t;
}

// The floor of decoding: the same fields cut out of the same bytes, blanks dropped.
std::vector<std::string> bareDecode(const QByteArray& text, int records) {
    std::vector<std::string> cells;
    cells.reserve(std::size_t(records) * 36);
    for (int r = 0; r < records; ++r) {
        cells.push_back(std::to_string(r + 1));
        for (int f = 0; f < RecordSetParser::FieldCount; ++f) {
            const auto& field = RecordSetParser::fields()[f];
            const char* at = text.constData() + field.position - 1 + 270 * r;
            std::string cell;
            for (int k = 0; k < field.width; ++k)
                if (at[k] != ' ')
                    cell.push_back(at[k]);
            cells.push_back(std::move(cell));
        }
    }
    return cells;
}

void row(const char* what, double figure, double floor, const char* unit) {
    std::printf("%-44s %10.3f %-5s floor %10.3f %-5s ratio %6.3f\n", what, figure, unit, floor,
                unit, floor > 0 ? figure / floor : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const qsizetype expected = RecordSetHeaderBytes + LoggedRecordBytes * Records;

    // Decoding first: it needs no meter.
    {
        MeterModel model;
        model.setRecordSetCount(1);
        model.setRecordsPerSet(Records);
        const QByteArray text = model.recordSetText(1);
        QuietUi ui;
        Session session(std::make_unique<NullPort>(), ui);
        DataListFrm window(session);
        window.show();
        std::vector<double> figure, floor;
        std::size_t sink = 0;
        for (int turn = 0; turn < DecodeTurns; ++turn) {
            QElapsedTimer t;
            t.start();
            const auto cells = bareDecode(text, Records);
            floor.push_back(double(t.nsecsElapsed()) / 1e6);
            sink += cells.size();
            t.restart();
            window.setTable(RecordSetParser::ParseRecordSet(text, Records));
            figure.push_back(double(t.nsecsElapsed()) / 1e6);
            sink += std::size_t(window.recordCount());
        }
        std::printf("decoding a %d-record set (%lld bytes), median of %d turns (%zu)\n", Records,
                    qlonglong(text.size()), DecodeTurns, sink);
        const double ratio = median(figure) / median(floor);
        row("into DataListFrm vs a bare loop", median(figure), median(floor), "ms");
        std::printf("decode ratio %.2f (goal at most 3)\n\n", ratio);
    }

    QProcess meter;
    const QString device = startMetersim(
        meter, QStringLiteral(METERSIM_PATH),
        {QStringLiteral("--record-sets"), QStringLiteral("1"), QStringLiteral("--records-per-set"),
         QString::number(Records)});
    if (device.isEmpty())
        return 1;
    std::printf("downloading a %d-record set (%lld bytes) from metersim on %s at 19200 baud\n",
                Records, qlonglong(expected), qPrintable(device));
    const Transfer floor = bareDownload(device, expected);
    QThread::msleep(300);
    const Transfer figure = programDownload(device, expected);
    std::printf("bytes received: program %lld, floor %lld\n", qlonglong(figure.bytes),
                qlonglong(floor.bytes));
    row("bytes/s, first byte to last", figure.rate(), floor.rate(), "B/s");
    row("bytes/s, request to last byte", figure.wholeRate(), floor.wholeRate(), "B/s");
    std::printf("throughput / 1920 B/s: program %.3f (floor %.3f) first byte to last; "
                "program %.3f (floor %.3f) request to last byte (goal at least 0.97)\n",
                figure.rate() / LineBytesPerSecond, floor.rate() / LineBytesPerSecond,
                figure.wholeRate() / LineBytesPerSecond, floor.wholeRate() / LineBytesPerSecond);

    meter.terminate();
    meter.waitForFinished(2000);
    return 0;
}
