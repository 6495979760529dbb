#include "QtUiServices.h"

#include "FileDialogStart.h"
#include "NoticeBar.h"
#include "PrintRun.h"
#include "Printout.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <utility>

namespace {
QMessageBox::Icon boxIcon(UiServices::Icon icon) {
    switch (icon) {
    case UiServices::Icon::Critical:
        return QMessageBox::Critical;
    case UiServices::Icon::Warning:
        return QMessageBox::Warning;
    case UiServices::Icon::Information:
        return QMessageBox::Information;
    case UiServices::Icon::Question:
        break;
    }
    return QMessageBox::Question;
}

// Message boxes carry the program's name when the caller gives no title.
QString titleOr(const QString& title) {
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}
} // namespace

void QtUiServices::message(QWidget* parent, const QString& text, Icon icon, const QString& title,
                           const QString& detail) {
    messages_.append({parent, parent != nullptr, text, icon, title, detail});
    if (!messageShown_)
        showNextMessage();
}

// One box at a time, opened without waiting for it: the next is opened when it closes.
void QtUiServices::showNextMessage() {
    while (!messages_.isEmpty()) {
        const PendingMessage m = messages_.takeFirst();
        if (m.hadParent && !m.parent)
            continue; // its window has gone, and what it said with it
        auto* box =
            new QMessageBox(boxIcon(m.icon), titleOr(m.title), m.text, QMessageBox::Ok, m.parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setInformativeText(m.detail);
        messageShown_ = true;
        // Closed by the user, or gone with its window: either way the next one follows.
        QObject::connect(box, &QObject::destroyed, [this] {
            messageShown_ = false;
            showNextMessage();
        });
        box->open();
        return;
    }
    const auto then = std::exchange(afterMessages_, {});
    for (const auto& f : then)
        f();
}

void QtUiServices::afterMessages(std::function<void()> then) {
    afterMessages_.append(std::move(then));
    if (!messageShown_)
        showNextMessage();
}

void QtUiServices::dropWaitingMessages() {
    messages_.clear();
}

bool QtUiServices::ask(QWidget* parent, const QString& text, const QString& title) {
    return QMessageBox::question(parent, titleOr(title), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtUiServices::notice(const QString& text, const QString& path, Icon icon) {
    if (noticeBar_)
        noticeBar_->add(text, path, icon);
    else
        pending_.append({text, path, icon});
}

void QtUiServices::setNoticeBar(NoticeBar* bar) {
    noticeBar_ = bar;
    if (!bar)
        return;
    for (const PendingNotice& n : std::as_const(pending_))
        bar->add(n.text, n.path, n.icon);
    pending_.clear();
}

void QtUiServices::configureFileDialog(QFileDialog& dialog, const QString& filter) {
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(filter);
}

QString QtUiServices::dialogStart(const QString& suggested) const {
    return FileDialogStart::path(
        suggested, lastFolder_, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QDir::homePath());
}

QString QtUiServices::chosen(const QFileDialog& dialog, int result) {
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString file = dialog.selectedFiles().constFirst();
    lastFolder_ = QFileInfo(file).absolutePath();
    return file;
}

QString QtUiServices::openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter) {
    QFileDialog dialog(parent, caption, dialogStart(dir));
    configureFileDialog(dialog, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const int result = dialog.exec();
    return chosen(dialog, result);
}

QString QtUiServices::saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter) {
    QFileDialog dialog(parent, caption, dialogStart(dir));
    configureFileDialog(dialog, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const int result = dialog.exec();
    return chosen(dialog, result);
}

QString QtUiServices::input(QWidget* parent, const QString& prompt, const QString& title,
                            const QString& defaultText) {
    QInputDialog dialog(parent);
    // The title as asked for: an input box may have none.
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

bool QtUiServices::takeOverPrintButton(QPrintPreviewDialog& preview, std::function<void()> print) {
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction* action : preview.findChildren<QAction*>()) {
        if (action->text() != text)
            continue;
        QObject::disconnect(action, nullptr, &preview, nullptr);
        QObject::connect(action, &QAction::triggered, &preview, std::move(print));
        // The one button of the preview that does something for good reads as what it does.
        for (QToolBar* bar : preview.findChildren<QToolBar*>())
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
                button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return true;
    }
    return false;
}

namespace {
// The highest page the printer dialog's range offers; how many pages a printout has is known only
// once it is made, after the dialog.
constexpr int MaxPage = 9999;

// A printer failure is told in a box that does not wait: the last page is printed from a step of
// the event loop, where nothing may stop for the user.
void tellFailure(QWidget* parent, const QString& text, const QString& title) {
    auto* box =
        new QMessageBox(QMessageBox::Critical, titleOr(title), text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void runOnPaper(QWidget* parent, const std::shared_ptr<QPrinter>& printer, Printout printout,
                const PrintRequest& request) {
    auto* run = new PrintRun(printer, std::move(printout));
    QPointer<QWidget> window(parent);
    const QString title = request.documentName;
    QObject::connect(run, &PrintRun::progress, run, [request](int records) {
        if (request.progress)
            request.progress(records);
    });
    QObject::connect(run, &PrintRun::finished, run,
                     [run, window, title, request](const PrintOutcome& outcome) {
                         if (outcome.status == PrintOutcome::Status::Failed)
                             tellFailure(window, outcome.error, title);
                         if (request.done)
                             request.done(outcome);
                         run->deleteLater();
                     });
    run->start();
}

void showPreview(QWidget* parent, const std::shared_ptr<QPrinter>& printer,
                 const PrintRequest& request) {
    auto printout = std::make_shared<Printout>(request.make ? request.make() : Printout());
    auto* preview = new QPrintPreviewDialog(printer.get(), parent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowTitle(QStringLiteral("Print Preview - ") + request.documentName);
    // Large enough to read a page and to show every button of its toolbar.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        preview->resize(screen->availableSize() * 4 / 5);
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview,
                     [printout](QPrinter* p) { PrintRun::paintAll(*printout, *p); });
    auto started = std::make_shared<bool>(false);
    const bool takenOver = QtUiServices::takeOverPrintButton(*preview, [=] {
        *started = true;
        preview->accept();
        runOnPaper(parent, printer, *printout, request);
    });
    QObject::connect(preview, &QDialog::finished, preview, [=](int result) {
        if (*started)
            return;
        // Without the button taken over, the preview has printed by itself when accepted.
        PrintOutcome outcome;
        if (result == QDialog::Accepted && !takenOver) {
            outcome.status = printer->printerState() == QPrinter::Error
                                 ? PrintOutcome::Status::Failed
                                 : PrintOutcome::Status::Printed;
            if (!outcome.printed()) {
                outcome.error = QStringLiteral("\"%1\" could not be printed on %2.")
                                    .arg(request.documentName, PrintRun::printerText(*printer));
                tellFailure(parent, outcome.error, request.documentName);
            }
        }
        if (request.done)
            request.done(outcome);
    });
    preview->open();
}
} // namespace

void QtUiServices::print(QWidget* parent, const PrintRequest& request) {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(request.documentName);
    printer->setPageOrientation(request.orientation);
    auto* dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // "All" or "Pages from ... to": the printout and its preview hold the pages chosen. The
    // windows have no current page and no selection, so those choices are not offered.
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setMinMax(1, MaxPage);
    QObject::connect(dialog, &QDialog::finished, dialog, [=](int result) {
        if (result != QDialog::Accepted) {
            if (request.done)
                request.done(PrintOutcome());
            return;
        }
        showPreview(parent, printer, request);
    });
    dialog->open();
}

bool QtUiServices::openPath(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtUiServices::startProgram(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}
