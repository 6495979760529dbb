#pragma once

#include <QList>
#include <QWidget>

class MediumActions;
class MediumLayout;
class PictureBox;
class QPushButton;
struct DriverInstaller;

// The driver chooser: one button per operating system over a picture, kept above the menu. It
// unloads itself when closed, and after a driver button has started its installer.
class USBDriver : public QWidget {
    Q_OBJECT
public:
    USBDriver(const MediumLayout& medium, MediumActions& actions, QWidget* menu);

    // Hides the buttons whose installer is not on the medium (a hidden button stays hidden while
    // the chooser is loaded) and draws the chooser's picture, or its banner.
    void settle();

    PictureBox* Driverimg = nullptr;
    QPushButton* winxp = nullptr;
    QPushButton* win7 = nullptr;
    QPushButton* win8 = nullptr;
    QPushButton* win10 = nullptr;
    QPushButton* BtnWindows = nullptr;
    QPushButton* BtnMac = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startDriver(const DriverInstaller& installer);

    const MediumLayout& medium_;
    MediumActions& actions_;
    QList<QPushButton*> buttons_; // in the order of MenuChoices::driverInstallers()
    bool placed_ = false;
};
