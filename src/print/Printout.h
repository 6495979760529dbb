#pragma once

#include <QImage>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class PageDocument;

// What goes on paper: either text lines in one font, broken into pages where a page is full, or
// a picture of a window on one page, or a document that draws its own pages.
struct Printout {
    QStringList lines;
    // The family asked for; a printer without it gets a metric-compatible one (PrintFonts).
    QString fontFamily = QStringLiteral("Times New Roman");
    qreal pointSize = 8;
    // Lines before the first record (titles, headings): progress counts records after them.
    int headLines = 0;

    QImage picture; // a picture printout when set

    std::shared_ptr<const PageDocument> document; // a drawn document when set

    bool isPicture() const { return !picture.isNull(); }
    bool isDocument() const { return document != nullptr; }
};

// How a print request ended.
struct PrintOutcome {
    enum class Status { Printed, Cancelled, Failed };
    Status status = Status::Cancelled;
    QString error; // for Failed: which printer, and what failed
    int pages = 0;
    // For Failed: the PDF went into a pipe whose reader has gone (`| head`).
    bool readerGone = false;

    bool printed() const { return status == Status::Printed; }
};

// One printout asked for by a window; see UiServices::print.
struct PrintRequest {
    QString documentName;
    // The orientation the printer dialog starts with; the user may choose the other one.
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Builds the printout when the user has confirmed the printer dialog, so that it shows what
    // the window holds at that moment. Called once at most.
    std::function<Printout()> make;
    // Records (lines after the head lines) on paper so far, while the pages are printed.
    std::function<void(int records)> progress;
    // How it ended; not called when the parent window is closed while a dialog is open.
    std::function<void(const PrintOutcome&)> done;
};
