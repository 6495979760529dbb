#pragma once

#include "CliOptions.h"

#include <QObject>
#include <QTextStream>

// `tarnwell-cli report FILE`: the power quality report of a list data file, as a PDF or as JSON.
// It needs no meter. The PDF is drawn by Qt and QCustomPlot like the window's, on no screen at
// all: the program starts Qt's offscreen platform for it (unless QT_QPA_PLATFORM names another),
// so it runs on a machine without a display.
class ReportCli : public QObject {
    Q_OBJECT
public:
    ReportCli(CliCommand command, QTextStream& out, QTextStream& err, QObject* parent = nullptr);

    // Reads the file and writes the report; `finished` follows from the event loop.
    void start();

    // Whether the command draws (and so needs a QApplication rather than a QCoreApplication).
    static bool draws(const CliCommand& command);
    // Qt's offscreen platform, unless the environment asks for another one.
    static void useOffscreenPlatform();

signals:
    void finished(int exitCode);

private:
    void end(CliExit code, const QString& message = {});

    CliCommand command_;
    QTextStream& out_;
    QTextStream& err_;
    bool ended_ = false;
};
