/*
 * Decides how the program starts from its arguments and environment, and gives the texts it
 * prints. choose() scans the arguments up to "--", returns at the first help or version flag, and
 * notes whether Qt's platform option was given. On Unix other than macOS it then returns NoDisplay
 * when no X11 or Wayland display is set and no platform was chosen. help(), version() and
 * noDisplay() give the text for each outcome.
 */
#include "StartOptions.h"

#include <QDir>

StartOptions::Action StartOptions::choose(const QStringList& arguments,
                                          const std::function<QString(const char*)>& env) {
    bool platformChosen = false;
    for (const QString& arg : arguments) {
        // Arguments after "--" are not options, so a "--help" placed there neither prints help nor
        // counts as a flag.
        if (arg == QLatin1String("--"))
            break;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            return Action::Help;
        if (arg == QLatin1String("--version"))
            return Action::Version;
        // Qt's own option, in either of the spellings it takes.
        if (arg == QLatin1String("-platform") || arg == QLatin1String("--platform") ||
            arg.startsWith(QLatin1String("-platform=")) ||
            arg.startsWith(QLatin1String("--platform=")))
            platformChosen = true;
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const bool display = !env("DISPLAY").isEmpty() || !env("WAYLAND_DISPLAY").isEmpty();
    // A -platform argument or QT_QPA_PLATFORM lets Qt start without a display (offscreen, for
    // example), so only when all of these are absent does the program stop.
    if (!display && !platformChosen && env("QT_QPA_PLATFORM").isEmpty())
        return Action::NoDisplay;
#else
    // Other systems always run, so env and platformChosen are read only on the branch above.
    Q_UNUSED(env);
    Q_UNUSED(platformChosen);
#endif
    return Action::Run;
}

// Both paths are shown with the system's separators, so on Windows they print with backslashes.
QString StartOptions::help(const QString& manual, const QString& recordings) {
    return QStringLiteral(
               "Usage: tarnwell [-platform NAME] [-style NAME]\n"
               "       tarnwell --help | --version\n"
               "\n"
               "The desktop companion of a portable three-phase power meter: live readings,\n"
               "recording, graphs, the meter's keys, clock and data logger, the harmonic\n"
               "spectrum and the power quality report. The first window asks for the meter's\n"
               "port; TARNWELL_COM<n> may name the device that \"COM n\" stands for.\n"
               "It needs a display; tarnwell-cli does the same work from a terminal.\n"
               "\n"
               "Options:\n"
               "  -h, --help       Prints this text and exits.\n"
               "  --version        Prints the program's name and version and exits.\n"
               "  -platform NAME   Qt's platform for the windows (xcb, wayland, offscreen).\n"
               "  -style NAME      Qt's widget style (Fusion, ...).\n"
               "\n"
               "User manual: %1\n"
               "Recordings:  %2\n"
               "\n"
               "Exit status: 0 closed or ended by SIGTERM or SIGINT, 1 no display or the port\n"
               "not opened.\n")
        .arg(QDir::toNativeSeparators(manual), QDir::toNativeSeparators(recordings));
}

QString StartOptions::version() {
    return QStringLiteral("tarnwell " TARNWELL_VERSION "\n");
}

QString StartOptions::noDisplay() {
    return QStringLiteral("tarnwell: no display to show its windows on (DISPLAY and "
                          "WAYLAND_DISPLAY are not set); start it in a desktop session, or use "
                          "tarnwell-cli\n");
}
