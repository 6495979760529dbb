// metersim: a simulated meter on a pseudo-terminal. Prints the terminal's path and serves it
// until SIGTERM or SIGINT.
#include "MeterModel.h"
#include "PtyMeter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

struct FaultOption {
    MeterModel::Fault fault = MeterModel::Fault::None;
    int stallAfter = 0;
    bool ok = true;
};

FaultOption parseFault(const QString& text) {
    using F = MeterModel::Fault;
    if (text.startsWith(QLatin1String("stall="))) {
        bool ok = false;
        const int n = text.mid(6).toInt(&ok);
        return {F::Stall, n, ok && n >= 0};
    }
    static const QList<QPair<QString, F>> names = {
        {QStringLiteral("none"), F::None},   {QStringLiteral("silent"), F::Silent},
        {QStringLiteral("short"), F::Short}, {QStringLiteral("unmarked"), F::Unmarked},
        {QStringLiteral("noisy"), F::Noisy}, {QStringLiteral("slow"), F::Slow},
    };
    for (const auto& [name, fault] : names)
        if (text == name)
            return {fault, 0, true};
    return {F::None, 0, false};
}

bool readCount(const QCommandLineParser& parser, const QString& name, int max, int& out) {
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int n = parser.value(name).toInt(&ok);
    if (!ok || n < 0 || n > max)
        return false;
    out = n;
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    // Signals arrive through a descriptor, so they end the event loop like any other event and
    // the symlink is removed on the way out.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("metersim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated power meter on a pseudo-terminal. Prints the terminal's path."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("link"), QStringLiteral("Place a symlink to the terminal at <path>."),
         QStringLiteral("path")},
        {QStringLiteral("no-pacing"), QStringLiteral("Send answers at once, not at 19200 baud.")},
        {QStringLiteral("fault"),
         QStringLiteral("silent, short, unmarked, noisy, slow or stall=<bytes>."),
         QStringLiteral("fault")},
        {QStringLiteral("single-records"), QStringLiteral("Single records held (0..255)."),
         QStringLiteral("n")},
        {QStringLiteral("record-sets"), QStringLiteral("Record sets held (0..255)."),
         QStringLiteral("n")},
        {QStringLiteral("records-per-set"), QStringLiteral("Records in each set."),
         QStringLiteral("n")},
        {QStringLiteral("wiring"),
         QStringLiteral("0 1P2W, 1 1P3W, 2 3P3W2M, 3 3P3W3M, 4 3P4W (default)."),
         QStringLiteral("n")},
    });
    parser.process(app);

    QTextStream err(stderr);
    MeterModel model;
    int singles = model.singleRecordCount();
    int sets = model.recordSetCount();
    int perSet = model.recordsPerSet();
    int wiring = model.wiring();
    if (!readCount(parser, QStringLiteral("single-records"), 255, singles) ||
        !readCount(parser, QStringLiteral("record-sets"), 255, sets) ||
        !readCount(parser, QStringLiteral("records-per-set"), 100000, perSet) ||
        !readCount(parser, QStringLiteral("wiring"), 4, wiring)) {
        err << "metersim: a count or wiring is out of range\n";
        return 2;
    }
    model.setSingleRecordCount(singles);
    model.setRecordSetCount(sets);
    model.setRecordsPerSet(perSet);
    model.setWiring(std::uint8_t(wiring));
    if (parser.isSet(QStringLiteral("fault"))) {
        const FaultOption f = parseFault(parser.value(QStringLiteral("fault")));
        if (!f.ok) {
            err << "metersim: unknown fault " << parser.value(QStringLiteral("fault")) << "\n";
            return 2;
        }
        model.setFault(f.fault, f.stallAfter);
    }

    PtyMeter meter(model);
    meter.setPacing(!parser.isSet(QStringLiteral("no-pacing")));
    if (!meter.open()) {
        err << "metersim: cannot open a pseudo-terminal: " << meter.errorString() << "\n";
        return 1;
    }
    if (parser.isSet(QStringLiteral("link")) &&
        !meter.placeLink(parser.value(QStringLiteral("link")))) {
        err << "metersim: " << meter.errorString() << "\n";
        return 1;
    }

    const int signalFd = signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    QSocketNotifier onSignal(signalFd, QSocketNotifier::Read);
    QObject::connect(&onSignal, &QSocketNotifier::activated, &app, [&] {
        signalfd_siginfo info;
        while (::read(signalFd, &info, sizeof info) == sizeof info) {
        }
        app.quit();
    });

    std::printf("%s\n", qPrintable(meter.slavePath()));
    std::fflush(stdout);
    const int rc = app.exec();
    ::close(signalFd);
    return rc;
}
