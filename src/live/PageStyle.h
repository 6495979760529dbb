#pragma once

#include <QRect>
#include <QString>

class QGroupBox;
class QLabel;
class QWidget;

// The look shared by the live pages: plain captions and boxed value labels placed at fixed
// positions, as the panel has a fixed size.
//
// The pages repaint a few value labels on every polling tick, so their look is painted directly
// (palette colours, a box drawn by the label itself) instead of through a style sheet, whose
// rule matching and border drawing cost several times the painting of the text.
class PageStyle {
public:
    enum class Kind { Caption, Value, Title };

    static QLabel* label(QWidget* parent, const QString& objectName, const QString& text,
                         const QRect& geometry, Kind kind = Kind::Caption, int pointSize = 10);
    static QGroupBox* frame(QWidget* parent, const QString& objectName, const QString& title,
                            const QRect& geometry);
    // A caption in a softer colour than the others.
    static void soften(QLabel* caption);
};
