/*
 * Keeps a stack of notice rows in a pale frame that stays hidden while it has none. add builds a
 * row with a 16 px standard icon, a wrapping selectable plain-text label, an Open button only when
 * a path is given, and a dismiss button. Each add or dismiss emits countChanged with the new
 * number of rows, which the main window uses to show or hide its status line. count and texts read
 * back from the layout in the order the rows were added.
 */
#include "NoticeBar.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {
// Information, and any value not listed, falls through to the information icon.
QStyle::StandardPixmap pixmapFor(UiServices::Icon icon) {
    switch (icon) {
    case UiServices::Icon::Critical:
        return QStyle::SP_MessageBoxCritical;
    case UiServices::Icon::Warning:
        return QStyle::SP_MessageBoxWarning;
    case UiServices::Icon::Question:
        return QStyle::SP_MessageBoxQuestion;
    case UiServices::Icon::Information:
        break;
    }
    return QStyle::SP_MessageBoxInformation;
}
} // namespace

NoticeBar::NoticeBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("NoticeBar"));
    setAccessibleName(QStringLiteral("Notices"));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette pale = palette();
    pale.setColor(QPalette::Window, QColor(255, 248, 220));
    setPalette(pale);
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(6, 2, 6, 2);
    rows_->setSpacing(2);
    hide();
}

void NoticeBar::add(const QString& text, const QString& path, UiServices::Icon icon) {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("Notice"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);

    auto* picture = new QLabel(row);
    picture->setPixmap(style()->standardIcon(pixmapFor(icon)).pixmap(16, 16));
    line->addWidget(picture);

    auto* label = new QLabel(text, row);
    label->setObjectName(QStringLiteral("NoticeText"));
    // Plain text, so a notice containing markup-like characters shows them as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // A wrapped label asks for the height of a narrow guess at its width; the bar spans the
    // window, so it is measured at nearly that width.
    label->setMinimumWidth(440);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(label, 1);

    // With an empty path there is no Open button. The lambda captures the path by value, so a
    // later click emits the path given here.
    if (!path.isEmpty()) {
        auto* open = new QPushButton(QStringLiteral("Open"), row);
        open->setObjectName(QStringLiteral("NoticeOpen"));
        open->setToolTip(QDir::toNativeSeparators(path));
        open->setAccessibleDescription(QDir::toNativeSeparators(path));
        connect(open, &QPushButton::clicked, this, [this, path] { emit openRequested(path); });
        line->addWidget(open);
    }
    auto* dismiss = new QToolButton(row);
    dismiss->setObjectName(QStringLiteral("NoticeDismiss"));
    dismiss->setText(QStringLiteral("\u00d7"));
    dismiss->setToolTip(QStringLiteral("Dismiss"));
    dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    dismiss->setAutoRaise(true);
    connect(dismiss, &QToolButton::clicked, this, [this, row] {
        // The row leaves the layout first, so the count below already excludes it. The bar hides
        // on the last dismissal, and the emitted count is what remains, for example 2 rows
        // becoming 1.
        rows_->removeWidget(row);
        // Out of the bar at once; deleted once its button has finished its click.
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
        if (rows_->count() == 0)
            hide();
        emit countChanged(rows_->count());
    });
    line->addWidget(dismiss);

    rows_->addWidget(row);
    // Any add shows the bar again, undoing the hide from construction or from the last dismissal.
    show();
    emit countChanged(rows_->count());
}

int NoticeBar::count() const {
    return rows_->count();
}

QStringList NoticeBar::texts() const {
    QStringList all;
    // Each item is a row widget built by add, and its text comes from the child label named
    // NoticeText.
    for (int i = 0; i < rows_->count(); ++i)
        if (auto* label =
                rows_->itemAt(i)->widget()->findChild<QLabel*>(QStringLiteral("NoticeText")))
            all << label->text();
    return all;
}
