#pragma once

#include "PrintPages.h"
#include "Printout.h"

#include <QObject>
#include <QPainter>
#include <QTimer>
#include <memory>

class PdfFile;
class QPagedPaintDevice;
class QPrinter;

// Puts a printout on a printer one page per turn of the event loop, so that the windows stay
// responsive and the polling and recording ticks keep their time while a long list is printed.
// The busy cursor shows from start() to the end. A printer that cannot be opened, refuses a page
// or reports an error ends the run with an outcome that names the printer and what failed. On a
// printer that writes a PDF file the pages go into a PdfFile, so that a file that cannot be
// written completely fails the run too (and leaves an earlier file of that name as it was).
class PrintRun : public QObject {
    Q_OBJECT
public:
    PrintRun(std::shared_ptr<QPrinter> printer, Printout printout, QObject* parent = nullptr);
    ~PrintRun() override;

    // Opens the printer and prints the first page at the next turn of the event loop;
    // `finished` comes once, at the end (at once when the printer cannot be opened).
    void start();

    // Every page the printer's range holds, at once, into `printer`: what a print preview asks
    // for. Returns the number of pages painted.
    static int paintAll(const Printout& printout, QPrinter& printer);
    // The pages (0-based, in order) of a printout of `pageCount` pages that the printer dialog's
    // range holds: all of them unless the user chose "Pages from ... to".
    static QList<int> chosenPages(const QPrinter& printer, int pageCount);
    // The printer as the user knows it: "the printer "name"", or "the PDF file "path"".
    static QString printerText(const QPrinter& printer);

signals:
    // Records (lines after the printout's head lines) on paper so far.
    void progress(int records);
    void finished(const PrintOutcome& outcome);

private:
    void step();
    void finish(PrintOutcome::Status status, const QString& what = QString());
    void setBusy(bool busy);
    // Where the pages are painted: the PDF file, or the printer itself.
    QPagedPaintDevice& device() const;

    std::shared_ptr<QPrinter> printer_;
    std::unique_ptr<PdfFile> pdf_;
    Printout printout_;
    std::unique_ptr<PrintPages> pages_;
    QPainter painter_;
    QTimer stepTimer_;
    QList<int> chosen_;
    int printed_ = 0; // pages of chosen_ on paper
    bool busy_ = false;
    bool ended_ = false;
};
