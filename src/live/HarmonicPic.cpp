/*
 * Builds the harmonic page: phase and order lists, Spectrum and Print buttons, a phase frame with
 * voltage and current values, and an order frame with P, Q, S and PF. fill takes a HarmonicTexts
 * and sets both lists, the order caption and the order values. It sets the phase frame only when
 * the texts carry one. A choice the user makes in either list goes through emitChoice as
 * selectionChosen, with a one-based order and a zero-based phase. The two buttons pass their
 * clicks on as spectrumRequested and printRequested.
 */
#include "HarmonicPic.h"

#include "NoTypingFilter.h"
#include "NormalPic.h"
#include "PageStyle.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

HarmonicPic::HarmonicPic(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HarmonicPic"));
    setFixedSize(NormalPic::PageWidth, NormalPic::PageHeight);
    using K = PageStyle::Kind;

    PageStyle::label(this, "Harmonic", "Harmonic", {16, 8, 200, 36}, K::Title, 18);

    PageStyle::label(this, "PhaseCbxLbl", "Phase", {222, 12, 50, 28});
    PhaseCbx = new QComboBox(this);
    PhaseCbx->setObjectName(QStringLiteral("PhaseCbx"));
    // List index 0, 1 or 2 is the phase number that emitChoice sends.
    PhaseCbx->addItems({QStringLiteral("U1"), QStringLiteral("U2"), QStringLiteral("U3")});
    PhaseCbx->setGeometry(278, 12, 70, 28);
    PhaseCbx->setAccessibleName(QStringLiteral("Harmonic phase"));

    PageStyle::label(this, "IndexCbxLbl", "Order", {356, 12, 50, 28});
    IndexCbx = new QComboBox(this);
    IndexCbx->setObjectName(QStringLiteral("IndexCbx"));
    // Order k sits at index k-1, which emitChoice turns back by adding one.
    for (int order = 1; order <= PanelRules::HarmonicOrders; ++order)
        IndexCbx->addItem(QString::number(order));
    IndexCbx->setGeometry(412, 12, 70, 28);
    IndexCbx->setAccessibleName(QStringLiteral("Harmonic order"));
    // Sixteen orders show at once when the list opens.
    IndexCbx->setMaxVisibleItems(16);

    for (QComboBox* list : {PhaseCbx, IndexCbx}) {
        NoTypingFilter::install(list);
        // Only a choice of the user sends anything: `activated` is not raised when the page
        // follows the meter.
        connect(list, &QComboBox::activated, this, &HarmonicPic::emitChoice);
    }

    SpectrumBtn = new QPushButton(QStringLiteral("Spectrum"), this);
    SpectrumBtn->setObjectName(QStringLiteral("SpectrumBtn"));
    SpectrumBtn->setToolTip(QStringLiteral("All orders 1 to 63 against the standard limits"));
    SpectrumBtn->setGeometry(492, 12, 78, 28);
    connect(SpectrumBtn, &QPushButton::clicked, this, &HarmonicPic::spectrumRequested);

    Command1 = new QPushButton(QStringLiteral("Print"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(576, 12, 56, 28);
    connect(Command1, &QPushButton::clicked, this, &HarmonicPic::printRequested);

    PhaseFm = PageStyle::frame(this, "PhaseFm", "U1", {16, 56, 296, 300});
    PageStyle::label(PhaseFm, "VoltageLbl", "Voltage", {16, 40, 260, 22}, K::Title, 11);
    VoltageVal = PageStyle::label(PhaseFm, "VoltageVal", "0.0 V", {16, 66, 128, 32}, K::Value, 14);
    VoltPercentageVal =
        PageStyle::label(PhaseFm, "VoltPercentageVal", "0.00 %", {152, 66, 128, 32}, K::Value, 14);
    PageStyle::label(PhaseFm, "CurrentsLbl", "Electric current", {16, 160, 260, 22}, K::Title, 11);
    CurrentsVal =
        PageStyle::label(PhaseFm, "CurrentsVal", "0.0 A", {16, 186, 128, 32}, K::Value, 14);
    CurrentsPercentageVal = PageStyle::label(PhaseFm, "CurrentsPercentageVal", "0.00 %",
                                             {152, 186, 128, 32}, K::Value, 14);

    // The "1!" title is a placeholder until fill writes indexCaption.
    IndexFm = PageStyle::frame(this, "IndexFm", "1!", {328, 56, 296, 300});
    const auto row = [&](const char* name, const char* caption, const char* valueName,
                         const char* value, int y) {
        PageStyle::label(IndexFm, name, caption, {12, y, 40, 32}, K::Caption, 12);
        return PageStyle::label(IndexFm, valueName, value, {60, y, 216, 32}, K::Value, 14);
    };
    IndexPVal = row("IndexPLbl", "P", "IndexPVal", "0.0 W", 40);
    IndexQVal = row("IndexQLbl", "Q", "IndexQVal", "0.0 Var", 104);
    // The S caption's object name is Label2, unlike its neighbours; a lookup by name must use
    // that.
    IndexSVal = row("Label2", "S", "IndexSVal", "0.0 VA", 168);
    IndexPFVal = row("IndexPFLbl", "PF", "IndexPFVal", "0.000", 232);
}

void HarmonicPic::fill(const HarmonicTexts& t) {
    IndexFm->setTitle(t.indexCaption);
    // Setting the index from the texts raises no activated, so following the meter sends no
    // selectionChosen.
    PhaseCbx->setCurrentIndex(t.phaseEntry);
    IndexCbx->setCurrentIndex(t.indexEntry);
    IndexPVal->setText(t.P);
    IndexQVal->setText(t.Q);
    IndexSVal->setText(t.S);
    IndexPFVal->setText(t.PF);
    // Without phase texts the phase frame keeps whatever it showed before.
    if (t.phase) {
        PhaseFm->setTitle(t.phase->caption);
        VoltageVal->setText(t.phase->voltage);
        VoltPercentageVal->setText(t.phase->voltPercent);
        CurrentsVal->setText(t.phase->current);
        CurrentsPercentageVal->setText(t.phase->currentPercent);
    }
}

void HarmonicPic::emitChoice() {
    // Example: index 4 sends order 5; a list with no choice (-1) sends order 1 and phase 0.
    const int order = IndexCbx->currentIndex() < 0 ? 1 : IndexCbx->currentIndex() + 1;
    const int phase = PhaseCbx->currentIndex() < 0 ? 0 : PhaseCbx->currentIndex();
    emit selectionChosen(order, phase);
}
