#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>

class QLabel;
class QPushButton;
class QGroupBox;
class Session;
class WaitingSign;

// The clock window: shows the PC clock and the meter clock on request and sets the meter clock to
// the PC's local time. It holds the line for its whole life: polling is suspended from loading
// (construction) until unloading (close), and Timer1 reads the meter clock itself.
class RTCSetup : public QDialog {
    Q_OBJECT
public:
    static constexpr int RefreshMs = 350;

    RTCSetup(Session& session, QWidget* mainWindow);
    ~RTCSetup() override;

    bool ShowMeterTime = false;
    bool ShowPcTime = false;

    // Timer1's work: refresh both displays (reads the meter clock while it is shown).
    void refresh();
    // CmdSetTime's work: the meter clock becomes the PC's local time.
    void setMeterTimeToSystemTime();

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void unload();

    Session& session_;
    QGroupBox* FrameTime;
    QLabel* LblPCTime;
    QLabel* LblMeterTime;
    QPushButton* CmdSetTime;
    QPushButton* CmdExit;
    QTimer Timer1;
    bool unloaded_ = false;
    bool clockReadUnderWay_ = false;
    // A clock set given while a download holds the line, until it goes out or is taken back.
    WaitingSign* sign_ = nullptr;
};
