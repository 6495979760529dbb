/*
 * Builds the normal page at fixed positions. All five wiring diagrams share one spot, with one
 * visible at a time. The energy block covers that same area and starts hidden. A right column
 * shows the shown phase, and three phase rows sit beneath the diagram. The show methods only set
 * texts and visibility from texts that were prepared elsewhere, so the page keeps no reading of
 * its own.
 */
#include "NormalPic.h"

#include "EnergyPic.h"
#include "PageStyle.h"
#include "WiringDiagram.h"

#include <QLabel>
#include <QPushButton>

NormalPic::NormalPic(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("NormalPic"));
    setFixedSize(PageWidth, PageHeight);

    using K = PageStyle::Kind;
    for (Wiring w :
         {Wiring::P1P2W, Wiring::P1P3W, Wiring::P3P3W2M, Wiring::P3P3W3M, Wiring::P3P4W}) {
        auto* d = new WiringDiagram(w, this);
        d->move(DiagramArea.topLeft());
        // Until showWiring() runs, only the 3P3W3M diagram shows, which matches the initial
        // "3P3W3M" text of WireLbl.
        d->setVisible(w == Wiring::P3P3W3M);
        // Stored at the index of its wiring value, the same index that diagram() reads back.
        diagrams_[std::size_t(w)] = d;
    }
    energyPic_ = new EnergyPic(this);
    energyPic_->setGeometry(DiagramArea);
    energyPic_->hide();

    // Right column: wiring name, the shown phase in large type, its powers and the small field.
    const int x = 446, w = 186;
    WireLbl = PageStyle::label(this, "WireLbl", "3P3W3M", {x, 8, w, 34}, K::Value, 16);
    WireLbl->setAlignment(Qt::AlignCenter);
    UVLbl = PageStyle::label(this, "UVLbl", "110.0V", {x, 50, w, 50}, K::Value, 22);
    UALbl = PageStyle::label(this, "UALbl", "10.0A", {x, 106, w, 50}, K::Value, 22);

    // Each row has a 40-pixel caption at x and a value label at x + 44 that is w - 44 = 142 pixels
    // wide. Only the value label is returned.
    const auto row = [&](const char* name, const char* caption, const char* valueName,
                         const char* value, int y) {
        PageStyle::label(this, name, caption, {x, y, 40, 28}, K::Caption, 12);
        return PageStyle::label(this, valueName, value, {x + 44, y, w - 44, 28}, K::Value, 12);
    };
    PPFLbl = row("PLbl", "P:", "PPFLbl", "1000.0 kW", 168);
    QPFLbl = row("QLbl", "Q:", "QPFLbl", "1000.0 kW", 202);
    SPFLbl = row("SLbl", "S:", "SPFLbl", "1000.0 kW", 236);
    PFValLbl = row("PFLbl", "PF:", "PFValLbl", "1.000", 284);
    // Looked up by name because row() returns only the value label. showShownPhase() rewrites this
    // caption to PF:, θ:, Hz: or I4A:.
    PFLbl = findChild<QLabel*>(QStringLiteral("PFLbl"));

    // One row per phase under the diagram.
    static const std::array<const char*, 3> names{"U1Lbld", "U2Lbl", "U3Lbl"};
    static const std::array<const char*, 3> captions{"U1:", "U2:", "U3:"};
    static const std::array<const char*, 3> voltNames{"U1VValLbl", "U2VValLbl", "U3VValLbl"};
    static const std::array<const char*, 3> ampNames{"U1AValLbl", "U2AValLbl", "U3AValLbl"};
    for (std::size_t k = 0; k < 3; ++k) {
        // For k = 0, 1 and 2 this gives y = 284, 318 and 352, all below the diagram area, which
        // ends at y = 270.
        const int y = 284 + 34 * int(k);
        phaseNames_[k] =
            PageStyle::label(this, names[k], captions[k], {8, y, 44, 28}, K::Caption, 12);
        volts_[k] = PageStyle::label(this, voltNames[k], "110.0V", {58, y, 180, 28}, K::Value, 13);
        amps_[k] = PageStyle::label(this, ampNames[k], "10.0A", {248, y, 180, 28}, K::Value, 13);
    }
    // Later siblings stack above earlier ones, so raising the energy block after all labels keeps
    // it on top of every widget made so far whenever it is shown.
    energyPic_->raise();

    // Under the small field: how the meter is connected, drawn and checked.
    PhasorBtn = new QPushButton(QStringLiteral("Phasors"), this);
    PhasorBtn->setObjectName(QStringLiteral("PhasorBtn"));
    PhasorBtn->setToolTip(QStringLiteral("Phasor diagram and wiring check"));
    PhasorBtn->setGeometry(x, 336, w, 30);
    connect(PhasorBtn, &QPushButton::clicked, this, &NormalPic::phasorRequested);
}

void NormalPic::showWiring(const WiringView& view) {
    WireLbl->setText(view.wireText);
    // Phase 1 is always shown, so the loop starts at 1 and only rows 2 and 3 can hide. For
    // example, 1P2W hides both rows, and 3P3W2M hides only row 3.
    const std::array<bool, 3> shown{true, view.u2Shown, view.u3Shown};
    for (std::size_t k = 1; k < 3; ++k) {
        phaseNames_[k]->setVisible(shown[k]);
        volts_[k]->setVisible(shown[k]);
        amps_[k]->setVisible(shown[k]);
    }
    // Exactly one diagram ends up visible when view.picture names one of the five wirings.
    for (WiringDiagram* d : diagrams_)
        d->setVisible(d->wiring() == view.picture);
}

void NormalPic::showPhaseRows(const PhaseRowTexts& rows) {
    for (std::size_t k = 0; k < 3; ++k) {
        volts_[k]->setText(rows.volts[k]);
        amps_[k]->setText(rows.amps[k]);
    }
}

void NormalPic::showShownPhase(const ShownPhaseTexts& t) {
    UVLbl->setText(t.UV);
    UALbl->setText(t.UA);
    PPFLbl->setText(t.P);
    QPFLbl->setText(t.Q);
    SPFLbl->setText(t.S);
    PFLbl->setText(t.smallName);
    PFValLbl->setText(t.smallValue);
}
