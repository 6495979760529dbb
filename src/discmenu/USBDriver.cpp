/*
 * Builds the driver chooser: a fixed-size window that stays on top, with a banner or picture
 * behind six buttons, one for each entry of MenuChoices::driverInstallers(). settle hides the
 * buttons whose installer is missing and draws the background. A click starts that installer and
 * closes the window, which deletes it.
 */
#include "USBDriver.h"

#include "MediumActions.h"
#include "MediumLayout.h"
#include "MenuChoices.h"
#include "MenuLook.h"
#include "PictureBox.h"

#include <QPushButton>

using MenuLook::twips;

namespace {
const QColor ButtonColour(100, 180, 180);
const QColor BannerColour(100, 150, 180);
constexpr qreal BannerPoints = 18;

// In twips, like the menu: a small button at {120, 2040, 1095, 375} is at 8, 136 and 73 by 25
// pixels. A large one spans 120 to 161 down, so it covers the lower part of the small ones. Place
// i is used for installer i, so the two lists must match in order and count.
struct Place {
    int left, top, width, height;
    qreal points;
};

// In the order of MenuChoices::driverInstallers(): the four small buttons, then the two large ones
// that lie in front of them.
const Place Places[] = {
    {120, 2040, 1095, 375, 8.25},  {1200, 2040, 1095, 375, 8.25}, {2280, 2040, 1095, 375, 8.25},
    {3360, 2040, 1095, 375, 8.25}, {120, 1800, 2175, 615, 12},    {2400, 1800, 2175, 615, 12},
};
} // namespace

USBDriver::USBDriver(const MediumLayout& medium, MediumActions& actions, QWidget* menu)
    : QWidget(menu, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                        Qt::WindowStaysOnTopHint),
      medium_(medium), actions_(actions) {
    setObjectName(QStringLiteral("USBDriver"));
    setWindowTitle(QStringLiteral("USB Driver"));
    // Because the chooser is deleted when it closes, the menu's QPointer to it becomes null.
    setAttribute(Qt::WA_DeleteOnClose); // closing unloads the chooser
    setFixedSize(twips(4590), twips(2535));

    Driverimg = new PictureBox(this);
    Driverimg->setObjectName(QStringLiteral("Driverimg"));
    Driverimg->setGeometry(0, 0, twips(4575), twips(2535));

    const QList<DriverInstaller>& installers = MenuChoices::driverInstallers();
    for (qsizetype i = 0; i < installers.size(); ++i) {
        const DriverInstaller& installer = installers[i];
        const Place& place = Places[i];
        // Created in list order, so the two large buttons, made last, lie in front of the small
        // ones they overlap.
        auto* button = new QPushButton(installer.caption, this);
        button->setObjectName(installer.button);
        button->setGeometry(twips(place.left), twips(place.top), twips(place.width),
                            twips(place.height));
        button->setAutoDefault(false);
        QFont face;
        face.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
        face.setPointSizeF(place.points);
        face.setBold(true);
        button->setFont(face);
        MenuLook::paintButton(button, ButtonColour);
        // The installer is copied into the lambda; its file view points at a static literal.
        connect(button, &QPushButton::clicked, this, [this, installer] { startDriver(installer); });
        buttons_.append(button);
    }
    winxp = buttons_[0];
    win7 = buttons_[1];
    win8 = buttons_[2];
    win10 = buttons_[3];
    BtnWindows = buttons_[4];
    BtnMac = buttons_[5];
}

void USBDriver::showEvent(QShowEvent* event) {
    // Centred over the menu when first shown; brought forward later, it stays where it was put.
    if (!placed_ && parentWidget()) {
        placed_ = true;
        MenuLook::centre(this, parentWidget()->frameGeometry());
    }
    QWidget::showEvent(event);
}

void USBDriver::settle() {
    const QList<QString> present = MenuChoices::driverButtonsPresent(medium_);
    for (QPushButton* button : std::as_const(buttons_)) {
        // settle only hides: a button once hidden stays hidden for the life of this chooser.
        if (!present.contains(button->objectName()))
            button->hide();
    }
    const QImage picture = MenuLook::readPicture(medium_.find(MediumPaths::DriverImage),
                                                 Driverimg->size() * devicePixelRatioF());
    if (picture.isNull())
        Driverimg->drawBanner(QStringLiteral("Driver Install"), BannerColour, BannerPoints);
    else
        Driverimg->drawStretched(picture);
}

void USBDriver::startDriver(const DriverInstaller& installer) {
    // Started before close, so a failure message still has this window as its parent; the chooser
    // closes whether or not the start worked.
    actions_.startInstaller(this, windowTitle(), installer.file);
    close();
}
