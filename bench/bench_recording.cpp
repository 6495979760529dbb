// Costs of the real-time list at its full size (10000 samples), each beside a floor measured in
// the same run on the same machine:
//   open a 10001-row RealTimeList or DataList file into FileListFrm, shown and drawn
//       vs  read it into a table model of texts cut at tabs, behind a plain QTableView shown and
//           drawn (and, for what reading alone costs, beside reading it and cutting it at tabs)
//   open a 100000-record list, read on from the event loop            vs  the same, bare
//   write the ".mes" file / save the list data file
//       vs  write the same bytes in a loop to a new file, sync it, rename it over the old name and
//           sync the folder: what a write that a full disk or a power cut never costs the old
//           file must do (and, beside it, the same loop into the file itself with no sync, its
//           bytes synced outside the timing)
//   append rows 9900..9999 of a list                      vs  append rows 100..199
//   peak memory with a full list                           vs  peak memory before the list
// Each figure and its floor are measured in turns (floor, figure, floor, figure, ...) so that a
// busy moment of the machine hits both, and the median of the turns is reported.
#include "BenchSupport.h"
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

#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#ifdef Q_OS_UNIX
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif
#include <vector>

namespace {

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

// Runs `f` once and returns its time in milliseconds.
template <typename F> double timeMs(F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Runs `f` once and returns the CPU time the whole process spent on it (every thread, pooled ones
// included), in milliseconds: on a busy machine this is what the work costs, where the wall clock
// also counts the time spent waiting for a core.
template <typename F> double cpuMs(F&& f) {
#ifdef Q_OS_UNIX
    timespec before{}, after{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    f();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    return double(after.tv_sec - before.tv_sec) * 1e3 +
           double(after.tv_nsec - before.tv_nsec) / 1e6;
#else
    return timeMs(f);
#endif
}

// Named steps for a profiler's look: their callees are what opening and writing cost.
[[gnu::noinline]] void profileOpen(Session& session, const QString& path) {
    ListFileOpener::OpenListFile(session, nullptr, path);
    QCoreApplication::processEvents();
}

[[gnu::noinline]] void profileWrite(const QString& path, const GridModel& grid) {
    ListFileWriter::WriteMesFile(path, grid);
}

constexpr int Turns = 9;

// A table of texts, a list of cells per line: the plain model a Qt program shows a file's fields
// in.
class BareTextModel : public QAbstractTableModel {
public:
    std::vector<QStringList> rows;
    int columns = 0;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : columns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        const QStringList& row = rows[std::size_t(index.row())];
        return index.column() < row.size() ? row[index.column()] : QString();
    }
};

void report(const char* what, double value, const char* unit, double floor, double goal) {
    std::printf("%-46s %9.2f %s   floor %9.2f %s   ratio %5.2f   (goal <= %.1fx)\n", what, value,
                unit, floor, unit, value / floor, goal);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QuietUi ui;
    Session session(std::make_unique<NullPort>(), ui);
    session.dataDir = dir.path();
    QDateTime clock(QDate(2026, 5, 24), QTime(15, 30, 0));
    session.now = [&] { return clock; };

    const long hwmBefore = vmHwmKiB();

    // Lists recorded one after the other: 9999 samples fill a list and the 10000th rolls it over
    // into a ".mes" file and a new list. Appends early and late in each list are pooled, so that a
    // busy moment of the machine falls on both groups alike. Values change every row.
    constexpr int Lists = 3;
    PcRecorder recorder(session, nullptr);
    std::vector<double> early, late;
    int n = 0;
    auto sample = [&] {
        const int i = ++n;
        LiveReading& r = session.liveReading;
        r.V1 = float(2300 + i % 50);
        r.I1 = float(50 + i % 7);
        r.KW1 = float(9000 + 13 * (i % 300));
        r.TKW = float(-5000 + i % 900);
        r.PF1 = float(-990 + i % 20);
        clock = clock.addSecs(1);
        recorder.readingAccepted(); // as the poller tells a new frame
    };
    // A recorded row as the user has it: the tick, then the event loop's turn that draws the list
    // with its new row (the window shown, rows scrolling). Beside it, the same on a bare
    // QTableView over a QStandardItemModel: append a row of 34 texts, scroll to the bottom, draw.
    std::vector<double> rowTurns, bareRowTurns;
    {
        List_frm* shownList = recorder.startList();
        shownList->show();
        QStandardItemModel bareModel(0, RecordingRow::ColumnCount);
        QTableView bareView;
        bareView.setModel(&bareModel);
        bareView.setFixedSize(shownList->grid().size());
        bareView.show();
        QCoreApplication::processEvents();
        const QStringList bareRow = RecordingRow::build(1, session.liveReading, clock);
        for (int i = 0; i < 400; ++i) {
            sample();
            const double figure = cpuMs([&] {
                recorder.tick();
                QCoreApplication::processEvents();
            });
            const double bare = cpuMs([&] {
                QList<QStandardItem*> items;
                for (const QString& text : bareRow)
                    items << new QStandardItem(text);
                bareModel.appendRow(items);
                bareView.scrollToBottom();
                QCoreApplication::processEvents();
            });
            if (i >= 100) { // past the first screenful, both scroll
                rowTurns.push_back(figure);
                bareRowTurns.push_back(bare);
            }
        }
        shownList->rowsSecured();
        shownList->close();
        n = 0;
    }
    if (qEnvironmentVariableIsSet("BENCH_ROWS_ONLY")) { // for a profiler's look at one row
        std::printf("one recorded row, drawn: %.3f ms CPU, bare QTableView %.3f ms CPU\n",
                    median(rowTurns), median(bareRowTurns));
        return 0;
    }
    recorder.startList()->show();

    for (int cycle = 0; cycle < Lists; ++cycle) {
        if (cycle > 0) {
            sample();
            recorder.tick(); // rolls over
            QCoreApplication::processEvents();
        }
        for (int i = 1; i < PcRecorder::RolloverSamples; ++i) {
            sample();
            QElapsedTimer t;
            t.start();
            recorder.tick();
            const double us = t.nsecsElapsed() / 1e3;
            // Early samples past the first screenful, so both groups scroll the list.
            if (i >= 100 && i < 200)
                early.push_back(us);
            else if (i >= PcRecorder::RolloverSamples - 100)
                late.push_back(us);
            // Between ticks the program returns to its event loop; here only the queued calls are
            // delivered (painting every row would take minutes), so they do not pile up.
            if (i % 100 == 0)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        }
    }
    List_frm* list = recorder.list();
    // The 10000th sample, appended without the rollover, makes the full 10001-row list.
    sample();
    list->appendSample(RecordingRow::build(n, session.liveReading, clock), clock,
                       session.liveReading);
    QCoreApplication::processEvents();
    const long hwmFull = vmHwmKiB();
    const GridModel& grid = list->grid().cells();

    // Writing: the ".mes" file and the RealTimeList file against a bare loop writing the same
    // bytes from ready-made lines.
    const QString mesPath = dir.filePath(QStringLiteral("bench.mes"));
    const QString tlgPath = dir.filePath(QStringLiteral("bench.tlg"));
    QFile tlgFile(tlgPath);
    ListFileWriter::WriteRealTimeList(tlgPath, grid, QStringLiteral("3P4W"), 1000);
    tlgFile.open(QIODevice::ReadOnly);
    const QByteArray tlgBytes = tlgFile.readAll();
    tlgFile.close();
    const QList<QByteArray> lines = tlgBytes.split('\n');
    // The floors' writing: the file's lines one by one, as a plain program writes them.
    const auto writeLines = [&lines](QIODevice& out) {
        for (const QByteArray& line : lines) {
            out.write(line);
            out.write("\n", 1);
        }
    };
    auto bareWrite = [&] {
        QFile out(dir.filePath(QStringLiteral("bare.tlg")));
        out.open(QIODevice::WriteOnly);
        writeLines(out);
        out.close();
    };
    // A file written and synced waits for the disk; what an earlier write left unwritten goes
    // with it, and is not what that file costs.
    auto syncBare = [&] {
        QFile out(dir.filePath(QStringLiteral("bare.tlg")));
        if (out.open(QIODevice::ReadWrite)) {
#ifdef Q_OS_UNIX
            ::fsync(out.handle());
#endif
        }
    };
    // The same loop, made durable as a bare program would: into a new file beside the old one,
    // synced, renamed over the old name, and the folder synced so the new name survives too.
    const QString durablePath = dir.filePath(QStringLiteral("durable.tlg"));
    auto durableWrite = [&] {
#ifdef Q_OS_UNIX
        const QString fresh = durablePath + QStringLiteral(".new");
        QFile out(fresh);
        out.open(QIODevice::WriteOnly);
        writeLines(out);
        out.flush();
        ::fsync(out.handle());
        out.close();
        std::rename(QFile::encodeName(fresh).constData(),
                    QFile::encodeName(durablePath).constData());
        const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY);
        ::fsync(folder);
        ::close(folder);
#else
        QSaveFile out(durablePath);
        out.open(QIODevice::WriteOnly);
        writeLines(out);
        out.commit();
#endif
    };
    std::vector<double> mesTurns, tlgTurns, bareWriteTurns, durableWriteTurns;
    for (int turn = 0; turn < Turns; ++turn) {
        durableWriteTurns.push_back(timeMs(durableWrite));
        bareWriteTurns.push_back(timeMs(bareWrite));
        syncBare(); // the floor's bytes reach the disk outside the timing, not in the next sync
        mesTurns.push_back(timeMs([&] { ListFileWriter::WriteMesFile(mesPath, grid); }));
        tlgTurns.push_back(timeMs([&] {
            ListFileWriter::WriteRealTimeList(tlgPath, grid, QStringLiteral("3P4W"), 1000);
        }));
    }

    // Reading: FileListFrm filled from the file against reading it and splitting at tabs.
    auto bareReadOf = [&](const QString& path) {
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        qsizetype fields = 0;
        while (!in.atEnd()) {
            const QString line = QString::fromLatin1(in.readLine());
            fields += QStringView(line).split(QLatin1Char('\t')).size();
        }
        if (fields == 0)
            std::printf("nothing read\n");
    };
    auto bareRead = [&] { bareReadOf(tlgPath); };
    // The same file into a table model of its texts behind a plain QTableView, shown and drawn;
    // opening the next closes the one before, as the program does with its list window.
    std::unique_ptr<QTableView> bareView;
    std::unique_ptr<BareTextModel> bareModel;
    auto bareOpenOf = [&](const QString& path) {
        bareView.reset();
        bareModel = std::make_unique<BareTextModel>();
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        while (!in.atEnd()) {
            QByteArray line = in.readLine();
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            bareModel->rows.push_back(QString::fromLatin1(line).split(QLatin1Char('\t')));
            bareModel->columns = std::max(bareModel->columns, int(bareModel->rows.back().size()));
        }
        bareView = std::make_unique<QTableView>();
        bareView->setModel(bareModel.get());
        bareView->resize(680, 420); // as the list window opens
        bareView->show();
        QCoreApplication::processEvents();
    };
    // The same records as a DataList file, as a record table window saves them.
    const QString dataListPath = dir.filePath(QStringLiteral("bench-data.tlg"));
    ListFileWriter::WriteDataList(dataListPath, ListFileReader::OpenListFile(tlgPath).table);
    if (qEnvironmentVariableIsSet("BENCH_PARTS")) {
        ListFileReader::Result parsed;
        std::printf("parts: read %.2f ms\n",
                    bestMs(3, [&] { parsed = ListFileReader::OpenListFile(tlgPath); }));
        FileListFrm* w = nullptr;
        std::printf("parts: window %.2f ms\n", bestMs(3, [&] {
                        delete w;
                        w = new FileListFrm(session);
                    }));
        {
            // The list's grid alone: append a row and keep the newest rows in view.
            QWidget holder;
            auto* g = new Grid(34, 1, &holder);
            g->setFixedSize(520, 320);
            holder.show();
            QCoreApplication::processEvents();
            const QStringList row = RecordingRow::build(1, session.liveReading, clock);
            std::vector<double> first, last;
            for (int i = 1; i <= 10000; ++i) {
                QElapsedTimer t;
                t.start();
                g->cells().addRow(row);
                if (i > 15)
                    g->setTopRow(g->topRow() + 1);
                const double us = t.nsecsElapsed() / 1e3;
                if (i >= 100 && i < 200)
                    first.push_back(us);
                else if (i > 9900)
                    last.push_back(us);
            }
            std::printf("parts: grid append %.2f us at 100..199, %.2f us at 9900..9999\n",
                        median(first), median(last));
        }
        std::printf("parts: fill %.2f ms\n", bestMs(3, [&] { w->setTable(parsed.table); }));
        std::printf("parts: show %.2f ms\n", bestMs(1, [&] {
                        w->show();
                        QCoreApplication::processEvents();
                    }));
        std::printf("parts: .mes lines into memory %.2f ms\n", bestMs(5, [&] {
                        QByteArray all;
                        for (int r = 0; r < grid.gridRows(); ++r) {
                            grid.appendFileLine(r, all);
                            all.append("\r\n", 2);
                        }
                    }));
        std::printf("parts: safe replace (QSaveFile, synced) of ready bytes %.2f ms\n",
                    bestMs(5, [&] {
                        QSaveFile out(mesPath);
                        out.open(QIODevice::WriteOnly);
                        out.write(tlgBytes);
                        out.commit();
                    }));
        {
            std::vector<double> afterBare, afterMes, savedBare;
            for (int i = 0; i < 9; ++i) {
                bareWrite();
                afterBare.push_back(timeMs([&] { ListFileWriter::WriteMesFile(mesPath, grid); }));
                afterMes.push_back(timeMs([&] { ListFileWriter::WriteMesFile(mesPath, grid); }));
                savedBare.push_back(timeMs([&] {
                    QSaveFile out(dir.filePath(QStringLiteral("bare-saved.tlg")));
                    out.open(QIODevice::WriteOnly);
                    writeLines(out);
                    out.commit();
                }));
            }
            std::printf("parts: .mes after a bare write %.2f ms, after a .mes %.2f ms; bare loop "
                        "through QSaveFile %.2f ms\n",
                        median(afterBare), median(afterMes), median(savedBare));
        }
        std::printf("parts: plain QFile of ready bytes %.2f ms\n", bestMs(5, [&] {
                        QFile out(mesPath);
                        out.open(QIODevice::WriteOnly);
                        out.write(tlgBytes);
                    }));
        delete w;
        w = nullptr;
        std::vector<double> makeT, fillT, showT, eventsT, closeT;
        for (int i = 0; i < 7; ++i) {
            makeT.push_back(timeMs([&] { w = new FileListFrm(session); }));
            fillT.push_back(timeMs([&] { w->setTable(parsed.table); }));
            showT.push_back(timeMs([&] { w->show(); }));
            eventsT.push_back(timeMs([&] { QCoreApplication::processEvents(); }));
            closeT.push_back(timeMs([&] {
                w->close();
                QCoreApplication::processEvents();
            }));
        }
        std::printf("parts: make %.2f fill %.2f show %.2f events %.2f close %.2f ms\n",
                    median(makeT), median(fillT), median(showT), median(eventsT), median(closeT));
    }
    FileListFrm* shown = nullptr;
    if (qEnvironmentVariableIsSet("BENCH_PROFILE")) { // for a profiler's look at open and write
        for (int i = 0; i < 100; ++i) {
            profileOpen(session, tlgPath);
            profileWrite(mesPath, grid);
        }
        return 0;
    }
    // Opened, shown and drawn; a list longer than the recording's own reads on from the event
    // loop, which is turned until the window holds all of it. Returns the longest turn.
    double firstTurn = 0;
    auto openWhole = [&](const QString& path) {
        double longest = 0;
        QElapsedTimer t;
        t.start();
        shown = ListFileOpener::OpenListFile(session, nullptr, path);
        QCoreApplication::processEvents();
        firstTurn = t.nsecsElapsed() / 1e6;
        while (shown && shown->isReading()) {
            t.restart();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            longest = std::max(longest, t.nsecsElapsed() / 1e6);
        }
        return longest;
    };
    std::vector<double> openTurns, bareReadTurns, openDataTurns, bareDataTurns, bareOpenTurns,
        bareOpenDataTurns;
    for (int turn = 0; turn < Turns; ++turn) {
        bareOpenTurns.push_back(timeMs([&] { bareOpenOf(tlgPath); }));
        bareReadTurns.push_back(timeMs(bareRead));
        // Opening again closes the window of the turn before, as it does for the user.
        openTurns.push_back(timeMs([&] { openWhole(tlgPath); }));
        bareOpenDataTurns.push_back(timeMs([&] { bareOpenOf(dataListPath); }));
        bareDataTurns.push_back(timeMs([&] { bareReadOf(dataListPath); }));
        openDataTurns.push_back(timeMs([&] { openWhole(dataListPath); }));
    }
    if (!shown || shown->recordCount() != PcRecorder::RolloverSamples)
        std::printf("FileListFrm holds %d records\n", shown ? shown->recordCount() : -1);

    // A list of 100000 records: the title lines and header row, then the list's records ten
    // times over (the reader numbers records itself).
    const QString longPath = dir.filePath(QStringLiteral("long.tlg"));
    constexpr int LongRecords = 10 * PcRecorder::RolloverSamples;
    {
        qsizetype headEnd = 0;
        for (int i = 0; i < 6; ++i)
            headEnd = tlgBytes.indexOf('\n', headEnd) + 1;
        QByteArray longBytes = tlgBytes.left(headEnd);
        for (int k = 0; k < LongRecords / PcRecorder::RolloverSamples; ++k)
            longBytes += tlgBytes.mid(headEnd);
        QFile out(longPath);
        out.open(QIODevice::WriteOnly);
        out.write(longBytes);
    }
    std::vector<double> longTurns, longestTurns, firstTurns, bareLongTurns;
    for (int turn = 0; turn < 3; ++turn) {
        bareLongTurns.push_back(timeMs([&] { bareReadOf(longPath); }));
        longTurns.push_back(timeMs([&] { longestTurns.push_back(openWhole(longPath)); }));
        firstTurns.push_back(firstTurn);
    }
    if (!shown || shown->recordCount() != LongRecords)
        std::printf("FileListFrm holds %d records of the long list\n",
                    shown ? shown->recordCount() : -1);

    std::printf("Real-time list of %d rows (%lld bytes as a list data file)\n\n", grid.gridRows(),
                static_cast<long long>(tlgBytes.size()));
    std::printf("medians of %d turns, each figure measured beside its floor; appends pooled "
                "over %d lists\n",
                Turns, Lists);
    auto beside = [](const char* what, double value, double floor) {
        std::printf("%-46s %9.2f ms   ratio %5.2f\n", what, floor, value / floor);
    };
    report("open RealTimeList file into FileListFrm", median(openTurns), "ms",
           median(bareOpenTurns), 1.3);
    beside("  beside reading it and cutting at tabs alone", median(openTurns),
           median(bareReadTurns));
    report("open DataList file into FileListFrm", median(openDataTurns), "ms",
           median(bareOpenDataTurns), 1.3);
    beside("  beside reading it and cutting at tabs alone", median(openDataTurns),
           median(bareDataTurns));
    report("write the .mes file", median(mesTurns), "ms", median(durableWriteTurns), 1.5);
    beside("  beside a plain write, not synced", median(mesTurns), median(bareWriteTurns));
    report("save the list as a RealTimeList file", median(tlgTurns), "ms",
           median(durableWriteTurns), 1.5);
    beside("  beside a plain write, not synced", median(tlgTurns), median(bareWriteTurns));
    std::printf("%-46s %9.2f ms   floor %9.2f ms   ratio %5.2f\n",
                "open a 100000-record list, in steps", median(longTurns), median(bareLongTurns),
                median(longTurns) / median(bareLongTurns));
    std::printf("%-46s %9.2f ms   then each turn at most %.2f ms\n",
                "  window shown with its first records after", median(firstTurns),
                median(longestTurns));
    report("append rows 9900..9999 (vs 100..199)", median(late), "us", median(early), 1);
    std::printf("%-46s %9.3f ms   floor %9.3f ms   ratio %5.2f   (goal < 0.5 ms a row)\n",
                "one recorded row drawn, CPU (vs bare view)", median(rowTurns),
                median(bareRowTurns), median(rowTurns) / median(bareRowTurns));
    std::printf("%-46s %9ld KiB  before the list %ld KiB  (list adds %ld KiB)\n",
                "peak memory (VmHWM) recording full lists", hwmFull, hwmBefore,
                hwmFull - hwmBefore);
    std::printf("%-46s %9ld KiB  after opening the file %d times\n",
                "peak memory (VmHWM) at the end", vmHwmKiB(), Turns);

    list->rowsSecured();
    list->close();
    return 0;
}
