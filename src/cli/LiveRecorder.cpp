#include "LiveRecorder.h"

#include "CsvWriter.h"
#include "ListFileWriter.h"
#include "LiveDecoder.h"
#include "MeterCommands.h"
#include "MeterLink.h"
#include "PanelRules.h"
#include "RecordingRow.h"

LiveRecorder::LiveRecorder(MeterLink& link, const CliCommand& command, Message message,
                           QObject* parent)
    : QObject(parent), link_(link), command_(command), message_(std::move(message)),
      output_(command.output) {
    pollTimer_.setInterval(PollMs);
    connect(&pollTimer_, &QTimer::timeout, this, &LiveRecorder::poll);
    rowTimer_.setTimerType(Qt::PreciseTimer);
    rowTimer_.setInterval(command_.intervalSeconds * 1000);
    connect(&rowTimer_, &QTimer::timeout, this, &LiveRecorder::writeRow);
    durationTimer_.setSingleShot(true);
    durationTimer_.setTimerType(Qt::PreciseTimer);
    connect(&durationTimer_, &QTimer::timeout, this,
            [this] { end(CliExit::Done, QStringLiteral("time is up: %1").arg(rowsText())); });
}

void LiveRecorder::start() {
    if (const QString problem = output_.precheck(); !problem.isEmpty()) {
        end(CliExit::NotWritten, problem);
        return;
    }
    sinceStart_.start();
    if (command_.durationSeconds > 0)
        durationTimer_.start(std::chrono::seconds(command_.durationSeconds));
    pollTimer_.start();
    poll();
}

void LiveRecorder::stop() {
    end(CliExit::Done, QStringLiteral("stopped: %1").arg(rowsText()));
}

QString LiveRecorder::rowsText() const {
    if (rows_ == 0)
        return QStringLiteral("no rows written");
    if (command_.count > 0)
        return QStringLiteral("%1 of %2 rows written").arg(rows_).arg(command_.count);
    return rows_ == 1 ? QStringLiteral("1 row written")
                      : QStringLiteral("%1 rows written").arg(rows_);
}

void LiveRecorder::poll() {
    // One poll at a time: a slow answer never piles requests up on the line.
    if (polling_ || ended_)
        return;
    polling_ = true;
    PollLiveAnswer(link_, reading_, this, [this](bool accepted) {
        polling_ = false;
        answered(accepted);
    });
}

void LiveRecorder::answered(bool accepted) {
    if (ended_)
        return;
    if (accepted) {
        const bool first = !answered_;
        answered_ = true;
        fresh_ = true;
        emit meterAnswered();
        if (silentTold_) {
            silentTold_ = false;
            message_(QStringLiteral("the meter answers again"));
        }
        if (first) {
            writeRow();
            if (!ended_)
                rowTimer_.start();
        }
        return;
    }
    if (!answered_ && sinceStart_.elapsed() >= FirstAnswerMs)
        end(CliExit::NoMeter,
            QStringLiteral("the meter does not answer on %1 (no live values within %2 s)")
                .arg(link_.port().deviceName())
                .arg(FirstAnswerMs / 1000));
}

void LiveRecorder::writeRow() {
    if (ended_)
        return;
    // The reading as it stands is the last answer's: written again with a new time, it would
    // pass for a measurement the meter never made.
    if (!fresh_) {
        if (!silentTold_) {
            silentTold_ = true;
            message_(QStringLiteral("the meter stopped answering; no rows until it answers again"));
        }
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray bytes;
    const QString wiring = PanelRules::wiringFor(reading_.WireType).wireText;
    if (command_.format == CliCommand::Format::Csv) {
        if (rows_ == 0)
            bytes += CsvWriter::line(CsvWriter::liveHeader());
        bytes += CsvWriter::line(CsvWriter::liveRow(now, wiring, reading_));
    } else {
        const QStringList cells = RecordingRow::build(float(rows_ + 1), reading_, now);
        if (rows_ == 0) {
            bytes += ListFileWriter::realTimeListTitle(wiring, cells[1], cells[2],
                                                       float(command_.intervalSeconds) * 1000);
            bytes += ListFileWriter::tableLine(RecordingRow::headerTexts());
        }
        bytes += ListFileWriter::tableLine(cells);
    }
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
    fresh_ = false;
    ++rows_;
    emit rowRecorded(now, reading_);
    if (command_.count > 0 && rows_ >= command_.count)
        end(CliExit::Done);
}

void LiveRecorder::end(CliExit code, const QString& message) {
    if (ended_)
        return;
    ended_ = true;
    pollTimer_.stop();
    rowTimer_.stop();
    durationTimer_.stop();
    output_.close();
    emit finished(code, message);
}
