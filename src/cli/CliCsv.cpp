/*
 * Builds tarnwell-cli's CSV headers and rows on top of CsvWriter's own cells, inserting the wiring
 * (and, for record sets, the time) after the first cell so each row lines up with its header.
 */
#include "CliCsv.h"

#include "CsvWriter.h"

QStringList CliCsv::liveHeader() {
    return QStringList{QStringLiteral("Time"), QStringLiteral("Wiring")} +
           CsvWriter::quantityNames();
}

QStringList CliCsv::liveRow(const QDateTime& at, const QString& wiring,
                            const LiveReading& reading) {
    QStringList row = CsvWriter::liveRow(at, reading);
    // Index 1 puts the wiring right after the first cell of CsvWriter's live row, giving the Time,
    // Wiring order of liveHeader.
    row.insert(1, wiring);
    return row;
}

QStringList CliCsv::setHeader() {
    return CsvWriter::singleHeader();
}

QStringList CliCsv::setRow(const RecordTable& table, int recordIndex, const QString& wiring,
                           const QString& time) {
    QStringList row = CsvWriter::tableRow(table, recordIndex, TableKind::Logger);
    // The wiring goes in at 1 and the time at 2, after the record cell, giving the Record, Wiring,
    // Time order.
    row.insert(1, wiring);
    row.insert(2, time);
    return row;
}

ListHeader CliCsv::recordSetHead(const RecordTable& table, const QString& listedStart) {
    ListHeader head = ListHeader::of(table);
    const ListHeader::Start listed = ListHeader::startIn(listedStart);
    // Only a listed start that parses as a time replaces the header's start; the start problem is
    // then cleared, as the start is known.
    if (listed.at.isValid()) {
        head.start = listed.at;
        head.startProblem.clear();
    }
    return head;
}

QString CliCsv::timeCell(const QDateTime& at) {
    return at.isValid() ? CsvWriter::isoTime(at) : QString();
}
