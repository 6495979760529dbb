#pragma once

#include "SingleRecordData.h"

#include <QWidget>
#include <array>

class DataLogger;
class QComboBox;
class QLabel;
class QPushButton;
class WaitingSign;

// "Single Record": one of the meter's single records as a fixed table, per phase and with the
// neutral current and totals in a green fourth column. Each pick in SelectIndexCbx reads that
// record from the meter.
class SingleRecordFrm : public QWidget {
    Q_OBJECT
public:
    SingleRecordFrm(DataLogger& logger, QWidget* mainWindow);

    QComboBox& SelectIndexCbx() { return *SelectIndexCbx_; }
    QPushButton& PrintBtn() { return *PrintBtn_; }
    QLabel& WireTypeVal() { return *WireTypeVal_; }
    QLabel& DateTimeVal() { return *DateTimeVal_; }
    // Values by row (0 current, 1 voltage, 2 P, 3 Q, 4 S, 5 PF, 6 Hz, 7 Theta) and column
    // (0..2 the phases, 3 I4 or the total; the voltage row has none there).
    QLabel* value(int row, int column) const { return values_[row][column]; }

    // Fills the list with 1..count.
    void setRecordCount(int count);
    // Selects an entry from code; it is read and shown as a user's pick would be.
    void select(int index);
    // Reads record `index` + 1 and shows it.
    void SelectIndexCbx_Click(int index);
    // Shows a record's texts; values without their blanks.
    void showRecord(const SingleRecordData& record);
    // "Print": the window's picture as it is at the press, then the printer dialog; one page.
    void PrintBtn_Click();

    // Record reads asked for and not yet shown.
    int readsPending() const { return readsPending_; }

signals:
    void recordShown();

private:
    DataLogger& logger_;
    QComboBox* SelectIndexCbx_;
    QPushButton* PrintBtn_;
    QLabel* WireTypeVal_;
    QLabel* DateTimeVal_;
    std::array<std::array<QLabel*, 4>, 8> values_{};
    int readsPending_ = 0;
    // The entry whose record is on show, for a pick taken back while it waited.
    int shownIndex_ = -1;
    WaitingSign* sign_ = nullptr;
};
