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
