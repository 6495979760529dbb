/*
 * Decides from the medium which menu buttons and pictures are offered, and holds the fixed list of
 * driver installers that the chooser's buttons are built from.
 */
#include "MenuChoices.h"

#include "MediumLayout.h"

MenuChoices MenuChoices::of(const MediumLayout& medium) {
    MenuChoices c;
    c.protocol = medium.exists(MediumPaths::Protocol);
    c.manual = medium.exists(MediumPaths::Manual);
    // Drivers shows when the driver folder holds any ordinary file, even if none of the six
    // installers is among them.
    c.drivers = medium.holdsFiles(MediumPaths::DriverFolder);
    c.productImage = medium.exists(MediumPaths::ProductImage);
    c.boardImage = medium.exists(MediumPaths::BoardImage);
    return c;
}

const QList<DriverInstaller>& MenuChoices::driverInstallers() {
    // Built once, on the first call; each file view refers to a string literal, so the views stay
    // valid while the program runs.
    static const QList<DriverInstaller> all = {
        {QStringLiteral("winxp"), QStringLiteral("Windows XP"), u"\\driver\\USBDriver_winxp.exe"},
        {QStringLiteral("win7"), QStringLiteral("Windows 7"), u"\\driver\\USBDriver_win7.exe"},
        {QStringLiteral("win8"), QStringLiteral("Windows 8"), u"\\driver\\USBDriver_win8.exe"},
        {QStringLiteral("win10"), QStringLiteral("Windows 10"), u"\\driver\\USBDriver_win10.exe"},
        {QStringLiteral("BtnWindows"), QStringLiteral("Windows"),
         u"\\driver\\USBDriver_windows.exe"},
        {QStringLiteral("BtnMac"), QStringLiteral("Mac"), u"\\driver\\USBDriver_mac.exe"},
    };
    return all;
}

QList<QString> MenuChoices::driverButtonsPresent(const MediumLayout& medium) {
    QList<QString> present;
    for (const DriverInstaller& installer : driverInstallers()) {
        // Kept in list order; a button counts as present only when its own installer file is
        // found.
        if (medium.exists(installer.file))
            present.append(installer.button);
    }
    return present;
}
