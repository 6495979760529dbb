// tarnwell-cli: the meter from a script, without a window.
#include "CliOptions.h"
#include "MeterCli.h"
#include "StopSignals.h"
#include "SystemPortFactory.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char* argv[]) {
#ifdef SIGPIPE
    // A reader that goes away (`| head`) makes a write fail with EPIPE instead of killing the
    // run, so a file being recorded beside it is closed after its last whole row.
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef Q_OS_WIN
    // Rows carry their own CR LF; a text-mode stdout would add a second CR.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnwell-cli"));

    QTextStream out(stdout);
    QTextStream err(stderr);
    const CliParse parsed = CliOptions::parse(app.arguments().mid(1));
    if (!parsed.ok()) {
        // One line a script's log can hold; the whole usage is one --help away.
        err << "tarnwell-cli: " << parsed.error << " (try tarnwell-cli --help)\n";
        return int(CliExit::Usage);
    }

    SystemPortFactory ports;
    StopSignals stops;
    MeterCli cli(parsed.command, ports, out, err);
    QObject::connect(&stops, &StopSignals::stopRequested, &cli, &MeterCli::stop);
    QObject::connect(&cli, &MeterCli::finished, &app, &QCoreApplication::exit);
    cli.start();
    return app.exec();
}
