#pragma once

#include <QRect>
#include <QString>

class QGroupBox;
class QLabel;
class QWidget;

// The look shared by the live pages: plain captions and boxed value labels placed at fixed
// positions, as the panel has a fixed size.
class PageStyle {
public:
    enum class Kind { Caption, Value, Title };

    static QLabel* label(QWidget* parent, const QString& objectName, const QString& text,
                         const QRect& geometry, Kind kind = Kind::Caption, int pointSize = 10);
    static QGroupBox* frame(QWidget* parent, const QString& objectName, const QString& title,
                            const QRect& geometry);
    // The style sheet of a page: background and the value boxes.
    static QString sheet();
};
