#pragma once

#include <QObject>

class QComboBox;

// Makes a list a pure picker: typed characters are dropped (no search-by-letter), while the arrow
// keys and the mouse still choose entries.
class NoTypingFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Installs a filter owned by the list itself.
    static void install(QComboBox* list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
