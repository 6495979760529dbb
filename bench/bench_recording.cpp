// Costs of the real-time list at its full size (10000 samples), each beside a floor measured in
// the same run on the same machine:
//   open a 10001-row RealTimeList file into FileListFrm   vs  read the file and split at tabs
//   write the ".mes" file / save the list data file       vs  write the same bytes in a loop
//   append sample 10000                                    vs  append sample 10
//   peak memory with a full list                           vs  peak memory before the list
#include "ListFileOpener.h"
#include "ListFileReader.h"
#include "ListFileWriter.h"
#include "List_frm.h"
#include "NullPort.h"
#include "PcRecorder.h"
#include "RecordTableWindow.h"
#include "RecordingRow.h"
#include "SerialPort.h"
#include "Session.h"
#include "UiServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class QuietUi : public UiServices {
public:
    void message(QWidget*, const QString& text, Icon, const QString&) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool ask(QWidget*, const QString&, const QString&) override { return false; }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    bool choosePrinter(QWidget*, QPrinter&) override { return false; }
    bool openPath(const QString&) override { return false; }
    bool startProgram(const QString&, const QStringList&) override { return false; }
};

long vmHwmKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

template <typename F> double bestMs(int runs, F&& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

double medianUs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char* what, double value, const char* unit, double floor, double goal) {
    std::printf("%-46s %9.2f %s   floor %9.2f %s   ratio %5.2f   (goal <= %.0fx)\n", what, value,
                unit, floor, unit, value / floor, goal);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QuietUi ui;
    Session session(std::make_unique<NullPort>(), ui);
    session.programDir = dir.path();
    session.SuspendPolling();
    QDateTime clock(QDate(2026, 5, 24), QTime(15, 30, 0));
    session.now = [&] { return clock; };

    const long hwmBefore = vmHwmKiB();

    // A full list: 9999 samples (the 10000th would roll it over), values changing every row.
    PcRecorder recorder(session, nullptr);
    List_frm* list = recorder.startList();
    list->show();
    std::vector<double> early, late;
    auto sample = [&](int i) {
        LiveReading& r = session.liveReading;
        r.V1 = float(2300 + i % 50);
        r.I1 = float(50 + i % 7);
        r.KW1 = float(9000 + 13 * (i % 300));
        r.TKW = float(-5000 + i % 900);
        r.PF1 = float(-990 + i % 20);
        clock = clock.addSecs(1);
    };
    for (int i = 1; i < PcRecorder::RolloverSamples; ++i) {
        sample(i);
        QElapsedTimer t;
        t.start();
        recorder.tick();
        const double us = t.nsecsElapsed() / 1e3;
        if (i <= 20)
            early.push_back(us);
        else if (i > PcRecorder::RolloverSamples - 21)
            late.push_back(us);
    }
    // The 10000th sample, appended without the rollover, makes the full 10001-row list.
    sample(PcRecorder::RolloverSamples);
    list->appendSample(RecordingRow::build(PcRecorder::RolloverSamples, session.liveReading, clock),
                       clock);
    QCoreApplication::processEvents();
    const long hwmFull = vmHwmKiB();
    const GridModel& grid = list->grid().cells();

    // Writing: the ".mes" file and the RealTimeList file against a bare loop writing the same
    // bytes from ready-made lines.
    const QString mesPath = dir.filePath(QStringLiteral("bench.mes"));
    const QString tlgPath = dir.filePath(QStringLiteral("bench.tlg"));
    const double mesMs = bestMs(5, [&] { ListFileWriter::WriteMesFile(mesPath, grid); });
    const double tlgMs = bestMs(
        5, [&] { ListFileWriter::WriteRealTimeList(tlgPath, grid, QStringLiteral("3P4W"), 1000); });
    QFile tlgFile(tlgPath);
    tlgFile.open(QIODevice::ReadOnly);
    const QByteArray tlgBytes = tlgFile.readAll();
    tlgFile.close();
    QList<QByteArray> lines = tlgBytes.split('\n');
    const double bareWriteMs = bestMs(5, [&] {
        QFile out(dir.filePath(QStringLiteral("bare.tlg")));
        out.open(QIODevice::WriteOnly);
        for (const QByteArray& line : lines) {
            out.write(line);
            out.write("\n", 1);
        }
        out.close();
    });

    // Reading: FileListFrm filled from the file against reading it and splitting at tabs.
    const double bareReadMs = bestMs(5, [&] {
        QFile in(tlgPath);
        in.open(QIODevice::ReadOnly);
        qsizetype fields = 0;
        while (!in.atEnd()) {
            const QString line = QString::fromLatin1(in.readLine());
            fields += QStringView(line).split(QLatin1Char('\t')).size();
        }
        if (fields == 0)
            std::printf("nothing read\n");
    });
    if (qEnvironmentVariableIsSet("BENCH_PARTS")) {
        ListFileReader::Result parsed;
        std::printf("parts: read %.2f ms\n",
                    bestMs(3, [&] { parsed = ListFileReader::OpenListFile(tlgPath); }));
        FileListFrm* w = nullptr;
        std::printf("parts: window %.2f ms\n", bestMs(3, [&] {
                        delete w;
                        w = new FileListFrm(session);
                    }));
        std::printf("parts: 36 bare grids %.2f ms\n", bestMs(3, [&] {
                        QWidget holder;
                        for (int i = 0; i < 36; ++i)
                            new Grid(1, 0, &holder);
                    }));
        std::printf("parts: 36 plain QTableViews %.2f ms\n", bestMs(3, [&] {
                        QWidget holder;
                        for (int i = 0; i < 36; ++i)
                            new QTableView(&holder);
                    }));
        std::printf("parts: fill %.2f ms\n", bestMs(3, [&] { w->setTable(parsed.table); }));
        std::printf("parts: show %.2f ms\n", bestMs(1, [&] {
                        w->show();
                        QCoreApplication::processEvents();
                    }));
        std::printf("parts: plain QFile mes %.2f ms\n", bestMs(3, [&] {
                        QFile out(mesPath);
                        out.open(QIODevice::WriteOnly);
                        for (int r = 0; r < grid.gridRows(); ++r) {
                            QByteArray l;
                            for (int c = 0; c < grid.gridColumns(); ++c) {
                                l += grid.cellText(r, c).toLatin1();
                                l += '\t';
                            }
                            l += "\r\n";
                            out.write(l);
                        }
                    }));
    }
    FileListFrm* shown = nullptr;
    const double openMs = bestMs(5, [&] {
        shown = ListFileOpener::OpenListFile(session, nullptr, tlgPath);
        QCoreApplication::processEvents();
    });
    if (!shown || shown->recordCount() != PcRecorder::RolloverSamples)
        std::printf("FileListFrm holds %d records\n", shown ? shown->recordCount() : -1);

    std::printf("Real-time list of %d rows (%lld bytes as a list data file)\n\n", grid.gridRows(),
                static_cast<long long>(tlgBytes.size()));
    report("open RealTimeList file into FileListFrm", openMs, "ms", bareReadMs, 3);
    report("write the .mes file", mesMs, "ms", bareWriteMs, 2);
    report("save the list as a RealTimeList file", tlgMs, "ms", bareWriteMs, 2);
    report("append sample 9980..9999 (median)", medianUs(late), "us", medianUs(early), 1);
    std::printf("%-46s %9ld KiB  before the list %ld KiB  (list adds %ld KiB)\n",
                "peak memory (VmHWM) with a full list", hwmFull, hwmBefore, hwmFull - hwmBefore);
    std::printf("%-46s %9ld KiB  after opening the file 5 times\n",
                "peak memory (VmHWM) at the end", vmHwmKiB());

    list->rowsSecured();
    list->close();
    return 0;
}
