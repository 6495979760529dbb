#pragma once

#include <QString>
#include <QStringList>

class QWidget;
struct PrintRequest;

// Every dialog the program shows and everything it asks the system to open or start goes through
// here. The production implementation shows Qt dialogs; the test one answers from a script and
// records what was asked.
class UiServices {
public:
    enum class Icon { Critical, Warning, Information, Question };

    virtual ~UiServices() = default;

    // A message box with one OK button. Returns at once: the box stays until the user closes it
    // while the program goes on, and boxes asked for meanwhile follow one after another in the
    // order they were asked for. For what answers a user's own action; what a timer found while
    // nobody asked goes to notice(). `detail`, when given, is told under the text (why it
    // happened, what to do), so that a fixed text stays as it is.
    virtual void message(QWidget* parent, const QString& text, Icon icon = Icon::Critical,
                         const QString& title = QString(), const QString& detail = QString()) = 0;
    // A line in the main window that tells the user something without stopping anything: it
    // stays until the user dismisses it. `path`, when given, is a file the notice is about, which
    // the user can open from the notice. Safe to call from a timer; notices that come before the
    // main window stands are shown once it does.
    virtual void notice(const QString& text, const QString& path = QString(),
                        Icon icon = Icon::Information) = 0;
    // A yes/no question; true for yes.
    virtual bool ask(QWidget* parent, const QString& text, const QString& title = QString()) = 0;
    // Open and save dialogs with a Qt filter ("Data files(*.tlg) (*.tlg);;All Files (*.*) (*)"):
    // the text before the last parenthesis is what the user reads, the parenthesis the patterns.
    // `dir` suggests a file name ("spectrum.csv") or nothing; the dialog starts in the user's
    // folders, never in the program's (FileDialogStart). An empty result means the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    // An input box with OK and Cancel, titled `title` (an empty title stays empty). The text as
    // the user left it; an empty text when the user cancelled.
    virtual QString input(QWidget* parent, const QString& prompt, const QString& title,
                          const QString& defaultText) = 0;
    // A printout: the printer dialog (printer, orientation, copies; a PDF file is one of the
    // choices), then, once the user confirms it, the request's make() builds the printout, a
    // print preview shows it, and its Print button puts it on paper page by page. Returns at
    // once: the dialogs do not hold up the caller, the polling or the recording, and what is
    // printed is what the window held when the user confirmed the printer dialog (unless the
    // window took its picture before). The dialog's "Pages from ... to" limits the preview and
    // the printout to those pages; page numbers stay those of the whole printout. The request's
    // done() tells how it ended; a failure has been told to the user by then.
    virtual void print(QWidget* parent, const PrintRequest& request) = 0;
    // Opens a document or folder with the system's default handler.
    virtual bool openPath(const QString& path) = 0;
    // Starts a program without waiting for it.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
};
