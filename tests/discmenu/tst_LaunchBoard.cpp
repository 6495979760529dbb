/*
 * Exercises the disc menu window and its driver chooser against temporary media laid out on disk.
 * Each test fills a MediumFolder, wraps its folder in a MediumLayout and hands that, with a
 * RecordingMenuServices, to a LaunchBoard, so program starts, opened documents and user messages
 * are recorded rather than carried out, unless realStarts points at a QtMenuServices. Pictures are
 * written in one plain colour and checked by grabbing their boxes and sampling pixels within a
 * small tolerance. The chooser is reached only through driverChooser() after a click on Drivers,
 * and its unloading is awaited through a QPointer with QTRY_VERIFY.
 */
#include "LaunchBoard.h"
#include "MediumFolder.h"
#include "MediumLayout.h"
#include "PictureBox.h"
#include "QtMenuServices.h"
#include "RecordingMenuServices.h"
#include "USBDriver.h"

#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

// Welcome and DriverBanner are the backgrounds the board and the chooser are expected to show when
// they have no picture; the next three are the colours written into the medium's pictures.
const QColor Welcome(100, 250, 200);
const QColor DriverBanner(100, 150, 180);
const QColor IconColour(200, 40, 40);
const QColor BoardColour(30, 60, 160);
const QColor DriverColour(160, 90, 30);
// visibleButtons reports names in the order of these lists, so every expected list in the data
// rows must keep this order.
const QStringList MenuButtons = {"SoftwareInstall", "Drivers", "Protocol", "UserManual", "Exitbtn"};
const QStringList DriverButtons = {"winxp", "win7", "win8", "win10", "BtnWindows", "BtnMac"};

// A picture of one plain colour, in the format its suffix names.
bool writePicture(const QString& path, const QColor& colour) {
    // section(u'/', 0, -2) drops the last component, e.g. "/t/picture/setup.ico" gives
    // "/t/picture", so the folder exists before the save.
    QDir().mkpath(path.section(u'/', 0, -2));
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(colour);
    // The format comes from the suffix, e.g. "SETUP.ICO" gives "ico"; save returns false when Qt
    // has no writer for it, which lay's QVERIFY then reports.
    return image.save(path, path.section(u'.', -1).toLower().toLatin1().constData());
}

// Lays out a medium: "a/b" an ordinary file, "a/b/" a folder, "pic:a/b.jpg=r,g,b" a picture of
// one colour, "bad:a/b.jpg" a file that is no picture at all.
void lay(const MediumFolder& medium, const QStringList& entries) {
    for (const QString& entry : entries) {
        if (entry.startsWith(QLatin1String("pic:"))) {
            // For "pic:picture/setup.ico=200,40,40" the path is "picture/setup.ico" and rgb below
            // is {"200", "40", "40"}.
            const QString path = entry.mid(4).section(u'=', 0, 0);
            const QStringList rgb = entry.section(u'=', 1).split(u',');
            // QVERIFY in this void helper returns from the helper only; the failure is still
            // recorded against the running test.
            QVERIFY(writePicture(medium.file(path),
                                 QColor(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt())));
        } else if (entry.startsWith(QLatin1String("bad:"))) {
            // An empty path back from write is taken as a failed write.
            QVERIFY(!medium.write(entry.mid(4), "not a picture").isEmpty());
        } else if (entry.endsWith(u'/')) {
            medium.mkdir(entry);
        } else {
            QVERIFY(!medium.write(entry).isEmpty());
        }
    }
}

// A name with no such button is skipped rather than failing; isVisibleTo asks whether the button
// would show with the window, whatever the window's own state.
QStringList visibleButtons(const QWidget& window, const QStringList& names) {
    QStringList visible;
    for (const QString& name : names) {
        const auto* button = window.findChild<QPushButton*>(name);
        if (button && button->isVisibleTo(&window))
            visible.append(name);
    }
    return visible;
}

// Each channel may differ by up to 6, which allows for the small shifts that JPEG compression and
// scaling bring.
bool near(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) <= 6 && qAbs(a.green() - b.green()) <= 6 &&
           qAbs(a.blue() - b.blue()) <= 6;
}

// Pixels across the middle of a grabbed box that stand out from its background: the banner's word.
int textPixels(const QImage& grab, const QColor& background) {
    // Counts over a 20-row band centred on the middle, e.g. rows 40 to 59 of a 100-pixel-high
    // grab, every pixel whose lightness is more than 60 away from the background's.
    int count = 0;
    const int y0 = grab.height() / 2 - 10;
    for (int y = y0; y < y0 + 20; ++y) {
        for (int x = 0; x < grab.width(); ++x) {
            const QColor c = grab.pixelColor(x, y);
            if (qAbs(c.lightness() - background.lightness()) > 60)
                ++count;
        }
    }
    return count;
}

QString describe(const QColor& c) {
    // Used as the failure message of QVERIFY2 so a wrong colour is shown as numbers.
    return QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

QPoint centreOf(const QWidget* w) {
    // geometry() is in the parent's coordinates, which is what childAt on that parent expects, so
    // childAt(centreOf(button)) names the topmost child over the button's centre.
    return w->geometry().center();
}

} // namespace

// QTest runs each slot in turn; a slot ending in _data supplies the rows for the slot of the same
// name without it.
class LaunchBoardTest : public QObject {
    Q_OBJECT
private slots:
    void mediumLayoutsSettleButtonsAndPictures_data();
    void mediumLayoutsSettleButtonsAndPictures();
    void cameraSizedPicturesAreShownStretchedOverTheirBoxes();
    void largeDriverButtonsLieInFrontOfTheSmallOnes();
    void windowsAreCentredAndTheChooserStaysOnTop();
    void driverButtonStartsItsInstallerAndClosesTheChooser_data();
    void driverButtonStartsItsInstallerAndClosesTheChooser();
    void secondDriversPressBringsTheSameChooserForward();
    void standInInstallerReallyStartsDetachedInItsFolder();
    void softwareInstallTellsTheUserWhenItCannotStart_data();
    void softwareInstallTellsTheUserWhenItCannotStart();
    void menuButtonsReachTheirFilesWhateverTheirCase();
    void exitAndTheCloseBoxEndTheMenuWithTheChooser_data();
    void exitAndTheCloseBoxEndTheMenuWithTheChooser();
};

void LaunchBoardTest::mediumLayoutsSettleButtonsAndPictures_data() {
    // Per row: what is laid on the medium, the menu buttons expected visible, whether the product
    // icon shows, the colour expected at the board's corner, the chooser's visible buttons and the
    // colour at the chooser's corner; the last is an invalid QColor where Drivers is absent and
    // the chooser is never opened.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("menuButtons");
    QTest::addColumn<bool>("productIcon");
    QTest::addColumn<QColor>("board");
    QTest::addColumn<QStringList>("chooserButtons");
    QTest::addColumn<QColor>("chooser");

    // SoftwareInstall and Exitbtn show even on an empty medium; Protocol and UserManual need their
    // documents.
    const QStringList alone = {"SoftwareInstall", "Exitbtn"};
    const QStringList withDrivers = {"SoftwareInstall", "Drivers", "Exitbtn"};
    QTest::newRow("only the menu program")
        << QStringList{} << alone << false << Welcome << QStringList{} << QColor();
    QTest::newRow("icon without board picture")
        << QStringList{"pic:picture/setup.ico=200,40,40"} << alone << true << Welcome
        << QStringList{} << QColor();
    // A file inside a subfolder of driver does not count, so Drivers stays hidden.
    QTest::newRow("driver folder holding only a subfolder")
        << QStringList{"driver/old/USBDriver_win7.exe"} << alone << false << Welcome
        << QStringList{} << QColor();
    QTest::newRow("driver folder holding only hidden files")
        << QStringList{"driver/.USBDriver_win7.exe", "driver/.cache/"} << alone << false << Welcome
        << QStringList{} << QColor();
    // Files of other names still bring the Drivers button, but no chooser button, so the chooser
    // shows its banner.
    QTest::newRow("driver files with none of the six names")
        << QStringList{"driver/readme.txt", "driver/USBDriver_win11.exe"} << withDrivers << false
        << Welcome << QStringList{} << DriverBanner;
    QTest::newRow("only the two large installers")
        << QStringList{"driver/USBDriver_windows.exe", "driver/USBDriver_mac.exe"} << withDrivers
        << false << Welcome << QStringList{"BtnWindows", "BtnMac"} << DriverBanner;
    QTest::newRow("only the four per-version installers")
        << QStringList{"driver/USBDriver_winxp.exe", "driver/USBDriver_win7.exe",
                       "driver/USBDriver_win8.exe", "driver/USBDriver_win10.exe"}
        << withDrivers << false << Welcome << QStringList{"winxp", "win7", "win8", "win10"}
        << DriverBanner;
    // Every folder and file in a case other than the one looked for, with all pictures present:
    // every button and both pictures are expected.
    QTest::newRow("a full medium written in other cases")
        << QStringList{"pic:Picture/SETUP.ICO=200,40,40",
                       "pic:Picture/BackImg.JPG=30,60,160",
                       "pic:Picture/Driver.JPG=160,90,30",
                       "PROTOCOL/Protocol.PDF",
                       "Help/manual.pdf",
                       "install/SETUP.EXE",
                       "Driver/usbdriver_winxp.exe",
                       "Driver/USBDRIVER_WIN7.EXE",
                       "Driver/USBDriver_Win8.exe",
                       "Driver/USBDriver_win10.exe",
                       "Driver/USBDriver_Windows.exe",
                       "Driver/USBDriver_Mac.exe"}
        << MenuButtons << true << BoardColour << DriverButtons << DriverColour;
    // Unreadable pictures leave the boxes as if no picture were there, while the Mac installer
    // still brings Drivers and BtnMac.
    QTest::newRow("pictures that cannot be read")
        << QStringList{"bad:picture/setup.ico", "bad:picture/backimg.jpg", "bad:picture/driver.jpg",
                       "driver/USBDriver_mac.exe"}
        << withDrivers << false << Welcome << QStringList{"BtnMac"} << DriverBanner;
}

void LaunchBoardTest::mediumLayoutsSettleButtonsAndPictures() {
    QFETCH(QStringList, entries);
    QFETCH(QStringList, menuButtons);
    QFETCH(bool, productIcon);
    QFETCH(QColor, board);
    QFETCH(QStringList, chooserButtons);
    QFETCH(QColor, chooser);

    const MediumFolder folder;
    lay(folder, entries);
    // An unreadable picture is told to the log, and only there.
    for (const QString& entry : std::as_const(entries)) {
        if (entry.startsWith(QLatin1String("bad:")))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot read the picture"));
    }
    const MediumLayout medium(folder.folder());
    RecordingMenuServices services;
    LaunchBoard menu(medium, services);
    menu.show();

    QCOMPARE(visibleButtons(menu, MenuButtons), menuButtons);
    QCOMPARE(menu.ProductPicture->isVisibleTo(&menu), productIcon);
    const QImage boardGrab = menu.BoardPicture->grab().toImage();
    // x = width - 6, y = 60 samples the corner area, inside the edge and above the middle band
    // where the banner's word lies.
    const QColor corner = boardGrab.pixelColor(boardGrab.width() - 6, 60);
    QVERIFY2(near(corner, board), qPrintable(describe(corner)));
    // With no board picture the word "Welcome" must be drawn, more than 50 pixels of it, and named
    // for accessibility.
    if (board == Welcome) {
        QVERIFY(textPixels(boardGrab, Welcome) > 50);
        QCOMPARE(menu.BoardPicture->accessibleName(), QStringLiteral("Welcome"));
    }
    if (productIcon) {
        const QImage icon = menu.ProductPicture->grab().toImage();
        QVERIFY(near(icon.pixelColor(icon.width() / 2, icon.height() / 2), IconColour));
    }

    // Rows without Drivers have nothing more to check.
    if (!menuButtons.contains(QLatin1String("Drivers")))
        return;
    QTest::mouseClick(menu.Drivers, Qt::LeftButton);
    USBDriver* driver = menu.driverChooser();
    QVERIFY(driver);
    QVERIFY(driver->isVisible());
    QCOMPARE(visibleButtons(*driver, DriverButtons), chooserButtons);
    const QImage chooserGrab = driver->Driverimg->grab().toImage();
    // The chooser's banner is sampled near its top-right corner at (width - 6, 6).
    const QColor chooserCorner = chooserGrab.pixelColor(chooserGrab.width() - 6, 6);
    QVERIFY2(near(chooserCorner, chooser), qPrintable(describe(chooserCorner)));
    if (chooser == DriverBanner)
        QVERIFY(textPixels(chooserGrab, DriverBanner) > 30);
    // Opening and filling the chooser must not start any program.
    QVERIFY(services.starts.isEmpty());
}

void LaunchBoardTest::cameraSizedPicturesAreShownStretchedOverTheirBoxes() {
    const MediumFolder folder;
    const QString board = folder.file("picture/backimg.jpg");
    QDir().mkpath(board.section(u'/', 0, -2));
    {
        // 8000 x 6000 in colour: whole, it takes 192 MB, past the 128 MB an image may take.
        QImage camera(8000, 6000, QImage::Format_RGB888);
        camera.fill(BoardColour);
        QPainter painter(&camera);
        // The right half gets another colour, so a box showing only a crop or one corner of the
        // picture fails one of the two samples below.
        painter.fillRect(4000, 0, 4000, 6000, DriverColour);
        painter.end();
        // Quality 50 keeps the large picture's file small.
        QVERIFY(camera.save(board, "JPG", 50));
    }
    // The same picture serves as the chooser's banner.
    QVERIFY(QFile::copy(board, folder.file("picture/driver.jpg")));
    // An installer is needed for the Drivers button to appear.
    folder.write(QStringLiteral("driver/USBDriver_mac.exe"));
    const MediumLayout medium(folder.folder());
    RecordingMenuServices services;
    LaunchBoard menu(medium, services);
    menu.show();

    // The picture's left half at the box's left, its right half at its right: stretched whole.
    const QImage boardGrab = menu.BoardPicture->grab().toImage();
    QVERIFY(menu.BoardPicture->accessibleName().isEmpty()); // no "Welcome" banner
    QVERIFY2(near(boardGrab.pixelColor(6, boardGrab.height() / 2), BoardColour),
             qPrintable(describe(boardGrab.pixelColor(6, boardGrab.height() / 2))));
    QVERIFY(near(boardGrab.pixelColor(boardGrab.width() - 6, 60), DriverColour));
    menu.Drivers->click();
    const QImage chooserGrab = menu.driverChooser()->Driverimg->grab().toImage();
    // Top-left and bottom-right of the chooser's banner must show the two halves.
    QVERIFY(near(chooserGrab.pixelColor(6, 6), BoardColour));
    QVERIFY(near(chooserGrab.pixelColor(chooserGrab.width() - 6, chooserGrab.height() - 6),
                 DriverColour));
}

void LaunchBoardTest::largeDriverButtonsLieInFrontOfTheSmallOnes() {
    const MediumFolder folder;
    for (const char* name : {"winxp", "win7", "win8", "win10", "windows", "mac"})
        folder.write(QStringLiteral("driver/USBDriver_%1.exe").arg(QLatin1String(name)));
    const MediumLayout medium(folder.folder());
    RecordingMenuServices services;
    LaunchBoard menu(medium, services);
    menu.show();
    menu.Drivers->click();
    const USBDriver* all = menu.driverChooser();
    // With all six installers the large buttons cover the small ones: BtnWindows over winxp and
    // win7, BtnMac over win8 and win10.
    QCOMPARE(all->childAt(centreOf(all->winxp)), all->BtnWindows);
    QCOMPARE(all->childAt(centreOf(all->win7)), all->BtnWindows);
    QCOMPARE(all->childAt(centreOf(all->win8)), all->BtnMac);
    QCOMPARE(all->childAt(centreOf(all->win10)), all->BtnMac);

    // Without the two large installers the small buttons are the ones a user clicks.
    QFile::remove(folder.file("driver/USBDriver_windows.exe"));
    QFile::remove(folder.file("driver/USBDriver_mac.exe"));
    menu.driverChooser()->close();
    // Unloading happens after close returns, so it is polled.
    QTRY_VERIFY(!menu.driverChooser());
    menu.Drivers->click();
    const USBDriver* small = menu.driverChooser();
    QVERIFY(small);
    for (QPushButton* button : {small->winxp, small->win7, small->win8, small->win10})
        QCOMPARE(small->childAt(centreOf(button)), button);
}

void LaunchBoardTest::windowsAreCentredAndTheChooserStaysOnTop() {
    const MediumFolder folder;
    folder.write(QStringLiteral("driver/USBDriver_win7.exe"));
    const MediumLayout medium(folder.folder());
    RecordingMenuServices services;
    LaunchBoard menu(medium, services);
    menu.show();
    QCOMPARE(menu.windowTitle(), QStringLiteral("Install Interface"));
    // The menu is 508 x 425 (7620 / 15 by 6375 / 15); the chooser below is 306 x 169.
    QCOMPARE(menu.size(), QSize(7620 / 15, 6375 / 15));
    const QRect screen = menu.screen()->geometry();
    const QRect outer = menu.frameGeometry();
    // Centred with integer division, e.g. a 1920-wide screen at x 0 and a 520-wide frame give x =
    // 700.
    QCOMPARE(outer.x(), screen.x() + (screen.width() - outer.width()) / 2);
    QCOMPARE(outer.y(), screen.y() + (screen.height() - outer.height()) / 2);

    menu.Drivers->click();
    const USBDriver* driver = menu.driverChooser();
    QCOMPARE(driver->windowTitle(), QStringLiteral("USB Driver"));
    QCOMPARE(driver->size(), QSize(4590 / 15, 2535 / 15));
    QVERIFY(driver->isWindow());
    QVERIFY(driver->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QRect over = driver->frameGeometry();
    // The chooser is centred over the menu's frame, not over the screen.
    QCOMPARE(over.x(), outer.x() + (outer.width() - over.width()) / 2);
    QCOMPARE(over.y(), outer.y() + (outer.height() - over.height()) / 2);
}

void LaunchBoardTest::driverButtonStartsItsInstallerAndClosesTheChooser_data() {
    // The button's object name and the installer file it must start.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("installer");
    QTest::newRow("Windows XP") << "winxp"
                                << "USBDriver_winxp.exe";
    QTest::newRow("Windows 7") << "win7"
                               << "USBDriver_win7.exe";
    QTest::newRow("Windows 8") << "win8"
                               << "USBDriver_win8.exe";
    QTest::newRow("Windows 10") << "win10"
                                << "USBDriver_win10.exe";
    QTest::newRow("Windows") << "BtnWindows"
                             << "USBDriver_windows.exe";
    QTest::newRow("Mac") << "BtnMac"
                         << "USBDriver_mac.exe";
}

void LaunchBoardTest::driverButtonStartsItsInstallerAndClosesTheChooser() {
    QFETCH(QString, button);
    QFETCH(QString, installer);
    const MediumFolder folder;
    // QTest::mouseClick sends the click to the named widget itself, so small buttons covered by
    // the large ones are still reached.
    for (const char* name : {"winxp", "win7", "win8", "win10", "windows", "mac"})
        folder.write(QStringLiteral("driver/USBDriver_%1.exe").arg(QLatin1String(name)));
    const MediumLayout medium(folder.folder());
    RecordingMenuServices services;
    LaunchBoard menu(medium, services);
    menu.show();
    menu.Drivers->click();
    QPointer<USBDriver> driver = menu.driverChooser();
    QVERIFY(driver);

    QTest::mouseClick(driver->findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(services.starts.size(), 1);
    // The program path is expected in native separators, the working folder as folder.file gives
    // it.
    QCOMPARE(services.starts[0].program,
             QDir::toNativeSeparators(folder.file("driver/" + installer)));
    QCOMPARE(services.starts[0].workingFolder, folder.file("driver"));
    QVERIFY(services.messages.isEmpty());
    // Hidden at once, deleted afterwards.
    QVERIFY(!driver->isVisible());
    QTRY_VERIFY(driver.isNull()); // unloaded, not only hidden
    QVERIFY(menu.isVisible());

    // The menu stays, and "Drivers" opens a fresh chooser.
    menu.Drivers->click();
    QVERIFY(menu.driverChooser());
    QVERIFY(menu.driverChooser()->isVisible());
}

// Checks that pressing Drivers while the chooser is loaded reuses that same window.
void LaunchBoardTest::secondDriversPressBringsTheSameChooserForward() {
    const MediumFolder folder;
    folder.write(QStringLiteral("driver/USBDriver_windows.exe"));
    folder.write(QStringLiteral("driver/USBDriver_mac.exe"));
    const MediumLayout medium(folder.folder());
    RecordingMenuServices services;
    LaunchBoard menu(medium, services);
    menu.show();
    menu.Drivers->click();
    QPointer<USBDriver> first = menu.driverChooser();
    QVERIFY(first);

    // Each press settles the buttons again: an installer gone since the first press hides its
    // button, one that comes back does not bring it back while the chooser stays loaded.
    QFile::remove(folder.file("driver/USBDriver_mac.exe"));
    menu.Drivers->click();
    // The same object comes back, and it is the menu's only USBDriver child.
    QCOMPARE(menu.driverChooser(), first.data());
    QCOMPARE(menu.findChildren<USBDriver*>().size(), 1);
    QCOMPARE(visibleButtons(*first, DriverButtons), QStringList{"BtnWindows"});
    folder.write(QStringLiteral("driver/USBDriver_mac.exe"));
    menu.Drivers->click();
    QCOMPARE(menu.driverChooser(), first.data());
    QCOMPARE(visibleButtons(*first, DriverButtons), QStringList{"BtnWindows"});
    // Counts visible top-level choosers, so a second window placed elsewhere would also fail.
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto choosers = std::count_if(windows.cbegin(), windows.cend(), [](QWidget* w) {
        return qobject_cast<USBDriver*>(w) && w->isVisible();
    });
    QCOMPARE(choosers, 1);

    // Closed with its close box, it loads afresh with every button whose installer is there.
    first->close();
    QTRY_VERIFY(first.isNull());
    menu.Drivers->click();
    QVERIFY(menu.driverChooser());
    QCOMPARE(visibleButtons(*menu.driverChooser(), DriverButtons),
             (QStringList{"BtnWindows", "BtnMac"}));
}

void LaunchBoardTest::standInInstallerReallyStartsDetachedInItsFolder() {
#ifndef Q_OS_UNIX
    QSKIP("the stand-in installer is a shell script");
#else
    const MediumFolder folder;
    // The marker lies at folder.outside(...), not in the medium folder the script is started in.
    const QString marker = folder.outside(QStringLiteral("started.txt"));
    // The script writes its $0 and its working folder to a temporary file and then renames it, so
    // the marker appears only once complete and the polling below never reads half a file.
    const QByteArray script =
        "#!/bin/sh\nprintf '%s\\n%s\\n' \"$0\" \"$(pwd)\" > '" + QFile::encodeName(marker) +
        ".tmp'\nmv '" + QFile::encodeName(marker) + ".tmp' '" + QFile::encodeName(marker) + "'\n";
    // The third argument true marks the file as executable.
    folder.write(QStringLiteral("driver/USBDriver_win10.exe"), script, true);
    const MediumLayout medium(folder.folder());
    QtMenuServices desktop;
    RecordingMenuServices services;
    // Starts are still recorded but also passed on to the desktop services, so the script really
    // runs.
    services.realStarts = &desktop;
    LaunchBoard menu(medium, services);
    menu.show();
    menu.Drivers->click();
    QPointer<USBDriver> driver = menu.driverChooser();
    QTest::mouseClick(driver->win10, Qt::LeftButton);

    QVERIFY2(services.messages.isEmpty(), qPrintable(services.messages.join(u'\n')));
    QTRY_VERIFY(driver.isNull());
    // The detached process may take a while, hence the 10 s limit.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    QFile ran(marker);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(ran.readAll()).split(u'\n');
    QCOMPARE(lines.value(0), folder.file("driver/USBDriver_win10.exe"));
    // Both sides are made canonical because the shell's working folder may resolve links in the
    // temporary path.
    QCOMPARE(QFileInfo(lines.value(1)).canonicalFilePath(),
             QFileInfo(folder.file("driver")).canonicalFilePath());
#endif
}

void LaunchBoardTest::softwareInstallTellsTheUserWhenItCannotStart_data() {
    QTest::addColumn<QByteArray>("content"); // empty: no installer on the medium
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("reason");

    // Empty content means nothing is written, so no installer is on the medium.
    QTest::newRow("not on the medium") << QByteArray() << false << "not on this medium";
#ifdef Q_OS_UNIX
    QTest::newRow("not marked as a program")
        << QByteArray("#!/bin/sh\nexit 0\n") << false << "may not be run as a program";
    // Shell commands without a shell line: run through a shell they would start, run as the file
    // itself they cannot.
    QTest::newRow("no program for this system")
        << QByteArray("MZ\nexit 0\n") << true << "this system has no way to run it";
#endif
}

void LaunchBoardTest::softwareInstallTellsTheUserWhenItCannotStart() {
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    QFETCH(QString, reason);
    const MediumFolder folder;
    // A non-empty content writes the installer under "Install", marked executable as the row says.
    if (!content.isEmpty())
        folder.write(QStringLiteral("Install/setup.exe"), content, executable);
    const MediumLayout medium(folder.folder());
    QtMenuServices desktop;
    RecordingMenuServices services;
    services.realStarts = &desktop;
    LaunchBoard menu(medium, services);
    menu.show();
    // The "could not start" warning is expected only when a start is attempted.
    if (!content.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not start"));

    QTest::mouseClick(menu.SoftwareInstall, Qt::LeftButton);
    // A missing installer is reported without any start; a present one is tried once.
    QCOMPARE(services.starts.size(), content.isEmpty() ? 0 : 1);
    QVERIFY(menu.isVisible());
    QCOMPARE(services.messages.size(), 1);
    const QString message = services.messages[0];
    // The message is prefixed with the window title and names the installer's path and the reason.
    QVERIFY2(message.startsWith(QLatin1String("Install Interface: ")), qPrintable(message));
    QVERIFY2(message.contains(medium.path(MediumPaths::SoftwareInstaller)), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
}

// Checks that files in other cases than the layout names are still started or opened, by the
// spelling found on disk.
void LaunchBoardTest::menuButtonsReachTheirFilesWhateverTheirCase() {
    const MediumFolder folder;
    folder.write(QStringLiteral("install/SETUP.EXE"));
    folder.write(QStringLiteral("protocol/PROTOCOL.pdf"));
    folder.write(QStringLiteral("help/Manual.pdf"));
    const MediumLayout medium(folder.folder());
    RecordingMenuServices services;
    LaunchBoard menu(medium, services);
    menu.show();

    QTest::mouseClick(menu.SoftwareInstall, Qt::LeftButton);
    QCOMPARE(services.starts.size(), 1);
    QCOMPARE(services.starts[0].program,
             QDir::toNativeSeparators(folder.file("install/SETUP.EXE")));
    QVERIFY(menu.isVisible()); // the menu stays open while the installer runs

    QTest::mouseClick(menu.Protocol, Qt::LeftButton);
    QTest::mouseClick(menu.UserManual, Qt::LeftButton);
    // Documents are recorded in click order, with native separators.
    QCOMPARE(services.openedDocuments,
             (QStringList{QDir::toNativeSeparators(folder.file("protocol/PROTOCOL.pdf")),
                          QDir::toNativeSeparators(folder.file("help/Manual.pdf"))}));

    // No viewer: the menu stays as it was, without a message.
    services.documentsOpen = false;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no viewer opened"));
    QTest::mouseClick(menu.UserManual, Qt::LeftButton);
    // The failed attempt is still recorded as a third entry.
    QCOMPARE(services.openedDocuments.size(), 3);
    QVERIFY(services.messages.isEmpty());
    QVERIFY(menu.isVisible());
    // With no driver folder, Drivers stays hidden while every other button remains.
    QCOMPARE(visibleButtons(menu, MenuButtons),
             (QStringList{"SoftwareInstall", "Protocol", "UserManual", "Exitbtn"}));
}

void LaunchBoardTest::exitAndTheCloseBoxEndTheMenuWithTheChooser_data() {
    QTest::addColumn<bool>("exitButton");
    QTest::newRow("Exit") << true;
    QTest::newRow("close box") << false;
}

void LaunchBoardTest::exitAndTheCloseBoxEndTheMenuWithTheChooser() {
    QFETCH(bool, exitButton);
    const MediumFolder folder;
    folder.write(QStringLiteral("driver/USBDriver_mac.exe"));
    const MediumLayout medium(folder.folder());
    RecordingMenuServices services;
    LaunchBoard menu(medium, services);
    // The spy is attached before show, so every finished emission is counted.
    QSignalSpy finished(&menu, &LaunchBoard::finished);
    menu.show();
    menu.Drivers->click();
    QPointer<USBDriver> driver = menu.driverChooser();
    QVERIFY(driver);

    if (exitButton)
        QTest::mouseClick(menu.Exitbtn, Qt::LeftButton);
    else
        menu.close();
    // Either way ends the menu with exactly one finished signal.
    QCOMPARE(finished.size(), 1);
    QVERIFY(!menu.isVisible());
    // The loaded chooser is unloaded with the menu, and nothing was started.
    QTRY_VERIFY(driver.isNull());
    QVERIFY(services.starts.isEmpty());
}

QTEST_MAIN(LaunchBoardTest)
#include "tst_LaunchBoard.moc"
