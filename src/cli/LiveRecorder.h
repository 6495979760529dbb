#pragma once

#include "CliOptions.h"
#include "LiveReading.h"
#include "RowOutput.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class MeterLink;

// `tarnwell-cli live`: polls the meter four times a second as the program does and writes one row
// of the latest reading per interval, as CSV or as a RealTimeList file. The first row follows the
// first answer at once. Rows are written only from fresh readings: while the meter is silent,
// rows are skipped (and said so) instead of repeating old values as new ones.
class LiveRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr int PollMs = 250;
    // No answer for this long at the start: the meter is not there.
    static constexpr int FirstAnswerMs = 3000;
    // A reading older than this is not written as a row.
    static constexpr int FreshMs = 2000;

    using Message = std::function<void(const QString&)>;

    LiveRecorder(MeterLink& link, const CliCommand& command, Message message,
                 QObject* parent = nullptr);

    void start();
    // Ends after the rows written so far: each is complete in the output.
    void stop();
    int rowsWritten() const { return rows_; }

signals:
    void finished(CliExit code);

private:
    void poll();
    void answered(bool accepted);
    void writeRow();
    bool writeBytes(const QByteArray& bytes);
    void end(CliExit code, const QString& message = {});

    MeterLink& link_;
    CliCommand command_;
    Message message_;
    RowOutput output_;
    LiveReading reading_;
    QTimer pollTimer_;
    QTimer rowTimer_;
    QElapsedTimer sinceStart_;
    QElapsedTimer sinceAnswer_; // invalid until the first accepted answer
    bool polling_ = false;
    bool silentTold_ = false;
    bool ended_ = false;
    int rows_ = 0;
};
