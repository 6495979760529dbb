#pragma once

#include "CliOptions.h"
#include "ReportBuilder.h"

#include <QObject>
#include <QTextStream>
#include <optional>

// `tarnwell-cli report FILE`: the power quality report of a list data file or of the program's own
// CSV, as a PDF or as JSON. The file is read row by row (ReportRowSource), so its memory stays
// that of a few rows plus the figures, however long the recording.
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
    // Qt's offscreen platform, unless the environment asks for another one; and a runtime folder
    // of the user's own where the session gives none.
    static void useOffscreenPlatform();

    static ReportChoices choices(const CliCommand& command);
    // The report of the file at `path`; nothing, with `error` set, when it cannot be read or
    // holds no record.
    static std::optional<ReportResult> read(const QString& path, const ReportChoices& choices,
                                            bool plots, QString& error);

signals:
    void finished(int exitCode);

private:
    void end(CliExit code, const QString& message = {});

    CliCommand command_;
    QTextStream& out_;
    QTextStream& err_;
    bool ended_ = false;
};
