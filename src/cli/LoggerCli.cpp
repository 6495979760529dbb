/*
 * Runs one logger command against the meter and reports its end through finished. start() first
 * checks the output target for the commands that write rows, then reads the single-record and
 * record-set counts into the session, and only then branches to list, download, clear or single.
 * Each branch ends through end(), which is guarded by ended_ so that only the first end counts. A
 * download's result comes back through the logger's downloadEnded signal. When the link is not
 * idle at the end, end() checks it every 50 ms and emits finished once it is quiet or QuietWaitMs
 * has passed.
 */
#include "LoggerCli.h"

#include "CliCsv.h"
#include "CsvWriter.h"
#include "ListFileWriter.h"
#include "ListHeader.h"
#include "LoggerAnswers.h"
#include "RowOutput.h"
#include "Session.h"

#include <QDateTime>
#include <QTimer>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
// The Windows runtime names are mapped so that the terminal check for the progress display
// compiles on both platforms.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

// logger_ is built on the same session whose link the direct reads below use.
LoggerCli::LoggerCli(Session& session, const CliCommand& command, QTextStream& out, Message message,
                     QObject* parent)
    : QObject(parent), session_(session), command_(command), out_(out),
      message_(std::move(message)), logger_(session) {
    // Connected once here, not in download(), so every download the logger ends reaches
    // downloadEnded.
    connect(&logger_, &DataLogger::downloadEnded, this, &LoggerCli::downloadEnded);
}

void LoggerCli::start() {
    using What = CliCommand::What;
    // List and clear write no rows, so only the other commands have their output target checked. A
    // target that cannot be written ends the run with NotWritten before anything is sent to the
    // meter.
    if (command_.what != What::LoggerList && command_.what != What::LoggerClear) {
        if (const QString problem = RowOutput(command_.output).precheck(); !problem.isEmpty()) {
            end(CliExit::NotWritten, problem);
            return;
        }
    }
    // Every command waits for the counts. They prove the meter answers, and they give the bounds
    // against which download and single check the number asked for.
    readCounts([this] {
        switch (command_.what) {
        case What::LoggerList:
            list();
            break;
        case What::LoggerDownload:
            download();
            break;
        case What::LoggerClear:
            clear();
            break;
        // Any other command is taken as a single-record read.
        default:
            single();
            break;
        }
    });
}

void LoggerCli::stop() {
    // A second Ctrl-C does not wait for the line any longer.
    if (ended_) {
        if (quietWait_.isActive()) {
            quietWait_.stop();
            emit finished(endCode_, endMessage_);
        }
        return;
    }
    // During a download a stop becomes a cancel. The run then ends in downloadEnded, which sees
    // stopping_ and writes the whole records received.
    if (logger_.downloading()) {
        stopping_ = true;
        logger_.cancelDownload();
        return;
    }
    using What = CliCommand::What;
    const What what = command_.what;
    // Nothing was written. List and clear report this as NoMeter, and the commands that write a
    // file report it as NotWritten.
    end(what == What::LoggerList || what == What::LoggerClear ? CliExit::NoMeter
                                                              : CliExit::NotWritten,
        QStringLiteral("stopped; nothing written"));
}

void LoggerCli::readCounts(std::function<void()> next) {
    // Read here rather than through the logger's own step, which keeps the old counts when the
    // meter is silent: a silent meter must not read as an empty logger.
    session_.link.Transact(
        LoggerFrames::Counts(), this, [this, next = std::move(next)](const ExchangeResult& r) {
            const LoggerCounts c = LoggerAnswers::counts(r.answer);
            // A failed exchange, or an answer missing either count, ends the run. The session's
            // counts are then left as they were.
            if (!r.ok() || !c.singleRecords || !c.recordSets) {
                end(CliExit::NoMeter, QStringLiteral("the meter does not answer the logger's "
                                                     "count read"));
                return;
            }
            session_.SingleRecordCount = *c.singleRecords;
            session_.RecordSetCount = *c.recordSets;
            next();
        });
}

// The listing arrives as signals: the memory size read, one setListed per set, then listingEnded,
// where the whole result is judged.
void LoggerCli::list() {
    connect(&logger_, &DataLogger::memorySizeRead, this,
            [this](const QString& size, const QString&) { memoryRead_ = !size.isEmpty(); });
    connect(&logger_, &DataLogger::setListed, this,
            [this](const ListedSet& set, int) { sets_.append(set); });
    connect(&logger_, &DataLogger::listingEnded, this, [this] {
        // An empty memory size text counts as no answer, so nothing is printed at all.
        if (!memoryRead_) {
            end(CliExit::NoMeter, QStringLiteral("the meter does not answer the memory size read"));
            return;
        }
        if (command_.format == CliCommand::Format::Csv)
            printSetsCsv();
        else
            printSetsText();
        // Sets whose length the meter did not tell are still printed, as "?" or an empty cell. The
        // run then ends NoMeter with their number, e.g. two such sets give "did not tell the
        // length of 2 set(s)".
        QList<int> untold;
        for (const ListedSet& set : sets_)
            if (!set.byteSize)
                untold << set.number;
        if (!untold.isEmpty()) {
            end(CliExit::NoMeter, QStringLiteral("the meter did not tell the length of %1 set(s)")
                                      .arg(untold.size()));
            return;
        }
        end(CliExit::Done);
    });
    logger_.ListRecordSets();
}

void LoggerCli::printSetsText() {
    out_ << "Memory size: " << logger_.MemorySizeText << '\n'
         << "Memory remaining: " << logger_.MemoryRemainText << '\n'
         << "Single records: " << session_.SingleRecordCount << '\n'
         << "Record sets: " << session_.RecordSetCount << '\n';
    // The column header is printed only when there is at least one set.
    if (!sets_.isEmpty())
        out_ << "Set\tStart\tRecords\n";
    for (const ListedSet& set : sets_)
        out_ << set.number << '\t' << set.dateTime << '\t'
             << (set.byteSize ? set.recordsText() : QStringLiteral("?")) << '\n';
}

void LoggerCli::printSetsCsv() {
    // The sets alone, one row each, for a script; the counts and the memory are in the text form.
    QByteArray bytes = CsvWriter::line(
        {QStringLiteral("Set"), QStringLiteral("Start"), QStringLiteral("Records")});
    for (const ListedSet& set : sets_) {
        // A start that does not read as a time is written as the meter sent it, so a script still
        // gets the raw text.
        const QDateTime start = ListHeader::startIn(set.dateTime).at;
        bytes += CsvWriter::line({QString::number(set.number),
                                  start.isValid() ? CsvWriter::isoTime(start) : set.dateTime,
                                  set.byteSize ? set.recordsText() : QString()});
    }
    out_ << QString::fromUtf8(bytes);
}

void LoggerCli::clear() {
    using Clear = CliCommand::Clear;
    const bool sets = command_.clear == Clear::Sets;
    // The count read by start() decides. When it is zero, no clear is sent and the run ends Done.
    const int held = sets ? session_.RecordSetCount : session_.SingleRecordCount;
    const QString what =
        sets ? QStringLiteral("record set(s)") : QStringLiteral("single record(s)");
    if (held == 0) {
        out_ << QStringLiteral("the meter holds no %1; nothing to clear")
                    .arg(sets ? QStringLiteral("record sets") : QStringLiteral("single records"))
             << '\n';
        end(CliExit::Done);
        return;
    }
    if (sets)
        logger_.ClearMultipleRecordsData();
    else
        logger_.ClearSingleRecordData();
    // The clear has no answer of its own: the counts read afterwards show whether it was done.
    QTimer::singleShot(ClearSettleMs, this, [this, sets, held, what] {
        readCounts([this, sets, held, what] {
            // The counts read after ClearSettleMs must show zero. With 5 sets held and 0 left, the
            // output is "cleared 5 record set(s)"; with 2 left, the run ends NoMeter.
            const int left = sets ? session_.RecordSetCount : session_.SingleRecordCount;
            if (left != 0) {
                end(CliExit::NoMeter, QStringLiteral("the meter still holds %1 %2 after the clear")
                                          .arg(left)
                                          .arg(what));
                return;
            }
            out_ << QStringLiteral("cleared %1 %2").arg(held).arg(what) << '\n';
            end(CliExit::Done);
        });
    });
}

void LoggerCli::download() {
    const int set = command_.number;
    // Only the upper bound is checked against the counts. A set above RecordSetCount is a usage
    // error, and nothing is asked of the meter.
    if (set > session_.RecordSetCount) {
        end(CliExit::Usage, QStringLiteral("the meter holds %1 record set(s): there is no set %2")
                                .arg(session_.RecordSetCount)
                                .arg(set));
        return;
    }
    session_.link.Transact(
        LoggerFrames::SetInfo(std::uint8_t(set)), this, [this, set](const ExchangeResult& r) {
            const SetInfo info = LoggerAnswers::setInfo(r.answer);
            // The set's information must carry a byte length, because the record count is derived
            // from it.
            if (!r.ok() || !info.byteSize) {
                end(CliExit::NoMeter,
                    QStringLiteral("the meter does not tell the length of set %1").arg(set));
                return;
            }
            // A set shorter than its header plus one record holds no whole record, so no download
            // is started.
            if (*info.byteSize < RecordSetHeaderBytes + LoggedRecordBytes) {
                end(CliExit::NotWritten,
                    QStringLiteral("the meter reports no records for set %1; nothing written")
                        .arg(set));
                return;
            }
            const double records = LoggerAnswers::recordsOfLength(*info.byteSize);
            // Kept for writeTable, which builds the CSV's Time column from this start.
            setStart_ = info.dateTime.value_or(QString());
            // Progress goes to standard error only when not quiet. Whether standard error is a
            // terminal is passed to CliProgress.
            if (!command_.quiet) {
                progress_ = std::make_unique<CliProgress>(stderr, isatty(fileno(stderr)) != 0,
                                                          QStringLiteral("set %1").arg(set));
                connect(&logger_, &DataLogger::downloadProgress, this,
                        [this](qsizetype received, qsizetype expected) {
                            progress_->update(received, expected);
                        });
            }
            // If the logger refuses to start the download, the result is a usage error and no
            // downloadEnded follows from here.
            if (!logger_.DownloadRecordSet(set, records, setStart_))
                end(CliExit::Usage, QStringLiteral("set %1 cannot be downloaded").arg(set));
        });
}

void LoggerCli::downloadEnded(const DownloadOutcome& out) {
    if (progress_)
        progress_->finish();
    // A non-empty refusal means what arrived does not match the set as listed, so nothing is
    // written. The message gives the bytes received against the bytes expected.
    if (!out.refused.isEmpty()) {
        end(CliExit::NoMeter, QStringLiteral("what arrived is not set %1 as the meter lists it "
                                             "(%2; %3 bytes where the set has %4); nothing "
                                             "written")
                                  .arg(out.set)
                                  .arg(out.refused)
                                  .arg(out.received)
                                  .arg(out.expected));
        return;
    }
    // The table is written even for a download cut short, so the whole records that did arrive
    // reach the output.
    QString error;
    if (!writeTable(out.table, error)) {
        // An empty error marks that the reader of standard output has gone. That ends Done without
        // a message.
        if (error.isEmpty())
            end(CliExit::Done); // the reader of standard output has gone
        else
            end(CliExit::NotWritten, error);
        return;
    }
    if (!out.ok()) {
        // What arrived whole is kept, as the window shows it; the message tells it is not all.
        const QString arrived = QStringLiteral("%1 of %2 bytes of set %3 arrived; the %4 whole "
                                               "records received were written")
                                    .arg(out.received)
                                    .arg(out.expected)
                                    .arg(out.set)
                                    .arg(out.rows());
        // A cancel, or a stop asked during the download, ends Done. A stall or any other end is
        // NoMeter. Each message carries the bytes and whole records that arrived.
        if (out.end == ExchangeEnd::Cancelled || stopping_)
            end(CliExit::Done, QStringLiteral("stopped: ") + arrived); // as asked, like `live`
        else if (out.end == ExchangeEnd::Stalled)
            end(CliExit::NoMeter, QStringLiteral("the meter stopped sending: ") + arrived);
        else
            end(CliExit::NoMeter, QStringLiteral("the port failed: ") + arrived);
        return;
    }
    end(CliExit::Done);
}

bool LoggerCli::writeTable(const RecordTable& table, QString& error) {
    // The Tlg format goes to command_.output through the list file writer, which supplies both the
    // status and the error.
    if (command_.format == CliCommand::Format::Tlg) {
        const auto result = ListFileWriter::WriteDataList(command_.output, table);
        error = result.error;
        return result.ok;
    }
    const ListHeader head = CliCsv::recordSetHead(table, setStart_);
    // The warning is given only when there are rows whose Time cell would be empty.
    if ((!head.start.isValid() || !head.intervalSeconds) && table.recordCount() > 0)
        message_(QStringLiteral("the set's start (%1) or interval (%2) does not read as a time; "
                                "the Time column is left empty")
                     .arg(table.dateTime.simplified(), table.interval.simplified()));
    QList<QByteArray> lines;
    // Room is reserved for one line per record plus the header line.
    lines.reserve(table.recordCount() + 1);
    lines << CsvWriter::line(CliCsv::setHeader());
    for (int r = 0; r < table.recordCount(); ++r)
        lines << CsvWriter::line(
            CliCsv::setRow(table, r, head.wiringText, CliCsv::timeCell(head.timeOf(r))));
    // A named output is written through CsvWriter. An empty one means standard output through
    // RowOutput.
    if (!command_.output.isEmpty())
        return CsvWriter::writeLines(command_.output, lines, error);
    RowOutput output({});
    if (!output.write(lines.join())) {
        // The error is cleared when the reader has gone, which is the signal downloadEnded relies
        // on.
        error = output.readerGone() ? QString() : output.error();
        return false;
    }
    return true;
}

QString LoggerCli::meterTimeText(const QString& dateTime) {
    const QString text = dateTime.simplified();
    // Text that does not read as a meter time is returned simplified rather than dropped.
    const QDateTime at = ListHeader::startIn(text).at;
    return at.isValid() ? CsvWriter::isoTime(at) : text;
}

QStringList LoggerCli::singleRecordRow(int number, const SingleRecordData& d) {
    QStringList values;
    // Each of the three phase entries gives eight values. The fourth entry gives seven, without
    // voltage. That makes 3 × 8 + 7 = 31 values after the number, wiring and time.
    for (int k = 0; k < 3; ++k)
        values << d.Voltage[k] << d.Current[k] << d.P[k] << d.Q[k] << d.S[k] << d.PF[k] << d.Hz[k]
               << d.Theta[k];
    values << d.Current[3] << d.P[3] << d.Q[3] << d.S[3] << d.PF[3] << d.Hz[3] << d.Theta[3];
    return CsvWriter::valueRow(
        {QString::number(number), d.WireType.trimmed(), meterTimeText(d.DateTime)}, values);
}

void LoggerCli::single() {
    const int n = command_.number;
    // Only the upper bound is checked here, against the count read by start().
    if (n > session_.SingleRecordCount) {
        end(CliExit::Usage, QStringLiteral("the meter holds %1 single record(s): there is no "
                                           "record %2")
                                .arg(session_.SingleRecordCount)
                                .arg(n));
        return;
    }
    logger_.ReadSingleRecord(n, this, [this, n](const SingleRecordData& d) {
        // An empty wiring and an empty time together are taken as no answer from the meter.
        if (d.WireType.trimmed().isEmpty() && d.DateTime.trimmed().isEmpty()) {
            end(CliExit::NoMeter,
                QStringLiteral("the meter does not answer the read of single record %1").arg(n));
            return;
        }
        // The header row and the record row go out in one write, to the file named by the command
        // or to standard output.
        RowOutput output(command_.output);
        const QByteArray bytes =
            CsvWriter::line(CsvWriter::singleHeader()) + CsvWriter::line(singleRecordRow(n, d));
        if (!output.write(bytes)) {
            // A reader that has gone ends the run Done. Any other write failure ends it NotWritten
            // with the output's error.
            if (output.readerGone())
                end(CliExit::Done);
            else
                end(CliExit::NotWritten, output.error());
            return;
        }
        output.close();
        end(CliExit::Done);
    });
}

void LoggerCli::end(CliExit code, const QString& message) {
    // Only the first end counts; later calls from other handlers are ignored.
    if (ended_)
        return;
    ended_ = true;
    // Flushed before any wait, so what was printed reaches the reader while the line drains.
    out_.flush();
    // Saved so that stop() or the wait below can emit them later.
    endCode_ = code;
    endMessage_ = message;
    // A download cut short leaves the meter sending the rest of its set, which the next command
    // would read as its answer: the run ends once the link has seen the line quiet, or after
    // QuietWaitMs at most.
    if (session_.link.idle()) {
        emit finished(code, message);
        return;
    }
    if (!command_.quiet)
        message_(QStringLiteral("waiting for the meter to stop sending (at most %1 s; Ctrl-C "
                                "again ends at once)")
                     .arg(QuietWaitMs / 1000));
    // For example, a line that goes quiet after 800 ms is noticed within 50 ms of that. One still
    // sending after 10000 ms gets a warning, and the run ends anyway.
    quietWaited_.start();
    quietWait_.setInterval(50);
    // Connected only here, and end() passes its guard only once, so the handler is never doubled.
    connect(&quietWait_, &QTimer::timeout, this, [this] {
        const bool quiet = session_.link.idle();
        if (!quiet && quietWaited_.elapsed() < QuietWaitMs)
            return;
        quietWait_.stop();
        if (!quiet)
            message_(QStringLiteral("the meter was still sending; give it a moment before the "
                                    "next command"));
        emit finished(endCode_, endMessage_);
    });
    quietWait_.start();
}
