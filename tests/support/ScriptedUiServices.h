#pragma once

#include "Printout.h"
#include "UiServices.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

// Answers dialogs from a script and records everything that was asked, for window tests.
class ScriptedUiServices : public UiServices {
public:
    struct Message {
        QString text;
        Icon icon;
        QString title;
        QString detail;
    };

    struct Notice {
        QString text;
        QString path;
        Icon icon;
    };

    void message(QWidget* parent, const QString& text, Icon icon, const QString& title,
                 const QString& detail = QString()) override;
    void notice(const QString& text, const QString& path, Icon icon) override;
    bool ask(QWidget* parent, const QString& text, const QString& title) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString input(QWidget* parent, const QString& prompt, const QString& title,
                  const QString& defaultText) override;
    // Prints for real, into the PDF file the script names, page by page through the event loop
    // as the program does; a test waits for `printOutcomes` to grow.
    void print(QWidget* parent, const PrintRequest& request) override;
    bool openPath(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;

    // Script: answers taken in order; an empty queue answers "no" / cancel.
    QQueue<bool> askAnswers;
    QQueue<QString> openAnswers;
    QQueue<QString> saveAnswers;
    // Input boxes: the texts typed; an empty queue cancels.
    QQueue<QString> inputAnswers;
    // Printer dialog: a PDF file to print into, or an empty text to cancel.
    QQueue<QString> printerPdfAnswers;
    // "Pages from ... to" chosen in the printer dialog, for the printouts in order; an empty
    // queue (or {0, 0}) leaves "All" chosen.
    QQueue<std::pair<int, int>> printerPageRanges;
    // Print preview: true prints, false closes it; an empty queue prints.
    QQueue<bool> previewAnswers;
    // Runs while the printer dialog is "shown" (before the user confirms it).
    std::function<void()> whilePrinterDialogShown;
    // Runs while the save dialog is "shown", to look at the program's state at that moment.
    std::function<void()> whileSaveDialogShown;

    // Record.
    QList<Message> messages;
    QList<Notice> notices;
    QStringList questions;
    QStringList fileFilters;
    QStringList openedPaths;
    QStringList startedPrograms;
    QStringList inputPrompts;
    int printerDialogs = 0;
    QList<QPageLayout::Orientation> printerDialogOrientations;
    QList<Printout> printouts; // as made when the printer dialog was confirmed
    int previews = 0;
    QList<PrintOutcome> printOutcomes;

    QStringList messageTexts() const;
    QStringList noticeTexts() const;
};
