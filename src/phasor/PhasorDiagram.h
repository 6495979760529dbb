#pragma once

#include "PhasorModel.h"

#include <QColor>
#include <QWidget>

// The phasor diagram: a voltage and a current arrow per phase in the phase's colour, voltages
// long and solid, currents shorter and thinner, each kind scaled to its largest. Angles count
// counter-clockwise from the right, as on paper; a lagging current points below its voltage.
class PhasorDiagram : public QWidget {
    Q_OBJECT
public:
    explicit PhasorDiagram(QWidget* parent = nullptr);

    // What is drawn: the tests read the angles from here.
    const PhasorModel& model() const { return model_; }
    void setModel(const PhasorModel& model);

    // The colours of the meter's sockets (red, yellow, blue), dark enough for white paper.
    static QColor phaseColour(int phase);
    // Of the radius: the longest voltage and the longest current.
    static constexpr double VoltageReach = 0.8;
    static constexpr double CurrentReach = 0.55;

    QSize sizeHint() const override { return {420, 420}; }
    QSize minimumSizeHint() const override { return {300, 300}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PhasorModel model_;
    bool shown_ = false; // nothing is drawn before the first reading
};
