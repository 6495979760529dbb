/*
 * Qt Test suite that drives SpectrumWindow against a simulated meter on a pseudo-terminal, with
 * ScriptedUiServices answering dialogs from queued answers and recording messages, questions and
 * printouts. Each Rig builds the simulator, UI services, session and window in that member order,
 * opens port " 1" and shows the window. initTestCase sweeps the "polluted" profile once into the
 * shared swept rig. Qt Test runs private slots in declaration order, and the first five tests
 * after it read and change that same window, so they depend on each other's leftovers. Later tests
 * build their own Rig for another profile, wiring, cancel, remembered limits or closing.
 */
#include "HarmonicProfile.h"
#include "MeterCommands.h"
#include "PdfText.h"
#include "ScriptedUiServices.h"
#include "Session.h"
#include "SimOnPty.h"
#include "SpectrumChart.h"
#include "SpectrumCsv.h"
#include "SpectrumTableModel.h"
#include "SpectrumWindow.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <qcustomplot.h>

namespace {

// The spectrum window on the simulated meter.
struct Rig {
    // Members are built in declaration order, so sim exists before session takes its port and
    // session before window takes it; reordering the fields would hand out unbuilt objects.
    explicit Rig(const QString& profile = QStringLiteral("polluted"))
        : session(sim.portFor(1), ui), window(session) {
        // With no noise the swept magnitudes equal the profile's own figures, which is what lets
        // tests compare exact strings such as "6.50".
        sim.model().setNoise(0);
        sim.model().setHarmonics(*HarmonicProfile::named(profile));
        // The result is kept rather than checked here, so each test asserts it before sweeping.
        opened = session.link.OpenPort(QStringLiteral(" 1"));
        session.PortNumber = QStringLiteral(" 1");
        window.show();
    }
    // KeyMag toggles the simulated meter between its normal and harmonic pages, as the later test
    // that presses it twice relies on; the answered frame puts the meter on order 5, the order a
    // cancelled sweep is later expected to return to.
    void onHarmonicPage() {
        sim.model().pressKeys(MeterModel::KeyMag, 0);
        sim.model().answer(Frames::SelectHarmonic(5, 0).toByteArray());
    }
    // The spy is made before the click so an emission during the click is not missed; a sweep that
    // shows nothing within 30 s gives nullopt, otherwise the outcome carried by the first
    // sweepShown.
    std::optional<SweepOutcome> sweep() {
        QSignalSpy shown(&window, &SpectrumWindow::sweepShown);
        click("SweepBtn");
        if (!shown.wait(30000))
            return std::nullopt;
        return shown.takeFirst().at(0).value<SweepOutcome>();
    }
    void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    // Looks the widget up by object name; a name the window lacks gives nullptr, which the callers
    // dereference.
    template <typename T> T* child(const char* name) {
        return window.findChild<T*>(QLatin1String(name));
    }
    QString text(const char* name) { return child<QLabel>(name)->text(); }
    // A label counts as red only when its style sheet carries this colour; a label with no style
    // sheet is never red.
    bool red(const char* name) {
        return child<QLabel>(name)->styleSheet().contains(QLatin1String("200, 20, 20"));
    }
    // Rows come back in list order, so tests that compare whole lists also check the order of the
    // lines.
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
        // QMap keeps its keys ascending, so keys() comes back sorted whatever order the bar data
        // holds.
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

// With TARNWELL_GRAB_DIR set, the window as a user sees it goes into that folder as a PNG, for
// a look at its layout.
void grabIfAsked(QWidget& window, const QString& name) {
    // An unset or empty variable saves nothing, so normal runs write no image.
    const QString folder = qEnvironmentVariable("TARNWELL_GRAB_DIR");
    if (!folder.isEmpty())
        window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

// Tests that share swept must stay in this order: the standard toggle leaves the window on its
// first standard and in percent, and the export cleaner leaves no messages for the next test.
class SpectrumWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sweptSpectrumShowsItsBarsFiguresAndTheOrdersOverTheLimit();
    void toggleAndStandardRedrawTheSameSpectrum();
    void exportWritesTheSpectrumAsCsv();
    void printPutsTextAndChartsInThePdf();
    void meterNotOnItsHarmonicPageIsToldAndTheShownSpectrumStays();
    void meterThdFShowsItsAgeAndHidesWhenOlderThanTheSweep();
    void cancelKeepsTheOrdersReceivedAndSaysSo();
    void ieeeOnASpectrumOverAt63AndUnderAt50GivesOneVerdict();
    void phasesTheWiringLacksAreLeftOut();
    void limitsAreRememberedForTheNextWindow();
    void closingWithAnUnsavedSweepAsksFirst();
    void cleanupTestCase() { swept.reset(); }

private:
    std::unique_ptr<Rig> swept; // one full sweep, looked at by several tests
    // Folder for the exported CSV and PDF files, removed with the test object.
    QTemporaryDir dir;
    // Holds the settings the windows remember during this run.
    QTemporaryDir settingsDir;
};

void SpectrumWindowTest::initTestCase() {
    // The limits remembered go to a folder of this run, not the user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    // Any failed check here makes Qt Test skip every test of the class, since they all need this
    // sweep.
    swept = std::make_unique<Rig>();
    QVERIFY(swept->opened);
    swept->onHarmonicPage();
    const auto out = swept->sweep();
    QVERIFY(out);
    QVERIFY(out->complete());
}

// After a complete sweep the window must report 63 of 63, drop its hold on session polling,
// re-enable Sweep, disable Cancel and have shown no message.
void SpectrumWindowTest::sweptSpectrumShowsItsBarsFiguresAndTheOrdersOverTheLimit() {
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
    // Three lines for each of the three phases, then the closing note: ten lines in all, the count
    // the toggle test expects once it is back on the first standard.
    for (int k = 1; k <= 3; ++k)
        expected << QStringLiteral("U%1 THD to order 40: 10.75 % over the EN 50160 limit of "
                                   "8.00 %")
                        .arg(k)
                 << QStringLiteral("U%1 order 5: 6.50 % over the EN 50160 limit of 6.00 %").arg(k)
                 << QStringLiteral("U%1 order 11: 3.80 % over the EN 50160 limit of 3.50 %").arg(k);
    expected << QStringLiteral("(snapshot, indicative: the standard judges statistics over days "
                               "and weeks)");
    QCOMPARE(rig.overLimit(), expected);
    QCOMPARE(rig.child<QGroupBox>("OverLimitFm")->title(),
             QStringLiteral("Over the limit (snapshot, indicative)"));

    // The bars over their limit are the red ones; the one at its limit keeps its phase colour.
    SpectrumChart* voltage = rig.child<SpectrumChart>("VoltageChart");
    // Orders 5 and 11 of each phase, six keys; sorted because bars() returns its keys ascending.
    QList<double> redKeys;
    for (int k = 0; k < 3; ++k)
        redKeys << SpectrumChart::barKey(5, k) << SpectrumChart::barKey(11, k);
    std::sort(redKeys.begin(), redKeys.end());
    QCOMPARE(Rig::bars(voltage->overLimitBars()).keys(), redKeys);
    // At exactly its limit an order is not over it, so order 7 stays in the phase series with its
    // value 5.0.
    QCOMPARE(Rig::bars(voltage->phaseBars(0)).value(SpectrumChart::barKey(7, 0)), 5.0);
    // A bar over its limit moves out of its phase series into the red one, rather than being drawn
    // twice.
    QVERIFY(!Rig::bars(voltage->phaseBars(0)).contains(SpectrumChart::barKey(5, 0)));
    // Phase 3 has orders 2 to 63, 62 bars, less its two red ones at orders 5 and 11: 60 remain,
    // plus 2 gives 62.
    QCOMPARE(Rig::bars(voltage->phaseBars(2)).size() + 2, 62);
    QVERIFY(voltage->limitMarks()->visible());
    SpectrumChart* current = rig.child<SpectrumChart>("CurrentChart");
    QCOMPARE(voltage->phaseBars(0)->name(), QStringLiteral("U1"));
    QCOMPARE(current->phaseBars(2)->name(), QStringLiteral("I3"));
    // Currents have no EN 50160 limit here, so all 62 of their orders stay in the phase series and
    // no limit marks are drawn.
    QCOMPARE(Rig::bars(current->phaseBars(1)).size(), 62);
    QVERIFY(current->overLimitBars()->data()->isEmpty());
    QVERIFY(!current->limitMarks()->visible());
    // The legend stands outside the plot's area, so no bar is ever under it; every order,
    // even ones too, has its label.
    QCustomPlot* plot = voltage->plot();
    QVERIFY(!plot->legend->outerRect().intersects(plot->axisRect()->rect()));
    const auto ticker = plot->xAxis->ticker().dynamicCast<QCPAxisTickerText>();
    QVERIFY(ticker);
    // Checks every order from 2 to 63; the label is trimmed so padding in the tick text does not
    // matter.
    for (int order = 2; order <= 63; ++order)
        QCOMPARE(ticker->ticks().value(order).trimmed(), QString::number(order));

    // The table of numbers beside the charts agrees with the bars.
    auto* table = rig.child<QTableView>("ValuesTbl");
    const QAbstractItemModel* model = table->model();
    // Row index is order minus one: row 4 is order 5 (over its limit) and row 6 is order 7
    // (exactly at it).
    QCOMPARE(model->rowCount(), 63);
    QCOMPARE(model->index(4, SpectrumTableModel::U2).data().toString(), QStringLiteral("6.50"));
    QCOMPARE(model->index(4, SpectrumTableModel::U2).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("6.50, over the limit"));
    // Only a cell over its limit gets a foreground colour; order 7, at its limit, gets none.
    QVERIFY(model->index(4, SpectrumTableModel::U2).data(Qt::ForegroundRole).isValid());
    QVERIFY(!model->index(6, SpectrumTableModel::U2).data(Qt::ForegroundRole).isValid());

    // The THD that EN 50160 judges (to order 40) in red, the one to 63 never coloured.
    const HarmonicSpectrum& s = rig.window.spectrum();
    // The judged THD runs to order 40 under EN 50160; under IEEE 519 the same heading reads 2-50.
    QCOMPARE(rig.text("JudgedHeadLbl"), QStringLiteral("<b>THD 2-40</b>"));
    QCOMPARE(rig.text("FigU1_judged"), QStringLiteral("10.75 %"));
    QVERIFY(rig.red("FigU1_judged"));
    QVERIFY(!rig.red("FigU1_63"));
    // Compared with harmonicThd over the same spectrum, for third phase and up to order 63,
    // formatted to two decimals, so the label must agree with the calculation and not with a fixed
    // figure.
    QCOMPARE(rig.text("FigI3_63"),
             QStringLiteral("%1 %").arg(*harmonicThd(s, HarmonicQuantity::Current, 2, 63).percent,
                                        0, 'f', 2));
    QCOMPARE(rig.text("FigI1_k"), QString::number(*harmonicKFactor(s, 0).percent, 'f', 1));
    // TDD is IEEE 519's: under EN 50160 neither its values nor its heading are shown.
    QVERIFY(rig.child<QLabel>("FigI1_tdd")->isHidden());
    // Any label that is visible in the figures box must not mention TDD.
    for (const QLabel* label : rig.child<QGroupBox>("FiguresFm")->findChildren<QLabel*>())
        QVERIFY(!label->isVisibleTo(&rig.window) || !label->text().contains(QLatin1String("TDD")));
    QVERIFY(rig.child<QLabel>("FigU1_k")->isHidden());
    QCOMPARE(rig.text("FigU1_meter"), QStringLiteral("-")); // no THD page seen
    grabIfAsked(rig.window, QStringLiteral("spectrum-window"));
}

// Works on the shared window and ends by putting back percent units and the first standard for the
// tests after it.
void SpectrumWindowTest::toggleAndStandardRedrawTheSameSpectrum() {
    Rig& rig = *swept;
    SpectrumChart* voltage = rig.child<SpectrumChart>("VoltageChart");
    auto* standard = rig.child<QComboBox>("StandardCbx");
    standard->setCurrentIndex(standard->findText(QStringLiteral("IEEE 519")));
    const QStringList ieee = rig.overLimit();
    QCOMPARE(ieee.size(), 8); // THD and order 5 of each phase, the wording, the currents
    QCOMPARE(ieee.at(1), QStringLiteral("U1 order 5: 6.50 % over the IEEE 519 limit of 5.00 %"));
    QCOMPARE(ieee.last(), QStringLiteral("Currents not judged: enter Isc/IL and IL."));
    QVERIFY(ieee.filter(QStringLiteral("order 7:")).isEmpty()); // exactly at 5 %
    // TDD is computed against the load current, so without IL the label says what it lacks.
    QCOMPARE(rig.text("FigI1_tdd"), QStringLiteral("needs IL"));
    QVERIFY(rig.child<QWidget>("CurrentBasisFm")->isVisibleTo(&rig.window));

    // In units the bars carry the measured magnitudes, an over-limit bar included, and the limit
    // marks, being percentages, are hidden.
    QTest::mouseClick(rig.child<QRadioButton>("UnitsOpt"), Qt::LeftButton);
    const HarmonicSpectrum& s = rig.window.spectrum();
    QCOMPARE(Rig::bars(voltage->phaseBars(1)).value(SpectrumChart::barKey(3, 1)),
             *s.magnitude(HarmonicQuantity::Voltage, 1, 3));
    QCOMPARE(Rig::bars(voltage->overLimitBars()).value(SpectrumChart::barKey(5, 0)),
             *s.magnitude(HarmonicQuantity::Voltage, 0, 5));
    QVERIFY(!voltage->limitMarks()->visible());
    QCOMPARE(voltage->plot()->yAxis->label(), QStringLiteral("V"));

    // With no standard nothing is judged: one line in the list and no red bars.
    standard->setCurrentIndex(standard->findText(QStringLiteral("None")));
    QCOMPARE(rig.overLimit(), QStringList{QStringLiteral("No limits chosen.")});
    QVERIFY(voltage->overLimitBars()->data()->isEmpty());

    // Restores what the shared rig had; the ten lines match the EN 50160 list of the first test.
    QTest::mouseClick(rig.child<QRadioButton>("PercentOpt"), Qt::LeftButton);
    standard->setCurrentIndex(0);
    QCOMPARE(voltage->plot()->yAxis->label(), QStringLiteral("% of fundamental"));
    QCOMPARE(rig.overLimit().size(), 10);
    QVERIFY(!rig.child<QWidget>("CurrentBasisFm")->isVisibleTo(&rig.window));
}

void SpectrumWindowTest::exportWritesTheSpectrumAsCsv() {
    Rig& rig = *swept;
    const QString path = dir.filePath(QStringLiteral("spectrum.csv"));
    // The export button takes the next queued answer as the file chosen in its save dialog.
    rig.ui.saveAnswers << path;
    rig.click("ExportBtn");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // The file must be exactly what SpectrumCsv produces for the shown spectrum, and writing it
    // clears the unsaved flag.
    QCOMPARE(written, SpectrumCsv::lines(rig.window.spectrum()).join());
    QVERIFY(!rig.window.unsaved());
    const QList<QByteArray> rows = written.split('\n');
    QVERIFY(rows.at(0).startsWith("Order,V1 (V),V1 (%),I1 (A),I1 (%),V2 (V)"));
    // Row 0 is the header, so row 5 is order 5, and column 2 is V1 (%).
    QCOMPARE(rows.at(5).split(',').at(2), QByteArray("6.50"));   // V1 (%) of order 5
    QCOMPARE(rows.at(1).split(',').at(2), QByteArray("100.00")); // the fundamental
    // Splitting on line ends gives the header, 63 orders and one empty piece after the final line
    // end: 65.
    QCOMPARE(rows.size(), 65); // header, 63 orders, nothing after the last line end
    QVERIFY(rig.ui.messages.isEmpty());

    // A file that cannot be written is told.
    rig.ui.saveAnswers << dir.filePath(QStringLiteral("no/such/folder/spectrum.csv"));
    rig.click("ExportBtn");
    QCOMPARE(rig.ui.messages.size(), 1);
    rig.ui.messages.clear();
}

void SpectrumWindowTest::printPutsTextAndChartsInThePdf() {
    Rig& rig = *swept;
    const QString pdf = dir.filePath(QStringLiteral("spectrum.pdf"));
    rig.ui.printerPdfAnswers << pdf;
    rig.click("PrintBtn");
    // Retried for a while, as the print outcome may be recorded after the click returns.
    QTRY_COMPARE(rig.ui.printOutcomes.size(), 1);
    QVERIFY(rig.ui.printOutcomes.first().printed());
    QCOMPARE(rig.ui.printerDialogOrientations.first(), QPageLayout::Landscape);
    QVERIFY(rig.ui.printouts.first().isDocument());
    QVERIFY(rig.ui.printOutcomes.first().pages >= 2);

    // What a reader of the paper needs, as text.
    const QStringList words = PdfText::read(pdf).allWords();
    const auto has = [&](const QString& start) {
        return std::any_of(words.begin(), words.end(),
                           [&](const QString& line) { return line.startsWith(start); });
    };
    QVERIFY2(has(QStringLiteral("Harmonic Spectrum")), qPrintable(words.join(u'\n')));
    QVERIFY2(has(QStringLiteral("Swept: ") +
                 QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))),
             qPrintable(words.join(u'\n')));
    QVERIFY(has(QStringLiteral("Port: COM 1 (") + rig.sim.path() + QStringLiteral(")")));
    QVERIFY(has(QStringLiteral("Wiring: 3P4W")));
    QVERIFY(has(QStringLiteral("Limits: EN 50160 (public low-voltage supply")));
    QVERIFY(has(QStringLiteral("Status: Sweep complete: all 63 orders received.")));
    QVERIFY(has(QStringLiteral("THD 2-40 THD 2-63 Meter THD-F K-factor")));
    // Judged THD with its over mark, THD to 63 with the same 10.75 %, and a dash for the meter
    // THD-F never seen.
    QVERIFY(has(QStringLiteral("U1 10.75 % over 10.75 % -")));
    QVERIFY(has(QStringLiteral("Over the limit (snapshot, indicative)")));
    QVERIFY(has(QStringLiteral("U3 order 11: 3.80 % over the EN 50160 limit of 3.50 %")));
    // The spectrum stays counted as saved after printing.
    QVERIFY(!rig.window.unsaved());
}

void SpectrumWindowTest::meterNotOnItsHarmonicPageIsToldAndTheShownSpectrumStays() {
    Rig& rig = *swept;
    // Leaving the harmonic page makes the sweep end at once; the key is pressed again right after,
    // before any check, so the meter is back on that page even when a check fails.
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
    // The earlier 63-order spectrum is kept and can still be exported.
    QCOMPARE(rig.window.spectrum().received(), 63);
    QVERIFY(rig.child<QPushButton>("ExportBtn")->isEnabled());
    QVERIFY(!rig.session.pollingHeldBy(PollingHold::Sweep));
}

void SpectrumWindowTest::cancelKeepsTheOrdersReceivedAndSaysSo() {
    Rig rig(QStringLiteral("mixed"));
    QVERIFY(rig.opened);
    rig.onHarmonicPage();
    // While the sweep runs, Cancel is enabled and Sweep disabled; the cancel is clicked when order
    // 20 is reported.
    connect(&rig.window.sweep(), &HarmonicSweep::progress, this, [&](int order) {
        QCOMPARE(rig.child<QPushButton>("CancelBtn")->isEnabled(), true);
        QVERIFY(!rig.child<QPushButton>("SweepBtn")->isEnabled());
        if (order == 20)
            rig.click("CancelBtn");
    });
    const auto out = rig.sweep();
    QVERIFY(out);
    QCOMPARE(out->end, SweepOutcome::End::Cancelled);
    // Order 20 was asked for but not received: orders 1 to 19 are kept, 19 of 63, and 20 to 63 are
    // missing.
    QCOMPARE(rig.text("StatusLbl"), QStringLiteral("Sweep cancelled at order 20 / 63, incomplete: "
                                                   "19 of 63 orders received; missing: 20-63."));
    // The bar counts orders received, 19, not the order reached, 20.
    QCOMPARE(rig.child<QProgressBar>("SweepBar")->value(), 19); // not full: orders are missing
    QCOMPARE(rig.text("ProgressLbl"), QStringLiteral("order 20 / 63"));
    QCOMPARE(rig.window.spectrum().received(), 19);
    // The fundamental has no bar, so orders 2 to 19 give 18 bars.
    QCOMPARE(Rig::bars(rig.child<SpectrumChart>("CurrentChart")->phaseBars(0)).size(), 18);
    QVERIFY(rig.ui.messages.isEmpty()); // the user asked for it
    QVERIFY(rig.child<QPushButton>("ExportBtn")->isEnabled());
    // After the cancel the window puts the meter back on order 5, where the sweep began; retried
    // since that exchange follows the outcome.
    QTRY_COMPARE(int(rig.sim.model().harmonicOrder()), 5);

    // A meter that falls silent is told, with what was kept.
    disconnect(&rig.window.sweep(), &HarmonicSweep::progress, this, nullptr);
    connect(&rig.window.sweep(), &HarmonicSweep::progress, this, [&](int order) {
        // Silencing the meter as order 4 is reported leaves orders 1 to 3, so 3 received and 4-63
        // missing.
        if (order == 4)
            rig.sim.model().setFault(MeterModel::Fault::Silent);
    });
    const auto silent = rig.sweep();
    QVERIFY(silent);
    QCOMPARE(rig.ui.messageTexts(),
             QStringList{QStringLiteral("Sweep incomplete: the meter stopped answering (No  COM) "
                                        "at order 4 / 63; 3 of 63 orders received; missing: "
                                        "4-63.")});
    QVERIFY(rig.text("StatusLbl").startsWith(QLatin1String("Sweep incomplete:")));
    QCOMPARE(rig.window.spectrum().received(), 3);
}

void SpectrumWindowTest::meterThdFShowsItsAgeAndHidesWhenOlderThanTheSweep() {
    Rig rig(QStringLiteral("mixed"));
    QVERIFY(rig.opened);
    QDateTime now(QDate(2026, 3, 4), QTime(10, 0, 0));
    // The session's clock is replaced by one the test moves, so ages are exact.
    rig.session.now = [&now] { return now; };
    // The meter's THD page, seen while the window is open.
    LiveReading& r = rig.session.liveReading;
    r.ThdMode = true;
    // Shown as 6.29 %: the stored value is in hundredths of a percent.
    r.ThdfU1 = 629;
    rig.window.meterReadingShown();
    now = now.addSecs(12);
    rig.window.meterReadingShown(); // still on that page 12 s later
    r.ThdMode = false;
    now = now.addSecs(5);
    rig.window.meterReadingShown(); // it left the page: its THD-F keeps its time
    now = now.addSecs(25);
    // Waits over a second so the window refreshes the age label on its own, without a new reading.
    QTest::qWait(1100); // the age moves on by itself
    // The age counts from the last reading still on the THD page, at 12 s, not from the first at 0
    // s or from leaving at 17 s: 12 + 5 + 25 = 42 s on the clock, 42 - 12 = 30 s.
    QCOMPARE(rig.text("FigU1_meter"), QStringLiteral("6.29 %, 30 s ago"));
    QCOMPARE(rig.text("FigI1_meter"), QStringLiteral("-")); // currents were not shown

    // A sweep after it: that THD-F is of before the sweep, and is hidden.
    rig.onHarmonicPage();
    // The sweep is newer than the 30 s old THD-F, which is therefore hidden.
    QVERIFY(rig.sweep());
    QCOMPARE(rig.text("FigU1_meter"), QStringLiteral("-"));
    // The THD page seen after the sweep is shown again.
    r.ThdMode = true;
    // 712 is shown as 7.12 %, read at the current time, hence 0 s ago.
    r.ThdfU1 = 712;
    now = now.addSecs(5);
    rig.window.meterReadingShown();
    QCOMPARE(rig.text("FigU1_meter"), QStringLiteral("7.12 %, 0 s ago"));
}

void SpectrumWindowTest::ieeeOnASpectrumOverAt63AndUnderAt50GivesOneVerdict() {
    Rig rig(QStringLiteral("clean"));
    QVERIFY(rig.opened);
    // Orders 3 and 5 at 4 %, orders 51 to 63 at 2 %: THD to 63 over 8 %, THD to 50 under it.
    HarmonicProfile profile = rig.sim.model().harmonics();
    profile.setOrder(3, 4.0, profile.currentPercent(3));
    profile.setOrder(5, 4.0, profile.currentPercent(5));
    for (int order = 51; order <= 63; ++order)
        profile.setOrder(order, 2.0, profile.currentPercent(order));
    rig.sim.model().setHarmonics(profile);
    auto* standard = rig.child<QComboBox>("StandardCbx");
    // The standard is chosen before the sweep, so the first display is already judged by IEEE 519.
    standard->setCurrentIndex(standard->findText(QStringLiteral("IEEE 519")));
    rig.onHarmonicPage();
    const auto out = rig.sweep();
    QVERIFY(out && out->complete());

    const HarmonicSpectrum& s = rig.window.spectrum();
    const double to50 = *harmonicThd(s, HarmonicQuantity::Voltage, 0, 50).percent;
    const double to63 = *harmonicThd(s, HarmonicQuantity::Voltage, 0, 63).percent;
    // On failure both values are printed.
    QVERIFY2(to63 > 8 && to50 < 8, qPrintable(QStringLiteral("%1 %2").arg(to63).arg(to50)));
    // The table shows the THD the standard judges, within its limit; the one to 63 uncoloured;
    // the list agrees.
    QCOMPARE(rig.text("JudgedHeadLbl"), QStringLiteral("<b>THD 2-50</b>"));
    QCOMPARE(rig.text("FigU1_judged"), QStringLiteral("%1 %").arg(to50, 0, 'f', 2));
    QVERIFY(!rig.red("FigU1_judged"));
    QVERIFY(!rig.red("FigU1_63"));
    // With nothing over, the list opens with a single line saying every voltage order is within
    // the limits.
    QCOMPARE(rig.overLimit().first(), QStringLiteral("Every voltage order within the IEEE 519 "
                                                     "limits (snapshot, indicative)."));
    QVERIFY(rig.overLimit().filter(QStringLiteral(" over the ")).isEmpty());
    QVERIFY(rig.child<QLabel>("ScopeLbl")->text().contains(QLatin1String("snapshot, indicative")));
    grabIfAsked(rig.window, QStringLiteral("spectrum-window-ieee"));
}

void SpectrumWindowTest::phasesTheWiringLacksAreLeftOut() {
    Rig rig(QStringLiteral("mixed"));
    QVERIFY(rig.opened);
    // Single-phase wiring, set on the meter before the sweep; the outcome reports the wiring the
    // meter had.
    rig.sim.model().setWiring(MeterModel::W1P2W);
    rig.onHarmonicPage();
    const auto out = rig.sweep();
    QVERIFY(out && out->complete());
    QCOMPARE(out->wiring, int(MeterModel::W1P2W));
    for (const char* chart : {"VoltageChart", "CurrentChart"}) {
        SpectrumChart* c = rig.child<SpectrumChart>(chart);
        // One phase still has its 62 orders, 2 to 63.
        QCOMPARE(Rig::bars(c->phaseBars(0)).size(), 62);
        // The one phase stands over its order, not beside it.
        QVERIFY(Rig::bars(c->phaseBars(0)).contains(5.0) ||
                Rig::bars(c->overLimitBars()).contains(5.0));
        // The phases the wiring lacks stay empty and are left out of the legend; phase 1 keeps its
        // entry.
        QVERIFY(c->phaseBars(1)->data()->isEmpty());
        QVERIFY(c->phaseBars(2)->data()->isEmpty());
        QVERIFY(!c->plot()->legend->hasItemWithPlottable(c->phaseBars(1)));
        QVERIFY(!c->plot()->legend->hasItemWithPlottable(c->phaseBars(2)));
        QVERIFY(c->plot()->legend->hasItemWithPlottable(c->phaseBars(0)));
    }
    // The figures of the missing phases are hidden; each name is passed to the check so a failure
    // tells which one.
    for (const char* name : {"FigU2_judged", "FigU3_63", "FigI2_k", "FigI3_judged"})
        QVERIFY2(rig.child<QLabel>(name)->isHidden(), name);
    QVERIFY(!rig.child<QLabel>("FigU1_judged")->isHidden());
    auto* table = rig.child<QTableView>("ValuesTbl");
    // The table hides the columns of the missing phases and keeps those of phase 1.
    QVERIFY(table->isColumnHidden(SpectrumTableModel::U2));
    QVERIFY(table->isColumnHidden(SpectrumTableModel::I3));
    QVERIFY(!table->isColumnHidden(SpectrumTableModel::I1));
    QVERIFY(rig.overLimit().filter(QStringLiteral("U2")).isEmpty());
    grabIfAsked(rig.window, QStringLiteral("spectrum-window-1p2w"));
}

// The first rig is destroyed at the end of this block, before the second is built, so the second
// must get its values from the settings alone.
void SpectrumWindowTest::limitsAreRememberedForTheNextWindow() {
    {
        Rig rig;
        auto* standard = rig.child<QComboBox>("StandardCbx");
        standard->setCurrentIndex(standard->findText(QStringLiteral("IEEE 519")));
        rig.child<QDoubleSpinBox>("IscIlSpn")->setValue(35);
        rig.child<QDoubleSpinBox>("LoadAmpsSpn")->setValue(120);
    }
    Rig again;
    QCOMPARE(again.child<QComboBox>("StandardCbx")->currentText(), QStringLiteral("IEEE 519"));
    QCOMPARE(again.child<QDoubleSpinBox>("IscIlSpn")->value(), 35.0);
    QCOMPARE(again.child<QDoubleSpinBox>("LoadAmpsSpn")->value(), 120.0);
    // 35 lies in the Isc/IL band from 20 to 50, which the scope text names.
    QVERIFY(again.child<QLabel>("ScopeLbl")->text().contains(QLatin1String("Isc/IL 20 to 50")));
    auto* standard = again.child<QComboBox>("StandardCbx");
    // Puts the remembered standard back, so a later window in this run starts on EN 50160 again.
    standard->setCurrentIndex(standard->findText(QStringLiteral("EN 50160")));
}

void SpectrumWindowTest::closingWithAnUnsavedSweepAsksFirst() {
    Rig rig(QStringLiteral("mixed"));
    QVERIFY(rig.opened);
    rig.onHarmonicPage();
    QVERIFY(rig.sweep());
    // A finished sweep that was neither exported nor printed counts as unsaved.
    QVERIFY(rig.window.unsaved());
    // "Yes", then the save dialog cancelled: the window stays, with its sweep.
    rig.ui.askAnswers << true;
    QVERIFY(!rig.window.close());
    QCOMPARE(rig.ui.questions.size(), 1);
    QVERIFY(rig.ui.questions.first().contains(QLatin1String("neither exported nor printed")));
    QVERIFY(rig.window.isVisible());
    // "Yes" and a file: exported, then closed.
    const QString path = dir.filePath(QStringLiteral("on-close.csv"));
    rig.ui.askAnswers << true;
    rig.ui.saveAnswers << path;
    // This time the save answer is used: the CSV is written and the close goes ahead.
    QVERIFY(rig.window.close());
    QVERIFY(QFileInfo::exists(path));
    // Saved: closing again asks nothing.
    rig.window.show();
    // The export cleared the unsaved flag, so no new question is asked and the count stays at two.
    QVERIFY(rig.window.close());
    QCOMPARE(rig.ui.questions.size(), 2);
}

// The moc include is needed because the test class with Q_OBJECT is declared in this source file.
QTEST_MAIN(SpectrumWindowTest)
#include "tst_SpectrumWindow.moc"
