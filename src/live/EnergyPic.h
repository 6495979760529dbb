#pragma once

#include "PanelRules.h"

#include <QWidget>

class QLabel;

// The energy block: the counting period and the energy counted in it. It lies over the wiring
// diagram of the normal page while the meter shows its energy page.
class EnergyPic : public QWidget {
    Q_OBJECT
public:
    explicit EnergyPic(QWidget* parent = nullptr);
    void fill(const EnergyTexts& texts);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* EnergyStartTimeLbl;
    QLabel* EnergyStopTimeLbl;
    QLabel* EnergyPVal;
    QLabel* EnergyQVal;
    QLabel* EnergySVal;
    QLabel* EnergyPFVal;
};
