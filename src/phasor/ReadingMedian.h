#pragma once

#include "LiveReading.h"

#include <QList>

// The median of a few live readings, value by value, so that one reading caught in a switching
// moment does not decide the wiring check. Only readings of the latest reading's wiring count;
// angles are taken around their first value, so readings on either side of 180 degrees do not
// average to 0. Everything that is not a measurement is the latest reading's.
namespace ReadingMedian {
LiveReading of(const QList<LiveReading>& readings);
} // namespace ReadingMedian
