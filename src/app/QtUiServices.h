#pragma once

#include "UiServices.h"

// The dialogs of the running program: Qt message boxes, file and printer dialogs, and the
// desktop's handlers for documents and programs.
class QtUiServices : public UiServices {
public:
    void message(QWidget* parent, const QString& text, Icon icon = Icon::Critical,
                 const QString& title = QString()) override;
    bool ask(QWidget* parent, const QString& text, const QString& title = QString()) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    bool choosePrinter(QWidget* parent, QPrinter& printer) override;
    bool openPath(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
};
