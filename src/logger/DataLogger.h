#pragma once

#include "LoggerAnswers.h"
#include "MeterLink.h"
#include "RecordTable.h"
#include "SingleRecordData.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class Session;

// A record set as the data logger window lists it.
struct ListedSet {
    int number = 0;
    // Empty when the meter did not tell this set's length: such a set is not downloaded.
    std::optional<qint64> byteSize;
    QString dateTime;
    // The records to download: exact, so that the download waits for the whole length.
    double records() const { return byteSize ? LoggerAnswers::recordsOfLength(*byteSize) : 0.0; }
    // The records as the list shows them (single precision, up to 7 significant digits).
    QString recordsText() const {
        return byteSize ? LoggerAnswers::recordCountText(LoggerAnswers::recordCount(*byteSize))
                        : QString();
    }
};

// How a download ended, with the table of every whole record that arrived.
struct DownloadOutcome {
    ExchangeEnd end = ExchangeEnd::Done;
    int set = 0;
    double records = 0;     // as the list gave them
    qsizetype received = 0; // bytes
    qsizetype expected = 0;
    RecordTable table;
    // Not empty when what arrived is not the set asked for (the table is then empty): what
    // arrived instead, for the user.
    QString refused;
    bool ok() const { return end == ExchangeEnd::Done && refused.isEmpty(); }
    int rows() const { return table.recordCount(); }
};

// The data logger's conversations with the meter: the counts, the listing of the record sets,
// the download and decoding of one set, single records and the clearing commands. QtCore only,
// so a window and a command line drive the same steps; every step is an exchange on the link
// queue and every result comes back through a signal or a handler from the event loop.
//
// The listing and a download each hold polling by their own reason while they run, as the main
// window's tick would otherwise queue live requests between their frames. Everything else another
// window sends while a download runs (a key, the clock) waits in the link queue until it has ended.
class DataLogger : public QObject {
    Q_OBJECT
public:
    // A healthy meter never pauses this long inside a record set.
    static constexpr int StallMs = 3000;
    // A single record (466 bytes, a quarter second on the line) gets a longer answer window.
    static constexpr int SingleRecordAnswerMs = 500;

    explicit DataLogger(Session& session, QObject* parent = nullptr);

    Session& session() { return session_; }

    // "F" 1: SingleRecordCount and RecordSetCount of the session, kept as they were when the
    // meter does not answer; `done` runs afterwards, unless the read was taken back
    // (MeterLink::Cancel on the exchange returned) before it went out. Polling is left as it was.
    MeterLink::ExchangeId ReadLoggerCounts(QObject* context, std::function<void()> done);

    // "F" 7, then "F" 4 n 1 for every set the counts tell of, each reported as it arrives;
    // holds polling until its end. A new listing drops what is left of an older one.
    void ListRecordSets();
    bool listing() const { return listing_ != 0; }
    // Ends a running listing now: its frames still queued are dropped and polling may resume.
    // listingEnded is not emitted.
    void cancelListing();
    QString MemorySizeText;
    QString MemoryRemainText;

    // Downloads set `set` of `records` records and decodes it. False (and nothing sent) for a set
    // number outside 1..255, or while another download runs. What arrives is checked against the
    // set asked for (RecordSetCheck), with its start as the listing gave it (`listedStart`, empty
    // when the meter did not tell); bytes that are not that set are refused, not decoded, and the
    // line is drained before anything else is sent.
    bool DownloadRecordSet(int set, double records, const QString& listedStart = QString());
    bool downloading() const { return download_ != 0; }
    // Ends a running download; the whole records received so far are decoded.
    void cancelDownload();

    // "F" 3 n 2 with the longer answer window; fields the answer does not reach come out empty.
    // A read taken back before it went out (Cancelled) changes nothing and calls nobody.
    MeterLink::ExchangeId ReadSingleRecord(int n, QObject* context,
                                           std::function<void(const SingleRecordData&)> done);
    SingleRecordData singleRecord;

    // "F" 5 and "F" 6: written, no answer read, polling not suspended.
    MeterLink::ExchangeId ClearSingleRecordData();
    MeterLink::ExchangeId ClearMultipleRecordsData();

signals:
    void memorySizeRead(const QString& size, const QString& remain);
    void setListed(const ListedSet& set, int count);
    void listingEnded();
    void downloadStarted(int set, qsizetype expected);
    void downloadProgress(qsizetype received, qsizetype expected);
    void downloadEnded(const DownloadOutcome& outcome);

private:
    void listNext(quint64 listing, int n);

    Session& session_;
    quint64 listing_ = 0;
    quint64 lastListing_ = 0;
    MeterLink::ExchangeId listingExchange_ = 0;
    MeterLink::ExchangeId download_ = 0;
};

Q_DECLARE_METATYPE(ListedSet)
Q_DECLARE_METATYPE(DownloadOutcome)
