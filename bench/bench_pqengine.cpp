// The report's engine fed 500,000 rows (almost six days at 1 s), beside a bare loop over the same
// rows that keeps each quantity's count, sum, min and max: the least any report of them must do.
// Rows are made in memory, so neither figure holds file reading or parsing. Also the growth of
// the process's peak memory during a run, with and without the percentiles' floats.
#include "PowerQualityEngine.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {
constexpr int Rows = 500000;
constexpr int Turns = 3;
constexpr qint64 Start = 1772409600000; // 2026-03-02T00:00:00Z

// A thousand rows of a three-phase site, cycled with the time running on; a dip, a swell and an
// interruption now and then, and a gap of an hour once.
std::vector<ReportRow> pattern() {
    std::vector<ReportRow> rows(1000);
    for (int k = 0; k < 1000; ++k) {
        ReportRow& row = rows[std::size_t(k)];
        for (int w = 0; w < ReportRow::QuantityCount; ++w)
            row.set(w, 10 + w + std::sin(k / 37.0 + w));
        for (int p = 0; p < 3; ++p) {
            double v = 230 + 4 * std::sin(k / 50.0 + p);
            if (k >= 300 && k < 303 && p == 0)
                v = 150;
            if (k >= 600 && k < 602 && p == 1)
                v = 262;
            if (k >= 900 && k < 905)
                v = 0;
            row.set(ReportRow::Voltage[std::size_t(p)], v);
        }
        row.set(ReportRow::TotalKw, 40 + 20 * std::sin(k / 100.0));
        row.set(ReportRow::Frequency, 50 + 0.05 * std::sin(k / 77.0));
        if (k % 997 == 5)
            row.setOverload(ReportRow::TotalKw);
    }
    return rows;
}

template <typename Take> void feed(const std::vector<ReportRow>& rows, Take take) {
    qint64 at = Start;
    for (int r = 0; r < Rows; ++r) {
        ReportRow row = rows[std::size_t(r) % rows.size()];
        at += r == Rows / 2 ? 3600 * 1000 : 1000;
        row.timeMs = at;
        take(row);
    }
}

double bare(const std::vector<ReportRow>& rows) {
    struct Q {
        std::size_t n = 0;
        double sum = 0, min = std::numeric_limits<double>::infinity(),
               max = -std::numeric_limits<double>::infinity();
    };
    std::array<Q, ReportRow::QuantityCount> q{};
    feed(rows, [&](const ReportRow& row) {
        for (int w = 0; w < ReportRow::QuantityCount; ++w) {
            const double v = row.value(w);
            if (std::isnan(v))
                continue;
            Q& s = q[std::size_t(w)];
            ++s.n;
            s.sum += v;
            s.min = std::min(s.min, v);
            s.max = std::max(s.max, v);
        }
    });
    double check = 0;
    for (const Q& s : q)
        check += s.sum / double(s.n) + s.min + s.max;
    return check;
}

double engine(const std::vector<ReportRow>& rows, bool percentiles) {
    ReportSetup setup;
    setup.wiring = Wiring::P3P4W;
    setup.intervalMs = 1000;
    setup.zone = QTimeZone(3600);
    setup.percentiles = percentiles;
    PowerQualityEngine e(setup);
    feed(rows, [&](const ReportRow& row) { e.add(row); });
    const PowerQualityResult r = e.finish();
    return r.demand.kwh + double(r.events.events.size()) + r.en50160.intervals;
}

// The process's peak resident memory so far, in MB; 0 where the system does not tell.
double peakMb() {
#ifdef Q_OS_LINUX
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
#endif
    return 0;
}

template <typename Run> double best(Run run, double& check) {
    double fastest = std::numeric_limits<double>::infinity();
    for (int t = 0; t < Turns; ++t) {
        QElapsedTimer timer;
        timer.start();
        check += run();
        fastest = std::min(fastest, double(timer.nsecsElapsed()) / 1e6);
    }
    return fastest;
}
} // namespace

int main() {
    const std::vector<ReportRow> rows = pattern();
    double check = 0;

    // Memory first, smaller run first: the peak only ever grows.
    const double before = peakMb();
    check += engine(rows, false);
    const double withoutPercentiles = peakMb() - before;
    check += engine(rows, true);
    const double withPercentiles = peakMb() - before;

    const double floor = best([&] { return bare(rows); }, check);
    const double lean = best([&] { return engine(rows, false); }, check);
    const double full = best([&] { return engine(rows, true); }, check);

    std::printf("%d rows at 1 s, best of %d\n", Rows, Turns);
    std::printf("  floor, bare count/sum/min/max loop   %8.1f ms\n", floor);
    std::printf("  engine without percentiles           %8.1f ms  %.2fx floor\n", lean,
                lean / floor);
    std::printf("  engine with percentiles              %8.1f ms  %.2fx floor\n", full,
                full / floor);
    std::printf("peak memory growth during a run (31 floats a row are %.1f MB)\n",
                Rows * 31.0 * 4 / (1024 * 1024));
    std::printf("  engine without percentiles           %8.1f MB\n", withoutPercentiles);
    std::printf("  engine with percentiles              %8.1f MB\n", withPercentiles);
    std::printf("(check %g)\n", check);
    return 0;
}
