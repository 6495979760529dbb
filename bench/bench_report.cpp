// The power quality report of a 500,000-row recording (about 5.8 days at 1 s): the file read row
// by row into the report (statistics and the power quality engine), beside a bare loop that
// parses the same file and computes the same statistics (per-column min, mean, max, 5th and 95th
// percentile with overloads left out, voltage band, unbalance, frequency band, peak and energy,
// power factor) in the same run. Its peak memory (VmHWM, Linux) is measured in a process of its
// own for each way of reading: the row-by-row report, and the whole file read into a record table
// first as the report did before.
#include "BenchSupport.h"
#include "ListFileReader.h"
#include "ReportBuilder.h"
#include "ReportRowSource.h"
#include "ReportStatistics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {
constexpr int Rows = 500000;
constexpr int Turns = 3;
constexpr int Quantities = 31;

// A day of a three-phase site at 1 s, powers in W or in kW marked " k", a few overloads.
QByteArray recording() {
    QByteArray out = "RealTimeList\r\nWire Type :\t3P4W\r\nDate & Time :\t2026/05/24  "
                     "00:00:00\r\nInterval :\t1sec\r\n\r\nNo.s\tDate\tTime\t";
    for (const char* phase : {"1", "2", "3"})
        for (const char* q : {"V", "I", "KW", "KVAR", "KVA", "PF", "Hz", "Theta"})
            out += QByteArray(q) + phase + '\t';
    out += "I4\tTKW\tTKVAR\tTKVA\tPF\tHz\tTheta\t\r\n";
    char cell[32];
    auto put = [&](double v, int decimals) {
        out += QByteArray(cell, std::snprintf(cell, sizeof cell, "%.*f", decimals, v)) + '\t';
    };
    auto power = [&](double w) {
        if (std::abs(w) >= 1000)
            out += QByteArray(cell, std::snprintf(cell, sizeof cell, "%.1f k", w / 1000)) + '\t';
        else
            put(w, 1);
    };
    for (int r = 0; r < Rows; ++r) {
        const int s = r % 86400;
        const QByteArray date =
            QDate(2026, 5, 24).addDays(r / 86400).toString("yyyy/MM/dd").toLatin1();
        out += QByteArray::number(r + 1) + '\t' + date + '\t' +
               QByteArray(cell, std::snprintf(cell, sizeof cell, "%02d:%02d:%02d", s / 3600,
                                              s / 60 % 60, s % 60)) +
               '\t';
        const double day = std::sin(2 * M_PI * r / 86400.0);
        double total = 0;
        for (int k = 0; k < 3; ++k) {
            const double v = 230 + 6 * day + 2 * std::sin(r / 50.0 + k);
            const double i = 20 + 10 * std::max(0.0, day) + k;
            const double pf = 0.93 + 0.04 * std::sin(r / 300.0);
            if (r % 9973 == k)
                out += "OL\t";
            else
                put(v, 1);
            put(i, 1);
            power(v * i * pf);
            power(v * i * std::sqrt(1 - pf * pf));
            power(v * i);
            put(pf, 3);
            put(50 + 0.05 * std::sin(r / 77.0), 1);
            put(std::acos(pf) * 180 / M_PI, 1);
            total += v * i * pf;
        }
        put(1.5, 1);
        power(total);
        power(total * 0.3);
        power(total * 1.07);
        put(0.93, 3);
        put(50 + 0.05 * std::sin(r / 77.0), 1);
        put(21.6, 1);
        out += "\r\n";
    }
    return out;
}

// The bare loop: the file's bytes cut at line ends and tabs, every value field read with
// from_chars (an "L" is an overload, " k" a kilo-unit power), the figures computed by hand.
struct BareFigures {
    double check = 0; // a sum of everything, so nothing is optimised away
};

double percentile(std::vector<double>& v, double p) {
    const double h = double(v.size() - 1) * p / 100;
    const auto low = std::size_t(h);
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(low), v.end());
    const double below = v[low];
    if (low + 1 >= v.size())
        return below;
    const double above = *std::min_element(v.begin() + std::ptrdiff_t(low) + 1, v.end());
    return below + (h - double(low)) * (above - below);
}

BareFigures bare(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    const char* at = bytes.constData();
    const char* const end = at + bytes.size();
    std::array<std::vector<double>, Quantities> columns;
    for (auto& c : columns)
        c.reserve(Rows);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    int line = 0;
    while (at < end) {
        const char* lineEnd = at;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        if (line++ >= 6) {
            int field = 0;
            const char* f = at;
            for (const char* p = at; p <= lineEnd; ++p) {
                if (p != lineEnd && *p != '\t')
                    continue;
                if (field >= 3 && field < 3 + Quantities) {
                    double v = nan;
                    if (!std::memchr(f, 'L', std::size_t(p - f))) {
                        const char* start = f;
                        while (start < p && *start == ' ')
                            ++start;
                        double parsed = 0;
                        const auto r = std::from_chars(start, p, parsed);
                        if (r.ec == std::errc()) {
                            v = parsed;
                            if (r.ptr + 1 < p && r.ptr[1] == 'k')
                                v *= 1000;
                        }
                    }
                    const int q = field - 3;
                    const bool isPower = q < 24 ? q % 8 >= 2 && q % 8 <= 4 : q >= 25 && q <= 27;
                    columns[std::size_t(q)].push_back(isPower ? v / 1000 : v);
                }
                ++field;
                f = p + 1;
            }
        }
        at = lineEnd;
        if (at < end && *at == '\r')
            ++at;
        if (at < end && *at == '\n')
            ++at;
    }

    BareFigures out;
    for (const auto& column : columns) {
        std::vector<double> v;
        v.reserve(column.size());
        for (const double x : column)
            if (!std::isnan(x))
                v.push_back(x);
        if (v.empty())
            continue;
        double sum = 0, lo = v[0], hi = v[0];
        for (const double x : v) {
            sum += x;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        out.check += lo + hi + sum / double(v.size()) + percentile(v, 5) + percentile(v, 95);
    }
    const auto& v1 = columns[0];
    const auto& v2 = columns[8];
    const auto& v3 = columns[16];
    std::vector<double> unbalance;
    unbalance.reserve(v1.size());
    for (const auto* phase : {&v1, &v2, &v3}) {
        std::size_t within = 0, readable = 0;
        for (const double x : *phase)
            if (!std::isnan(x)) {
                ++readable;
                within += x >= 207 && x <= 253;
            }
        out.check += double(within) / double(readable);
    }
    for (std::size_t r = 0; r < v1.size(); ++r) {
        const double mean = (v1[r] + v2[r] + v3[r]) / 3;
        if (!(mean > 0))
            continue;
        const double d =
            std::max({std::abs(v1[r] - mean), std::abs(v2[r] - mean), std::abs(v3[r] - mean)});
        unbalance.push_back(d / mean * 100);
    }
    out.check += *std::max_element(unbalance.begin(), unbalance.end()) + percentile(unbalance, 95);
    double peak = -1e300, energy = 0;
    for (const double kw : columns[25])
        if (!std::isnan(kw)) {
            peak = std::max(peak, kw);
            energy += kw;
        }
    std::size_t hzWithin = 0, pfBelow = 0;
    for (const double hz : columns[29])
        hzWithin += hz >= 49.5 && hz <= 50.5;
    for (const double pf : columns[28])
        pfBelow += std::abs(pf) < 0.9;
    out.check += peak + energy / 3600 + double(hzWithin) + double(pfBelow);
    return out;
}

// The report as the command line makes it: the file row by row into the builder.
double streamed(const QString& path) {
    ReportRowSource rows;
    if (!rows.open(path))
        return -1;
    ReportHead head;
    head.source = QFileInfo(path).fileName();
    head.wiringText = rows.header().wiringText;
    if (rows.header().start.isValid())
        head.start = rows.header().start;
    head.intervalSeconds = rows.intervalSeconds();
    ReportBuilder builder(head, ReportChoices(), false);
    ReportRow row;
    while (rows.next(row))
        builder.add(row);
    const ReportResult r = builder.finish();
    return r.figures.samples + r.figures.peakKw.value_or(0) + r.quality.demand.kwh;
}

// As the report read a file before: the whole file into a record table, then its figures.
double wholeTable(const QString& path) {
    const ListFileReader::Result read = ListFileReader::OpenListFile(path);
    const ReportFigures f = ReportStatistics::compute(read.table, {path, TableKind::RealTimeList});
    return f.samples + f.peakKw.value_or(0);
}

// The peak resident memory of this process so far, in kB; 0 where the system does not tell.
long peakKb() {
#ifdef Q_OS_LINUX
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLong();
#endif
    return 0;
}

// In a process of its own: the peak memory of one way of reading, beside the process's own
// before it read anything.
int measureMemory(const QString& how, const QString& path) {
    const long before = peakKb();
    const double check = how == QLatin1String("stream") ? streamed(path) : wholeTable(path);
    std::printf("%ld %ld %.0f\n", before, peakKb(), check);
    return 0;
}

struct Memory {
    double beforeMb = 0, peakMb = 0;
};
Memory memoryOf(const QString& how, const QString& path) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), how, path});
    child.waitForFinished(600000);
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() < 2)
        return {};
    return {words[0].toDouble() / 1024, words[1].toDouble() / 1024};
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--memory")
        return measureMemory(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("days.tlg"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(recording());
    }
    const double fileMb = double(QFileInfo(path).size()) / (1024 * 1024);
    std::printf("Report of a %d-row RealTimeList file (%.1f MB), median of %d turns\n", Rows,
                fileMb, Turns);

    std::vector<double> report, floor, table;
    double check = 0;
    for (int turn = 0; turn < Turns; ++turn) {
        QElapsedTimer t;
        t.start();
        check += streamed(path);
        report.push_back(double(t.nsecsElapsed()) / 1e6);

        t.restart();
        check += bare(path).check;
        floor.push_back(double(t.nsecsElapsed()) / 1e6);

        t.restart();
        check += wholeTable(path);
        table.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double r = median(report), b = median(floor), w = median(table);
    std::printf("  report, row by row:           %8.1f ms\n", r);
    std::printf("  before: whole table, then sum: %8.1f ms\n", w);
    std::printf("  floor (bare parse + sums):    %8.1f ms\n", b);
    std::printf("  ratio: %.2fx (goal <= 2x); before %.2fx   [check %.0f]\n", r / b, w / b, check);

    const Memory stream = memoryOf(QStringLiteral("stream"), path);
    const Memory whole = memoryOf(QStringLiteral("table"), path);
    std::printf("  peak memory (VmHWM), row by row: %6.1f MB (%.1f MB before reading)\n",
                stream.peakMb, stream.beforeMb);
    std::printf("  peak memory (VmHWM), before:     %6.1f MB (%.1f MB before reading)\n",
                whole.peakMb, whole.beforeMb);
    std::printf("  file %.1f MB + 64 MB = %.1f MB: row by row %s\n", fileMb, fileMb + 64,
                stream.peakMb <= fileMb + 64 ? "within" : "OVER");
    return 0;
}
