/*
 * Keeps the ids of commands a window queued and, at each queueChanged, forgets those the link no
 * longer holds. It counts those that wait behind a long exchange, and that count sets the label
 * and whether the sign shows. Showing the sign grows the parent window by the sign's height,
 * widens the bottom layout margin by the same amount and places the frame in the new strip. Hiding
 * it restores the saved size and margins. Cancel cancels each waiting id through the link, then
 * refreshes.
 */
#include "WaitingSign.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

WaitingSign::WaitingSign(MeterLink& link, QWidget* window) : QFrame(window), link_(link) {
    setObjectName(QStringLiteral("WaitingSign"));
    setAccessibleName(QStringLiteral("Waiting for the download"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 244, 200));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 4, 2);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("WaitingLbl"));
    label_->setTextFormat(Qt::PlainText);
    // A narrow window (the clock) takes the text on two lines rather than cutting it.
    label_->setWordWrap(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("WaitingCancelBtn"));
    cancel_->setToolTip(QStringLiteral("Take back the commands that wait; the download goes on"));
    cancel_->setAutoDefault(false);
    row->addWidget(label_, 1);
    row->addWidget(cancel_);
    hide();

    connect(cancel_, &QPushButton::clicked, this, &WaitingSign::cancelWaiting);
    connect(&link_, &MeterLink::queueChanged, this, &WaitingSign::refresh);
}

void WaitingSign::track(MeterLink::ExchangeId id) {
    // An id of 0 is not kept, but the sign is refreshed either way.
    if (id != 0)
        ids_.push_back(id);
    refresh();
}

int WaitingSign::waiting() const {
    return int(std::count_if(ids_.begin(), ids_.end(),
                             [this](auto id) { return link_.waitsForLongExchange(id); }));
}

void WaitingSign::refresh() {
    // Forgetting ids that are no longer queued keeps the list to live commands, so the count below
    // only sees those.
    std::erase_if(ids_, [this](auto id) { return !link_.isQueued(id); });
    const int n = waiting();
    if (n > 0)
        label_->setText(n == 1 ? QStringLiteral("Waiting for the download: 1 command")
                               : QStringLiteral("Waiting for the download: %1 commands").arg(n));
    setShown(n > 0);
}

void WaitingSign::cancelWaiting() {
    // Only what waits behind the download; a command already on its way is left to end.
    std::vector<MeterLink::ExchangeId> dropped;
    // Gathering the ids first means no Cancel runs while ids_ is being walked; refresh, which
    // erases from ids_, is connected to the link's queueChanged.
    for (const auto id : ids_)
        if (link_.waitsForLongExchange(id))
            dropped.push_back(id);
    for (const auto id : dropped)
        link_.Cancel(id);
    refresh();
    if (!dropped.empty())
        emit commandsCancelled(int(dropped.size()));
}

void WaitingSign::setShown(bool shown) {
    // Repeated calls do nothing, so the window size is saved only once per showing; a second save
    // would record the grown size.
    if (shown == shown_)
        return;
    shown_ = shown;
    QWidget* window = parentWidget();
    const auto resizeWindow = [this, window](QSize size) {
        if (windowFixed_)
            window->setFixedSize(size);
        else
            window->resize(size);
    };
    if (shown) {
        windowSize_ = window->size();
        // With word wrap the height follows the window width, so a narrow window gets a taller,
        // two-line sign.
        const int height =
            hasHeightForWidth() ? heightForWidth(windowSize_.width()) : sizeHint().height();
        // A window whose minimum equals its maximum is fixed in size; a plain resize would be held
        // to that size, so setFixedSize is used for it.
        windowFixed_ = window->minimumSize() == window->maximumSize();
        // A window laid out keeps its controls where they were: the line takes the new room.
        if (QLayout* layout = window->layout()) {
            margins_ = layout->contentsMargins();
            // Example: a bottom margin of 9 and a sign 30 high give 39, so the controls stay put
            // above the new strip.
            layout->setContentsMargins(margins_ + QMargins(0, 0, 0, height));
        }
        resizeWindow(windowSize_ + QSize(0, height));
        // The frame sits just below the old window height, across its full width.
        setGeometry(0, windowSize_.height(), windowSize_.width(), height);
        show();
        raise();
    } else {
        hide();
        // The saved margins and size are put back, so the window returns to its state before the
        // sign.
        if (QLayout* layout = window->layout())
            layout->setContentsMargins(margins_);
        resizeWindow(windowSize_);
    }
}
