#pragma once

#include <QObject>
#include <functional>

class QComboBox;
class QFrame;
class QPushButton;
class QWidget;
class Session;

// The two small setting panels of the main window: the PC sampling interval (the recording
// period, 0 to 60 s) and the meter's own logging interval. The polling tick opens them on request.
class IntervalPanels : public QObject {
    Q_OBJECT
public:
    static const QStringList& meterIntervals(); // "5 Sec" ... "2 Min"

    IntervalPanels(Session& session, QWidget* host);

    // Opens the PC panel with the entry for the recording timer's present interval.
    void showPcPanel();
    // Opens the meter panel with the meter's interval; an index the list does not hold leaves the
    // list without a selection.
    void showMeterPanel(int meterIntervalIndex);

    QFrame* PcIntervalSSP;
    QFrame* IntervalSSP;

private:
    void PcSetBtn_Click();
    void SetBtn_Click();

    Session& session_;
    QComboBox* PcSecCbx;
    QPushButton* PcSetBtn;
    QPushButton* PcExitBtn;
    QComboBox* IntervalTimeListCbx;
    QPushButton* SetBtn;
    QPushButton* ExitBtn;
};
