/*
 * Decides for each written row whether to hand a new caption to the show callback, timing by the
 * given clock or, when none is given, by an internal timer started here.
 */
#include "ProgressCaption.h"

ProgressCaption::ProgressCaption(int lastRow, Show show, Clock clock)
    : lastRow_(lastRow), show_(std::move(show)), clock_(std::move(clock)) {
    if (!clock_) {
        timer_.start();
        clock_ = [this] { return timer_.elapsed(); };
    }
}

void ProgressCaption::row(int row) {
    const qint64 now = clock_();
    const bool due = shownRow_ < 0 || row - shownRow_ >= RowStep || now - shownAt_ >= IntervalMs ||
                     row >= lastRow_;
    // A row number already shown is never shown again, even when it is the last row.
    if (!due || row == shownRow_)
        return;
    shownRow_ = row;
    shownAt_ = now;
    if (show_)
        show_(text(row));
}

QString ProgressCaption::text(int row) {
    return QString::number(row) + QStringLiteral("Records Completed");
}
