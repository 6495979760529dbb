/*
 * Stands in for the program's dialogs in window tests: each call records what it was given and
 * takes the next answer from its script queue, and an empty queue answers false or an empty text.
 * print() plays the printer dialog and the preview from the script, then prints for real through a
 * PrintRun into the named PDF file, handing each outcome both to printOutcomes and to the
 * request's own done callback.
 */
#include "ScriptedUiServices.h"

#include "PrintRun.h"

#include <QPrinter>
#include <memory>

void ScriptedUiServices::message(QWidget*, const QString& text, Icon icon, const QString& title,
                                 const QString& detail) {
    messages.append({text, icon, title, detail});
}

void ScriptedUiServices::notice(const QString& text, const QString& path, Icon icon) {
    notices.append({text, path, icon});
}

bool ScriptedUiServices::ask(QWidget*, const QString& text, const QString&) {
    questions.append(text);
    // An empty queue declines, so a test that scripts nothing never agrees to a question.
    return askAnswers.isEmpty() ? false : askAnswers.dequeue();
}

QString ScriptedUiServices::openFileName(QWidget*, const QString&, const QString&,
                                         const QString& filter) {
    fileFilters.append(filter);
    return openAnswers.isEmpty() ? QString() : openAnswers.dequeue();
}

QString ScriptedUiServices::saveFileName(QWidget*, const QString&, const QString&,
                                         const QString& filter) {
    fileFilters.append(filter);
    // The hook runs before the answer is taken, so what it sees is the program's state while the
    // dialog is open.
    if (whileSaveDialogShown)
        whileSaveDialogShown();
    return saveAnswers.isEmpty() ? QString() : saveAnswers.dequeue();
}

QString ScriptedUiServices::input(QWidget*, const QString& prompt, const QString&, const QString&) {
    inputPrompts.append(prompt);
    return inputAnswers.isEmpty() ? QString() : inputAnswers.dequeue();
}

void ScriptedUiServices::print(QWidget* parent, const PrintRequest& request) {
    ++printerDialogs;
    printerDialogOrientations.append(request.orientation);
    if (whilePrinterDialogShown)
        whilePrinterDialogShown();
    const QString pdf = printerPdfAnswers.isEmpty() ? QString() : printerPdfAnswers.dequeue();
    // The outcome goes into printOutcomes before done is called, so a test that waits on
    // printOutcomes sees it even when the request has no done callback.
    const auto end = [this, request](const PrintOutcome& outcome) {
        printOutcomes.append(outcome);
        if (request.done)
            request.done(outcome);
    };
    // An empty PDF name is a cancelled printer dialog: nothing is made and no printout is
    // recorded.
    if (pdf.isEmpty()) {
        end(PrintOutcome());
        return;
    }
    // The printout is made only once the dialog is confirmed; a request without make records a
    // default Printout.
    printouts.append(request.make ? request.make() : Printout());
    ++previews;
    // A preview that is closed still leaves its printout recorded, and an empty queue prints.
    if (!previewAnswers.isEmpty() && !previewAnswers.dequeue()) {
        end(PrintOutcome());
        return;
    }
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(request.documentName);
    printer->setPageOrientation(request.orientation);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    if (!printerPageRanges.isEmpty()) {
        const auto [from, to] = printerPageRanges.dequeue();
        // A from of 0, as in {0, 0}, leaves "All" chosen.
        if (from > 0) {
            printer->setPrintRange(QPrinter::PageRange);
            printer->setFromTo(from, to);
        }
    }
    // The run has no parent; it is deleted in its finished handler, and both connections use it as
    // their context, so they go with it.
    auto* run = new PrintRun(printer, printouts.constLast());
    QObject::connect(run, &PrintRun::progress, run, [request](int records) {
        if (request.progress)
            request.progress(records);
    });
    QObject::connect(run, &PrintRun::finished, run,
                     [this, run, parent, end, request](const PrintOutcome& outcome) {
                         if (outcome.status == PrintOutcome::Status::Failed)
                             message(parent, outcome.error, Icon::Critical, request.documentName);
                         end(outcome);
                         run->deleteLater();
                     });
    run->start();
}

// Records the path and reports success without opening anything.
bool ScriptedUiServices::openPath(const QString& path) {
    openedPaths.append(path);
    return true;
}

bool ScriptedUiServices::startProgram(const QString& program, const QStringList& arguments) {
    startedPrograms.append((QStringList{program} + arguments).join(' '));
    return true;
}

QStringList ScriptedUiServices::messageTexts() const {
    QStringList texts;
    for (const auto& m : messages)
        texts.append(m.text);
    return texts;
}

QStringList ScriptedUiServices::noticeTexts() const {
    QStringList texts;
    for (const auto& n : notices)
        texts.append(n.text);
    return texts;
}
