#pragma once

#include "SimOnPty.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <functional>

// tarnwell-cli run as its own process against the simulator that the test serves on a pty.
// The test's event loop answers for the meter, so every wait here pumps it.
struct CliRun {
    QProcess process;
    QByteArray out;
    QByteArray err;

    // How standard output leaves the run: to the test, into a file (such as /dev/full), or
    // through a shell pipe into another command (`head -1`), whose output the test then reads;
    // the exit status is tarnwell-cli's own (pipefail).
    struct Output {
        QString file;
        QString pipeInto;
        // Runs in the child before tarnwell-cli starts (limits, signal dispositions).
        std::function<void()> inChild;
    };

    // "COM 1" stands for the simulator; no other device of the machine is visible.
    CliRun(SimOnPty& sim, const QStringList& arguments, const Output& output = {})
        : CliRun(sim.path(), arguments, output) {}
    // "COM 1" stands for `device`, such as a simulator that can be unplugged.
    CliRun(const QString& device, const QStringList& arguments, const Output& output = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : env.keys())
            if (name.startsWith(QLatin1String("TARNWELL_COM")))
                env.remove(name);
        env.insert(QStringLiteral("TARNWELL_COM1"), device);
        process.setProcessEnvironment(env);
        if (!output.file.isEmpty())
            process.setStandardOutputFile(output.file);
        if (output.inChild)
            process.setChildProcessModifier(output.inChild);
        if (output.pipeInto.isEmpty()) {
            process.start(QStringLiteral(TARNWELL_CLI_PATH), arguments);
            return;
        }
        const QString script =
            QStringLiteral("set -o pipefail; \"$0\" \"$@\" | %1").arg(output.pipeInto);
        process.start(QStringLiteral("bash"),
                      QStringList{QStringLiteral("-c"), script, QStringLiteral(TARNWELL_CLI_PATH)} +
                          arguments);
    }
    ~CliRun() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Pumps the event loop until the run ends; false when it did not within `ms`.
    bool finish(int ms = 15000) {
        const bool ended =
            QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ms);
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
        return ended && process.exitStatus() == QProcess::NormalExit;
    }
    int exitCode() const { return process.exitCode(); }
};
