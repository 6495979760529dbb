#include "LoggerCli.h"

#include "CsvWriter.h"
#include "ListFileWriter.h"
#include "LoggerAnswers.h"
#include "RowOutput.h"
#include "Session.h"

#include <QDateTime>
#include <QTimer>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

LoggerCli::LoggerCli(Session& session, const CliCommand& command, QTextStream& out, Message message,
                     QObject* parent)
    : QObject(parent), session_(session), command_(command), out_(out),
      message_(std::move(message)), logger_(session) {
    connect(&logger_, &DataLogger::downloadEnded, this, &LoggerCli::downloadEnded);
}

void LoggerCli::start() {
    using What = CliCommand::What;
    if (command_.what != What::LoggerList) {
        if (const QString problem = RowOutput(command_.output).precheck(); !problem.isEmpty()) {
            end(CliExit::NotWritten, problem);
            return;
        }
    }
    readCounts([this] {
        switch (command_.what) {
        case What::LoggerList:
            list();
            break;
        case What::LoggerDownload:
            download();
            break;
        default:
            single();
            break;
        }
    });
}

void LoggerCli::stop() {
    if (logger_.downloading()) {
        stopping_ = true;
        logger_.cancelDownload();
        return;
    }
    end(command_.what == CliCommand::What::LoggerList ? CliExit::NoMeter : CliExit::NotWritten,
        QStringLiteral("stopped; nothing written"));
}

void LoggerCli::readCounts(std::function<void()> next) {
    // Read here rather than through the logger's own step, which keeps the old counts when the
    // meter is silent: a silent meter must not read as an empty logger.
    session_.link.Transact(
        LoggerFrames::Counts(), this, [this, next = std::move(next)](const ExchangeResult& r) {
            const LoggerCounts c = LoggerAnswers::counts(r.answer);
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

void LoggerCli::list() {
    connect(&logger_, &DataLogger::memorySizeRead, this,
            [this](const QString& size, const QString&) { memoryRead_ = !size.isEmpty(); });
    connect(&logger_, &DataLogger::setListed, this,
            [this](const ListedSet& set, int) { sets_.append(set); });
    connect(&logger_, &DataLogger::listingEnded, this, [this] {
        if (!memoryRead_) {
            end(CliExit::NoMeter, QStringLiteral("the meter does not answer the memory size read"));
            return;
        }
        out_ << "Memory size: " << logger_.MemorySizeText << '\n'
             << "Memory remaining: " << logger_.MemoryRemainText << '\n'
             << "Single records: " << session_.SingleRecordCount << '\n'
             << "Record sets: " << session_.RecordSetCount << '\n';
        if (!sets_.isEmpty())
            out_ << "Set\tStart\tRecords\n";
        QList<int> untold;
        for (const ListedSet& set : sets_) {
            out_ << set.number << '\t' << set.dateTime << '\t'
                 << (set.byteSize ? set.recordsText() : QStringLiteral("?")) << '\n';
            if (!set.byteSize)
                untold << set.number;
        }
        if (!untold.isEmpty()) {
            end(CliExit::NoMeter, QStringLiteral("the meter did not tell the length of %1 set(s)")
                                      .arg(untold.size()));
            return;
        }
        end(CliExit::Done);
    });
    logger_.ListRecordSets();
}

void LoggerCli::download() {
    const int set = command_.number;
    if (set > session_.RecordSetCount) {
        end(CliExit::Usage, QStringLiteral("the meter holds %1 record set(s): there is no set %2")
                                .arg(session_.RecordSetCount)
                                .arg(set));
        return;
    }
    session_.link.Transact(
        LoggerFrames::SetInfo(std::uint8_t(set)), this, [this, set](const ExchangeResult& r) {
            const SetInfo info = LoggerAnswers::setInfo(r.answer);
            if (!r.ok() || !info.byteSize) {
                end(CliExit::NoMeter,
                    QStringLiteral("the meter does not tell the length of set %1").arg(set));
                return;
            }
            const float records = LoggerAnswers::recordCount(*info.byteSize);
            progress_ = std::make_unique<CliProgress>(stderr, isatty(fileno(stderr)) != 0,
                                                      QStringLiteral("set %1").arg(set));
            connect(&logger_, &DataLogger::downloadProgress, this,
                    [this](qsizetype received, qsizetype expected) {
                        progress_->update(received, expected);
                    });
            if (!logger_.DownloadRecordSet(set, double(records)))
                end(CliExit::Usage, QStringLiteral("set %1 cannot be downloaded").arg(set));
        });
}

void LoggerCli::downloadEnded(const DownloadOutcome& out) {
    if (progress_)
        progress_->finish();
    if (out.end == ExchangeEnd::Cancelled || stopping_) {
        end(CliExit::NotWritten, QStringLiteral("download of set %1 cancelled after %2 of %3 "
                                                "bytes; nothing written")
                                     .arg(out.set)
                                     .arg(out.received)
                                     .arg(out.expected));
        return;
    }
    QString error;
    if (!writeTable(out.table, error)) {
        end(CliExit::NotWritten, error);
        return;
    }
    if (!out.ok()) {
        // What arrived whole is kept, as the window shows it; the status tells it is not all.
        end(CliExit::NoMeter, QStringLiteral("the meter stopped sending: %1 of %2 bytes of set %3 "
                                             "arrived; the %4 whole records received were "
                                             "written")
                                  .arg(out.received)
                                  .arg(out.expected)
                                  .arg(out.set)
                                  .arg(out.rows()));
        return;
    }
    end(CliExit::Done);
}

bool LoggerCli::writeTable(const RecordTable& table, QString& error) {
    if (command_.format == CliCommand::Format::Tlg) {
        const auto result = ListFileWriter::WriteDataList(command_.output, table);
        error = result.error;
        return result.ok;
    }
    if (!command_.output.isEmpty())
        return CsvWriter::writeTable(command_.output, table, CsvWriter::TableSource::Logger, error);
    RowOutput output({});
    QByteArray bytes = CsvWriter::line(CsvWriter::tableHeader());
    for (int r = 0; r < table.recordCount(); ++r)
        bytes += CsvWriter::line(CsvWriter::tableRow(table, r, CsvWriter::TableSource::Logger));
    if (!output.write(bytes)) {
        error = output.error();
        return false;
    }
    return true;
}

QString LoggerCli::meterTimeText(const QString& dateTime) {
    const QString text = dateTime.simplified();
    QDateTime at = QDateTime::fromString(text, QStringLiteral("yy/MM/dd HH:mm:ss"));
    if (!at.isValid())
        return text;
    // A two-digit year reads as 19yy; the meter's clock counts from 2000.
    if (at.date().year() < 2000)
        at = at.addYears(100);
    return CsvWriter::isoTime(at);
}

QStringList LoggerCli::singleRecordRow(int number, const SingleRecordData& d) {
    QStringList values;
    for (int k = 0; k < 3; ++k)
        values << d.Voltage[k] << d.Current[k] << d.P[k] << d.Q[k] << d.S[k] << d.PF[k] << d.Hz[k]
               << d.Theta[k];
    values << d.Current[3] << d.P[3] << d.Q[3] << d.S[3] << d.PF[3] << d.Hz[3] << d.Theta[3];
    return CsvWriter::valueRow(
        {QString::number(number), d.WireType.trimmed(), meterTimeText(d.DateTime)}, values);
}

void LoggerCli::single() {
    const int n = command_.number;
    if (n > session_.SingleRecordCount) {
        end(CliExit::Usage, QStringLiteral("the meter holds %1 single record(s): there is no "
                                           "record %2")
                                .arg(session_.SingleRecordCount)
                                .arg(n));
        return;
    }
    logger_.ReadSingleRecord(n, this, [this, n](const SingleRecordData& d) {
        if (d.WireType.trimmed().isEmpty() && d.DateTime.trimmed().isEmpty()) {
            end(CliExit::NoMeter,
                QStringLiteral("the meter does not answer the read of single record %1").arg(n));
            return;
        }
        RowOutput output(command_.output);
        const QByteArray bytes =
            CsvWriter::line(CsvWriter::singleHeader()) + CsvWriter::line(singleRecordRow(n, d));
        if (!output.write(bytes)) {
            end(CliExit::NotWritten, output.error());
            return;
        }
        output.close();
        end(CliExit::Done);
    });
}

void LoggerCli::end(CliExit code, const QString& message) {
    if (ended_)
        return;
    ended_ = true;
    out_.flush();
    emit finished(code, message);
}
