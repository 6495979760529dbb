/*
 * Checks the sampling-rate chooser: where it opens over the main window, how its two options look,
 * and what pressing OK leaves in the session's IntervalPanelRequest. Each test starts from a new
 * rig and window. cleanup deletes the window before the rig it was built on.
 */
#include "ControlRig.h"
#include "SamplingRateFrm.h"

#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

class SamplingRateFrmTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensBelowTheToolbarWithNeitherOptionChosen();
    void okLeavesTheRequestForTheNextTick_data();
    void okLeavesTheRequestForTheNextTick();

private:
    QRadioButton* option(const char* name) const {
        return window->findChild<QRadioButton*>(QLatin1String(name));
    }
    std::unique_ptr<ControlRig> rig;
    QPointer<SamplingRateFrm> window;
};

void SamplingRateFrmTest::init() {
    rig = std::make_unique<ControlRig>();
    window = new SamplingRateFrm(*rig->session, &rig->mainWindow);
    window->show();
}

void SamplingRateFrmTest::cleanup() {
    delete window;
    rig.reset();
}

void SamplingRateFrmTest::opensBelowTheToolbarWithNeitherOptionChosen() {
    QVERIFY(rig->session->flags.SamplingRateFrmOpen);
    const QRect main = rig->mainWindow.frameGeometry();
    // 100 / 15 = 6 and 1000 / 15 = 66, so the window sits 6 px right of and 66 px below the corner
    // of the main frame.
    QCOMPARE(window->pos(), QPoint(main.x() + 100 / 15, main.y() + 1000 / 15));
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window->isModal());
    for (const char* name : {"PCIntervalTimeOpt", "MeterIntervalTimeOpt"}) {
        QRadioButton* o = option(name);
        QVERIFY2(o, name);
        QVERIFY(!o->isChecked());
        QCOMPARE(o->font().pointSize(), 12);
        QVERIFY(o->font().bold());
    }
    QCOMPARE(option("PCIntervalTimeOpt")->text(), QStringLiteral("PC Sampling Rate"));
    QCOMPARE(option("MeterIntervalTimeOpt")->text(), QStringLiteral("Meter Sampling Rate"));
    QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("OKBtn"))->text(),
             QStringLiteral("OK"));
}

// The rows show the values: 0 for no request, 1 after the PC option and 2 after the meter option.
// A choice replaces a waiting request, while OK with nothing chosen leaves whatever was waiting.
void SamplingRateFrmTest::okLeavesTheRequestForTheNextTick_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("PC") << "PCIntervalTimeOpt" << 0 << 1;
    QTest::newRow("meter") << "MeterIntervalTimeOpt" << 0 << 2;
    QTest::newRow("meter replaces a waiting PC request") << "MeterIntervalTimeOpt" << 1 << 2;
    QTest::newRow("none") << "" << 0 << 0;
    QTest::newRow("none keeps a waiting request") << "" << 2 << 2;
}

void SamplingRateFrmTest::okLeavesTheRequestForTheNextTick() {
    QFETCH(QString, chosen);
    QFETCH(int, before);
    QFETCH(int, after);
    Session& session = *rig->session;
    // Seeds a request as if left by an earlier OK that no tick has taken yet.
    session.IntervalPanelRequest = std::uint8_t(before);
    if (!chosen.isEmpty())
        QTest::mouseClick(option(qPrintable(chosen)), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
    QCOMPARE(int(session.IntervalPanelRequest), after);
    QVERIFY(!session.flags.SamplingRateFrmOpen);
    // OK also closes and destroys the window, which may happen on a later event.
    QTRY_VERIFY(window.isNull());
}

QTEST_MAIN(SamplingRateFrmTest)
#include "tst_SamplingRateFrm.moc"
