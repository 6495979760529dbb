/*
 * Drives DataLogger against a simulated meter served on a pseudo-terminal. It checks reading the
 * record counts, listing sets, downloading a set, reading one record and clearing memory, along
 * with a silent meter, a stalled stream, a cancel during a download and exchanges queued behind
 * one. Rig builds the simulator and a Session whose port is wrapped in TappedPort, so every frame
 * written is kept in `written`. It then builds the DataLogger, opens the port and leaves polling
 * stopped. Each test calls one logger method and waits on its signal or callback. Downloaded data
 * is compared with the simulator's own text decoded by RecordSetParser, and polling must be
 * enabled again afterwards.
 */
#include "DataLogger.h"
#include "LinkWait.h"
#include "LoggerAnswers.h"
#include "MeterCommands.h"
#include "RecordSetParser.h"
#include "ScriptedUiServices.h"
#include "Session.h"
#include "SimOnPty.h"
#include "TappedPort.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// The logger's steps against the simulated meter on a real pseudo-terminal.
struct Rig {
    // With pacing set, the simulator sends at line speed, so a download takes real time and can be
    // interrupted.
    explicit Rig(bool pacing = false)
        : sim(pacing), session(std::make_unique<TappedPort>(sim.portFor(1), written), ui),
          logger(session) {
        // Noise is off, so repeated readings of the model match its text exactly.
        sim.model().setNoise(0);
        opened = session.link.OpenPort(QStringLiteral(" 1"));
        // Started as the main window starts it; nothing here answers its ticks.
        session.ResumePolling(PollingHold::Stopped);
    }
    // Waits for the end of a download started with `set` and `records`.
    std::optional<DownloadOutcome> download(int set, double records, int ms = 20000) {
        QSignalSpy ended(&logger, &DataLogger::downloadEnded);
        // The spy exists before the request, so a downloadEnded emitted early is still caught.
        // nullopt means the logger refused the request or no end came within ms.
        if (!logger.DownloadRecordSet(set, records) || !ended.wait(ms))
            return std::nullopt;
        return ended.takeFirst().at(0).value<DownloadOutcome>();
    }
    // Matches the exact bytes of one write, not a prefix of any write.
    bool wrote(const CommandFrame& frame) const { return written.contains(frame.toByteArray()); }

    // Members are built in declaration order, so sim, written and ui exist before session takes
    // them, and session exists before logger.
    SimOnPty sim;
    QList<QByteArray> written;
    ScriptedUiServices ui;
    Session session;
    DataLogger logger;
    bool opened = false;
};

// The text the meter holds for a set, as the program decodes it.
RecordTable decoded(MeterModel& model, int set) {
    return RecordSetParser::ParseRecordSet(model.recordSetText(set), model.recordsPerSet());
}

} // namespace

class DataLoggerTest : public QObject {
    Q_OBJECT
private slots:
    // Registering DownloadOutcome lets QSignalSpy keep it in a QVariant and value<>() read it
    // back.
    void initTestCase() { qRegisterMetaType<DownloadOutcome>(); }
    void countsListingAndDownloadOfASet();
    void silentMeterKeepsTheCountsAndListsSetsWithoutLength();
    void stalledDownloadEndsWithTheWholeRecordsReceived();
    void cancelledDownloadKeepsItsRecordsAndTheLineIsDrained();
    void otherExchangesWaitBehindADownload();
    void setNumbersOutsideOneTo255AreNotSent_data();
    void setNumbersOutsideOneTo255AreNotSent();
    void singleRecordIsReadWithItsNumber();
    void clearingReachesTheMeterAndItsCountsDropToZero();
};

void DataLoggerTest::countsListingAndDownloadOfASet() {
    Rig rig;
    QVERIFY(rig.opened);
    rig.sim.model().setSingleRecordCount(4);
    rig.sim.model().setRecordSetCount(3);
    rig.sim.model().setRecordsPerSet(12);

    bool counted = false;
    // The callback is the only sign that the counts were read, and QTRY_VERIFY runs the event loop
    // until it fires.
    rig.logger.ReadLoggerCounts(nullptr, [&] { counted = true; });
    QTRY_VERIFY(counted);
    QCOMPARE(int(rig.session.SingleRecordCount), 4);
    QCOMPARE(int(rig.session.RecordSetCount), 3);

    QSignalSpy memory(&rig.logger, &DataLogger::memorySizeRead);
    QSignalSpy listed(&rig.logger, &DataLogger::setListed);
    QSignalSpy ended(&rig.logger, &DataLogger::listingEnded);
    rig.logger.ListRecordSets();
    // Polling is off while the listing runs and is back on once listingEnded arrives.
    QVERIFY(!rig.session.pollingEnabled());
    QVERIFY(ended.wait(5000));
    QVERIFY(rig.session.pollingEnabled());
    QCOMPARE(memory.first().at(0).toString(), QString::number(rig.sim.model().memorySize()));
    QCOMPARE(memory.first().at(1).toString(), QString::number(rig.sim.model().memoryRemaining()));
    QCOMPARE(listed.size(), 3);
    for (int n = 1; n <= 3; ++n) {
        const auto set = listed.at(n - 1).at(0).value<ListedSet>();
        QCOMPARE(set.number, n);
        QCOMPARE(set.dateTime, rig.sim.model().recordSetStart(n).toString(u"yyyy/MM/dd HH:mm:ss"));
        QCOMPARE(set.recordsText(), QStringLiteral("12"));
    }

    const auto out = rig.download(2, 12);
    QVERIFY(out);
    QVERIFY(out->ok());
    // Worked: 12 records are 215 + 270 × 12 = 3455 bytes, and a full download receives all of
    // them.
    QCOMPARE(out->received, 215 + 270 * 12);
    QCOMPARE(out->expected, 215 + 270 * 12);
    QVERIFY(rig.wrote(LoggerFrames::SetData(2)));
    QVERIFY(rig.session.pollingEnabled());
    // Decoded as the meter's own text: fields at their places, every cell compared.
    const RecordTable expected = decoded(rig.sim.model(), 2);
    QCOMPARE(out->rows(), 12);
    QCOMPARE(out->table.wireType, expected.wireType);
    QVERIFY(out->table.wireType.contains(QLatin1String("3P4W")));
    QCOMPARE(out->table.dateTime, expected.dateTime);
    for (int r = 0; r < 12; ++r)
        QCOMPARE(out->table.row(r), expected.row(r));
    // Record 5 holds the meter's overload texts, as sent.
    QCOMPARE(out->table.cell(4, RecordTable::U1, 2), QStringLiteral("OL"));
    QCOMPARE(out->table.cell(4, RecordTable::UT, 3), QStringLiteral("-OL"));
    // A cell of the first record holds no space, so padding is stripped before cells are stored.
    QVERIFY(!out->table.cell(0, RecordTable::U1, 1).contains(u' '));
}

void DataLoggerTest::silentMeterKeepsTheCountsAndListsSetsWithoutLength() {
    Rig rig;
    // The counts are set by hand so the test can check that a silent meter leaves them unchanged,
    // while the callback still runs.
    rig.session.SingleRecordCount = 2;
    rig.session.RecordSetCount = 2;
    rig.sim.model().setFault(MeterModel::Fault::Silent);
    bool counted = false;
    rig.logger.ReadLoggerCounts(nullptr, [&] { counted = true; });
    QTRY_VERIFY(counted);
    QCOMPARE(int(rig.session.SingleRecordCount), 2);
    QCOMPARE(int(rig.session.RecordSetCount), 2);

    QSignalSpy listed(&rig.logger, &DataLogger::setListed);
    QSignalSpy ended(&rig.logger, &DataLogger::listingEnded);
    rig.logger.ListRecordSets();
    QVERIFY(ended.wait(5000));
    QCOMPARE(listed.size(), 2);
    // No length of another set stands in for the one that did not come.
    const auto set2 = listed.at(1).at(0).value<ListedSet>();
    // Without an answer a set has no byte size and an empty record text, rather than the length of
    // another set.
    QVERIFY(!set2.byteSize);
    QCOMPARE(set2.recordsText(), QString());

    SingleRecordData shown;
    // The "old" marker shows that the callback ran. A silent meter then yields empty fields, not
    // stale ones.
    shown.WireType = QStringLiteral("old");
    rig.logger.ReadSingleRecord(1, &rig.logger, [&](const SingleRecordData& d) { shown = d; });
    QTRY_VERIFY(shown.WireType != QLatin1String("old"));
    QCOMPARE(shown.WireType, QString());
    QCOMPARE(shown.Voltage[0], QString());
    QVERIFY(rig.session.pollingEnabled());
}

void DataLoggerTest::stalledDownloadEndsWithTheWholeRecordsReceived() {
    Rig rig;
    rig.sim.model().setRecordSetCount(1);
    rig.sim.model().setRecordsPerSet(6);
    // 215 + 810 + 100 = 1125 bytes: three whole records and part of a fourth, so three rows are
    // kept.
    const int cut = 215 + 270 * 3 + 100; // in the middle of record 4
    rig.sim.model().setFault(MeterModel::Fault::Stall, cut);
    QElapsedTimer took;
    took.start();
    const auto out = rig.download(1, 6);
    QVERIFY(out);
    QCOMPARE(out->end, ExchangeEnd::Stalled);
    // The elapsed time of at least StallMs shows that the stall timeout, not the end of the data,
    // ended the download.
    QVERIFY(took.elapsed() >= DataLogger::StallMs);
    QCOMPARE(out->received, cut);
    QCOMPARE(out->expected, 215 + 270 * 6);
    QCOMPARE(out->rows(), 3);
    const RecordTable expected = decoded(rig.sim.model(), 1);
    QCOMPARE(out->table.row(2), expected.row(2));
    QVERIFY(rig.session.pollingEnabled());
    QVERIFY(!rig.logger.downloading());
}

void DataLoggerTest::cancelledDownloadKeepsItsRecordsAndTheLineIsDrained() {
    Rig rig(true); // at line speed, so the download is still running when it is cancelled
    rig.sim.model().setRecordSetCount(1);
    rig.sim.model().setRecordsPerSet(20); // 5615 bytes, about 3 s on the line
    QSignalSpy ended(&rig.logger, &DataLogger::downloadEnded);
    qsizetype seen = 0;
    connect(&rig.logger, &DataLogger::downloadProgress, &rig.logger,
            [&](qsizetype received, qsizetype) { seen = received; });
    QVERIFY(rig.logger.DownloadRecordSet(1, 20));
    // The test waits until more than two records have arrived, so at least two rows survive the
    // cancel.
    QTRY_VERIFY_WITH_TIMEOUT(seen > 215 + 270 * 2, 5000);
    rig.logger.cancelDownload();
    QTRY_COMPARE(ended.size(), 1);
    const auto out = ended.takeFirst().at(0).value<DownloadOutcome>();
    QCOMPARE(out.end, ExchangeEnd::Cancelled);
    QVERIFY(out.received < out.expected);
    // Only whole records become rows. The partial record at the cut is dropped.
    QCOMPARE(out.rows(), LoggerAnswers::wholeRecords(out.received));
    QVERIFY(out.rows() >= 2);
    QCOMPARE(out.table.row(1), decoded(rig.sim.model(), 1).row(1));

    // The rest of the set the meter still sends never reaches the next exchange.
    const ExchangeResult counts = LinkWait::transact(rig.session.link, LoggerFrames::Counts());
    QCOMPARE(counts.answer, QByteArray::fromHex("460301"));
    QCOMPARE(rig.sim.meter().bytesQueued(), 0);
}

void DataLoggerTest::otherExchangesWaitBehindADownload() {
    Rig rig(true);
    rig.sim.model().setRecordSetCount(1);
    rig.sim.model().setRecordsPerSet(4); // about 0.7 s on the line
    QSignalSpy ended(&rig.logger, &DataLogger::downloadEnded);
    QVERIFY(rig.logger.DownloadRecordSet(1, 4));
    // A key and the clock pressed meanwhile go out after the set, not into it.
    SendKey(rig.session.link, MeterModel::KeyHold, 0);
    LinkWait::Outcome clock;
    rig.session.link.Transact(Frames::ReadClock(), nullptr, clock.handler());
    QVERIFY(clock.wait());
    QCOMPARE(ended.size(), 1);
    const auto out = ended.first().at(0).value<DownloadOutcome>();
    QVERIFY(out.ok());
    QCOMPARE(out.received, out.expected);
    QCOMPARE(clock.result().answer.size(), 7);
    QCOMPARE(clock.result().answer.at(0), 'C');
    QVERIFY(rig.sim.model().hold());
    const qsizetype setAt = rig.written.indexOf(LoggerFrames::SetData(1).toByteArray());
    // The key frame is written right after SetData, so nothing else went out between them.
    QCOMPARE(rig.written.indexOf(Frames::Key(MeterModel::KeyHold, 0).toByteArray()), setAt + 1);
}

void DataLoggerTest::setNumbersOutsideOneTo255AreNotSent_data() {
    QTest::addColumn<int>("set");
    // Each of these set numbers is rejected before anything is written, so the link stays idle and
    // polling is untouched.
    QTest::newRow("0, the header row") << 0;
    QTest::newRow("256") << 256;
    QTest::newRow("negative") << -1;
}

void DataLoggerTest::setNumbersOutsideOneTo255AreNotSent() {
    QFETCH(int, set);
    Rig rig;
    QVERIFY(!rig.logger.DownloadRecordSet(set, 1));
    QVERIFY(!rig.logger.downloading());
    QVERIFY(LinkWait::idle(rig.session.link));
    QVERIFY(rig.written.isEmpty());
    QVERIFY(rig.session.pollingEnabled());
}

void DataLoggerTest::singleRecordIsReadWithItsNumber() {
    Rig rig;
    rig.sim.model().setSingleRecordCount(5);
    std::optional<SingleRecordData> shown;
    rig.logger.ReadSingleRecord(5, &rig.logger, [&](const SingleRecordData& d) { shown = d; });
    QTRY_VERIFY(shown);
    QVERIFY(rig.wrote(LoggerFrames::SingleRecord(5)));
    const SingleRecordData expected =
        SingleRecordData::fromAnswer(rig.sim.model().singleRecordText(5));
    QCOMPARE(shown->Voltage[0], expected.Voltage[0]);
    QCOMPARE(shown->Theta[3], expected.Theta[3]);
    QCOMPARE(shown->DateTime, expected.DateTime);
    // Record 5 of the simulator holds the overload text in its first current. The other fields
    // match the decoded answer.
    QCOMPARE(shown->Current[0].trimmed(), QStringLiteral("OL"));
    QVERIFY(shown->Voltage[2].trimmed().toDouble() > 200);
    QVERIFY(rig.session.pollingEnabled());
}

void DataLoggerTest::clearingReachesTheMeterAndItsCountsDropToZero() {
    Rig rig;
    rig.sim.model().setSingleRecordCount(3);
    rig.sim.model().setRecordSetCount(2);
    rig.logger.ClearSingleRecordData();
    QVERIFY(LinkWait::idle(rig.session.link));
    // Clearing single records leaves the record sets in place.
    QTRY_COMPARE(rig.sim.model().singleRecordCount(), 0);
    QCOMPARE(rig.sim.model().recordSetCount(), 2);
    rig.logger.ClearMultipleRecordsData();
    QTRY_COMPARE(rig.sim.model().recordSetCount(), 0);
    // Exactly two frames were written, one per clear, and no other exchange went out between or
    // after them.
    QCOMPARE(rig.written, (QList<QByteArray>{QByteArray::fromHex("4605000000000000"),
                                             QByteArray::fromHex("4606000000000000")}));
    bool counted = false;
    // Reading the counts again after both clears gives zero in the Session.
    rig.logger.ReadLoggerCounts(nullptr, [&] { counted = true; });
    QTRY_VERIFY(counted);
    QCOMPARE(int(rig.session.SingleRecordCount), 0);
    QCOMPARE(int(rig.session.RecordSetCount), 0);
}

QTEST_GUILESS_MAIN(DataLoggerTest)
#include "tst_DataLogger.moc"
