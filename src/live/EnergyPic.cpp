/*
 * Builds a fixed 426 by 262 block of labels at set positions: two period lines, and four value
 * rows (P, Q, S, PF) in a frame. A single lambda makes each row's caption and value label. fill
 * copies the six ready-made texts of an EnergyTexts into those labels unchanged. paintEvent only
 * draws the white ground and the border under them.
 */
#include "EnergyPic.h"

#include "PageStyle.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>

EnergyPic::EnergyPic(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EnergyPic"));
    setFixedSize(426, 262);

    using K = PageStyle::Kind;
    PageStyle::label(this, "EnergyLbl", "ENERGY", {16, 8, 240, 32}, K::Title, 16);
    EnergyStartTimeLbl =
        PageStyle::label(this, "EnergyStartTimeLbl", "StartTime:2016/05/24  15:30:52",
                         {16, 44, 394, 24}, K::Title, 11);
    EnergyStopTimeLbl = PageStyle::label(this, "EnergyStopTimeLbl", "StopTime:2016/05/24  15:30:52",
                                         {16, 70, 394, 24}, K::Title, 11);

    QGroupBox* frame = PageStyle::frame(this, "EnergyFm", QString(), {10, 102, 406, 150});
    const auto row = [&](const char* name, const char* caption, const char* valueName, int y) {
        PageStyle::label(frame, name, caption, {12, y, 44, 28}, K::Caption, 12);
        // Each row puts its caption at x 12 and its value at x 64, at the given height in the
        // frame.
        return PageStyle::label(frame, valueName, "0.0 W", {64, y, 250, 28}, K::Value, 13);
    };
    EnergyPVal = row("EnergyPLbl", "P", "EnergyPVal", 16);
    EnergyQVal = row("EnergyQLbl", "Q", "EnergyQVal", 48);
    EnergySVal = row("EnergySLbl", "S", "EnergySVal", 80);
    EnergyPFVal = row("EnergyPFLbl", "PF", "EnergyPFVal", 112);
    // PF carries no unit, so its placeholder shows three decimals instead of the rows' "0.0 W".
    EnergyPFVal->setText(QStringLiteral("0.000"));
}

void EnergyPic::fill(const EnergyTexts& t) {
    EnergyStartTimeLbl->setText(t.start);
    EnergyStopTimeLbl->setText(t.stop);
    EnergyPVal->setText(t.P);
    EnergyQVal->setText(t.Q);
    EnergySVal->setText(t.S);
    EnergyPFVal->setText(t.PF);
}

void EnergyPic::paintEvent(QPaintEvent*) {
    // White, with a thin border: it lies over the wiring diagram's place.
    QPainter p(this);
    p.setPen(QColor(0xaa, 0xb2, 0xba));
    p.setBrush(Qt::white);
    // Shrinking the rectangle by one pixel keeps the right and bottom border lines inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
