#include "QtUiServices.h"

#include "NoticeBar.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QUrl>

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

void QtUiServices::message(QWidget* parent, const QString& text, Icon icon, const QString& title) {
    QMessageBox box(boxIcon(icon), titleOr(title), text, QMessageBox::Ok, parent);
    box.exec();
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

QString QtUiServices::openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter) {
    QFileDialog dialog(parent, caption, dir);
    configureFileDialog(dialog, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtUiServices::saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter) {
    QFileDialog dialog(parent, caption, dir);
    configureFileDialog(dialog, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool QtUiServices::choosePrinter(QWidget* parent, QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtUiServices::openPath(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtUiServices::startProgram(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}
