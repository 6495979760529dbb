/*
 * Runs the data logger's conversations with the meter as exchanges on the session's link, each
 * answer handled later from the event loop. A listing reads the memory sizes first and then chains
 * one set-info exchange after another. Each handler checks a listing number, so handlers of a
 * cancelled or newer listing return without queuing more. The listing takes its end from the
 * session's RecordSetCount as the last counts read left it. The listing and a download each
 * suspend polling under their own hold and resume it when they end or are cancelled, with
 * listingExchange_ and download_ keeping the ids that cancelling needs.
 */
#include "DataLogger.h"

#include "LoggerLog.h"
#include "RecordSetCheck.h"
#include "RecordSetParser.h"
#include "Session.h"

DataLogger::DataLogger(Session& session, QObject* parent) : QObject(parent), session_(session) {}

MeterLink::ExchangeId DataLogger::ReadLoggerCounts(QObject* context, std::function<void()> done) {
    // Whoever asked may be gone by the answer; the counts are taken all the same.
    const bool hasContext = context != nullptr;
    return session_.link.Transact(LoggerFrames::Counts(), this,
                                  [this, hasContext, context = QPointer<QObject>(context),
                                   done = std::move(done)](const ExchangeResult& r) {
                                      // A read taken back before it went out leaves both counts as
                                      // they were and runs nothing.
                                      if (r.end == ExchangeEnd::Cancelled)
                                          return;
                                      const LoggerCounts c = LoggerAnswers::counts(r.answer);
                                      if (c.singleRecords)
                                          session_.SingleRecordCount = *c.singleRecords;
                                      if (c.recordSets)
                                          session_.RecordSetCount = *c.recordSets;
                                      qCDebug(lcLogger) << "counts" << r.answer.toHex(' ');
                                      // A null context at the call means done always runs; a given
                                      // context that has since been destroyed turns the QPointer
                                      // null, and done is skipped while the counts above are still
                                      // stored.
                                      if (done && (context || !hasContext))
                                          done();
                                  });
}

void DataLogger::ListRecordSets() {
    // The counter never comes back to 0, so listing_ == 0 means no listing runs. For example,
    // listing 1 is cancelled (listing_ 0) and listing 2 starts; a late handler of 1 compares 1
    // with 2 and returns.
    const quint64 listing = ++lastListing_;
    listing_ = listing;
    // Resumed in listNext once every set is listed, or in cancelListing.
    session_.SuspendPolling(PollingHold::Listing);
    listingExchange_ = session_.link.Transact(
        LoggerFrames::MemorySize(), this, [this, listing](const ExchangeResult& r) {
            if (listing_ != listing)
                return;
            const MemorySizes m = LoggerAnswers::memorySizes(r.answer);
            if (m.size)
                MemorySizeText = *m.size;
            if (m.remain)
                MemoryRemainText = *m.remain;
            emit memorySizeRead(MemorySizeText, MemoryRemainText);
            // Set numbers start at 1.
            listNext(listing, 1);
        });
}

void DataLogger::listNext(quint64 listing, int n) {
    // With RecordSetCount 3, sets 1, 2 and 3 are asked for and n = 4 ends the listing; with 0, it
    // ends straight after the memory sizes.
    const int count = session_.RecordSetCount;
    if (n > count) {
        listing_ = 0;
        listingExchange_ = 0;
        session_.ResumePolling(PollingHold::Listing);
        emit listingEnded();
        return;
    }
    // Only one set-info exchange is pending at a time, as the next is queued from this handler, so
    // listingExchange_ always names the one that cancelListing must take back.
    listingExchange_ =
        session_.link.Transact(LoggerFrames::SetInfo(std::uint8_t(n)), this,
                               [this, listing, n, count](const ExchangeResult& r) {
                                   if (listing_ != listing)
                                       return;
                                   const SetInfo info = LoggerAnswers::setInfo(r.answer);
                                   ListedSet set;
                                   set.number = n;
                                   set.byteSize = info.byteSize;
                                   // A missing length stays empty in the ListedSet so the window
                                   // can refuse to download that set; the raw answer is logged for
                                   // it.
                                   set.dateTime = info.dateTime.value_or(QString());
                                   if (!info.byteSize)
                                       qCWarning(lcLogger)
                                           << "no length for set" << n << r.answer.toHex(' ');
                                   emit setListed(set, count);
                                   listNext(listing, n + 1);
                               });
}

void DataLogger::cancelListing() {
    if (listing_ == 0)
        return;
    qCDebug(lcLogger) << "listing cancelled";
    // Cleared before the cancel, so a handler already delivered finds no matching listing and
    // returns; std::exchange passes the id on and zeroes listingExchange_.
    listing_ = 0;
    // Its handler sees the listing gone and queues nothing more.
    session_.link.Cancel(std::exchange(listingExchange_, 0));
    session_.ResumePolling(PollingHold::Listing);
}

bool DataLogger::DownloadRecordSet(int set, double records, const QString& listedStart) {
    // Refused means nothing is sent and polling is untouched.
    if (set < 1 || set > LastSetNumber || records < 0 || download_ != 0) {
        qCWarning(lcLogger) << "download of set" << set << "refused";
        return false;
    }
    session_.SuspendPolling(PollingHold::Download);
    LongExchange d;
    d.frame = LoggerFrames::SetData(std::uint8_t(set));
    // For 3 records: 215 + 270 × 3 = 1025 bytes.
    d.expectedBytes = LoggerAnswers::expectedBytes(records);
    d.stallMs = StallMs;
    d.progress = [this](qsizetype received, qsizetype expected) {
        emit downloadProgress(received, expected);
    };
    const qsizetype expected = d.expectedBytes;
    download_ = session_.link.Gather(
        d, this, [this, set, records, expected, listedStart](const ExchangeResult& r) {
            // Cleared first, so downloading() is already false for the downloadEnded receivers and
            // they may start another download.
            download_ = 0;
            DownloadOutcome out;
            out.end = r.end;
            out.set = set;
            out.records = records;
            out.received = r.answer.size();
            out.expected = expected;
            const RecordSetCheck::Result check =
                RecordSetCheck::check(r.answer, listedStart, expected);
            if (!check.ok) {
                // Bytes of something else (the rest of a set that paused): nothing of them is
                // shown, and the line is drained before the next exchange, as the rest may still
                // come.
                out.refused = check.problem;
                qCWarning(lcLogger) << "download of set" << set << "refused:" << check.problem;
                session_.link.DrainUntilQuiet(MeterLink::QuietAfterStallMs);
            } else {
                // A set cut short keeps only the records that arrived whole.
                const double rows =
                    r.ok() ? records
                           : qMin(records, double(LoggerAnswers::wholeRecords(out.received)));
                out.table = RecordSetParser::ParseRecordSet(r.answer, rows);
            }
            qCDebug(lcLogger) << "download of set" << set << "ended" << int(r.end) << out.received
                              << "of" << expected;
            // Polling resumes on both paths, before the outcome goes out.
            session_.ResumePolling(PollingHold::Download);
            emit downloadEnded(out);
        });
    // Emitted once the gather is queued, before any byte has arrived.
    emit downloadStarted(set, expected);
    return true;
}

void DataLogger::cancelDownload() {
    if (download_ != 0)
        session_.link.Cancel(download_);
}

MeterLink::ExchangeId
DataLogger::ReadSingleRecord(int n, QObject* context,
                             std::function<void(const SingleRecordData&)> done) {
    const bool hasContext = context != nullptr;
    // The set number travels in one byte, so n is clamped: 300 asks for 255 and −1 for 0.
    return session_.link.Transact(
        LoggerFrames::SingleRecord(std::uint8_t(qBound(0, n, 255))), this,
        [this, hasContext, context = QPointer<QObject>(context),
         done = std::move(done)](const ExchangeResult& r) {
            if (r.end == ExchangeEnd::Cancelled)
                return;
            // Kept on the object even when done is skipped, so singleRecord always holds the last
            // answer read.
            singleRecord = SingleRecordData::fromAnswer(r.answer);
            if (done && (context || !hasContext))
                done(singleRecord);
        },
        SingleRecordAnswerMs, true);
}

MeterLink::ExchangeId DataLogger::ClearSingleRecordData() {
    return session_.link.SendFrame(LoggerFrames::ClearSingleRecords());
}

MeterLink::ExchangeId DataLogger::ClearMultipleRecordsData() {
    return session_.link.SendFrame(LoggerFrames::ClearRecordSets());
}
