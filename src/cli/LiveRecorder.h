#pragma once

#include "CliOptions.h"
#include "LivePoller.h"
#include "LiveReading.h"
#include "RowOutput.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class Session;

// `tarnwell-cli live`: polls the meter four times a second as the program does and writes one row
// of the latest reading per interval, as CSV or as a RealTimeList file. The first row follows the
// first answer at once. A row is written only when the meter has answered since the last one:
// while it is silent, rows are skipped (and said so) instead of repeating old values as new ones.
// Frames refused for a wrong mark give no row either; how many there were is told at the end.
// The run ends after --count rows, after --duration seconds, on stop(), or quietly with status 0
// when the reader of standard output goes away.
class LiveRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr int PollMs = 250;
    // No answer for this long at the start: the meter is not there.
    static constexpr int FirstAnswerMs = 3000;

    using Message = std::function<void(const QString&)>;

    // Polls through the session's live poller on the session's link.
    LiveRecorder(Session& session, const CliCommand& command, Message message,
                 QObject* parent = nullptr);

    void start();
    // Ends after the rows written so far (each is complete in the output) and says how many.
    void stop();
    int rowsWritten() const { return rows_; }
    // Frames refused for a wrong mark since the run began.
    int refusedFrames() const;

signals:
    // A row was recorded (and written, when rows go to a file or standard output): what a
    // publisher sends on. The local write never waits for anything connected here.
    void rowRecorded(const QDateTime& at, const LiveReading& reading);
    // The meter answered a poll (four times a second while it is there).
    void meterAnswered();
    // `message` says why the run ended; with status Done it is a note (how many rows).
    void finished(CliExit code, const QString& message);

private:
    void poll();
    void accepted();
    void failed(LiveFailure why);
    void writeRow();
    bool writeBytes(const QByteArray& bytes);
    void end(CliExit code, const QString& message = {});
    QString rowsText() const;
    QString endText(const QString& what) const;
    QString refusedText() const;

    Session& session_;
    CliCommand command_;
    Message message_;
    RowOutput output_;
    QTimer pollTimer_;
    QTimer rowTimer_;
    QTimer durationTimer_;
    QElapsedTimer sinceStart_;
    bool answered_ = false; // the meter has answered at least once
    bool fresh_ = false;    // an answer has come since the last row
    bool silentTold_ = false;
    // A frame was refused since the last row: the gap is told as garbled frames, not as a
    // silent meter (a slow answer among them does not change that).
    bool refusedSinceRow_ = false;
    bool ended_ = false;
    int rows_ = 0;
};
