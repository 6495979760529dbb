#pragma once

#include <QList>
#include <QString>
#include <QStringView>

class MediumLayout;

// One installer of the driver chooser: the button that starts it and where it lies on the medium.
struct DriverInstaller {
    QString button;   // object name of the chooser's button
    QString caption;  // what the button says
    QStringView file; // medium path of the installer
};

// What the menu offers on one medium. The menu settles its buttons and pictures once when it
// starts; the chooser settles its buttons again every time it is asked for.
struct MenuChoices {
    bool protocol = false;     // "Protocol" shows
    bool manual = false;       // "Help" shows
    bool drivers = false;      // "Drivers" shows
    bool productImage = false; // the icon file is there ("ProductPicture" shows if it also reads)
    bool boardImage = false;   // the board picture is there (else the "Welcome" banner)

    static MenuChoices of(const MediumLayout& medium);

    // The six driver installers in the order the chooser settles them; the two large buttons,
    // which lie in front of the small ones, come last.
    static const QList<DriverInstaller>& driverInstallers();

    // The buttons of the chooser whose installer is on the medium.
    static QList<QString> driverButtonsPresent(const MediumLayout& medium);
};
