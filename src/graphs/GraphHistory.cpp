/*
 * Keeps every quantity's samples in one block of Quantities × Capacity doubles, quantity q's ring
 * starting at q × Capacity. append() writes one entry per ring at the shared next_ position, then
 * wraps it. Readers split each ring at next_ so the result runs oldest first. append() allocates
 * by itself, and the readers give nothing until the block exists.
 */
#include "GraphHistory.h"

#include <cstring>

void GraphHistory::allocate() {
    // Left uninitialised on purpose: only entries below size() are ever read, and untouched pages
    // cost no resident memory.
    if (!values_)
        values_.reset(new double[std::size_t(Quantities) * std::size_t(Capacity)]);
}

void GraphHistory::restart() {
    next_ = 0;
    taken_ = 0;
}

void GraphHistory::append(const std::array<double, Quantities>& sample) {
    allocate();
    double* base = values_.get();
    for (int q = 0; q < Quantities; ++q)
        base[q * Capacity + next_] = sample[std::size_t(q)];
    // Every ring shares this one position, so entry next_ holds the same sample number in each
    // quantity. After entry Capacity − 1 it wraps to 0.
    if (++next_ == Capacity)
        next_ = 0;
    ++taken_;
}

void GraphHistory::copySeries(int quantity, double* out) const {
    for (std::span<const double> part : seriesParts(quantity)) {
        // The part is skipped when empty, so memcpy never gets a null pointer; `out` advances by
        // the part's length either way.
        if (!part.empty())
            std::memcpy(out, part.data(), sizeof(double) * part.size());
        out += part.size();
    }
}

std::array<std::span<const double>, 2> GraphHistory::seriesParts(int quantity) const {
    // An unallocated block or a quantity outside 0..Quantities − 1 yields two empty spans.
    if (!values_ || quantity < 0 || quantity >= Quantities)
        return {};
    const double* in = buffer(quantity);
    // Before the ring turns, samples lie at 0..next_ − 1 in order. Once full, with next_ = 5 the
    // older part is entries 5..432000 and the newer part 0..4; at exactly Capacity samples next_
    // is 0, so the whole buffer is the older part and the newer part is empty.
    if (taken_ < quint64(Capacity))
        return {std::span<const double>(in, std::size_t(next_)), {}};
    return {std::span<const double>(in + next_, std::size_t(Capacity - next_)),
            std::span<const double>(in, std::size_t(next_))};
}

QVector<double> GraphHistory::series(int quantity) const {
    QVector<double> out(size());
    copySeries(quantity, out.data());
    return out;
}
