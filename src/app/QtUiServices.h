#pragma once

#include "UiServices.h"

#include <QList>
#include <QPointer>
#include <functional>

class NoticeBar;
class QFileDialog;
class QPrintPreviewDialog;

// The dialogs of the running program: Qt message boxes, file and printer dialogs, and the
// desktop's handlers for documents and programs.
class QtUiServices : public UiServices {
public:
    void message(QWidget* parent, const QString& text, Icon icon = Icon::Critical,
                 const QString& title = QString(), const QString& detail = QString()) override;
    void notice(const QString& text, const QString& path = QString(),
                Icon icon = Icon::Information) override;
    bool ask(QWidget* parent, const QString& text, const QString& title = QString()) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString input(QWidget* parent, const QString& prompt, const QString& title,
                  const QString& defaultText) override;
    void print(QWidget* parent, const PrintRequest& request) override;
    bool openPath(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;

    // Runs `then` once no message box is up or waiting (at once when none is).
    void afterMessages(std::function<void()> then);
    // The program is ending: messages not yet shown are dropped, so closing the windows closes
    // the box that is up and opens no other.
    void dropWaitingMessages();

    // Where notices go once the main window stands; those that came earlier are shown now.
    void setNoticeBar(NoticeBar* bar);

    // The dialog's own filter texts are shown without the pattern part, so "Data files(*.tlg)"
    // reads as written while the pattern after it does the matching.
    static void configureFileDialog(QFileDialog& dialog, const QString& filter);
    // Where the next open or save dialog starts for a caller's suggestion (a name, or nothing):
    // the folder last chosen in one, else the documents folder (FileDialogStart).
    QString dialogStart(const QString& suggested) const;
    // The preview's own Print button would ask for the printer a second time; the user chose it
    // before the preview, so the button calls `print` instead, and shows its text beside its
    // icon. False where the preview has no such button (its Print then asks again, and prints
    // all the same).
    static bool takeOverPrintButton(QPrintPreviewDialog& preview, std::function<void()> print);

private:
    struct PendingNotice {
        QString text;
        QString path;
        Icon icon;
    };
    struct PendingMessage {
        QPointer<QWidget> parent;
        bool hadParent = false;
        QString text;
        Icon icon;
        QString title;
        QString detail;
    };
    void showNextMessage();
    // The file the user chose, remembering its folder for the next dialog; empty when cancelled.
    QString chosen(const QFileDialog& dialog, int result);

    QList<PendingMessage> messages_;
    bool messageShown_ = false;
    QList<std::function<void()>> afterMessages_;
    QPointer<NoticeBar> noticeBar_;
    QList<PendingNotice> pending_;
    QString lastFolder_; // the folder of the file last chosen in an open or save dialog
};
