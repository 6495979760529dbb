#pragma once

#include "GraphControl.h"
#include "GraphRules.h"

#include <QWidget>
#include <array>
#include <span>

class NumEdit;
class QImage;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class Session;

// One quantity's series, shown large: range edits for both axes, the eight track modes (zoom and
// pan with the mouse, a cursor read-out), "Reset Scale" back to the ranges it opened with, and
// "Print Graph". The window exists as two twins with the same controls: RealTimeGraphFrm for a
// quantity of the live wall, PlotFrm for a column of a loaded table. Each opening makes a fresh
// window; the series never changes after it. Like the walls it belongs to the main window (no
// task-bar entry of its own).
class SingleGraphWindow : public QWidget {
    Q_OBJECT
public:
    enum class Twin { Live, File };

    // What an opener hands over.
    struct Opening {
        QString label;         // the quantity's name, above the value edits
        QString xCaption;      // the graph's X-axis caption (the live twin shows the label)
        int quantityIndex = 0; // wall index, for the number format of the value edits
        GraphRules::Range valueRange;
        QString emptyText; // shown in the plot area when the series is empty
    };

    SingleGraphWindow(Twin twin, Session& session, QWidget* parent = nullptr);
    ~SingleGraphWindow() override;

    // Closes the open window of a twin, if there is one.
    static void closeOpen(Twin twin);
    static QString trackModeItem(int index);
    static QString trackModeDescription(int index);

    // Fills the range edits, sets both axis ranges, shows the window and plots the series from
    // x = 1 in steps of 1 (`series` followed by `rest`, for a series kept in two parts).
    void open(const Opening& opening, std::span<const double> series,
              std::span<const double> rest = {});

    Twin twin() const { return twin_; }
    GraphControl* graph() const { return CWGraph1; }
    // k = 1 for the X axis, 2 for the value axis.
    NumEdit* axisMin(int k) const { return AxisMin[std::size_t(k - 1)]; }
    NumEdit* axisMax(int k) const { return AxisMax[std::size_t(k - 1)]; }
    QComboBox* trackModeList() const { return Combo1; }

    // The handlers.
    void Combo1_Click();
    void applyRanges();
    void showCursorReadout(int cursor, double x, double y);
    void CmdReset_Click();
    // Applies what is typed in the range edits (the buttons and the track mode list do this
    // before they act).
    void applyTypedValues();
    // "Print Graph": the printer dialog, then the graph as it is when the user confirms it.
    void CmdPrint_Click();
    // The window's client area as it goes on paper: white, without the "Graphic Plot" frame,
    // wider than on screen, the graph on a white background with a half-inch margin above and to
    // its left. Composed without moving anything on the screen; the graph's own background comes
    // back before this returns.
    QImage printPicture();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    bool& openFlag();

    Twin twin_;
    Session& session_;
    bool axisEditsLocked_ = false;
    bool flagCleared_ = false;
    int quantityIndex_ = 0;
    qsizetype pointCount_ = 0;
    GraphRules::Range resetX_;
    GraphRules::Range resetValue_;

    GraphControl* CWGraph1 = nullptr;
    QGroupBox* FrmGraphic = nullptr;
    QLabel* LblUnit = nullptr;
    std::array<NumEdit*, 2> AxisMin{};
    std::array<NumEdit*, 2> AxisMax{};
    QComboBox* Combo1 = nullptr;
    QPlainTextEdit* txtDescription = nullptr;
    QLabel* XPosition = nullptr;
    QLabel* YPosition = nullptr;
    QPushButton* CmdReset = nullptr;
    QPushButton* CmdPrint = nullptr;
};

class RealTimeGraphFrm : public SingleGraphWindow {
    Q_OBJECT
public:
    explicit RealTimeGraphFrm(Session& session, QWidget* parent = nullptr)
        : SingleGraphWindow(Twin::Live, session, parent) {}
};

class PlotFrm : public SingleGraphWindow {
    Q_OBJECT
public:
    explicit PlotFrm(Session& session, QWidget* parent = nullptr)
        : SingleGraphWindow(Twin::File, session, parent) {}
};
