#pragma once

#include "LiveReading.h"
#include "PhasorModel.h"
#include "WiringCheck.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

class PhasorDiagram;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class Session;

// The phasor window: the diagram of the latest reading for the meter's wiring, a table of each
// phase's magnitudes and angles beside it, what the diagram assumes, and the wiring check's
// findings. It follows every reading the main window shows; it prints and exports a PNG.
class PhasorWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* Caption = "Phasor Diagram";
    // The findings come from the median of this many latest readings, so one reading caught in
    // a switching moment neither shows nor hides one.
    static constexpr int MedianOf = 5;
    // The columns of the table.
    enum Column { Phase, Volts, VoltAngle, Amps, AmpAngle, Theta, Kw, Pf, ColumnCount };

    explicit PhasorWindow(Session& session, QWidget* parent = nullptr);

    // A reading the main window has shown.
    void showReading(const LiveReading& reading);
    // Whether the last polling tick had an answer: while it has not, the window says so and keeps
    // the last reading.
    void setMeterAnswering(bool answering);

    // What the diagram draws, and what the check found.
    const PhasorModel& model() const;
    const QList<WiringFinding>& findings() const { return findings_; }

    void Print_Click();
    void Export_Click();

private:
    void buildControls();
    void showTable(const PhasorModel& model);
    void showFindings();
    void showStatus();

    Session& session_;
    QList<LiveReading> recent_;
    QList<WiringFinding> findings_;
    QDateTime lastReading_;
    bool answering_ = true;
    QWidget* content_ = nullptr;
    PhasorDiagram* diagram_ = nullptr;
    QTableWidget* PhasorTbl = nullptr;
    QLabel* WiringLbl = nullptr;
    QLabel* AssumptionLbl = nullptr;
    QLabel* StatusLbl = nullptr;
    QListWidget* FindingsLst = nullptr;
    QPushButton* PrintBtn = nullptr;
    QPushButton* ExportBtn = nullptr;
};
