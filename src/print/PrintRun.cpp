/*
 * Prints a printout one page per timer tick, or all at once for a preview. start() lays out the
 * pages with PrintPages, picks the chosen ones, and opens the PDF file or the printer and the
 * painter; then a zero-interval timer calls step() until every chosen page is painted. finish() is
 * the only place a run ends: it stops the timer, ends the painter, cancels an unprinted PDF, drops
 * the busy cursor and emits `finished`, and ended_ lets it do so once. device() picks its target
 * by whether pdf_ exists, so pdf_ must be set before pages are laid out or painted.
 */
#include "PrintRun.h"

#include "PdfFile.h"
#include "PrintLog.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPrinter>

namespace {
// The printable area in device pixels, the units the painter draws in from its origin.
QSizeF printableArea(const QPrinter& printer) {
    return printer.pageRect(QPrinter::DevicePixel).size();
}
// The writer's paint rectangle, worked out at the writer's own resolution so that it comes out in
// that device's pixels.
QSizeF printableArea(QPdfWriter& writer) {
    return QSizeF(writer.pageLayout().paintRectPixels(writer.resolution()).size());
}
} // namespace

PrintRun::PrintRun(std::shared_ptr<QPrinter> printer, Printout printout, QObject* parent)
    : QObject(parent), printer_(std::move(printer)), printout_(std::move(printout)) {
    // With interval 0 the timer fires at each turn of the event loop once pending events are
    // handled; it repeats until step() or finish() stops it.
    stepTimer_.setInterval(0);
    connect(&stepTimer_, &QTimer::timeout, this, &PrintRun::step);
}

// pdf_ exists only after start() has found a printer that writes a PDF file; otherwise the printer
// itself is painted on.
QPagedPaintDevice& PrintRun::device() const {
    if (pdf_)
        return pdf_->writer();
    return *printer_;
}

// Destroyed mid-run: the timer stops so step() never runs again and the painter is closed, but
// `finished` is not emitted; the busy cursor is still restored.
PrintRun::~PrintRun() {
    stepTimer_.stop();
    if (painter_.isActive())
        painter_.end();
    setBusy(false);
}

QString PrintRun::printerText(const QPrinter& printer) {
    // A PDF output format or any output file name counts as a file; otherwise the printer is
    // named, or called the default when it has no name.
    if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty())
        return QStringLiteral("the PDF file \"%1\"").arg(printer.outputFileName());
    if (printer.printerName().isEmpty())
        return QStringLiteral("the default printer");
    return QStringLiteral("the printer \"%1\"").arg(printer.printerName());
}

QList<int> PrintRun::chosenPages(const QPrinter& printer, int pageCount) {
    const QPageRanges ranges = printer.pageRanges();
    // The printer's ranges are 1-based and the pages 0-based: a range "2-3" on a 5-page printout
    // gives {1, 2}, and "7-9" on the same printout gives an empty list.
    const bool all = printer.printRange() != QPrinter::PageRange || ranges.isEmpty();
    QList<int> pages;
    for (int page = 0; page < pageCount; ++page)
        if (all || ranges.contains(page + 1))
            pages.append(page);
    return pages;
}

int PrintRun::paintAll(const Printout& printout, QPrinter& printer) {
    QPainter painter;
    // A printer that cannot be opened gets no layout and no page: 0 is returned.
    if (!painter.begin(&printer))
        return 0;
    const PrintPages pages(printout, printer, printableArea(printer));
    int painted = 0;
    for (int page : chosenPages(printer, pages.pageCount())) {
        // A new page comes only between pages, never before the first; if the printer refuses one,
        // the count painted so far is returned.
        if (painted > 0 && !printer.newPage())
            break;
        pages.paintPage(painter, page);
        ++painted;
    }
    painter.end();
    return painted;
}

void PrintRun::setBusy(bool busy) {
    // Returning early on an unchanged state keeps each setOverrideCursor paired with one
    // restoreOverrideCursor, since override cursors stack; without a QGuiApplication the cursor is
    // left alone.
    if (busy == busy_ || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    busy_ = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

void PrintRun::start() {
    setBusy(true);
    if (PdfFile::writesFile(*printer_))
        pdf_ = std::make_unique<PdfFile>(*printer_);
    // Laid out before the printer is opened: a range that holds no page of the printout opens
    // no job at all.
    pages_ = std::make_unique<PrintPages>(
        printout_, device(), pdf_ ? printableArea(pdf_->writer()) : printableArea(*printer_));
    // Pages are laid out and chosen before anything is opened, so an empty choice fails with the
    // dialog's from and to pages and writes nothing.
    chosen_ = chosenPages(*printer_, pages_->pageCount());
    if (chosen_.isEmpty()) {
        finish(PrintOutcome::Status::Failed,
               QStringLiteral("the pages chosen (%1 to %2) are not in the printout, which has "
                              "%3 page(s)")
                   .arg(printer_->fromPage())
                   .arg(printer_->toPage())
                   .arg(pages_->pageCount()));
        return;
    }
    // The PDF file is opened before the painter begins, because the painter draws on that file's
    // writer.
    if (pdf_ && !pdf_->open()) {
        finish(PrintOutcome::Status::Failed, pdf_->reason());
        return;
    }
    if (!painter_.begin(&device())) {
        // The reason ends finish()'s sentence: "\"Report\" could not be printed on the default
        // printer: it could not be opened."
        finish(PrintOutcome::Status::Failed, QStringLiteral("it could not be opened"));
        return;
    }
    qCDebug(lcPrint) << printer_->docName() << chosen_.size() << "of" << pages_->pageCount()
                     << "pages at scale" << pages_->scale();
    stepTimer_.start();
}

void PrintRun::step() {
    // start() only starts the timer with chosen_ non-empty, and the timer stops once printed_
    // reaches its size, so this index is always in range.
    const int page = chosen_.at(printed_);
    if (printed_ > 0 && !device().newPage()) {
        finish(PrintOutcome::Status::Failed,
               QStringLiteral("it did not take page %1").arg(page + 1));
        return;
    }
    pages_->paintPage(painter_, page);
    // Records printed so far: with 60 lines per page and 3 head lines, page 0 reports 57; a
    // document printout reports 0, since linesThrough() gives 0 for it.
    if (!printout_.isPicture())
        emit progress(qMax(0, pages_->linesThrough(page) - printout_.headLines));
    // printed_ counts this page first, so after the last chosen page the run goes on to end the
    // job.
    if (++printed_ < chosen_.size())
        return;
    stepTimer_.stop();
    // The job goes to the printer (or the file is written) when the painter ends.
    painter_.end();
    if (pdf_) {
        // For a PDF file, whether commit() succeeds decides the outcome; the printer's state is
        // not asked.
        if (pdf_->commit())
            finish(PrintOutcome::Status::Printed);
        else
            finish(PrintOutcome::Status::Failed, pdf_->reason());
        return;
    }
    // After the painter has ended, any state other than Error or Aborted counts as printed.
    switch (printer_->printerState()) {
    case QPrinter::Error:
        finish(PrintOutcome::Status::Failed, QStringLiteral("it reported an error"));
        return;
    case QPrinter::Aborted:
        finish(PrintOutcome::Status::Failed, QStringLiteral("the job was aborted"));
        return;
    default:
        finish(PrintOutcome::Status::Printed);
    }
}

void PrintRun::finish(PrintOutcome::Status status, const QString& what) {
    // A run reports once; a second call does nothing.
    if (ended_)
        return;
    ended_ = true;
    stepTimer_.stop();
    if (painter_.isActive())
        painter_.end();
    // A PDF that did not print is cancelled, whether the run failed or was cancelled.
    if (pdf_ && status != PrintOutcome::Status::Printed)
        pdf_->cancel();
    setBusy(false);
    PrintOutcome outcome;
    outcome.status = status;
    // Pages painted so far, also when the run failed part way.
    outcome.pages = printed_;
    outcome.readerGone = pdf_ && pdf_->readerGone();
    if (status == PrintOutcome::Status::Failed) {
        // For example: "\"Report\" could not be printed on the printer \"Office\": the job was
        // aborted."
        outcome.error = QStringLiteral("\"%1\" could not be printed on %2: %3.")
                            .arg(printer_->docName(), printerText(*printer_), what);
        qCWarning(lcPrint) << outcome.error;
    }
    emit finished(outcome);
}
