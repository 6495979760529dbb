#pragma once

#include "CliOptions.h"
#include "CliProgress.h"
#include "DataLogger.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTextStream>
#include <QTimer>
#include <functional>
#include <memory>

class Session;

// The logger commands of tarnwell-cli, on the program's own data logger steps: `logger list`
// (text or CSV), `logger download N` (a "DataList" file or CSV), `logger download all` (every set
// into a file of its own), `logger single N` (CSV) and `logger clear sets|singles`. Every command
// first
// reads the logger's counts, so a silent meter is told apart from an empty logger, and a set or
// record number the meter does not hold is refused before anything is asked of it.
class LoggerCli : public QObject {
    Q_OBJECT
public:
    // A clear is checked by reading the counts again this long after it was sent.
    static constexpr int ClearSettleMs = 500;
    // At its end a run waits at most this long for the meter to stop sending.
    static constexpr int QuietWaitMs = 10000;

    using Message = std::function<void(const QString&)>;

    // `note`: what the run tells unless asked to be quiet; `error`: what it always tells (a set
    // of `logger download all` that failed while the others go on).
    LoggerCli(Session& session, const CliCommand& command, QTextStream& out, Message note,
              Message error, QObject* parent = nullptr);

    void start();
    // A download under way is cancelled and the whole records received are written; anything
    // else just ends. Once ended, a stop ends the wait for a quiet line.
    void stop();

    // The single record as one CSV row: record number, wiring, time, the 31 values.
    static QStringList singleRecordRow(int number, const SingleRecordData& record);
    // "yy/mm/dd  hh:mm:ss" as ISO 8601 local time, or the text as it stands if it is not one.
    static QString meterTimeText(const QString& dateTime);
    // The file `logger download all` writes set `set` into: its number and, when the meter told
    // it, its start, so that names sort by number and a later set never takes an earlier one's
    // name: "set-002-20260524-153052.csv", or "set-002.csv" without a start.
    static QString setFileName(int set, const QString& listedStart, CliCommand::Format format);

signals:
    void finished(CliExit code, const QString& message);

private:
    void readCounts(std::function<void()> next);
    void list();
    void printSetsText();
    void printSetsCsv();
    void clear();
    void download();
    void downloadSet(int set);
    void downloadEnded(const DownloadOutcome& outcome);
    // logger download all: the next set, or the end of the run after the last.
    void nextOfAll();
    // The end of logger download all, after `fetched` sets were asked for.
    void finishAll(int fetched);
    // A set has ended: the run ends with it, or logger download all tells it and goes on.
    void setEnded(CliExit code, const QString& message = {});
    void single();
    // Into `path`, or standard output when it is empty. False with `error` empty when standard
    // output's reader has gone.
    bool writeTable(const RecordTable& table, const QString& path, QString& error);
    void end(CliExit code, const QString& message = {});

    Session& session_;
    CliCommand command_;
    QTextStream& out_;
    Message message_;
    Message error_;
    DataLogger logger_;
    std::unique_ptr<CliProgress> progress_;
    QList<ListedSet> sets_;
    QString setStart_; // the set's start as its information tells it
    // logger download all: the set under way, the sets that failed and the status of the first
    // of them, and how many sets were written whole.
    int setUnderWay_ = 0;
    QList<int> failed_;
    int whole_ = 0;
    CliExit firstFailure_ = CliExit::Done;
    bool memoryRead_ = false;
    bool stopping_ = false;
    bool ended_ = false;
    CliExit endCode_ = CliExit::Done;
    QString endMessage_;
    QTimer quietWait_;
    QElapsedTimer quietWaited_;
};
