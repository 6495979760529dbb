#pragma once

#include "MediumActions.h"

#include <QPointer>
#include <QWidget>

class MediumLayout;
class MenuServices;
class PictureBox;
class QPushButton;
class USBDriver;

// The menu of the install medium: its picture board, the product icon and five buttons along the
// bottom. Which buttons and pictures show is settled once, when the menu starts.
class LaunchBoard : public QWidget {
    Q_OBJECT
public:
    LaunchBoard(const MediumLayout& medium, MenuServices& services, QWidget* parent = nullptr);

    // The open driver chooser, or null.
    USBDriver* driverChooser() const;

    PictureBox* BoardPicture = nullptr;
    PictureBox* ProductPicture = nullptr;
    QPushButton* SoftwareInstall = nullptr;
    QPushButton* Drivers = nullptr;
    QPushButton* Protocol = nullptr;
    QPushButton* UserManual = nullptr;
    QPushButton* Exitbtn = nullptr;

signals:
    // The menu was closed, by "Exit" or its close box: the program ends.
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showDriverChooser();

    const MediumLayout& medium_;
    MediumActions actions_;
    QPointer<USBDriver> chooser_;
    bool placed_ = false;
};
