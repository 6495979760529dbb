/*
 * Builds PDF printers and, for them, a PdfFile that paints pages through a QPdfWriter into a
 * SafeFile. The writer copies the printer's resolution, page layout, title, creator and PDF
 * version. The calls go open(), painting on writer(), then commit() or cancel().
 */
#include "PdfFile.h"

#include <QPrinter>

std::shared_ptr<QPrinter> PdfFile::printer(const QString& path, const QString& documentName,
                                           QPageLayout::Orientation orientation) {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setDocName(documentName);
    printer->setCreator(QStringLiteral("Tarnwell"));
    printer->setPageOrientation(orientation);
    return printer;
}

bool PdfFile::writesFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

// file_ is declared before writer_, so it already exists when the writer takes its address.
PdfFile::PdfFile(const QPrinter& printer) : file_(printer.outputFileName()), writer_(&file_) {
    writer_.setResolution(printer.resolution());
    writer_.setPageLayout(printer.pageLayout());
    writer_.setTitle(printer.docName());
    writer_.setCreator(printer.creator());
    writer_.setPdfVersion(printer.pdfVersion());
}

bool PdfFile::open() {
    return file_.open(QIODevice::WriteOnly);
}

bool PdfFile::commit() {
    return file_.commit();
}
