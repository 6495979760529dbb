#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class QPrinter;

// Every dialog the program shows and everything it asks the system to open or start goes through
// here. The production implementation shows Qt dialogs; the test one answers from a script and
// records what was asked.
class UiServices {
public:
    enum class Icon { Critical, Warning, Information, Question };

    virtual ~UiServices() = default;

    // A message box with one OK button.
    virtual void message(QWidget* parent, const QString& text, Icon icon = Icon::Critical,
                         const QString& title = QString()) = 0;
    // A yes/no question; true for yes.
    virtual bool ask(QWidget* parent, const QString& text, const QString& title = QString()) = 0;
    // Open and save dialogs with a Qt filter ("Data files (*.tlg);;All Files (*)").
    // An empty result means the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    // The printer dialog (printer, orientation, copies); false when cancelled.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer) = 0;
    // Opens a document or folder with the system's default handler.
    virtual bool openPath(const QString& path) = 0;
    // Starts a program without waiting for it.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
};
