/*
 * Tests for the port-choosing window Port_frm, driven against a scripted machine or a system port
 * factory fed by test lambdas. Rig assembles a PortScript, a factory over it, UI services, a
 * Session and the window, and waits until the window has looked up its devices before a test
 * begins. The tests check the opening state, how choosing an entry and OK update the session's
 * port number, scanning and reset, the device names shown as tooltips, how often the system's
 * device list is read, and the instructions panel that can open a system tool.
 */
#include "PortFrm.h"
#include "ScanPortsScript.h"
#include "ScriptedUiServices.h"
#include "Session.h"
#include "SystemPortFactory.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// One port window on a scripted machine.
struct Rig {
    // Members are initialised in declaration order (script, factory, ui, session, window), which
    // is also the order in which they are consumed: factory is built from script, session from a
    // port the factory creates plus ui, and window from parts of session and the factory.
    explicit Rig(PortScript s, QString tool = QString())
        : script(std::move(s)), factory(script), session(factory.create(), ui),
          window(session.ui, session.PortNumber, factory, std::move(tool)) {
        // The devices behind the entries are looked up once the window has been drawn.
        window.show();
        // The device label gains an arrow (U+2192) only once the lookup has run, so every test
        // starts from a settled window. If it never appears within qWaitFor's timeout, qFatal ends
        // the whole run.
        if (!QTest::qWaitFor(
                [this] { return child<QLabel>("DeviceLbl")->text().contains(u'\u2192'); }))
            qFatal("the port window never looked up its devices");
    }

    // Finds a control by object name; a missing one ends the run instead of returning null, so
    // callers dereference the result directly.
    template <typename T> T* child(const char* name) {
        auto* c = window.findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // The combo box whose items are the "COM  n" entries.
    QComboBox* list() { return child<QComboBox>("ComPortSelect_cbx"); }
    void click(const char* button) { child<QPushButton>(button)->click(); }
    // The scan runs one port per turn of the event loop; the button comes back at its end.
    bool scan() {
        click("Scan_btn");
        return QTest::qWaitFor([this] { return child<QPushButton>("Scan_btn")->isEnabled(); });
    }
    // Item texts in list order, so a test can compare the whole list at once.
    QStringList entries() {
        QStringList texts;
        for (int i = 0; i < list()->count(); ++i)
            texts.append(list()->itemText(i));
        return texts;
    }

    PortScript script;
    ScriptedPortFactory factory;
    ScriptedUiServices ui;
    Session session;
    Port_frm window;
};

// The sixteen entries for COM 1 to 16: "COM", two blanks, then the number, whatever its width.
const QStringList AllEntries{"COM  1",  "COM  2",  "COM  3",  "COM  4",  "COM  5",  "COM  6",
                             "COM  7",  "COM  8",  "COM  9",  "COM  10", "COM  11", "COM  12",
                             "COM  13", "COM  14", "COM  15", "COM  16"};
} // namespace

class PortFrmTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithSixteenEntriesAndPortOneChosen();
    void okKeepsTheLastTwoCharactersOfTheEntry_data();
    void okKeepsTheLastTwoCharactersOfTheEntry();
    void scanListsPresentAndHeldPortsAndResetRestoresAll();
    void scanFindingNoPortLeavesNothingToConfirm();
    void entryShowsTheDeviceItStandsFor();
    void theSystemsPortListIsReadOncePerScanOrReset();
    void deviceInstructionsAndTheSystemTool_data();
    void deviceInstructionsAndTheSystemTool();
};

// A fresh window lists all sixteen entries with the first chosen, has a fixed size and position,
// and offers only the listed entries.
void PortFrmTest::opensWithSixteenEntriesAndPortOneChosen() {
    Rig rig({});
    QCOMPARE(rig.window.windowTitle(), QStringLiteral("COM Port"));
    QCOMPARE(rig.entries(), AllEntries);
    QCOMPARE(rig.list()->currentText(), QStringLiteral("COM  1"));
    QCOMPARE(rig.window.size(), QSize(173, 126));
    QCOMPARE(rig.window.pos(), QPoint(246, 180));
    QVERIFY(!rig.list()->isEditable());
}

void PortFrmTest::okKeepsTheLastTwoCharactersOfTheEntry_data() {
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("portNumber");
    QTest::newRow("port 5: a blank and the digit") << 5 << " 5";
    QTest::newRow("port 12: two digits") << 12 << "12";
}

// Choosing an entry already writes the session's port number; OK keeps it, emits portChosen once
// and hides the window. For example, index 4 is "COM  5", whose last two characters are " 5".
void PortFrmTest::okKeepsTheLastTwoCharactersOfTheEntry() {
    QFETCH(int, port);
    QFETCH(QString, portNumber);
    Rig rig({});
    rig.window.show();
    QSignalSpy chosen(&rig.window, &Port_frm::portChosen);
    rig.list()->setCurrentIndex(port - 1);
    QCOMPARE(rig.session.PortNumber, portNumber);
    rig.click("OK_btn");
    QCOMPARE(rig.session.PortNumber, portNumber);
    QCOMPARE(chosen.count(), 1);
    QVERIFY(!rig.window.isVisible());
}

void PortFrmTest::scanListsPresentAndHeldPortsAndResetRestoresAll() {
    // Ports 1, 3 and 12 are in the script's first list and port 3 also in its second; the scan
    // lists all three.
    Rig rig({{1, 3, 12}, {3}, {}, {}, {}});
    // Something other than the first entry is chosen beforehand, to show that the scan moves the
    // choice to the first port it found.
    rig.list()->setCurrentIndex(7);
    rig.click("Scan_btn");
    // While it runs, nothing can be chosen or confirmed.
    QVERIFY(!rig.child<QPushButton>("OK_btn")->isEnabled());
    QVERIFY(!rig.list()->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return rig.child<QPushButton>("Scan_btn")->isEnabled(); }));
    QCOMPARE(rig.entries(), (QStringList{"COM  1", "COM  3", "COM  12"}));
    QCOMPARE(rig.list()->currentText(), QStringLiteral("COM  1"));
    QCOMPARE(rig.session.PortNumber, QStringLiteral(" 1"));
    // The bar ends at 16, one step per COM number tried.
    QCOMPARE(rig.child<QProgressBar>("ProgressBar1")->value(), 16);
    // The scan leaves no port open behind it.
    QVERIFY(!rig.factory.last->isOpen());

    // Reset brings back all sixteen entries, whatever the scan left, and chooses the first.
    rig.click("ResetBtn");
    QCOMPARE(rig.entries(), AllEntries);
    QCOMPARE(rig.list()->currentIndex(), 0);
}

// An empty script has no port, so the list ends up empty and OK is disabled: clicking it emits
// nothing. Reset enables OK again.
void PortFrmTest::scanFindingNoPortLeavesNothingToConfirm() {
    Rig rig({});
    QSignalSpy chosen(&rig.window, &Port_frm::portChosen);
    QVERIFY(rig.scan());
    QCOMPARE(rig.list()->count(), 0);
    QVERIFY(!rig.child<QPushButton>("OK_btn")->isEnabled());
    QVERIFY(
        rig.child<QLabel>("DeviceLbl")->text().contains(QStringLiteral("No serial port found")));
    rig.click("OK_btn");
    QCOMPARE(chosen.count(), 0);

    rig.click("ResetBtn");
    QVERIFY(rig.child<QPushButton>("OK_btn")->isEnabled());
}

void PortFrmTest::entryShowsTheDeviceItStandsFor() {
    // The script's third field pairs ports with device paths. The label's tooltip reads "entry →
    // device" for the chosen entry, each item holds its device in ToolTipRole, and an entry
    // without one says "no device".
    Rig rig({{1, 2}, {}, {{1, "/tmp/tarnwell-demo-meter"}, {2, "/dev/ttyUSB0"}}, {}, {}});
    const QString arrow = QStringLiteral(" \u2192 ");
    QCOMPARE(rig.child<QLabel>("DeviceLbl")->toolTip(),
             QStringLiteral("COM  1") + arrow + QStringLiteral("/tmp/tarnwell-demo-meter"));
    rig.list()->setCurrentIndex(1);
    QCOMPARE(rig.child<QLabel>("DeviceLbl")->toolTip(),
             QStringLiteral("COM  2") + arrow + QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(rig.list()->itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(rig.list()->itemData(2, Qt::ToolTipRole).toString(), QStringLiteral("no device"));
}

// Reading the system's list of serial devices is slow where many exist; the window shows sixteen
// entries, each with its device, from one reading.
void PortFrmTest::theSystemsPortListIsReadOncePerScanOrReset() {
    // A real SystemPortFactory, with an environment lookup that always answers empty and a device
    // lister that counts its calls.
    int reads = 0;
    SystemPortFactory ports([](const QString&) { return QString(); },
                            [&reads] {
                                ++reads;
                                return QList<SystemPortFactory::SystemDevice>{
                                    {QStringLiteral("/nonexistent/ttyS0"), false},
                                    {QStringLiteral("/nonexistent/ttyUSB0"), true}};
                            });
    ScriptedUiServices ui;
    Session session(ports.create(), ui);
    Port_frm window(session.ui, session.PortNumber, ports, QString());
    // Constructing the window reads nothing; the read comes only after it is shown.
    QCOMPARE(reads, 0); // not before the window is drawn
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // QTRY_COMPARE because the read happens on a later turn of the event loop, not inside show().
    QTRY_COMPARE(reads, 1);
    auto* list = window.findChild<QComboBox*>(QStringLiteral("ComPortSelect_cbx"));
    // Item 0 is the USB device even though the lister returned it second: USB adapters are
    // numbered first.
    QCOMPARE(list->itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("/nonexistent/ttyUSB0"));
    QCOMPARE(list->itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("/nonexistent/ttyS0"));
    list->setCurrentIndex(5); // choosing an entry reads nothing
    QCOMPARE(reads, 1);

    window.findChild<QPushButton*>(QStringLiteral("ResetBtn"))->click();
    // Reset reads the list again at once, without waiting on the event loop.
    QCOMPARE(reads, 2);
    auto* scan = window.findChild<QPushButton*>(QStringLiteral("Scan_btn"));
    scan->click();
    QVERIFY(QTest::qWaitFor([scan] { return scan->isEnabled(); }));
    QCOMPARE(reads, 3);
    // Both paths are missing, so no device opens and the scan lists nothing.
    QCOMPARE(list->count(), 0); // neither device opens
}

void PortFrmTest::deviceInstructionsAndTheSystemTool_data() {
    QTest::addColumn<QString>("tool");
    // One row gives the window a tool path, the other an empty one.
    QTest::newRow("a system with a device manager") << "C:\\WINDOWS\\system32\\devmgmt.msc";
    QTest::newRow("a system without one") << "";
}

// The device picture starts hidden. DeviceManager_btn shows it and enlarges the window to 296x209.
// CmdOK_btn asks the UI services to open the tool, recorded in openedPaths only when the path is
// non-empty, then hides the picture and restores 173x126.
void PortFrmTest::deviceInstructionsAndTheSystemTool() {
    QFETCH(QString, tool);
    Rig rig({}, tool);
    rig.window.show();
    auto* picture = rig.child<QWidget>("Device_pic");
    QVERIFY(!picture->isVisible());

    rig.click("DeviceManager_btn");
    QVERIFY(picture->isVisible());
    QCOMPARE(rig.window.size(), QSize(296, 209));

    rig.click("CmdOK_btn");
    QCOMPARE(rig.ui.openedPaths, tool.isEmpty() ? QStringList() : QStringList{tool});
    QVERIFY(!picture->isVisible());
    QCOMPARE(rig.window.size(), QSize(173, 126));
}

QTEST_MAIN(PortFrmTest)
#include "tst_PortFrm.moc"
