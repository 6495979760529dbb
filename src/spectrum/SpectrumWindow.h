#pragma once

#include "HarmonicLimits.h"
#include "HarmonicSweep.h"
#include "SpectrumDocument.h"
#include "SpectrumFigures.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class Session;
class SpectrumChart;
class SpectrumTableModel;

// The harmonic spectrum window: a sweep of orders 1..63 on the meter, shown as bar charts of the
// voltages and currents of the phases the wiring has, a table of the numbers beside them, the
// THD, TDD and K-factor figures, and the values over the limits of the chosen standard, worded as
// what one sweep is: a snapshot, indicative. It can be exported as CSV and printed; closing it
// with a sweep that was neither asks first.
class SpectrumWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* Caption = "Harmonic Spectrum";
    // The meter's own THD-F is shown while it is younger than this and not older than the sweep.
    static constexpr int MeterThdFreshSeconds = 600;

    explicit SpectrumWindow(Session& session, QWidget* parent = nullptr);
    ~SpectrumWindow() override;

    HarmonicSweep& sweep() { return sweep_; }
    // The spectrum on show: the last sweep's, or the one under way.
    const HarmonicSpectrum& spectrum() const { return shown_; }
    // The sweep on show has been neither exported nor printed.
    bool unsaved() const { return unsaved_; }

    void startSweep();
    void cancelSweep();
    // True once the file is written.
    bool exportCsv();
    void print();
    // The main window has shown a new live reading: where the meter's THD page is among it, its
    // THD-F is taken with the time it was seen.
    void meterReadingShown();
    // What goes on paper for the spectrum on show.
    SpectrumDocument::Content printContent() const;

signals:
    // A sweep has ended and its outcome is on show (and told, where it ended early).
    void sweepShown(const SweepOutcome& outcome);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    QWidget* buildFigures(QWidget* parent);
    void showSpectrum();
    void showFigures();
    void showMeterThd();
    void showExceedances();
    void limitsChanged();
    void sweepProgress(int order, int of);
    void sweepFinished(const SweepOutcome& outcome);
    std::optional<HarmonicStandard> standard() const;
    CurrentBasis basis() const;
    std::array<bool, 3> phases() const;
    QString portText() const;

    Session& session_;
    HarmonicSweep sweep_;
    HarmonicSpectrum shown_;
    SweepOutcome lastOutcome_;
    bool hasOutcome_ = false;
    bool unsaved_ = false;
    bool loadingSettings_ = false;
    // The meter's THD-F as its THD page last showed it while this window was open: voltages and
    // currents each with the time they were seen.
    std::array<float, 6> meterThd_{};
    std::array<QDateTime, 2> meterThdSeen_{};
    QTimer ageTimer_;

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
    QWidget* CurrentBasisFm = nullptr;
    QDoubleSpinBox* IscIlSpn = nullptr;
    QDoubleSpinBox* LoadAmpsSpn = nullptr;
    QLabel* ScopeLbl = nullptr;
    SpectrumChart* VoltageChart = nullptr;
    SpectrumChart* CurrentChart = nullptr;
    SpectrumTableModel* tableModel_ = nullptr;
    QTableView* ValuesTbl = nullptr;
    QLabel* JudgedHeadLbl = nullptr;
    QLabel* TddHeadLbl = nullptr;
    // Rows U1, U2, U3, I1, I2, I3; columns: the judged THD, THD to 63, the meter's THD-F, TDD,
    // K-factor.
    static constexpr int FigureColumns = 5;
    std::array<std::array<QLabel*, FigureColumns>, 6> FigureVal{};
    std::array<QLabel*, 6> FigureNameLbl{};
    QGroupBox* OverLimitFm = nullptr;
    QListWidget* OverLimitLst = nullptr;
};
