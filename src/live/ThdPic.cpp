/*
 * Builds the THD page as a fixed-size widget holding two frames, THDR and THDF, of six name and
 * value labels each, and copies ready-made texts into them. The constructor creates every label
 * once through PageStyle and keeps only the value labels. fill then sets their texts by position,
 * so the order in the module's name table (U1, U2, U3, I1, I2, I3) must match the order of
 * ThdTexts' arrays.
 */
#include "ThdPic.h"

#include "NormalPic.h"
#include "PageStyle.h"

#include <QGroupBox>
#include <QLabel>

namespace {
const std::array<const char*, 6> Quantities{"U1", "U2", "U3", "I1", "I2", "I3"};

// Six name/value pairs in a frame: the voltages in the left column, the currents in the right.
std::array<QLabel*, 6> fillFrame(QGroupBox* frame, const QString& prefix) {
    std::array<QLabel*, 6> values{};
    for (std::size_t k = 0; k < 6; ++k) {
        // Entries 0..2 fall in the left column and 3..5 in the right; for example k = 4 (I2) gives
        // column 1 and row 1, at x = 166 and y = 122.
        const int column = int(k) / 3, row = int(k) % 3;
        const int x = 16 + column * 150, y = 38 + row * 84;
        const QString q = QLatin1String(Quantities[k]);
        auto* name = PageStyle::label(frame, prefix + q + "Lbl", q, {x, y, 120, 20},
                                      PageStyle::Kind::Title, 11);
        name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        values[k] = PageStyle::label(frame, prefix + q + "Val", "0", {x, y + 22, 120, 30},
                                     PageStyle::Kind::Value, 15);
    }
    return values;
}
} // namespace

ThdPic::ThdPic(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ThdPic"));
    setFixedSize(NormalPic::PageWidth, NormalPic::PageHeight);

    PageStyle::label(this, "ThdLbl", "THD Mode", {16, 8, 300, 36}, PageStyle::Kind::Title, 18);
    auto* percent = PageStyle::label(this, "ThdUnitLbl", "all values in %", {330, 8, 294, 36},
                                     PageStyle::Kind::Caption, 10);
    PageStyle::soften(percent);
    thdr_ = fillFrame(PageStyle::frame(this, "THDRFm", "THDR", {16, 56, 296, 300}), "Thdr");
    thdf_ = fillFrame(PageStyle::frame(this, "THDFFm", "THDF", {328, 56, 296, 300}), "Thdf");
}

void ThdPic::fill(const ThdTexts& t) {
    for (std::size_t k = 0; k < 6; ++k) {
        thdr_[k]->setText(t.thdr[k]);
        thdf_[k]->setText(t.thdf[k]);
    }
}
