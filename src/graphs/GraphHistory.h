#pragma once

#include "WallIndex.h"

#include <QVector>
#include <QtGlobal>
#include <array>
#include <memory>
#include <span>

// The live values of every sample the wall has taken, per quantity: a ring of 432001 samples
// (five days at one a second), after which the oldest sample gives way to the newest. A series
// is read back oldest first, so a graph opened after the ring has turned shows the latest
// 432001 samples in time order.
//
// The buffers (31 x 432001 doubles, about 107 MB) are reserved by allocate(), which the wall
// calls when it first opens, and are kept for the rest of the run; restart() only forgets the
// samples. Pages of the buffers become resident as samples are written into them.
class GraphHistory {
public:
    static constexpr int Quantities = WallIndex::Count;
    static constexpr qsizetype Capacity = 432001;

    GraphHistory() = default;
    GraphHistory(const GraphHistory&) = delete;
    GraphHistory& operator=(const GraphHistory&) = delete;

    void allocate();
    bool isAllocated() const { return bool(values_); }
    // Forgets every sample; the buffers stay.
    void restart();

    // Stores one sample of every quantity (allocating the buffers if that has not happened).
    void append(const std::array<double, Quantities>& sample);

    // Samples held, at most Capacity.
    qsizetype size() const { return qsizetype(qMin<quint64>(taken_, quint64(Capacity))); }
    // Samples taken since the last restart, including those the ring has let go.
    quint64 samplesTaken() const { return taken_; }

    // The held samples of one quantity, oldest first.
    QVector<double> series(int quantity) const;
    // The same without a copy: the older part, then the newer part (empty until the ring has
    // turned).
    std::array<std::span<const double>, 2> seriesParts(int quantity) const;
    // The same into `out`, which has room for size() values.
    void copySeries(int quantity, double* out) const;

private:
    // Full ring: the oldest sample is the one the next sample will overwrite.
    const double* buffer(int quantity) const { return values_.get() + quantity * Capacity; }

    std::unique_ptr<double[]> values_;
    qsizetype next_ = 0; // entry written by the next sample
    quint64 taken_ = 0;
};
