#include "PrintRun.h"

#include "PrintLog.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPrinter>

namespace {
QSizeF printableArea(const QPrinter& printer) {
    return printer.pageRect(QPrinter::DevicePixel).size();
}
} // namespace

PrintRun::PrintRun(std::shared_ptr<QPrinter> printer, Printout printout, QObject* parent)
    : QObject(parent), printer_(std::move(printer)), printout_(std::move(printout)) {
    stepTimer_.setInterval(0);
    connect(&stepTimer_, &QTimer::timeout, this, &PrintRun::step);
}

PrintRun::~PrintRun() {
    stepTimer_.stop();
    if (painter_.isActive())
        painter_.end();
    setBusy(false);
}

QString PrintRun::printerText(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty())
        return QStringLiteral("the PDF file \"%1\"").arg(printer.outputFileName());
    if (printer.printerName().isEmpty())
        return QStringLiteral("the default printer");
    return QStringLiteral("the printer \"%1\"").arg(printer.printerName());
}

int PrintRun::paintAll(const Printout& printout, QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const PrintPages pages(printout, printer, printableArea(printer));
    for (int page = 0; page < pages.pageCount(); ++page) {
        if (page > 0 && !printer.newPage())
            break;
        pages.paintPage(painter, page);
    }
    painter.end();
    return pages.pageCount();
}

void PrintRun::setBusy(bool busy) {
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
    if (!painter_.begin(printer_.get())) {
        finish(PrintOutcome::Status::Failed, QStringLiteral("it could not be opened"));
        return;
    }
    pages_ = std::make_unique<PrintPages>(printout_, *printer_, printableArea(*printer_));
    qCDebug(lcPrint) << printer_->docName() << pages_->pageCount() << "pages at scale"
                     << pages_->scale();
    stepTimer_.start();
}

void PrintRun::step() {
    if (page_ > 0 && !printer_->newPage()) {
        finish(PrintOutcome::Status::Failed,
               QStringLiteral("it did not take page %1").arg(page_ + 1));
        return;
    }
    pages_->paintPage(painter_, page_);
    if (!printout_.isPicture())
        emit progress(qMax(0, pages_->linesThrough(page_) - printout_.headLines));
    if (++page_ < pages_->pageCount())
        return;
    stepTimer_.stop();
    // The job goes to the printer (or the file is written) when the painter ends.
    painter_.end();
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
    if (ended_)
        return;
    ended_ = true;
    stepTimer_.stop();
    if (painter_.isActive())
        painter_.end();
    setBusy(false);
    PrintOutcome outcome;
    outcome.status = status;
    outcome.pages = page_;
    if (status == PrintOutcome::Status::Failed) {
        outcome.error = QStringLiteral("\"%1\" could not be printed on %2: %3.")
                            .arg(printer_->docName(), printerText(*printer_), what);
        qCWarning(lcPrint) << outcome.error;
    }
    emit finished(outcome);
}
