#include "HarmonicProfile.h"
#include "MeterCommands.h"
#include "ScriptedUiServices.h"
#include "Session.h"
#include "SimOnPty.h"
#include "SpectrumChart.h"
#include "SpectrumCsv.h"
#include "SpectrumWindow.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <qcustomplot.h>

namespace {

// The spectrum window on the simulated meter, its sweep's answer window cut to suit a pty
// without pacing.
struct Rig {
    explicit Rig(const QString& profile = QStringLiteral("polluted"))
        : session(sim.portFor(1), ui), window(session) {
        sim.model().setNoise(0);
        sim.model().setHarmonics(*HarmonicProfile::named(profile));
        opened = session.link.OpenPort(QStringLiteral(" 1"));
        window.sweep().setAnswerWindowMs(40);
        window.show();
    }
    void onHarmonicPage() {
        sim.model().pressKeys(MeterModel::KeyMag, 0);
        sim.model().answer(Frames::SelectHarmonic(5, 0).toByteArray());
    }
    std::optional<SweepOutcome> sweep() {
        QSignalSpy shown(&window, &SpectrumWindow::sweepShown);
        click("SweepBtn");
        if (!shown.wait(30000))
            return std::nullopt;
        return shown.takeFirst().at(0).value<SweepOutcome>();
    }
    void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    template <typename T> T* child(const char* name) {
        return window.findChild<T*>(QLatin1String(name));
    }
    QString text(const char* name) { return child<QLabel>(name)->text(); }
    QStringList overLimit() {
        QStringList lines;
        auto* list = child<QListWidget>("OverLimitLst");
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }
    // The bars of a chart as key -> value.
    static QMap<double, double> bars(QCPBars* b) {
        QMap<double, double> m;
        for (auto it = b->data()->constBegin(); it != b->data()->constEnd(); ++it)
            m.insert(it->key, it->value);
        return m;
    }

    SimOnPty sim;
    ScriptedUiServices ui;
    Session session;
    SpectrumWindow window;
    bool opened = false;
};

} // namespace

class SpectrumWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sweptSpectrumShowsItsBarsThdAndTheOrdersOverTheLimit();
    void toggleAndStandardRedrawTheSameSpectrum();
    void exportWritesTheSpectrumAsCsv();
    void printPutsTheChartsOnOnePdfPage();
    void meterNotOnItsHarmonicPageIsToldAndTheShownSpectrumStays();
    void cancelKeepsTheOrdersReceivedAndSaysSo();
    void cleanupTestCase() { swept.reset(); }

private:
    std::unique_ptr<Rig> swept; // one full sweep, looked at by several tests
    QTemporaryDir dir;
};

void SpectrumWindowTest::initTestCase() {
    swept = std::make_unique<Rig>();
    QVERIFY(swept->opened);
    swept->onHarmonicPage();
    // The meter's own THD page was last seen with these voltages.
    swept->session.liveReading.ThdfU1 = 1012;
    const auto out = swept->sweep();
    QVERIFY(out);
    QVERIFY(out->complete());
}

void SpectrumWindowTest::sweptSpectrumShowsItsBarsThdAndTheOrdersOverTheLimit() {
    Rig& rig = *swept;
    QCOMPARE(rig.text("ProgressLbl"), QStringLiteral("order 63 / 63"));
    QCOMPARE(rig.child<QProgressBar>("SweepBar")->value(), 63);
    QCOMPARE(rig.text("StatusLbl"), QStringLiteral("Sweep complete: all 63 orders received."));
    QVERIFY(!rig.session.pollingHeldBy(PollingHold::Sweep));
    QVERIFY(rig.child<QPushButton>("SweepBtn")->isEnabled());
    QVERIFY(!rig.child<QPushButton>("CancelBtn")->isEnabled());
    QVERIFY(rig.ui.messages.isEmpty());

    // "polluted" against EN 50160: order 5 at 6.5 % (limit 6), order 11 at 3.8 % (3.5) and the
    // THD are over; order 7 stands exactly at its 5 % and order 3 at 4.5 % under its 5 %.
    QStringList expected;
    for (int k = 1; k <= 3; ++k)
        expected << QStringLiteral("U%1 THD to order 40: 10.75 % over the EN 50160 limit of "
                                   "8.00 %")
                        .arg(k)
                 << QStringLiteral("U%1 order 5: 6.50 % over the EN 50160 limit of 6.00 %").arg(k)
                 << QStringLiteral("U%1 order 11: 3.80 % over the EN 50160 limit of 3.50 %").arg(k);
    QCOMPARE(rig.overLimit(), expected);

    // The bars over their limit are the red ones; the one at its limit keeps its phase colour.
    SpectrumChart* voltage = rig.child<SpectrumChart>("VoltageChart");
    QList<double> redKeys;
    for (int k = 0; k < 3; ++k)
        redKeys << SpectrumChart::barKey(5, k) << SpectrumChart::barKey(11, k);
    std::sort(redKeys.begin(), redKeys.end());
    QCOMPARE(Rig::bars(voltage->overLimitBars()).keys(), redKeys);
    QCOMPARE(Rig::bars(voltage->phaseBars(0)).value(SpectrumChart::barKey(7, 0)), 5.0);
    QVERIFY(!Rig::bars(voltage->phaseBars(0)).contains(SpectrumChart::barKey(5, 0)));
    QCOMPARE(Rig::bars(voltage->phaseBars(2)).size() + 2, 62);
    QVERIFY(voltage->limitMarks()->visible());
    SpectrumChart* current = rig.child<SpectrumChart>("CurrentChart");
    QCOMPARE(voltage->phaseBars(0)->name(), QStringLiteral("U1"));
    QCOMPARE(current->phaseBars(2)->name(), QStringLiteral("I3"));
    QCOMPARE(Rig::bars(current->phaseBars(1)).size(), 62);
    QVERIFY(current->overLimitBars()->data()->isEmpty());
    QVERIFY(!current->limitMarks()->visible());

    // THD from the spectrum beside the meter's own, where its THD page has told it.
    const HarmonicSpectrum& s = rig.window.spectrum();
    QCOMPARE(rig.text("ThdU1_0"), QStringLiteral("10.75 %"));
    QCOMPARE(rig.text("ThdI3_1"),
             QStringLiteral("%1 %").arg(*harmonicThd(s, HarmonicQuantity::Current, 2, 63).percent,
                                        0, 'f', 2));
    QCOMPARE(rig.text("ThdU1_2"), QStringLiteral("10.12 %"));
    QCOMPARE(rig.text("ThdU2_2"), QStringLiteral("-"));
    QVERIFY(rig.child<QLabel>("ThdU1_0")->styleSheet().contains(QLatin1String("200, 20, 20")));
    QVERIFY(rig.child<QLabel>("ThdU1_1")->styleSheet().isEmpty());
}

void SpectrumWindowTest::toggleAndStandardRedrawTheSameSpectrum() {
    Rig& rig = *swept;
    SpectrumChart* voltage = rig.child<SpectrumChart>("VoltageChart");
    auto* standard = rig.child<QComboBox>("StandardCbx");
    standard->setCurrentIndex(standard->findText(QStringLiteral("IEEE 519")));
    const QStringList ieee = rig.overLimit();
    QCOMPARE(ieee.size(), 6);
    QCOMPARE(ieee.at(1), QStringLiteral("U1 order 5: 6.50 % over the IEEE 519 limit of 5.00 %"));
    QVERIFY(ieee.filter(QStringLiteral("order 7:")).isEmpty()); // exactly at 5 %

    QTest::mouseClick(rig.child<QRadioButton>("UnitsOpt"), Qt::LeftButton);
    const HarmonicSpectrum& s = rig.window.spectrum();
    QCOMPARE(Rig::bars(voltage->phaseBars(1)).value(SpectrumChart::barKey(3, 1)),
             *s.magnitude(HarmonicQuantity::Voltage, 1, 3));
    QCOMPARE(Rig::bars(voltage->overLimitBars()).value(SpectrumChart::barKey(5, 0)),
             *s.magnitude(HarmonicQuantity::Voltage, 0, 5));
    QVERIFY(!voltage->limitMarks()->visible());
    QCOMPARE(voltage->plot()->yAxis->label(), QStringLiteral("V"));

    standard->setCurrentIndex(standard->findText(QStringLiteral("None")));
    QCOMPARE(rig.overLimit(), QStringList{QStringLiteral("No limits chosen.")});
    QVERIFY(voltage->overLimitBars()->data()->isEmpty());

    QTest::mouseClick(rig.child<QRadioButton>("PercentOpt"), Qt::LeftButton);
    standard->setCurrentIndex(0);
    QCOMPARE(voltage->plot()->yAxis->label(), QStringLiteral("% of fundamental"));
    QCOMPARE(rig.overLimit().size(), 9);
}

void SpectrumWindowTest::exportWritesTheSpectrumAsCsv() {
    Rig& rig = *swept;
    const QString path = dir.filePath(QStringLiteral("spectrum.csv"));
    rig.ui.saveAnswers << path;
    rig.click("ExportBtn");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QCOMPARE(written, SpectrumCsv::lines(rig.window.spectrum()).join());
    const QList<QByteArray> rows = written.split('\n');
    QVERIFY(rows.at(0).startsWith("Order,V1 (V),V1 (%),I1 (A),I1 (%),V2 (V)"));
    QCOMPARE(rows.at(5).split(',').at(2), QByteArray("6.50"));   // V1 (%) of order 5
    QCOMPARE(rows.at(1).split(',').at(2), QByteArray("100.00")); // the fundamental
    QCOMPARE(rows.size(), 65); // header, 63 orders, nothing after the last line end
    QVERIFY(rig.ui.messages.isEmpty());

    // A file that cannot be written is told.
    rig.ui.saveAnswers << dir.filePath(QStringLiteral("no/such/folder/spectrum.csv"));
    rig.click("ExportBtn");
    QCOMPARE(rig.ui.messages.size(), 1);
    rig.ui.messages.clear();
}

void SpectrumWindowTest::printPutsTheChartsOnOnePdfPage() {
    Rig& rig = *swept;
    const QString pdf = dir.filePath(QStringLiteral("spectrum.pdf"));
    rig.ui.printerPdfAnswers << pdf;
    rig.click("PrintBtn");
    QTRY_COMPARE(rig.ui.printOutcomes.size(), 1);
    QVERIFY(rig.ui.printOutcomes.first().printed());
    QCOMPARE(rig.ui.printOutcomes.first().pages, 1);
    QCOMPARE(rig.ui.printerDialogOrientations.first(), QPageLayout::Landscape);
    QVERIFY(rig.ui.printouts.first().isPicture());
    // The charts, the THD and the list, without the buttons above them.
    const QWidget* content = rig.window.findChild<QWidget*>(QStringLiteral("SpectrumContent"));
    const QImage& picture = rig.ui.printouts.first().picture;
    QCOMPARE(picture.width() * content->height(), picture.height() * content->width());
    QVERIFY(QFileInfo(pdf).size() > 10000);
}

void SpectrumWindowTest::meterNotOnItsHarmonicPageIsToldAndTheShownSpectrumStays() {
    Rig& rig = *swept;
    rig.sim.model().pressKeys(MeterModel::KeyMag, 0); // back to the normal page
    const auto out = rig.sweep();
    rig.sim.model().pressKeys(MeterModel::KeyMag, 0);
    QVERIFY(out);
    QCOMPARE(out->end, SweepOutcome::End::NotOnHarmonicPage);
    const QString told =
        QStringLiteral("Switch the meter to its harmonic page and press Sweep again");
    QCOMPARE(rig.ui.messageTexts(), QStringList{told});
    rig.ui.messages.clear();
    QCOMPARE(rig.text("StatusLbl"), told);
    QCOMPARE(rig.window.spectrum().received(), 63);
    QVERIFY(rig.child<QPushButton>("ExportBtn")->isEnabled());
    QVERIFY(!rig.session.pollingHeldBy(PollingHold::Sweep));
}

void SpectrumWindowTest::cancelKeepsTheOrdersReceivedAndSaysSo() {
    Rig rig(QStringLiteral("mixed"));
    QVERIFY(rig.opened);
    rig.onHarmonicPage();
    connect(&rig.window.sweep(), &HarmonicSweep::progress, this, [&](int order) {
        QCOMPARE(rig.child<QPushButton>("CancelBtn")->isEnabled(), true);
        QVERIFY(!rig.child<QPushButton>("SweepBtn")->isEnabled());
        if (order == 20)
            rig.click("CancelBtn");
    });
    const auto out = rig.sweep();
    QVERIFY(out);
    QCOMPARE(out->end, SweepOutcome::End::Cancelled);
    QCOMPARE(rig.text("StatusLbl"),
             QStringLiteral("Sweep cancelled at order 20 / 63; the 19 orders received are kept."));
    QCOMPARE(rig.text("ProgressLbl"), QStringLiteral("order 20 / 63"));
    QCOMPARE(rig.window.spectrum().received(), 19);
    QCOMPARE(Rig::bars(rig.child<SpectrumChart>("CurrentChart")->phaseBars(0)).size(), 18);
    QVERIFY(rig.ui.messages.isEmpty()); // the user asked for it
    QVERIFY(rig.child<QPushButton>("ExportBtn")->isEnabled());
    QTRY_COMPARE(int(rig.sim.model().harmonicOrder()), 5);

    // A meter that falls silent is told, with what was kept.
    disconnect(&rig.window.sweep(), &HarmonicSweep::progress, this, nullptr);
    connect(&rig.window.sweep(), &HarmonicSweep::progress, this, [&](int order) {
        if (order == 4)
            rig.sim.model().setFault(MeterModel::Fault::Silent);
    });
    const auto silent = rig.sweep();
    QVERIFY(silent);
    QCOMPARE(rig.ui.messageTexts(),
             QStringList{QStringLiteral("The meter stopped answering (No  COM) at order 4 / 63; "
                                        "the 3 orders received are kept.")});
    QCOMPARE(rig.window.spectrum().received(), 3);
}

QTEST_MAIN(SpectrumWindowTest)
#include "tst_SpectrumWindow.moc"
