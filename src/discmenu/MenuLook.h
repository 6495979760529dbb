#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QPushButton;
class QRect;
class QSize;
class QWidget;

// Drawing helpers shared by the menu and the driver chooser.
namespace MenuLook {

// Positions and sizes are laid out in twips, 15 to a pixel at 96 dots per inch.
constexpr int twips(int t) {
    return t / 15;
}

// Places a window, frame included, in the middle of an area of the screen.
void centre(QWidget* window, const QRect& area);

// A button painted in a colour of its own on every desktop style.
void paintButton(QPushButton* button, const QColor& colour);

// The picture in a file of the medium, read at `size` (the pixels of the box it is stretched
// over), or a null image when there is none or it cannot be read. Read at that size straight from
// the file, a camera's picture of any size is shown: whole, it may pass the limit on one image's
// memory. Of an icon file holding several sizes, the largest is taken.
QImage readPicture(const QString& path, const QSize& size);

} // namespace MenuLook
