#pragma once

#include <QImage>

class QWidget;

// A window's picture for a printout, drawn at a multiple of its screen size so that it stays
// sharp when it is scaled up to the page.
class PrintPicture {
public:
    static constexpr int Scale = 3;
    static QImage of(QWidget& widget, int scale = Scale);
};
