#pragma once

#include "UiServices.h"

#include <QList>
#include <QPointer>

class NoticeBar;
class QFileDialog;

// The dialogs of the running program: Qt message boxes, file and printer dialogs, and the
// desktop's handlers for documents and programs.
class QtUiServices : public UiServices {
public:
    void message(QWidget* parent, const QString& text, Icon icon = Icon::Critical,
                 const QString& title = QString()) override;
    void notice(const QString& text, const QString& path = QString(),
                Icon icon = Icon::Information) override;
    bool ask(QWidget* parent, const QString& text, const QString& title = QString()) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    bool choosePrinter(QWidget* parent, QPrinter& printer) override;
    bool openPath(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;

    // Where notices go once the main window stands; those that came earlier are shown now.
    void setNoticeBar(NoticeBar* bar);

    // The dialog's own filter texts are shown without the pattern part, so "Data files(*.tlg)"
    // reads as written while the pattern after it does the matching.
    static void configureFileDialog(QFileDialog& dialog, const QString& filter);

private:
    struct PendingNotice {
        QString text;
        QString path;
        Icon icon;
    };
    QPointer<NoticeBar> noticeBar_;
    QList<PendingNotice> pending_;
};
