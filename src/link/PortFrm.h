#pragma once

#include <QMap>
#include <QStringList>
#include <QWidget>
#include <memory>

class PortFactory;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class SerialPort;
class UiServices;

// The first window: the user picks the meter's port, may let the program list the ports that
// exist, or look the number up in the system's device list. OK keeps the choice in `PortNumber`
// (the session's) and reports it through portChosen(); the caller shows the main window.
class Port_frm : public QWidget {
    Q_OBJECT
public:
    // `deviceTool` is what the device instructions' OK opens (the system's device manager); an
    // empty text where the system has none.
    Port_frm(UiServices& ui, QString& PortNumber, PortFactory& ports, QString deviceTool,
             QWidget* parent = nullptr);
    ~Port_frm() override;

    // The device manager of this system, or an empty text.
    static QString systemDeviceTool();
    // The instruction image shown by "Device Manager" (285 x 173).
    static QPixmap deviceInstructions();

signals:
    void portChosen();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fillEntries();
    void readDevices();
    void ResetBtn_Click();
    void ComPortSelect_cbx_Click();
    void OK_btn_Click();
    void Scan_btn_Click();
    // One port of the scan per turn of the event loop, so the bar moves and the window is drawn.
    void scanStep();
    void scanDone();
    void DeviceManager_btn_Click();
    void CmdOK_btn_Click();

    void showListState();

    UiServices& ui_;
    QString& PortNumber;
    PortFactory& ports_;
    QString deviceTool_;
    std::unique_ptr<SerialPort> MSComm1; // used by the scan only
    // The device of every entry, from one look at the system's port list per Reset or scan.
    QMap<int, QString> devices_;
    bool devicesRead_ = false;
    int scanNext_ = 0; // 0: no scan under way
    QStringList scanFound_;

    QProgressBar* ProgressBar1;
    QPushButton* DeviceManager_btn;
    QPushButton* ResetBtn;
    QComboBox* ComPortSelect_cbx;
    QPushButton* Scan_btn;
    QPushButton* OK_btn;
    QLabel* DeviceLbl;
    QWidget* Device_pic;
    QPushButton* CmdOK_btn;
};
