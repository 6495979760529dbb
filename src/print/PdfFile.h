#pragma once

#include "SafeFile.h"

#include <QPageLayout>
#include <QPdfWriter>
#include <QString>
#include <memory>

class QPrinter;

// A printer that writes a PDF file, for "Save PDF" and the command line: the printout goes
// through a PrintRun on it like on paper.
//
// Qt's printer writes its PDF file itself and does not notice a write that fails (a full disk):
// it would leave a cut-off file and report success. So a PrintRun on a PDF printer draws its pages
// into a PdfFile instead, which takes the printer's page layout, resolution and names and hands
// the bytes to SafeFile: the file is replaced only once the whole PDF is on the disk, a device or
// pipe is written into, and a failure is told with the system's reason.
class PdfFile {
public:
    static std::shared_ptr<QPrinter>
    printer(const QString& path, const QString& documentName,
            QPageLayout::Orientation orientation = QPageLayout::Portrait);
    // Whether `printer` writes a PDF file rather than putting pages on paper.
    static bool writesFile(const QPrinter& printer);

    // The PDF that `printer` (a PDF printer) would write, with its page layout and names.
    explicit PdfFile(const QPrinter& printer);

    // Prepares the file (see SafeFile::open); false with reason() set when it cannot be written.
    bool open();
    // The pages are painted here, between open() and commit().
    QPdfWriter& writer() { return writer_; }
    // After the painter has ended: the whole PDF reaches the file.
    bool commit();
    void cancel() { file_.cancelWriting(); }

    QString reason() const { return file_.reason(); }
    bool readerGone() const { return file_.readerGone(); }

private:
    SafeFile file_;
    QPdfWriter writer_;
};
