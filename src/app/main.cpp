#include "AppFolders.h"
#include "FleetWindow.h"
#include "NoticeBar.h"
#include "Panel.h"
#include "PanelNavigator.h"
#include "PortFrm.h"
#include "ProgramIcon.h"
#include "ProgramName.h"
#include "QtUiServices.h"
#include "Session.h"
#include "StartOptions.h"
#include "StopSignals.h"
#include "SystemPortFactory.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <memory>

namespace {
// --help and --version need no display: they are answered before any window system is asked.
int answerWithoutWindows(StartOptions::Action action, int argc, char** argv) {
    if (action == StartOptions::Action::NoDisplay) {
        std::fputs(StartOptions::noDisplay().toLocal8Bit().constData(), stderr);
        return 1;
    }
    QCoreApplication core(argc, argv);
    ProgramName::apply();
    QString text = StartOptions::version();
    if (action == StartOptions::Action::Help) {
        const AppFolders folders = AppFolders::forThisProgram();
        text = StartOptions::help(folders.manualFile(),
                                  QDir(folders.dataDir).filePath(QStringLiteral("List")));
    }
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

// `tarnwell --fleet URL`: the Fleet window alone, no meter and no port window, for a control
// room PC. Ends when the window is closed.
int watchFleet(const QString& url) {
    PublishSettings::Texts texts;
    texts.url = url;
    PublishSettings broker;
    QString problem = url.isEmpty() || url.startsWith(QLatin1Char('-'))
                          ? QStringLiteral("--mqtt takes mqtt://HOST[:PORT]/PREFIX or "
                                           "mqtts://HOST[:PORT]/PREFIX")
                          : PublishSettings::parseBroker(texts, broker);
    if (!problem.isEmpty()) {
        problem.replace(QLatin1String("--mqtt "), QLatin1String("--fleet "));
        std::fprintf(stderr, "tarnwell: %s\n", qPrintable(problem));
        return 1;
    }
    FleetWindow window(broker);
    window.show();
    QApplication::setQuitOnLastWindowClosed(true);
    StopSignals stops;
    QObject::connect(&stops, &StopSignals::stopRequested, &window, &QWidget::close);
    return QApplication::exec();
}
} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const StartOptions::Action action = StartOptions::choose(
        arguments, [](const char* name) { return qEnvironmentVariable(name); });
    if (action != StartOptions::Action::Run)
        return answerWithoutWindows(action, argc, argv);

    QApplication app(argc, argv);
    ProgramName::apply();
    ProgramIcon::apply();
    if (const qsizetype at = QApplication::arguments().indexOf(QStringLiteral("--fleet")); at > 0)
        return watchFleet(QApplication::arguments().value(at + 1));
    // The main window decides when the program ends, not the last window to close.
    QApplication::setQuitOnLastWindowClosed(false);

    QtUiServices ui;
    SystemPortFactory ports;
    Session session(ports.create(), ui);
    std::unique_ptr<Panel> panel;

    auto* portWindow =
        new Port_frm(session.ui, session.PortNumber, ports, Port_frm::systemDeviceTool());
    portWindow->setAttribute(Qt::WA_DeleteOnClose);
    bool portChosen = false;
    QObject::connect(portWindow, &Port_frm::portChosen, [&] {
        portChosen = true;
        panel = std::make_unique<Panel>(session);
        new PanelNavigator(session, *panel); // the toolbar; owned by the panel
        QObject::connect(panel.get(), &Panel::closed, &app, [] {
            QApplication::closeAllWindows();
            QApplication::quit();
        });
        if (!panel->load()) {
            // The program ends once the user has read why.
            ui.afterMessages([] { QApplication::exit(1); });
            return;
        }
        panel->show();
        // Notices that came before the main window stood (rows recovered from an earlier run)
        // are shown from now on.
        ui.setNoticeBar(panel->notices());
    });
    // Closing the port window without OK ends the program too.
    QObject::connect(portWindow, &QObject::destroyed, &app, [&] {
        if (!portChosen)
            QApplication::quit();
    });
    portWindow->show();

    // SIGTERM (a logout, `kill`) or Ctrl-C in the terminal it was started from closes the windows
    // as the user would, so an open list keeps its rows and the program ends with status 0.
    StopSignals stops;
    QObject::connect(&stops, &StopSignals::stopRequested, &app, [&ui] {
        ui.dropWaitingMessages();
        QApplication::closeAllWindows();
    });
    const int result = QApplication::exec();
    panel.reset();
    return result;
}
