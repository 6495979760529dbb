// Printing the real-time list at its full size (10000 samples), each figure beside a floor
// measured in the same run:
//   on paper (a PDF file) page by page through the event loop   vs  a bare QPainter loop drawing
//                                                                    the same lines to a QPrinter
//   the longest time the event loop waits meanwhile              vs  the time of one bare page
//   the print preview's pages (QPrintPreviewWidget)              vs  the same widget drawing the
//                                                                    same lines bare
// Figures and floors are measured in turns and the medians reported.
#include "BenchSupport.h"
#include "ListPrintout.h"
#include "PrintFonts.h"
#include "PrintPages.h"
#include "PrintRun.h"
#include "RecordingRow.h"
#include "TextCells.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int Samples = 10000;
constexpr int Turns = 3;

QStringList listLines() {
    LiveReading r;
    r.V1 = 2305, r.I1 = 125, r.KW1 = 27500, r.KVAR1 = 9000, r.KVA1 = 28900, r.PF1 = 951;
    r.Hz1 = 500, r.Theta1 = 183, r.V2 = 2299, r.I2 = 118, r.KW2 = 26000, r.KVAR2 = -8700;
    r.KVA2 = 27400, r.PF2 = 948, r.Hz2 = 500, r.Theta2 = 1204, r.V3 = 2310, r.I3 = 131;
    r.KW3 = 29000, r.KVAR3 = 9900, r.KVA3 = 30600, r.PF3 = 947, r.Hz3 = 500, r.Theta3 = 2406;
    r.I4 = 12, r.TKW = 82500, r.TKVAR = 10200, r.TKVA = 86900, r.TPF = 949, r.Hz = 500;
    TextCells rows;
    QDateTime at(QDate(2026, 5, 24), QTime(15, 30, 52));
    for (int s = 1; s <= Samples; ++s, at = at.addSecs(1)) {
        r.V1 = 2300 + s % 17;
        for (const QString& cell : RecordingRow::build(float(s), r, at))
            rows.append(cell);
    }
    return ListPrintout::lines(rows, QStringLiteral("3P4W"), 1000);
}

std::unique_ptr<QPrinter> pdfPrinter(const QString& path) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageOrientation(QPageLayout::Landscape);
    return printer;
}

// The same lines as plainly as Qt draws them: one drawText per line, a new page when full.
int bareLines(QPainter& painter, QPrinter& printer, const QStringList& lines) {
    const QFont font = PrintFonts::font(QStringLiteral("Times New Roman"), 8);
    painter.setFont(font);
    const QFontMetricsF fm(font, &printer);
    const qreal height = printer.pageRect(QPrinter::DevicePixel).height();
    qreal y = fm.ascent();
    int pages = 1;
    for (const QString& line : lines) {
        if (y + fm.descent() > height) {
            printer.newPage();
            ++pages;
            y = fm.ascent();
        }
        painter.drawText(QPointF(0, y), line);
        y += fm.lineSpacing();
    }
    return pages;
}

struct PaperRun {
    double ms = 0;
    double longestWaitMs = 0;
    int pages = 0;
};

PaperRun onPaper(const Printout& printout, const QString& path) {
    std::shared_ptr<QPrinter> printer = pdfPrinter(path);
    PrintRun run(printer, printout);
    QEventLoop loop; // the benchmark's own main loop stands in for the program's
    PaperRun result;
    QObject::connect(&run, &PrintRun::finished, &loop, [&](const PrintOutcome& outcome) {
        result.pages = outcome.pages;
        loop.quit();
    });
    // A timer that wants to fire at every turn: the gaps between its shots are how long the
    // event loop was held up.
    QElapsedTimer clock;
    qint64 last = 0;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        result.longestWaitMs = std::max(result.longestWaitMs, double(now - last) / 1e6);
        last = now;
    });
    clock.start();
    probe.start();
    run.start();
    loop.exec();
    result.ms = double(clock.nsecsElapsed()) / 1e6;
    return result;
}

double bareOnPaper(const QStringList& lines, const QString& path, double* pageMs) {
    auto printer = pdfPrinter(path);
    QElapsedTimer clock;
    clock.start();
    QPainter painter(printer.get());
    const int pages = bareLines(painter, *printer, lines);
    painter.end();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    *pageMs = ms / pages;
    return ms;
}

template <typename Paint> double preview(Paint paint) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewWidget widget(&printer);
    QObject::connect(&widget, &QPrintPreviewWidget::paintRequested, paint);
    QElapsedTimer clock;
    clock.start();
    widget.updatePreview();
    return double(clock.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Printout printout;
    printout.lines = listLines();
    printout.headLines = ListPrintout::HeadLines;
    std::printf("real-time list of %d samples: %lld lines, font %s\n", Samples,
                qlonglong(printout.lines.size()),
                qPrintable(PrintFonts::resolvedFamily(printout.fontFamily)));

    std::vector<double> paper, paperFloor, wait, waitFloor, pre, preFloor;
    int pages = 0;
    for (int turn = 0; turn < Turns; ++turn) {
        double pageMs = 0;
        paperFloor.push_back(bareOnPaper(printout.lines, dir.filePath("bare.pdf"), &pageMs));
        waitFloor.push_back(pageMs);
        const PaperRun run = onPaper(printout, dir.filePath("list.pdf"));
        paper.push_back(run.ms);
        wait.push_back(run.longestWaitMs);
        pages = run.pages;
        preFloor.push_back(preview([&](QPrinter* p) {
            QPainter painter(p);
            bareLines(painter, *p, printout.lines);
        }));
        pre.push_back(preview([&](QPrinter* p) { PrintRun::paintAll(printout, *p); }));
    }
    const auto row = [](const char* what, double figure, double floor) {
        std::printf("%-46s %9.1f ms   floor %9.1f ms   ratio %5.2f\n", what, figure, floor,
                    floor > 0 ? figure / floor : 0.0);
    };
    std::printf("%d pages; medians of %d turns\n", pages, Turns);
    row("on paper (PDF), page by page", median(paper), median(paperFloor));
    row("longest event loop wait while printing", median(wait), median(waitFloor));
    row("print preview of every page", median(pre), median(preFloor));
    return 0;
}
