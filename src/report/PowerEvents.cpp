/*
 * Finds dips, swells and interruptions row by row. add cuts open events at a break in the data,
 * records unreadable voltage cells, then follows the under- and over-voltage states separately.
 * follow opens an event when any read phase crosses its threshold, widens it row by row, and
 * closes it at the first row in which every counted phase is back past the hysteresis. finish cuts
 * whatever is still open, records the interval as the resolution and sorts the events by start.
 */
#include "PowerEvents.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

QString PowerEvent::kindName(Kind kind) {
    switch (kind) {
    case Kind::Dip:
        return QStringLiteral("dip");
    case Kind::Swell:
        return QStringLiteral("swell");
    case Kind::Interruption:
        break;
    }
    return QStringLiteral("interruption");
}

QString PowerEvent::phasesText() const {
    QStringList names;
    for (std::size_t p = 0; p < phases.size(); ++p)
        if (phases[p])
            names << QString::number(p + 1);
    return names.join(QStringLiteral(", "));
}

std::size_t PowerEventsResult::count(PowerEvent::Kind kind) const {
    return std::size_t(std::count_if(events.begin(), events.end(),
                                     [kind](const PowerEvent& e) { return e.kind == kind; }));
}

QString PowerEventsResult::resolutionNote() const {
    // A non-positive interval means the resolution is unknown.
    if (resolutionMs <= 0)
        return QStringLiteral("Events are found in the recorded readings only: an event between "
                              "two readings is not seen.");
    const double seconds = double(resolutionMs) / 1000;
    // Whole seconds print without decimals: 60000 ms gives "60 s" and 1500 ms gives "1.500 s".
    const QString every = seconds == std::floor(seconds)
                              ? QStringLiteral("%1 s").arg(qint64(seconds))
                              : QStringLiteral("%1 s").arg(seconds, 0, 'f', 3);
    return QStringLiteral("Events are found in the recorded readings, one every %1: an event "
                          "shorter than that is not seen, and a duration is known to within one "
                          "interval.")
        .arg(every);
}

PowerEventDetector::PowerEventDetector(double nominalVoltage) {
    // Limits as nominal * per cent / 100: 230 * 90 / 100 is exactly 207, 230 * 0.9 is not.
    result_.nominalVoltage = nominalVoltage;
    result_.dipBelowV = nominalVoltage * 90 / 100;
    result_.swellAboveV = nominalVoltage * 110 / 100;
    result_.interruptionBelowV = nominalVoltage * 5 / 100;
    // At 230 V the hysteresis is 4.6 V, so a dip ends at 211.6 V and a swell at 248.4 V.
    result_.hysteresisV = nominalVoltage * 2 / 100;
}

void PowerEventDetector::cut(Open& open, PowerEvent::End end, qint64 intervalMs) {
    if (!open.active)
        return;
    open.event.end = end;
    // For example, an event starting at 11:59:50 whose last row is at 12:00:00, with a 1 s
    // interval, lasts 11 s.
    close(open, open.lastRowMs + intervalMs);
}

void PowerEventDetector::close(Open& open, qint64 atMs) {
    // A single row with the supply absent turns the whole undervoltage into one interruption entry
    // when it closes.
    if (open.supplyLost)
        open.event.kind = PowerEvent::Kind::Interruption;
    open.event.durationMs = atMs - open.event.startMs;
    result_.events.push_back(open.event);
    // Resetting also sets the next event's end back to Back, so only cut marks an event as cut.
    open = Open{};
}

void PowerEventDetector::follow(Open& open, const RowView& row, bool over) {
    const double start = over ? result_.swellAboveV : result_.dipBelowV;
    // The return level lies past the start level by the hysteresis, so a phase hovering at the
    // threshold does not open and close events on every row.
    const double back =
        over ? result_.swellAboveV - result_.hysteresisV : result_.dipBelowV + result_.hysteresisV;
    bool read = false, anyBeyond = false, allBack = true;
    std::array<bool, ReportRow::PhaseCount> beyond{};
    for (std::size_t p = 0; p < beyond.size(); ++p) {
        if (!row.counted[p])
            continue;
        const double v = row.volts[p];
        // An unreadable counted phase keeps an open event open, but cannot start one.
        if (std::isnan(v)) {
            allBack = false; // not seen back
            continue;
        }
        read = true;
        beyond[p] = over ? v > start : v < start;
        anyBeyond = anyBeyond || beyond[p];
        if (over ? v > back : v < back)
            allBack = false;
    }
    // A row with no counted phase read leaves the event untouched and does not move lastRowMs.
    if (!read)
        return;
    if (open.active && allBack) {
        close(open, row.row.timeMs);
        return;
    }
    if (!open.active) {
        if (!anyBeyond)
            return;
        open.active = true;
        open.event.kind = over ? PowerEvent::Kind::Swell : PowerEvent::Kind::Dip;
        open.event.startMs = row.row.timeMs;
        // NaN makes the first read phase seed the extreme.
        open.event.extremeV = std::numeric_limits<double>::quiet_NaN();
    }
    open.lastRowMs = row.row.timeMs;
    // Only the undervoltage state tracks a lost supply.
    if (!over && row.supplyAbsent)
        open.supplyLost = true;
    for (std::size_t p = 0; p < beyond.size(); ++p) {
        const double v = row.volts[p];
        if (!row.counted[p] || std::isnan(v))
            continue;
        // Phases accumulate: a phase that crossed once stays listed for the whole event.
        open.event.phases[p] = open.event.phases[p] || beyond[p];
        const bool further = std::isnan(open.event.extremeV) ||
                             (over ? v > open.event.extremeV : v < open.event.extremeV);
        if (further) {
            open.event.extremeV = v;
            open.event.extremePhase = int(p) + 1;
        }
    }
}

void PowerEventDetector::add(const RowView& row) {
    if (row.step.breakBefore) {
        // The span given to the last row before the break is taken from this row's interval.
        cut(under_, PowerEvent::End::Gap, row.intervalMs);
        cut(over_, PowerEvent::End::Gap, row.intervalMs);
    }
    result_.leftOut.addAny(row.row, ReportRow::Voltage, row.counted);
    follow(under_, row, false);
    follow(over_, row, true);
}

PowerEventsResult PowerEventDetector::finish(qint64 intervalMs) {
    cut(under_, PowerEvent::End::EndOfData, intervalMs);
    cut(over_, PowerEvent::End::EndOfData, intervalMs);
    result_.resolutionMs = intervalMs;
    // Each state appends its events as they close, so they are sorted by start here; stable_sort
    // keeps the append order for equal starts.
    std::stable_sort(
        result_.events.begin(), result_.events.end(),
        [](const PowerEvent& a, const PowerEvent& b) { return a.startMs < b.startMs; });
    return result_;
}
