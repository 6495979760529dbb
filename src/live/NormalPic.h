#pragma once

#include "PanelRules.h"

#include <QWidget>
#include <array>

class EnergyPic;
class QLabel;
class QPushButton;
class WiringDiagram;

// The normal page: the wiring diagram of the meter's wiring, the values of the phase it shows in
// large type, and one row of voltage and current per phase.
class NormalPic : public QWidget {
    Q_OBJECT
public:
    static constexpr int PageWidth = 640;
    static constexpr int PageHeight = 384;
    // Where the diagrams lie; the energy block covers the same place.
    static constexpr QRect DiagramArea{8, 8, 426, 262};

    explicit NormalPic(QWidget* parent = nullptr);

    void showWiring(const WiringView& view);
    void showPhaseRows(const PhaseRowTexts& rows);
    void showShownPhase(const ShownPhaseTexts& texts);

    EnergyPic* energyPic() const { return energyPic_; }
    WiringDiagram* diagram(Wiring wiring) const { return diagrams_[std::size_t(wiring)]; }

signals:
    // "Phasors" was pressed: the phasor window opens.
    void phasorRequested();

private:
    QLabel* WireLbl;
    QLabel* PFLbl;
    QLabel* PFValLbl;
    QLabel* PPFLbl;
    QLabel* QPFLbl;
    QLabel* SPFLbl;
    QLabel* UVLbl;
    QLabel* UALbl;
    std::array<QLabel*, 3> phaseNames_{};
    std::array<QLabel*, 3> volts_{};
    std::array<QLabel*, 3> amps_{};
    std::array<WiringDiagram*, 5> diagrams_{};
    EnergyPic* energyPic_;
    QPushButton* PhasorBtn;
};
