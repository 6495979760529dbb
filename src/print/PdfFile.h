#pragma once

#include <QPageLayout>
#include <QString>
#include <memory>

class QPrinter;

// A printer that writes a PDF file, for "Save PDF" and the command line: the printout goes
// through a PrintRun on it like on paper.
class PdfFile {
public:
    static std::shared_ptr<QPrinter>
    printer(const QString& path, const QString& documentName,
            QPageLayout::Orientation orientation = QPageLayout::Portrait);
};
