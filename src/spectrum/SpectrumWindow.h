#pragma once

#include "HarmonicLimits.h"
#include "HarmonicSweep.h"

#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class Session;
class SpectrumChart;

// The harmonic spectrum window: a sweep of orders 1..63 on the meter, shown as bar charts of the
// voltages and currents of the three phases, the THD computed from them beside the meter's own,
// and the voltage orders over the limits of the chosen standard. It can be exported as CSV and
// printed.
class SpectrumWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* Caption = "Harmonic Spectrum";

    explicit SpectrumWindow(Session& session, QWidget* parent = nullptr);

    HarmonicSweep& sweep() { return sweep_; }
    // The spectrum on show: the last sweep's, or the one under way.
    const HarmonicSpectrum& spectrum() const { return shown_; }

    void startSweep();
    void cancelSweep();
    void exportCsv();
    void print();

signals:
    // A sweep has ended and its outcome is on show (and told, where it ended early).
    void sweepShown(const SweepOutcome& outcome);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void showSpectrum();
    void showThd();
    void showExceedances();
    void sweepProgress(int order, int of);
    void sweepFinished(const SweepOutcome& outcome);
    std::optional<HarmonicStandard> standard() const;
    QWidget* content() const { return content_; }

    Session& session_;
    HarmonicSweep sweep_;
    HarmonicSpectrum shown_;
    QWidget* content_ = nullptr;
    QPushButton* SweepBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* ExportBtn = nullptr;
    QPushButton* PrintBtn = nullptr;
    QProgressBar* SweepBar = nullptr;
    QLabel* ProgressLbl = nullptr;
    QLabel* StatusLbl = nullptr;
    QRadioButton* PercentOpt = nullptr;
    QRadioButton* UnitsOpt = nullptr;
    QComboBox* StandardCbx = nullptr;
    QLabel* ScopeLbl = nullptr;
    SpectrumChart* VoltageChart = nullptr;
    SpectrumChart* CurrentChart = nullptr;
    // Rows U1, U2, U3, I1, I2, I3; columns THD to 40, THD to 63, the meter's THD-F.
    std::array<std::array<QLabel*, 3>, 6> ThdVal{};
    QListWidget* OverLimitLst = nullptr;
};
