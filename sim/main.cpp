// metersim: a simulated meter on a pseudo-terminal. Prints the terminal's path and serves it
// until SIGTERM or SIGINT. Commands on stdin switch faults and state while it runs:
//   fault none|silent|short|unmarked|mismarked|noisy|slow|stall=N|pause=N,SECONDS   wiring 0..4
//   key <hex mask>
//   single-records N   record-sets N   records-per-set N   pacing on|off
//   harmonics mixed|drive|clean|polluted   harmonic ORDER VOLT% [CURRENT%]
//   hookup reversed=N|swapped=N,M|clamp-on=N,M|no-voltage=N|none   load usual|light-capacitive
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

// Parsed form of a fault word, shared by the command line and the stdin channel. When ok is false
// the text was not understood and none of the other fields may be applied. For Stall, stallAfter
// holds the byte count. For Pause, it holds the bytes before the pause and pauseMs holds the pause
// length.
struct FaultOption {
    MeterModel::Fault fault = MeterModel::Fault::None;
    int stallAfter = 0; // or, for a pause, the bytes before it
    int pauseMs = 0;
    bool ok = true;
};

// Tries the two forms that carry numbers first, then exact names. Anything else, including "stall"
// without "=", comes back with ok false. For example, "stall=40" gives Stall, 40, 0, true.
// "stall=-1" and "stall=abc" both give ok false, because of the sign check or because toInt fails.
FaultOption parseFault(const QString& text) {
    using F = MeterModel::Fault;
    if (text.startsWith(QLatin1String("stall="))) {
        bool ok = false;
        // mid(6) skips the six characters of "stall=" and leaves only the count.
        const int n = text.mid(6).toInt(&ok);
        return {F::Stall, n, 0, ok && n >= 0};
    }
    if (text.startsWith(QLatin1String("pause="))) {
        // pause=BYTES,SECONDS: the record set stops after BYTES bytes, then goes on.
        const QStringList parts = text.mid(6).split(u',');
        bool bytesOk = false, secondsOk = false;
        const int n = parts.value(0).toInt(&bytesOk);
        const double seconds = parts.value(1).toDouble(&secondsOk);
        // Exactly two parts are required, so "pause=1,2,3" is refused. Seconds are limited to
        // 0..3600, which keeps the millisecond value well within int.
        const bool ok =
            parts.size() == 2 && bytesOk && secondsOk && n >= 0 && seconds >= 0 && seconds <= 3600;
        // Rounds to the nearest millisecond: 2.5 s gives 2500 and 0.0004 s gives int(0.4 + 0.5) =
        // 0.
        return {F::Pause, n, int(seconds * 1000 + 0.5), ok};
    }
    // Built once, on the first call that gets this far. The match below is exact and
    // case-sensitive, so "Slow" is not a fault name.
    static const QList<QPair<QString, F>> names = {
        {QStringLiteral("none"), F::None},   {QStringLiteral("silent"), F::Silent},
        {QStringLiteral("short"), F::Short}, {QStringLiteral("unmarked"), F::Unmarked},
        {QStringLiteral("mismarked"), F::Mismarked}, {QStringLiteral("noisy"), F::Noisy},
        {QStringLiteral("slow"), F::Slow},
    };
    for (const auto& [name, fault] : names)
        if (text == name)
            return {fault, 0, 0, true};
    // An unknown name returns None with ok false, so callers report an error instead of clearing
    // the current fault.
    return {F::None, 0, 0, false};
}

// Pause goes through setPause with the byte count and milliseconds. Every other fault, None
// included, goes through setFault with stallAfter, which is nonzero only when parsed from
// "stall=".
void applyFault(MeterModel& model, const FaultOption& f) {
    if (f.fault == MeterModel::Fault::Pause)
        model.setPause(f.stallAfter, f.pauseMs);
    else
        model.setFault(f.fault, f.stallAfter);
}

// Hookup mistakes add up until "none" puts every lead and clamp right again.
QString hookupProblem(const QString& text, MeterModel& model) {
    // A default-constructed Hookup replaces the whole hookup, which drops every earlier mistake at
    // once.
    if (text == QLatin1String("none")) {
        model.setHookup(Hookup{});
        return {};
    }
    // Works on a copy of the current hookup, so each mistake adds to the ones before. The model is
    // set only after Hookup::add succeeds, so a bad text leaves the model as it was.
    Hookup hookup = model.hookup();
    if (!Hookup::add(text, hookup))
        return QStringLiteral("hookup takes reversed=N, swapped=N,M, clamp-on=N,M, no-voltage=N "
                              "(N, M phases 1..3) or none, not ") +
               text;
    model.setHookup(hookup);
    return {};
}

QString loadProblem(const QString& text, MeterModel& model) {
    // An empty result means the name is unknown. In that case the model keeps its loads.
    const auto loads = LoadModel::namedLoads(text);
    if (!loads)
        return QStringLiteral("load takes usual or light-capacitive, not ") + text;
    model.setLoads(*loads);
    return {};
}

// When the option is absent, out keeps the caller's default and the call still succeeds. A value
// that is not a number, is negative or is above max returns false and leaves out unchanged. For
// example, "--wiring 5" against max 4 is refused.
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

// One line of the control channel on stdin, e.g. "fault slow", "wiring 2", "key 800000".
// Returns an error text, empty when the line was understood.
QString control(const QString& line, MeterModel& model, PtyMeter& meter) {
    // simplified() trims and collapses runs of whitespace, so "  wiring   2 " becomes "wiring" and
    // "2". A blank line yields no words and is accepted silently.
    const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString& what = words.front();
    // value(1) is an empty string when there is no argument, and each branch then rejects it
    // through its own parsing.
    const QString arg = words.value(1);
    bool ok = false;
    // Commands with their own argument forms are handled first. Everything else falls through to
    // the shared numeric parse further down.
    if (what == QLatin1String("fault")) {
        const FaultOption f = parseFault(arg);
        if (!f.ok)
            return QStringLiteral("unknown fault ") + arg;
        applyFault(model, f);
        return {};
    }
    if (what == QLatin1String("hookup"))
        return hookupProblem(arg, model);
    if (what == QLatin1String("load"))
        return loadProblem(arg, model);
    if (what == QLatin1String("pacing")) {
        if (arg != QLatin1String("on") && arg != QLatin1String("off"))
            return QStringLiteral("pacing on or off");
        meter.setPacing(arg == QLatin1String("on"));
        return {};
    }
    if (what == QLatin1String("key")) {
        // Parsed in base 16, so "800000" is 0x800000. Anything above 0xFFFFFF, the 24-bit mask
        // range, is refused.
        const uint mask = arg.toUInt(&ok, 16);
        if (!ok || mask > 0xFFFFFF)
            return QStringLiteral("key takes a hexadecimal mask up to FFFFFF");
        model.pressKeys(mask, 0);
        return {};
    }
    if (what == QLatin1String("harmonics")) {
        // An empty result means an unknown profile name. The error then lists every name the
        // profile knows.
        const auto profile = HarmonicProfile::named(arg);
        if (!profile)
            return QStringLiteral("harmonics takes one of ") + HarmonicProfile::names().join(u' ');
        model.setHarmonics(*profile);
        return {};
    }
    if (what == QLatin1String("harmonic")) {
        // The current keeps its share unless one is given.
        HarmonicProfile profile = model.harmonics();
        // Only the given order changes. ampsOk starts true, so a command without a current is
        // valid and keeps the order's present current share. For example, "harmonic 5 3.2" sets
        // order 5 to 3.2 % voltage and leaves its current as it was. setOrder does the range
        // checks, and on refusal the model keeps its profile.
        const int order = arg.toInt(&ok);
        bool voltsOk = false, ampsOk = true;
        const double volts = words.value(2).toDouble(&voltsOk);
        const double amps =
            words.size() > 3 ? words.value(3).toDouble(&ampsOk) : profile.currentPercent(order);
        if (!ok || !voltsOk || !ampsOk || !profile.setOrder(order, volts, amps))
            return QStringLiteral("harmonic takes an order 2..63, its voltage in % of the "
                                  "fundamental and, if wanted, its current in %");
        model.setHarmonics(profile);
        return {};
    }
    // The remaining commands all take one non-negative integer, parsed once here. An unknown word
    // with no number, such as "foo", is reported as "foo needs a number". With a number, such as
    // "foo 3", it reaches the final else.
    const int n = arg.toInt(&ok);
    if (!ok || n < 0)
        return QStringLiteral("%1 needs a number").arg(what);
    // Each command has its own upper bound. A value over that bound, such as "wiring 7", falls
    // into the final else and is reported as an unknown command or value.
    if (what == QLatin1String("wiring") && n <= 4)
        model.setWiring(std::uint8_t(n));
    else if (what == QLatin1String("single-records") && n <= 255)
        model.setSingleRecordCount(n);
    else if (what == QLatin1String("record-sets") && n <= 255)
        model.setRecordSetCount(n);
    else if (what == QLatin1String("records-per-set") && n <= MeterModel::MaxRecordsPerSet)
        model.setRecordsPerSet(n);
    else
        return QStringLiteral("unknown command or value: ") + line.simplified();
    return {};
}

} // namespace

int main(int argc, char* argv[]) {
    // Signals arrive through a descriptor, so they end the event loop like any other event and
    // the symlink is removed on the way out.
    sigset_t stopSignals;
    // signalfd only receives signals that are blocked. The mask is set before QCoreApplication
    // exists, so any thread created afterwards inherits it. SIGHUP ends the run the same way as
    // the two signals named above.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("metersim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNWELL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated power meter on a pseudo-terminal. Prints the terminal's path.\n"
        "Commands on stdin while it runs: fault <name>, wiring <n>, key <hex mask>,\n"
        "single-records <n>, record-sets <n>, records-per-set <n>, pacing on|off,\n"
        "harmonics mixed|drive|clean|polluted, harmonic <order> <volt %> [<current %>],\n"
        "hookup reversed=<n>|swapped=<n>,<m>|clamp-on=<n>,<m>|no-voltage=<n>|none,\n"
        "load usual|light-capacitive."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("link"), QStringLiteral("Place a symlink to the terminal at <path>."),
         QStringLiteral("path")},
        {QStringLiteral("no-pacing"), QStringLiteral("Send answers at once, not at 19200 baud.")},
        {QStringLiteral("fault"),
         QStringLiteral("silent, short, unmarked, mismarked (one frame mark wrong), noisy, "
                        "slow, stall=<bytes> or pause=<bytes>,<seconds>."),
         QStringLiteral("fault")},
        {QStringLiteral("single-records"), QStringLiteral("Single records held (0..255)."),
         QStringLiteral("n")},
        {QStringLiteral("record-sets"), QStringLiteral("Record sets held (0..255)."),
         QStringLiteral("n")},
        {QStringLiteral("records-per-set"), QStringLiteral("Records in each set (0..100000)."),
         QStringLiteral("n")},
        {QStringLiteral("wiring"),
         QStringLiteral("0 1P2W, 1 1P3W, 2 3P3W2M, 3 3P3W3M, 4 3P4W (default)."),
         QStringLiteral("n")},
        {QStringLiteral("hookup"),
         QStringLiteral("A hookup mistake: reversed=<n> (phase n's clamp the wrong way round), "
                        "swapped=<n>,<m> (two clamps on each other's phase), clamp-on=<n>,<m> "
                        "(phase n's clamp on phase m), no-voltage=<n> (phase n's voltage lead "
                        "off). May be given more than once."),
         QStringLiteral("mistake")},
        {QStringLiteral("load"),
         QStringLiteral("usual (default) or light-capacitive (about 1 A, leading, on each "
                        "phase)."),
         QStringLiteral("load")},
    });
    // process() prints and exits for --help and --version, and exits with an error on an unknown
    // option, before any model setting is touched.
    parser.process(app);

    QTextStream err(stderr);
    MeterModel model;
    // Start values come from the model itself, so an absent option writes back the model's own
    // value in the setters below.
    int singles = model.singleRecordCount();
    int sets = model.recordSetCount();
    int perSet = model.recordsPerSet();
    int wiring = model.wiring();
    // The first bad option stops the checks. Option errors exit with 2, while failures of the
    // system further down exit with 1.
    if (!readCount(parser, QStringLiteral("single-records"), 255, singles) ||
        !readCount(parser, QStringLiteral("record-sets"), 255, sets) ||
        !readCount(parser, QStringLiteral("records-per-set"), MeterModel::MaxRecordsPerSet,
                   perSet) ||
        !readCount(parser, QStringLiteral("wiring"), 4, wiring)) {
        err << "metersim: a count or wiring is out of range\n";
        return 2;
    }
    model.setSingleRecordCount(singles);
    model.setRecordSetCount(sets);
    model.setRecordsPerSet(perSet);
    model.setWiring(std::uint8_t(wiring));
    // The fault, hookup and load are all applied before the terminal opens, so the first frame
    // read is already answered from the configured state.
    if (parser.isSet(QStringLiteral("fault"))) {
        const FaultOption f = parseFault(parser.value(QStringLiteral("fault")));
        if (!f.ok) {
            err << "metersim: unknown fault " << parser.value(QStringLiteral("fault")) << "\n";
            return 2;
        }
        applyFault(model, f);
    }

    // values() returns each --hookup in the order given, so the mistakes accumulate. A "none"
    // among them clears the ones before it.
    for (const QString& mistake : parser.values(QStringLiteral("hookup")))
        if (const QString problem = hookupProblem(mistake, model); !problem.isEmpty()) {
            err << "metersim: " << problem << "\n";
            return 2;
        }
    if (parser.isSet(QStringLiteral("load")))
        if (const QString problem = loadProblem(parser.value(QStringLiteral("load")), model);
            !problem.isEmpty()) {
            err << "metersim: " << problem << "\n";
            return 2;
        }

    // The meter keeps a reference to model. model is declared first, so it is destroyed after the
    // meter.
    PtyMeter meter(model);
    meter.setPacing(!parser.isSet(QStringLiteral("no-pacing")));
    if (!meter.open()) {
        err << "metersim: cannot open a pseudo-terminal: " << meter.errorString() << "\n";
        return 1;
    }
    // The link is placed only after open() succeeds, because it points at the slave path that
    // open() provides.
    if (parser.isSet(QStringLiteral("link")) &&
        !meter.placeLink(parser.value(QStringLiteral("link")))) {
        err << "metersim: " << meter.errorString() << "\n";
        return 1;
    }

    // Passing -1 creates a new descriptor. SFD_NONBLOCK lets the drain loop below stop once
    // nothing is pending instead of blocking the event loop.
    const int signalFd = signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    QSocketNotifier onSignal(signalFd, QSocketNotifier::Read);
    QObject::connect(&onSignal, &QSocketNotifier::activated, &app, [&] {
        signalfd_siginfo info;
        // Reads every pending record, so signals already handled do not trigger the notifier
        // again. Any of the three signals quits.
        while (::read(signalFd, &info, sizeof info) == sizeof info) {
        }
        // quit() makes exec() return, so the stack objects are destroyed normally, the meter among
        // them.
        app.quit();
    });

    // Run-time switches, one command a line on stdin. A closed or empty stdin (a background
    // run) just turns the channel off.
    QSocketNotifier onInput(STDIN_FILENO, QSocketNotifier::Read);
    // Holds a partial line between reads, because one read may end in mid-line or carry several
    // lines. For example, "fault sl" followed by "ow\nwiring 2\n" runs "fault slow" and then
    // "wiring 2".
    QByteArray inputLine;
    QObject::connect(&onInput, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // 0 is end of file and a negative value is an error. Disabling the notifier stops it
        // firing on a descriptor that would stay readable. A trailing line without a newline is
        // never run.
        if (n <= 0) {
            onInput.setEnabled(false);
            return;
        }
        inputLine.append(buffer, int(n));
        qsizetype end;
        while ((end = inputLine.indexOf('\n')) >= 0) {
            const QString error =
                control(QString::fromLocal8Bit(inputLine.left(end)), model, meter);
            // The newline goes along with the line. Errors are flushed at once because err
            // buffers.
            inputLine.remove(0, end + 1);
            if (!error.isEmpty()) {
                err << "metersim: " << error << "\n";
                err.flush();
            }
        }
    });

    // The path goes out only after the link and both notifiers are in place. It is the only text
    // on stdout, so a reader can take its first line as the path.
    std::printf("%s\n", qPrintable(meter.slavePath()));
    std::fflush(stdout);
    // The signal descriptor stays open for the whole loop and is closed only after exec() returns.
    const int rc = app.exec();
    ::close(signalFd);
    return rc;
}
