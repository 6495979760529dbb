#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

class QImage;

// A picture container that keeps what was drawn on it and paints it again whenever the window is
// repainted: a picture stretched over the whole box, or a banner of one word on a plain colour.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Draws a picture stretched to the box's full width and height.
    void drawStretched(const QImage& picture);
    // Clears the box to a colour and writes the text in the middle, in the box's own font face and
    // text colour at the given size.
    void drawBanner(const QString& text, const QColor& background, qreal pointSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A fresh canvas of the box's size at the screen's pixel density.
    QPixmap canvas(const QColor& fill) const;

    QPixmap drawn_;
};
