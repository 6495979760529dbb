#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;
class Session;

// Asks which sampling interval the user wants to set. It opens no panel itself: OK leaves the
// request in IntervalPanelRequest and the next polling tick shows the panel (the meter interval
// has to be read from the meter inside the tick first).
class SamplingRateFrm : public QDialog {
    Q_OBJECT
public:
    SamplingRateFrm(Session& session, QWidget* mainWindow);
    ~SamplingRateFrm() override;

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ok();
    void unload();

    Session& session_;
    QRadioButton* PCIntervalTimeOpt;
    QRadioButton* MeterIntervalTimeOpt;
    QPushButton* OKBtn;
    bool unloaded_ = false;
};
