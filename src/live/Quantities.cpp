#include "Quantities.h"

#include "DisplayRules.h"

#include <QLocale>

namespace {
// A record table's pages hold the quantities eight to a page in wall index order, the totals'
// page one fewer.
constexpr bool tableOrderHolds() {
    for (int i = 0; i < Quantities::Count; ++i) {
        const Quantity& q = Quantities::all[std::size_t(i)];
        if (q.index != i || q.page != i / 8 || q.column != i % 8 + 1)
            return false;
    }
    return true;
}
static_assert(tableOrderHolds());
} // namespace

QString Quantity::csvHeader() const {
    QString header = QString::fromLatin1(label);
    if (*unit())
        header += QStringLiteral(" (%1)").arg(QLatin1String(unit()));
    return header;
}

QString Quantity::csvText(float count) const {
    // The panel's exact decimal rounding of whole counts, with a point whatever the desktop uses.
    static const QLocale c = QLocale::c();
    return DisplayRules::scaled(count, csvCountsPerUnit(), csvDecimals(), c);
}

const Quantity* Quantities::atCell(int page, int column) {
    if (page < 0 || page > 3 || column < 1 || column > 8)
        return nullptr;
    const int index = page * 8 + column - 1;
    return index < Count ? &all[std::size_t(index)] : nullptr;
}

Quantities::Counts Quantities::counts(const LiveReading& reading) {
    Counts out;
    for (const Quantity& q : all)
        out[std::size_t(q.index)] = reading.*q.field;
    return out;
}

QStringList Quantities::csvHeaders() {
    QStringList headers;
    headers.reserve(Count);
    for (const Quantity& q : all)
        headers << q.csvHeader();
    return headers;
}
