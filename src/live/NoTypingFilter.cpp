/*
 * Turns a combo box into a pure picker by swallowing key presses that would type a printable
 * character.
 */
#include "NoTypingFilter.h"

#include <QComboBox>
#include <QKeyEvent>

void NoTypingFilter::install(QComboBox* list) {
    list->installEventFilter(new NoTypingFilter(list));
}

bool NoTypingFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Arrow keys carry no text, and Enter or Escape carry a control character, so those still
        // reach the list.
        if (!text.isEmpty() && text.at(0).isPrint())
            return true;
    }
    return QObject::eventFilter(watched, event);
}
