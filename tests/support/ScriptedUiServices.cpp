#include "ScriptedUiServices.h"

#include <QPrinter>

void ScriptedUiServices::message(QWidget*, const QString& text, Icon icon, const QString& title) {
    messages.append({text, icon, title});
}

void ScriptedUiServices::notice(const QString& text, const QString& path, Icon icon) {
    notices.append({text, path, icon});
}

bool ScriptedUiServices::ask(QWidget*, const QString& text, const QString&) {
    questions.append(text);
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
    if (whileSaveDialogShown)
        whileSaveDialogShown();
    return saveAnswers.isEmpty() ? QString() : saveAnswers.dequeue();
}

bool ScriptedUiServices::choosePrinter(QWidget*, QPrinter& printer) {
    ++printerDialogs;
    const QString pdf = printerPdfAnswers.isEmpty() ? QString() : printerPdfAnswers.dequeue();
    if (pdf.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
}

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
