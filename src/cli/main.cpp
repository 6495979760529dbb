// tarnwell-cli: the meter from a script, without a window.
#include "CliOptions.h"
#include "MeterCli.h"
#include "ReportCli.h"
#include "StopSignals.h"
#include "SystemPortFactory.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <memory>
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
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CliParse parsed = CliOptions::parse(arguments);
    // Only a report drawn as PDF needs Qt's painting, and then on no screen.
    const bool draws = parsed.ok() && ReportCli::draws(parsed.command);
    if (draws)
        ReportCli::useOffscreenPlatform();
    std::unique_ptr<QCoreApplication> app;
    if (draws)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnwell-cli"));

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parsed.ok()) {
        // One line a script's log can hold; the whole usage is one --help away.
        err << "tarnwell-cli: " << parsed.error << " (try tarnwell-cli --help)\n";
        return int(CliExit::Usage);
    }

    if (parsed.command.what == CliCommand::What::Report) {
        ReportCli report(parsed.command, out, err);
        QObject::connect(&report, &ReportCli::finished, app.get(), &QCoreApplication::exit);
        report.start();
        return app->exec();
    }

    SystemPortFactory ports;
    StopSignals stops;
    MeterCli cli(parsed.command, ports, out, err);
    QObject::connect(&stops, &StopSignals::stopRequested, &cli, &MeterCli::stop);
    QObject::connect(&cli, &MeterCli::finished, app.get(), &QCoreApplication::exit);
    cli.start();
    return app->exec();
}
