/*
 * Shows a transfer's progress on a stream. On a terminal, update redraws one bar line in place, at
 * most once per 100 ms unless done has reached total, and finish closes that line. Elsewhere,
 * update prints a plain line only when the whole tenth of the percentage changes. Both modes add
 * an estimate of the time left, taken from the pace since the object was built.
 */
#include "CliProgress.h"

namespace {
constexpr int BarWidth = 30;

// A total of zero or less counts as complete, so an empty transfer shows 100% and nothing is
// divided by zero. A done beyond total is capped at 100.
double percentOf(qint64 done, qint64 total) {
    if (total <= 0)
        return 100;
    return qMin(100.0, 100.0 * double(done) / double(total));
}
} // namespace

int CliProgress::tenths(qint64 done, qint64 total) {
    // Truncates: 45.9% gives 4, and only a full 100% gives 10.
    return int(percentOf(done, total) / 10);
}

QString CliProgress::barText(const QString& what, qint64 done, qint64 total, const QString& left) {
    const double percent = percentOf(done, total);
    // The filled width truncates: 45.0% of 30 columns is 13.5, giving 13 '#' and 17 '.'.
    const int filled = int(percent / 100 * BarWidth);
    QString text = QStringLiteral("%1 [%2%3] %4%  %5/%6 bytes")
                       .arg(what, QString(filled, QLatin1Char('#')),
                            QString(BarWidth - filled, QLatin1Char('.')))
                       .arg(percent, 5, 'f', 1)
                       .arg(done)
                       .arg(total);
    if (!left.isEmpty())
        text += QStringLiteral("  ") + left;
    return text;
}

QString CliProgress::timeLeftText(qint64 done, qint64 total, qint64 elapsedMs) {
    if (done <= 0 || done >= total || elapsedMs < 1000)
        return {};
    // The time left is the elapsed time scaled by remaining over done bytes, rounded up to a whole
    // second: 10000 ms for 1000 of 3000 bytes gives 20000 ms, so "about 20 s left".
    const qint64 seconds = (elapsedMs * (total - done) / done + 999) / 1000;
    QString rest;
    if (seconds < 60)
        rest = QStringLiteral("%1 s").arg(seconds);
    else if (seconds < 3600)
        rest = QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    else
        rest = QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(seconds % 3600 / 60);
    return QStringLiteral("about %1 left").arg(rest);
}

void CliProgress::update(qint64 done, qint64 total) {
    if (terminal_) {
        // Redraws within 100 ms of the last are skipped, but never the first draw or one with done
        // at total, so the bar always ends full.
        if (drawn_ && done < total && sinceDrawn_.isValid() && sinceDrawn_.elapsed() < 100)
            return;
        sinceDrawn_.start();
        // The line shortens as the time left does: clear what the longer one left behind.
        std::fprintf(out_, "\r%s\x1b[K",
                     qPrintable(barText(what_, done, total,
                                        timeLeftText(done, total, sinceStart_.elapsed()))));
        std::fflush(out_);
        drawn_ = true;
        return;
    }
    // lastTenth_ starts at -1, so the first call prints even at 0%.
    const int tenth = tenths(done, total);
    if (tenth == lastTenth_)
        return;
    lastTenth_ = tenth;
    const QString left = timeLeftText(done, total, sinceStart_.elapsed());
    std::fprintf(out_, "%s: %d%% (%lld of %lld bytes%s)\n", qPrintable(what_), tenth * 10,
                 static_cast<long long>(done), static_cast<long long>(total),
                 left.isEmpty() ? "" : qPrintable(QStringLiteral(", ") + left));
    std::fflush(out_);
}

void CliProgress::finish() {
    if (terminal_ && drawn_) {
        std::fputc('\n', out_);
        std::fflush(out_);
    }
    drawn_ = false;
}
