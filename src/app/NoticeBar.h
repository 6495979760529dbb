#pragma once

#include "UiServices.h"

#include <QFrame>
#include <QString>

class QVBoxLayout;

// The notices of the main window: one line each, under the pages, with an "Open" button when the
// notice names a file and a button that dismisses it. Nothing here waits for the user, so a
// notice can be put up from a timer while recording goes on.
class NoticeBar : public QFrame {
    Q_OBJECT
public:
    explicit NoticeBar(QWidget* parent = nullptr);

    void add(const QString& text, const QString& path, UiServices::Icon icon);
    int count() const;
    // The texts shown, oldest first.
    QStringList texts() const;

signals:
    // "Open" on a notice that names a file.
    void openRequested(const QString& path);
    // A notice came or went.
    void countChanged(int count);

private:
    QVBoxLayout* rows_;
};
