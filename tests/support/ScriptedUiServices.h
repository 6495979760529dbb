#pragma once

#include "UiServices.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>

// Answers dialogs from a script and records everything that was asked, for window tests.
class ScriptedUiServices : public UiServices {
public:
    struct Message {
        QString text;
        Icon icon;
        QString title;
    };

    struct Notice {
        QString text;
        QString path;
        Icon icon;
    };

    void message(QWidget* parent, const QString& text, Icon icon, const QString& title) override;
    void notice(const QString& text, const QString& path, Icon icon) override;
    bool ask(QWidget* parent, const QString& text, const QString& title) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    bool choosePrinter(QWidget* parent, QPrinter& printer) override;
    bool openPath(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;

    // Script: answers taken in order; an empty queue answers "no" / cancel.
    QQueue<bool> askAnswers;
    QQueue<QString> openAnswers;
    QQueue<QString> saveAnswers;
    // Printer dialog: a PDF file to print into, or an empty text to cancel.
    QQueue<QString> printerPdfAnswers;
    // Runs while the save dialog is "shown", to look at the program's state at that moment.
    std::function<void()> whileSaveDialogShown;

    // Record.
    QList<Message> messages;
    QList<Notice> notices;
    QStringList questions;
    QStringList fileFilters;
    QStringList openedPaths;
    QStringList startedPrograms;
    int printerDialogs = 0;

    QStringList messageTexts() const;
    QStringList noticeTexts() const;
};
