#include "CliProgress.h"

namespace {
constexpr int BarWidth = 30;

double percentOf(qint64 done, qint64 total) {
    if (total <= 0)
        return 100;
    return qMin(100.0, 100.0 * double(done) / double(total));
}
} // namespace

int CliProgress::tenths(qint64 done, qint64 total) {
    return int(percentOf(done, total) / 10);
}

QString CliProgress::barText(const QString& what, qint64 done, qint64 total) {
    const double percent = percentOf(done, total);
    const int filled = int(percent / 100 * BarWidth);
    return QStringLiteral("%1 [%2%3] %4%  %5/%6 bytes")
        .arg(what, QString(filled, QLatin1Char('#')), QString(BarWidth - filled, QLatin1Char('.')))
        .arg(percent, 5, 'f', 1)
        .arg(done)
        .arg(total);
}

void CliProgress::update(qint64 done, qint64 total) {
    if (terminal_) {
        if (drawn_ && done < total && sinceDrawn_.isValid() && sinceDrawn_.elapsed() < 100)
            return;
        sinceDrawn_.start();
        std::fprintf(out_, "\r%s", qPrintable(barText(what_, done, total)));
        std::fflush(out_);
        drawn_ = true;
        return;
    }
    const int tenth = tenths(done, total);
    if (tenth == lastTenth_)
        return;
    lastTenth_ = tenth;
    std::fprintf(out_, "%s: %d%% (%lld of %lld bytes)\n", qPrintable(what_), tenth * 10,
                 static_cast<long long>(done), static_cast<long long>(total));
    std::fflush(out_);
}

void CliProgress::finish() {
    if (terminal_ && drawn_) {
        std::fputc('\n', out_);
        std::fflush(out_);
    }
    drawn_ = false;
}
