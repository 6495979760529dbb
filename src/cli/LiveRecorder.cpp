/*
 * Records live meter readings as rows. A poll timer asks the session's poller for a reading every
 * PollMs, and each accepted answer marks the reading fresh. The first answer writes a row at once
 * and starts a row timer at the command's interval. Each tick writes only a fresh reading, as CSV
 * or as a list-file table, then clears the flag, so a silent meter yields no rows. end finishes
 * the run once, on the count, the duration, stop, a write failure, or no first answer within
 * FirstAnswerMs: it stops every timer, closes the output and emits finished.
 */
#include "LiveRecorder.h"

#include "CsvWriter.h"
#include "ListFileWriter.h"
#include "LivePoller.h"
#include "MeterLink.h"
#include "PanelRules.h"
#include "RecordingRow.h"
#include "Session.h"

LiveRecorder::LiveRecorder(Session& session, const CliCommand& command, Message message,
                           QObject* parent)
    : QObject(parent), session_(session), command_(command), message_(std::move(message)),
      output_(command.output) {
    connect(&session_.poller, &LivePoller::accepted, this, &LiveRecorder::accepted);
    connect(&session_.poller, &LivePoller::failed, this, &LiveRecorder::failed);
    pollTimer_.setInterval(PollMs);
    connect(&pollTimer_, &QTimer::timeout, this, &LiveRecorder::poll);
    // Precise timers keep the row interval and the duration close to the asked seconds instead of
    // the coarse default slack.
    rowTimer_.setTimerType(Qt::PreciseTimer);
    rowTimer_.setInterval(command_.intervalSeconds * 1000);
    connect(&rowTimer_, &QTimer::timeout, this, &LiveRecorder::writeRow);
    durationTimer_.setSingleShot(true);
    durationTimer_.setTimerType(Qt::PreciseTimer);
    connect(&durationTimer_, &QTimer::timeout, this,
            [this] { end(CliExit::Done, endText(QStringLiteral("time is up"))); });
}

void LiveRecorder::start() {
    // The output is checked before polling starts, so an unwritable file ends the run without
    // asking the meter for anything.
    if (const QString problem = output_.precheck(); !problem.isEmpty()) {
        end(CliExit::NotWritten, problem);
        return;
    }
    sinceStart_.start();
    // A duration of 0 never arms the timer: the run lasts until the count is reached, stop is
    // called or something fails.
    if (command_.durationSeconds > 0)
        durationTimer_.start(std::chrono::seconds(command_.durationSeconds));
    pollTimer_.start();
    // Polls at once instead of waiting for the first PollMs tick.
    poll();
}

void LiveRecorder::stop() {
    end(CliExit::Done, endText(QStringLiteral("stopped")));
}

int LiveRecorder::refusedFrames() const {
    return session_.poller.refusedFrames();
}

// "stopped: 12 rows written", and how many frames were refused when there were any.
QString LiveRecorder::endText(const QString& what) const {
    // An empty what gives the bare row count; the count-reached end uses this form.
    QString text = what.isEmpty() ? rowsText() : what + QStringLiteral(": ") + rowsText();
    if (const QString refused = refusedText(); !refused.isEmpty())
        text += QStringLiteral("; ") + refused;
    return text;
}

QString LiveRecorder::refusedText() const {
    const int refused = refusedFrames();
    if (refused == 0)
        return {};
    return refused == 1 ? QStringLiteral("1 frame refused for a wrong frame mark")
                        : QStringLiteral("%1 frames refused for a wrong frame mark").arg(refused);
}

QString LiveRecorder::rowsText() const {
    if (rows_ == 0)
        return QStringLiteral("no rows written");
    // With a count, "7 of 10 rows written" shows how far short a stopped run fell.
    if (command_.count > 0)
        return QStringLiteral("%1 of %2 rows written").arg(rows_).arg(command_.count);
    return rows_ == 1 ? QStringLiteral("1 row written")
                      : QStringLiteral("%1 rows written").arg(rows_);
}

void LiveRecorder::poll() {
    // One poll at a time: a slow answer never piles requests up on the line.
    if (!ended_)
        session_.poller.PollLiveReading();
}

void LiveRecorder::accepted() {
    if (ended_)
        return;
    // Only the first answer writes a row at once and starts the row timer; later answers just
    // refresh the reading for the next tick.
    const bool first = !answered_;
    answered_ = true;
    fresh_ = true;
    emit meterAnswered();
    // silentTold_ is set when a tick found no fresh reading; the recovery note is said once and
    // the flag cleared.
    if (silentTold_) {
        silentTold_ = false;
        message_(QStringLiteral("the meter answers again"));
    }
    if (first) {
        writeRow();
        // The first row can already end the run (a count of 1, or a write failure), so the row
        // timer starts only if it did not.
        if (!ended_)
            rowTimer_.start();
    }
}

void LiveRecorder::failed(LiveFailure why) {
    // A refused frame is remembered even after the first answer, so the silence note can name it
    // as the cause.
    if (why == LiveFailure::Refused)
        refusedSinceRow_ = true;
    // Failures end the run only before any answer and only after FirstAnswerMs have passed; after
    // the first answer a failure just leaves the reading stale.
    if (ended_ || answered_ || sinceStart_.elapsed() < FirstAnswerMs)
        return;
    QString reason = QStringLiteral("no live values within %1 s").arg(FirstAnswerMs / 1000);
    if (const QString refused = refusedText(); !refused.isEmpty())
        reason += QStringLiteral("; ") + refused;
    end(CliExit::NoMeter, QStringLiteral("the meter does not answer on %1 (%2)")
                              .arg(session_.link.port().deviceName(), reason));
}

void LiveRecorder::writeRow() {
    if (ended_)
        return;
    // The reading as it stands is the last answer's: written again with a new time, it would
    // pass for a measurement the meter never made.
    if (!fresh_) {
        // The silence note is given once per silent stretch, not on every tick.
        if (!silentTold_) {
            silentTold_ = true;
            message_(refusedSinceRow_
                         ? QStringLiteral("the meter's frames are refused for a wrong frame "
                                          "mark; no rows until it answers again")
                         : QStringLiteral("the meter stopped answering; no rows until it "
                                          "answers again"));
        }
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const LiveReading& reading = session_.liveReading;
    QByteArray bytes;
    const QString wiring = PanelRules::wiringFor(reading.WireType).wireText;
    if (command_.format == CliCommand::Format::Csv) {
        // The header goes only before the first row, in either format.
        if (rows_ == 0)
            bytes += CsvWriter::line(CsvWriter::liveHeader());
        bytes += CsvWriter::line(CsvWriter::liveRow(now, wiring, reading));
    } else {
        // rows_ + 1 numbers the rows from 1. The list title takes cells 1 and 2 of the first row
        // and the interval in milliseconds, so 5 s gives 5000.
        const QStringList cells = RecordingRow::build(float(rows_ + 1), reading, now);
        if (rows_ == 0) {
            bytes += ListFileWriter::realTimeListTitle(wiring, cells[1], cells[2],
                                                       float(command_.intervalSeconds) * 1000);
            bytes += ListFileWriter::tableLine(RecordingRow::headerTexts());
        }
        bytes += ListFileWriter::tableLine(cells);
    }
    // With localRows off nothing is written here, yet the row still counts and is emitted through
    // rowRecorded.
    if (command_.localRows && !output_.write(bytes)) {
        // A reader that has read enough (`| head`) ends the run as done, without a word.
        if (output_.readerGone())
            end(CliExit::Done);
        else
            end(CliExit::NotWritten,
                QStringLiteral("%1; the run ends, %2%3")
                    .arg(output_.error(), rowsText(),
                         rows_ > 0 && !output_.toStdout() ? QStringLiteral(" (kept in the file)")
                                                          : QString()));
        return;
    }
    // The reading is now used up: the next tick writes a row only after a new answer arrives.
    fresh_ = false;
    refusedSinceRow_ = false;
    ++rows_;
    emit rowRecorded(now, reading);
    // The count reached is the run's end as asked: a line only when frames were refused.
    if (command_.count > 0 && rows_ >= command_.count)
        end(CliExit::Done, refusedFrames() > 0 ? endText(QString()) : QString());
}

void LiveRecorder::end(CliExit code, const QString& message) {
    if (ended_)
        return;
    // ended_ is set first, so signals arriving during teardown are ignored, and a later end keeps
    // the first code and message.
    ended_ = true;
    pollTimer_.stop();
    rowTimer_.stop();
    durationTimer_.stop();
    output_.close();
    emit finished(code, message);
}
