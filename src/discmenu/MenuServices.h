#pragma once

#include <QString>

class QWidget;

// Everything the menu asks of the desktop: starting installers, opening documents and telling the
// user what went wrong. The running menu uses the desktop's own; tests answer from a script and
// record what was asked.
class MenuServices {
public:
    virtual ~MenuServices() = default;

    // Starts the program file itself as a process of its own and does not wait for it: no shell,
    // no arguments, in the given working folder. An empty result means it started; otherwise the
    // result says why it did not.
    virtual QString startProgram(const QString& program, const QString& workingFolder) = 0;
    // Opens a document with the desktop's default handler; false when nothing opened it.
    virtual bool openDocument(const QString& path) = 0;
    // A message box with one OK button.
    virtual void tellUser(QWidget* parent, const QString& title, const QString& text) = 0;
};
