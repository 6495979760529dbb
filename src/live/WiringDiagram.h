#pragma once

#include "PanelRules.h"

#include <QWidget>

class QPainter;

// One connection diagram of the normal page: the source, the load, the current clamps and the
// voltage taps, with coloured leads down to the meter's input sockets.
class WiringDiagram : public QWidget {
    Q_OBJECT
public:
    static constexpr int DiagramWidth = 426;
    static constexpr int DiagramHeight = 262;

    explicit WiringDiagram(Wiring wiring, QWidget* parent = nullptr);
    Wiring wiring() const { return wiring_; }

    // Draws the diagram into a DiagramWidth x DiagramHeight area at the painter's origin.
    static void paint(QPainter& painter, Wiring wiring);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Wiring wiring_;
};
