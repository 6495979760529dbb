/*
 * Makes a PrintRequest whose callbacks manage a window's Print button and caption. QPointer guards
 * let each callback run safely after the window or button is gone. One shared caption passes
 * between `make` and `done`: `make` takes the title when the dialog is confirmed, before progress
 * starts overwriting it, and `done` puts that title back.
 */
#include "RecordsPrintRequest.h"

#include <QAction>
#include <QPointer>
#include <QWidget>
#include <memory>

PrintRequest recordsPrintRequest(QWidget* window, QAction* printButton,
                                 std::function<Printout()> make) {
    // One printout at a time; the button comes back when it has ended.
    printButton->setEnabled(false);
    QPointer<QWidget> self(window);
    QPointer<QAction> button(printButton);
    // Starts with the current title, so `done` can put a caption back even if `make` never runs.
    auto caption = std::make_shared<QString>(window->windowTitle());
    PrintRequest request;
    request.documentName = window->windowTitle();
    request.make = [self, caption, make = std::move(make)] {
        if (!self)
            return Printout();
        *caption = self->windowTitle();
        return make();
    };
    request.progress = [self](int records) {
        if (self)
            self->setWindowTitle(QString::number(records) + QStringLiteral(" record(s) completed"));
    };
    request.done = [self, caption, button](const PrintOutcome&) {
        if (self)
            self->setWindowTitle(*caption);
        if (button)
            button->setEnabled(true);
    };
    return request;
}
