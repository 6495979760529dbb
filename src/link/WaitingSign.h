#pragma once

#include "MeterLink.h"

#include <QFrame>
#include <QMargins>
#include <QSize>
#include <vector>

class QLabel;
class QPushButton;

// A line at the foot of a window that tells the user that commands given in it (a key, the clock,
// a single record, a clearing) wait in the link queue behind a download, and lets the user take
// them back: Cancel drops them from the queue, the download goes on. The line shows only while
// at least one of them waits behind a download; the window grows by its height meanwhile, so it
// covers none of the window's controls.
//
//     sign_ = new WaitingSign(session.link, this);
//     sign_->track(SendKey(session.link, mask, 0));
class WaitingSign : public QFrame {
    Q_OBJECT
public:
    WaitingSign(MeterLink& link, QWidget* window);

    // A command this window has queued. Ones that have started or ended are forgotten.
    void track(MeterLink::ExchangeId id);
    // The tracked commands that wait behind a download now.
    int waiting() const;

    QLabel& WaitingLbl() { return *label_; }
    QPushButton& WaitingCancelBtn() { return *cancel_; }

signals:
    // Cancel dropped `count` commands from the queue (their handlers were told Cancelled).
    void commandsCancelled(int count);

private:
    void refresh();
    void cancelWaiting();
    void setShown(bool shown);

    MeterLink& link_;
    std::vector<MeterLink::ExchangeId> ids_;
    QLabel* label_;
    QPushButton* cancel_;
    bool shown_ = false;
    // The window's size and layout margins before the line was added.
    QSize windowSize_;
    bool windowFixed_ = false;
    QMargins margins_;
};
