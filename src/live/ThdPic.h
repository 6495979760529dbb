#pragma once

#include "PanelRules.h"

#include <QWidget>
#include <array>

class QLabel;

// The THD page: total harmonic distortion of each phase, relative to the RMS value (THDR) and to
// the fundamental (THDF).
class ThdPic : public QWidget {
    Q_OBJECT
public:
    explicit ThdPic(QWidget* parent = nullptr);
    void fill(const ThdTexts& texts);

private:
    std::array<QLabel*, 6> thdr_{};
    std::array<QLabel*, 6> thdf_{};
};
