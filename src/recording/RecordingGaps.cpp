/*
 * Tracks the ticks that wrote no row and the frames refused, for the list's status line.
 * rowSkipped opens a gap at the first skipped tick and counts it, while further skips only replace
 * its cause; rowWritten closes the open gap and keeps its start, end and cause as the last gap.
 * text() reports either the open gap or the last closed one, prefixed with the number of gaps when
 * there was more than one, plus a line for refused frames.
 */
#include "RecordingGaps.h"

#include <QStringList>

namespace {
QString clock(const QDateTime& at) {
    return at.toString(QStringLiteral("HH:mm:ss"));
}

QString causeNow(RecordingGaps::Cause cause) {
    switch (cause) {
    case RecordingGaps::Cause::NoAnswer:
        return QStringLiteral("the meter does not answer");
    case RecordingGaps::Cause::Refused:
        return QStringLiteral("its frames are refused for a wrong frame mark");
    case RecordingGaps::Cause::PortFailed:
        return QStringLiteral("the port does not work");
    case RecordingGaps::Cause::OtherWiring:
        return QStringLiteral("the meter's wiring is not the list's; save the list to start a "
                              "new one");
    }
    return {};
}

// Past tense for a gap that is over, against causeNow for one still open.
QString causeThen(RecordingGaps::Cause cause) {
    switch (cause) {
    case RecordingGaps::Cause::NoAnswer:
        return QStringLiteral("the meter did not answer");
    case RecordingGaps::Cause::Refused:
        return QStringLiteral("its frames were refused for a wrong frame mark");
    case RecordingGaps::Cause::PortFailed:
        return QStringLiteral("the port did not work");
    case RecordingGaps::Cause::OtherWiring:
        return QStringLiteral("the meter's wiring was not the list's");
    }
    return {};
}
} // namespace

void RecordingGaps::rowWritten(const QDateTime& at) {
    // A row written outside a gap changes nothing.
    if (!inGap())
        return;
    lastFrom_ = gapFrom_;
    lastTo_ = at;
    lastCause_ = cause_;
    gapFrom_ = QDateTime();
}

void RecordingGaps::rowSkipped(const QDateTime& at, Cause cause) {
    // The gap count grows once per gap, not once per skipped tick.
    if (!inGap()) {
        gapFrom_ = at;
        ++gaps_;
    }
    // The latest reason is the one that holds now.
    cause_ = cause;
}

QString RecordingGaps::text() const {
    QStringList lines;
    if (inGap()) {
        lines << QStringLiteral("No rows since %1: %2.").arg(clock(gapFrom_), causeNow(cause_));
    } else if (lastTo_.isValid()) {
        // Counted between the two times as they read (whole seconds), so that the figure agrees
        // with them: ticks are a second apart only roughly.
        const qint64 seconds = lastTo_.toSecsSinceEpoch() - lastFrom_.toSecsSinceEpoch();
        // A gap from 10:00:05 to 10:00:12 reads "(7 s)".
        QString line = QStringLiteral("No rows from %1 to %2 (%3 s): %4.")
                           .arg(clock(lastFrom_), clock(lastTo_))
                           .arg(seconds)
                           .arg(causeThen(lastCause_));
        if (gaps_ > 1)
            line = QStringLiteral("%1 gaps; the last: ").arg(gaps_) + line.at(0).toLower() +
                   line.mid(1);
        lines << line;
    }
    if (refused_ > 0)
        lines << (refused_ == 1 ? QStringLiteral("1 frame refused for a wrong frame mark; it is "
                                                 "not in the list.")
                                : QStringLiteral("%1 frames refused for a wrong frame mark; none "
                                                 "of them is in the list.")
                                      .arg(refused_));
    return lines.join(QLatin1Char('\n'));
}
