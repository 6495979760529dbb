#include "DesktopPublisher.h"
#include "FleetModel.h"
#include "FleetWindow.h"
#include "MeterFeed.h"
#include "MosquittoBroker.h"
#include "Panel.h"
#include "PanelNavigator.h"
#include "PublishDialog.h"
#include "PublishPrefs.h"
#include "ScriptedUiServices.h"
#include "Session.h"
#include "SimOnPty.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Publishing from the main window: the "Publish" dialog, readings at a real broker, the broker's
// state in the status line, and the Fleet window on the same broker.
namespace {
struct Rig {
    Rig() : session(sim.portFor(1), ui), panel(session) {
        session.PortNumber = QStringLiteral(" 1");
        session.dataDir = programDir.path();
        navigator = new PanelNavigator(session, panel);
        loaded = panel.load();
        panel.show();
    }
    QTemporaryDir programDir;
    SimOnPty sim;
    ScriptedUiServices ui;
    Session session;
    Panel panel;
    PanelNavigator* navigator = nullptr;
    bool loaded = false;
};

// In `dir`: the broker's logins ("passwd", user "meter" with password "s3cret") and the file the
// user picks for the program ("pw", holding `password`).
bool writeLogins(const QTemporaryDir& dir, const QByteArray& password) {
    if (QProcess::execute("mosquitto_passwd",
                          {"-c", "-b", dir.filePath("passwd"), "meter", "s3cret"}) != 0)
        return false;
    QFile pw(dir.filePath("pw"));
    return pw.open(QIODevice::WriteOnly) && pw.write(password + '\n') == password.size() + 1;
}

QString brokerLine(const Rig& rig) {
    return rig.panel.brokerLine()->text();
}
} // namespace

class DesktopPublishingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void publishThroughTheDialogReachesTheBrokerAndIsKeptWithoutThePassword();
    void wrongPasswordIsToldAsRefusedInTheStatusLine();
    void unfitAddressIsToldInTheDialogWhichStaysOpen();

private:
    QTemporaryDir settingsDir_;
};

void DesktopPublishingTest::initTestCase() {
    // The settings of this test only, never the user's.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
}

void DesktopPublishingTest::init() {
    QSettings().clear();
}

void DesktopPublishingTest::publishThroughTheDialogReachesTheBrokerAndIsKeptWithoutThePassword() {
    QTemporaryDir dir;
    // The password file the user picks holds "s3cret".
    QVERIFY(writeLogins(dir, "s3cret"));
    MosquittoBroker broker("password_file " + dir.filePath("passwd") + "\nallow_anonymous false\n");
    QVERIFY(broker.start());
    Subscriber sub(broker, "site", {}, {"-u", "meter", "-P", "s3cret"});
    QVERIFY(sub.ready());

    Rig rig;
    QVERIFY(rig.loaded);
    QVERIFY(rig.panel.brokerLine()->isHidden());
    rig.navigator->action("Publish")->trigger();
    PublishDialog* dialog = rig.navigator->publisher()->dialog();
    QVERIFY(dialog && dialog->isVisible());
    // Without a name of its own, the meter goes by this PC's and the port's.
    const QString meter = QSysInfo::machineHostName().section('.', 0, 0) + "-COM1";
    QCOMPARE(dialog->meterId()->placeholderText(), meter);
    QTest::keyClicks(dialog->url(), broker.url("site"));
    QTest::keyClicks(dialog->user(), "meter");
    rig.ui.openAnswers.enqueue(dir.filePath("pw"));
    dialog->findChild<QToolButton*>("passwordFileBrowse")->click();
    QCOMPARE(dialog->passwordFile()->text(), dir.filePath("pw"));
    dialog->discovery()->setChecked(true);
    dialog->findChild<QPushButton*>("publish")->click();
    QVERIFY(!dialog->isVisible());

    QVERIFY(QTest::qWaitFor([&] { return sub.messages("site/" + meter + "/reading").size() >= 2; },
                            10000));
    const QJsonObject reading =
        QJsonDocument::fromJson(sub.messages("site/" + meter + "/reading").last()).object();
    QCOMPARE(reading.value("wiring").toString(), QStringLiteral("3P4W"));
    QCOMPARE(reading.size(), 2 + 31);
    QCOMPARE(sub.messages("site/" + meter + "/status").value(0), QByteArray("online"));
    QVERIFY(sub.messages("site/" + meter + "/meta").value(0).contains("\"interval\":1"));
    QCOMPARE(brokerLine(rig),
             QStringLiteral("Broker: connected to mqtt://127.0.0.1:%1 (site/%2/reading)")
                 .arg(broker.port())
                 .arg(meter));
    QCOMPARE(rig.panel.brokerLine()->accessibleName(), brokerLine(rig));

    // Kept for the next run, with the password file's path and never the password.
    const PublishPrefs kept = PublishPrefs::load();
    QVERIFY(kept.on);
    QCOMPARE(kept.url, broker.url("site"));
    QCOMPARE(kept.passwordFile, dir.filePath("pw"));
    QVERIFY(kept.discovery);
    QFile settingsFile(QSettings().fileName());
    QVERIFY(settingsFile.open(QIODevice::ReadOnly));
    QVERIFY(!settingsFile.readAll().contains("s3cret"));

    // The broker goes: the line says so, with the readings waiting; it comes back: connected.
    broker.stop();
    QVERIFY(
        QTest::qWaitFor([&] { return brokerLine(rig).startsWith("Broker: reconnecting"); }, 5000));
    // Readings shown meanwhile wait for the broker.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return QRegularExpression("^Broker: reconnecting, [2-9][0-9]* readings waiting \\(")
                .match(brokerLine(rig))
                .hasMatch();
        },
        5000));
    QVERIFY(broker.start());
    QVERIFY(
        QTest::qWaitFor([&] { return brokerLine(rig).startsWith("Broker: connected"); }, 15000));

    // The Fleet window on the same broker lists this meter.
    rig.navigator->action("Fleet")->trigger();
    FleetWindow* fleet = rig.navigator->publisher()->fleetWindow();
    QVERIFY(fleet);
    QVERIFY(QTest::qWaitFor([&] { return fleet->model().rowOf(meter) >= 0; }, 5000));

    // Stop publishing: "offline" is told and the line goes.
    rig.navigator->action("Publish")->trigger();
    rig.navigator->publisher()->dialog()->findChild<QPushButton*>("stop")->click();
    QVERIFY(QTest::qWaitFor(
        [&] { return sub.messages("site/" + meter + "/status").last() == "offline"; }, 5000));
    QVERIFY(rig.panel.brokerLine()->isHidden());
    QVERIFY(!PublishPrefs::load().on);
}

void DesktopPublishingTest::wrongPasswordIsToldAsRefusedInTheStatusLine() {
    QTemporaryDir dir;
    // The password file the user picks holds "guess".
    QVERIFY(writeLogins(dir, "guess"));
    MosquittoBroker broker("password_file " + dir.filePath("passwd") + "\nallow_anonymous false\n");
    QVERIFY(broker.start());
    // Kept from an earlier run: publishing starts with the main window.
    PublishPrefs prefs;
    prefs.url = broker.url("site");
    prefs.meterId = "m";
    prefs.user = "meter";
    prefs.passwordFile = dir.filePath("pw");
    prefs.on = true;
    prefs.save();
    Rig rig;
    QVERIFY(rig.loaded);
    QVERIFY(QTest::qWaitFor([&] { return brokerLine(rig).startsWith("Broker: refused"); }, 10000));
    QVERIFY2(brokerLine(rig).contains("bad user name or password for \"meter\""),
             qPrintable(brokerLine(rig)));
    QVERIFY2(brokerLine(rig).contains("waiting"), qPrintable(brokerLine(rig)));
}

void DesktopPublishingTest::unfitAddressIsToldInTheDialogWhichStaysOpen() {
    Rig rig;
    QVERIFY(rig.loaded);
    rig.navigator->action("Publish")->trigger();
    PublishDialog* dialog = rig.navigator->publisher()->dialog();
    QTest::keyClicks(dialog->url(), "mqtt://broker/site");
    QTest::keyClicks(dialog->meterId(), "a/b");
    dialog->findChild<QPushButton*>("publish")->click();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->problem()->text(),
             QStringLiteral("The meter name holds /, which separates the levels of a topic"));
    QVERIFY(!rig.navigator->publisher()->feed());
    QVERIFY(!PublishPrefs::load().on);
}

QTEST_MAIN(DesktopPublishingTest)
#include "tst_DesktopPublishing.moc"
