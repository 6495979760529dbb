/*
 * Builds the main menu window at a fixed size, fills its picture board and icon from the medium,
 * and wires each button to MediumActions or to the driver chooser. Which buttons and pictures show
 * is decided once, in the constructor, and the window centres itself on its screen when first
 * shown. The chooser is made on demand and closed along with the menu, whose closing emits
 * finished.
 */
#include "LaunchBoard.h"

#include "MediumLayout.h"
#include "MenuChoices.h"
#include "MenuLook.h"
#include "PictureBox.h"
#include "USBDriver.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QScreen>

using MenuLook::twips;

namespace {
const QColor ButtonColour(100, 200, 200);
const QColor WelcomeColour(100, 250, 200);
constexpr qreal WelcomePoints = 36;
constexpr int ButtonTop = 5280;
constexpr int ButtonHeight = 615;
} // namespace

LaunchBoard::LaunchBoard(const MediumLayout& medium, MenuServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      medium_(medium), actions_(medium, services) {
    setObjectName(QStringLiteral("LaunchBoard"));
    setWindowTitle(QStringLiteral("Install Interface"));
    // 7620 by 6375 twips is 508 by 425 pixels.
    setFixedSize(twips(7620), twips(6375));
    // The small dialog face the buttons were laid out for; "Software Install" must fit in 89
    // pixels.
    QFont face;
    face.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    face.setPointSizeF(8.25);
    setFont(face);

    // The board fills the whole window and is the buttons' parent, so the buttons and the icon are
    // painted in front of it.
    BoardPicture = new PictureBox(this);
    BoardPicture->setObjectName(QStringLiteral("BoardPicture"));
    BoardPicture->setGeometry(rect());

    ProductPicture = new PictureBox(BoardPicture);
    ProductPicture->setObjectName(QStringLiteral("ProductPicture"));
    ProductPicture->setAccessibleName(QStringLiteral("Product icon"));
    // 735 twips square is a 49-pixel icon at the board's top-left corner.
    ProductPicture->setGeometry(0, 0, twips(735), twips(735));

    auto makeButton = [this](const char* name, const char* caption, int left, int width) {
        auto* button = new QPushButton(QString::fromLatin1(caption), BoardPicture);
        button->setObjectName(QString::fromLatin1(name));
        // Every button sits 352 pixels down and is 41 high. "Software Install" at 120 twips left,
        // 1335 wide, lands at x 8 and is 89 pixels wide. "Exit" at 392, 105 wide, ends at 497,
        // inside the 508-pixel window.
        button->setGeometry(twips(left), twips(ButtonTop), twips(width), twips(ButtonHeight));
        button->setAutoDefault(false);
        MenuLook::paintButton(button, ButtonColour);
        return button;
    };
    SoftwareInstall = makeButton("SoftwareInstall", "Software Install", 120, 1335);
    Drivers = makeButton("Drivers", "Drivers", 1560, 1335);
    Protocol = makeButton("Protocol", "Protocol", 3000, 1335);
    UserManual = makeButton("UserManual", "Help", 4440, 1335);
    Exitbtn = makeButton("Exitbtn", "Exit", 5880, 1575);

    // Settled once here: a button hidden now stays hidden even if its file appears on the medium
    // later.
    const MenuChoices choices = MenuChoices::of(medium_);
    Protocol->setVisible(choices.protocol);
    UserManual->setVisible(choices.manual);
    Drivers->setVisible(choices.drivers);

    // A picture that is there but cannot be read counts as missing.
    const QImage board = MenuLook::readPicture(medium_.find(MediumPaths::BoardImage),
                                               BoardPicture->size() * devicePixelRatioF());
    // Read at the board's size in device pixels: 508 by 425 at a ratio of 1.5 asks for 762 by 638,
    // because QSize times a qreal rounds.
    if (board.isNull())
        BoardPicture->drawBanner(QStringLiteral("Welcome"), WelcomeColour, WelcomePoints);
    else
        BoardPicture->drawStretched(board);
    const QImage product = MenuLook::readPicture(medium_.find(MediumPaths::ProductImage),
                                                 ProductPicture->size() * devicePixelRatioF());
    // Without a readable icon the box is hidden rather than left blank over the board.
    if (product.isNull())
        ProductPicture->hide();
    else
        ProductPicture->drawStretched(product);

    // A failed start is reported in a message box parented to this window and titled like it.
    connect(SoftwareInstall, &QPushButton::clicked, this, [this] {
        actions_.startInstaller(this, windowTitle(), MediumPaths::SoftwareInstaller);
    });
    connect(Drivers, &QPushButton::clicked, this, &LaunchBoard::showDriverChooser);
    connect(Protocol, &QPushButton::clicked, this,
            [this] { actions_.openDocument(MediumPaths::Protocol); });
    connect(UserManual, &QPushButton::clicked, this,
            [this] { actions_.openDocument(MediumPaths::Manual); });
    // Exit goes through close(), so closeEvent runs and finished is emitted, just as with the
    // close box.
    connect(Exitbtn, &QPushButton::clicked, this, &QWidget::close);
}

USBDriver* LaunchBoard::driverChooser() const {
    return chooser_;
}

void LaunchBoard::showEvent(QShowEvent* event) {
    // Placed when first shown, once the window knows the size of its frame.
    if (!placed_ && screen()) {
        placed_ = true;
        MenuLook::centre(this, screen()->geometry());
    }
    QWidget::showEvent(event);
}

void LaunchBoard::showDriverChooser() {
    // chooser_ is a QPointer: the chooser deletes itself when closed, which sets it back to null,
    // so the next click builds a fresh one.
    if (!chooser_)
        chooser_ = new USBDriver(medium_, actions_, this);
    // settle runs on every request, also for a chooser that is already open, before it is shown
    // and brought to the front.
    chooser_->settle();
    chooser_->show();
    chooser_->raise();
    chooser_->activateWindow();
}

void LaunchBoard::closeEvent(QCloseEvent* event) {
    // The chooser is closed first so it does not stay open once the menu is gone; the close event
    // is always accepted.
    if (chooser_)
        chooser_->close();
    event->accept();
    emit finished();
}
