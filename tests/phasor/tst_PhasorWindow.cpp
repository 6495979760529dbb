/*
 * Drives PhasorWindow end to end: a simulated meter behind a real pty answers live polls through a
 * Session. Each successful poll is handed to the window, and the test then reads what the window
 * drew and listed. The tests compare the drawn model, table cells, labels, the diagram's
 * accessible text and the findings list against the decoded reading. They also check behaviour
 * when the meter stops answering, and the print and PNG export paths. The print and save paths use
 * scripted dialog answers queued on ScriptedUiServices.
 */
#include "LivePoller.h"
#include "PhasorDiagram.h"
#include "PhasorWindow.h"
#include "ScriptedUiServices.h"
#include "Session.h"
#include "SimOnPty.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The phasor window fed as the main window feeds it: a live poll of the simulated meter over a
// real pty, then the reading shown.
struct Rig {
    // Members are built in declaration order, sim, ui, session, window, so the pty port and the
    // dialog script exist before the Session that uses them. The Session exists before the window
    // that takes it. Reordering the fields below would hand in unbuilt objects.
    Rig() : session(sim.portFor(1), ui), window(session) {
        // opened records whether the port opened; every test checks it before ticking.
        opened = session.link.OpenPort(QStringLiteral(" 1"));
        window.show();
    }
    // One tick: true when the meter answered and the window was shown the reading.
    bool tick() {
        // ended stops the wait on either signal, and ok tells which signal came.
        bool ended = false, ok = false;
        // The connections are tied to this local object, so Qt removes them when tick returns.
        // Later ticks then never call lambdas whose captured locals have gone.
        QObject context;
        QObject::connect(&session.poller, &LivePoller::accepted, &context, [&] {
            ended = true;
            ok = true;
        });
        QObject::connect(&session.poller, &LivePoller::failed, &context, [&] { ended = true; });
        // false if the poller refuses to start a poll, or if neither signal arrives within 5 s.
        if (!session.poller.PollLiveReading() || !QTest::qWaitFor([&] { return ended; }, 5000))
            return false;
        // The window is told the outcome even on failure, so it can show the meter as silent. Only
        // an accepted reading is passed on for drawing.
        window.setMeterAnswering(ok);
        if (ok)
            window.showReading(session.liveReading);
        return ok;
    }
    // Finds a window child by object name; the result is null if none matches.
    template <typename T> T* child(const char* name) {
        return window.findChild<T*>(QLatin1String(name));
    }
    // The findings list's lines, top first, as plain text.
    QStringList findings() {
        QStringList lines;
        auto* list = child<QListWidget>("FindingsLst");
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }
    // Table text at a cell, or an empty string when the cell has no item.
    QString cell(int row, int column) {
        QTableWidgetItem* item = child<QTableWidget>("PhasorTbl")->item(row, column);
        return item ? item->text() : QString();
    }

    SimOnPty sim;
    ScriptedUiServices ui;
    Session session;
    PhasorWindow window;
    bool opened = false;
};

// Theta is kept in tenths of a degree per phase. phase is 1-based, so phase 2 reads Theta2. For
// example, -1618 becomes -161.8 and is wrapped into -180..180.
double decodedTheta(const LiveReading& r, int phase) {
    const float counts[] = {r.Theta1, r.Theta2, r.Theta3};
    return PhasorAngles::wrapped(counts[phase - 1] / 10.0);
}

} // namespace

class PhasorWindowTest : public QObject {
    Q_OBJECT
private slots:
    void drawsEachPhaseAtItsDecodedTheta_data();
    void drawsEachPhaseAtItsDecodedTheta();
    void tellsTheMeterFallingSilentAndKeepsTheLastReading();
    void printsAndExportsItsPicture();

private:
    QTemporaryDir dir;
};

// Each row sets the simulated wiring code, an optional hookup fault in Hookup's "name=phases"
// form, and a named load. The row also gives the expected voltage angles and the text the first
// finding must start with.
void PhasorWindowTest::drawsEachPhaseAtItsDecodedTheta_data() {
    QTest::addColumn<int>("wiring");
    QTest::addColumn<QString>("hookup");
    QTest::addColumn<QString>("load");
    QTest::addColumn<QList<double>>("voltages"); // where the voltages are drawn
    QTest::addColumn<QString>("finding");        // the first line of the list
    const QString ok = QStringLiteral("OK: nothing wrong seen");
    QTest::newRow("3P4W") << 4 << ""
                          << "usual" << QList<double>{0, -120, 120} << ok;
    QTest::newRow("3P3W3M") << 3 << ""
                            << "usual" << QList<double>{30, -90, 150} << ok;
    QTest::newRow("3P3W2M") << 2 << ""
                            << "usual" << QList<double>{-30, -90} << ok;
    QTest::newRow("1P3W") << 1 << ""
                          << "usual" << QList<double>{0, 180} << ok;
    QTest::newRow("1P2W") << 0 << ""
                          << "usual" << QList<double>{0} << ok;
    QTest::newRow("3P4W, light capacitive")
        << 4 << ""
        << "light-capacitive" << QList<double>{0, -120, 120} << ok;
    QTest::newRow("3P4W, phase 2 reversed")
        << 4 << "reversed=2"
        << "usual" << QList<double>{0, -120, 120} << "Phase 2's current runs backwards";
    QTest::newRow("3P3W2M, clamps swapped")
        << 2 << "swapped=1,2"
        << "usual" << QList<double>{-30, -90} << "Phase 1's clamp looks swapped with phase 2's";
    QTest::newRow("3P4W, no voltage on 1")
        << 4 << "no-voltage=1"
        << "usual" << QList<double>{0, -120, 120} << "Phase 1 has no voltage";
}

// Configures the simulator before any poll, so every reading already reflects the wiring, load and
// hookup fault.
void PhasorWindowTest::drawsEachPhaseAtItsDecodedTheta() {
    QFETCH(int, wiring);
    QFETCH(QString, hookup);
    QFETCH(QString, load);
    QFETCH(QList<double>, voltages);
    QFETCH(QString, finding);
    Rig rig;
    QVERIFY(rig.opened);
    rig.sim.model().setWiring(std::uint8_t(wiring));
    rig.sim.model().setLoads(*LoadModel::namedLoads(load));
    Hookup h;
    // An empty hookup means a correct installation. Otherwise the text must parse into h.
    QVERIFY(hookup.isEmpty() || Hookup::add(hookup, h));
    rig.sim.model().setHookup(h);
    // Runs PhasorWindow::MedianOf ticks, and each one must be answered, before the drawn model is
    // compared with the last live reading.
    for (int k = 0; k < PhasorWindow::MedianOf; ++k)
        QVERIFY(rig.tick());

    const LiveReading& r = rig.session.liveReading;
    const PhasorModel& drawn = rig.window.model();
    QCOMPARE(drawn.elements.size(), voltages.size());
    for (qsizetype k = 0; k < drawn.elements.size(); ++k) {
        const PhasorElement& e = drawn.elements[k];
        const double theta = decodedTheta(r, e.phase);
        QCOMPARE(e.voltageDegrees, voltages[k]);
        // The current drawn at the voltage Theta is taken against, minus the decoded Theta.
        QVERIFY2(PhasorAngles::apart(e.referenceDegrees - e.currentDegrees, theta) < 0.01,
                 qPrintable(QStringLiteral("phase %1: drawn at %2, Theta %3")
                                .arg(e.phase)
                                .arg(e.currentDegrees)
                                .arg(theta)));
        // Without a voltage the current has no angle to show.
        QCOMPARE(e.angleKnown, hookup != QStringLiteral("no-voltage=%1").arg(e.phase));
        // Theta and current angle cells show one decimal and a degree sign. For a phase without a
        // known angle they show a dash.
        QCOMPARE(rig.cell(int(k), PhasorWindow::Theta),
                 e.angleKnown ? QString::number(theta, 'f', 1) + QStringLiteral("°")
                              : QStringLiteral("–"));
        QCOMPARE(rig.cell(int(k), PhasorWindow::AmpAngle),
                 e.angleKnown ? QString::number(e.currentDegrees, 'f', 1) + QStringLiteral("°")
                              : QStringLiteral("–"));
    }
    // The diagram is what the table and assistive technology read.
    const auto* diagram = rig.window.findChild<PhasorDiagram*>();
    // The diagram shares the window's model object itself; the addresses are compared, not the
    // contents.
    QCOMPARE(&diagram->model(), &drawn);
    // The description begins with the first element, for example "U1 230.0 V at", so screen
    // readers hear the same figures the diagram shows.
    QVERIFY2(diagram->accessibleDescription().startsWith(
                 drawn.elements[0].voltageName + QStringLiteral(" ") +
                 QString::number(drawn.elements[0].volts, 'f', 1) + QStringLiteral(" V at")),
             qPrintable(diagram->accessibleDescription()));
    QCOMPARE(rig.child<QLabel>("WiringLbl")->text(), drawn.wiring);
    QCOMPARE(rig.child<QLabel>("AssumptionLbl")->text(), drawn.assumption());

    const QStringList lines = rig.findings();
    QVERIFY2(!lines.isEmpty() && lines.first().startsWith(finding), qPrintable(lines.join('\n')));
    // The first finding's colour is judged only by its green and red channels: green wins for OK,
    // and red wins for a fault.
    const QColor colour = rig.child<QListWidget>("FindingsLst")->item(0)->foreground().color();
    if (finding.startsWith(QLatin1String("OK")))
        QVERIFY(colour.green() > colour.red());
    else
        QVERIFY(colour.red() > colour.green());
}

// Before any tick the list shows only the waiting line. After a silent tick the status text
// changes, but the drawing and findings stay as they were for the last good reading. Clearing the
// fault brings the normal status back.
void PhasorWindowTest::tellsTheMeterFallingSilentAndKeepsTheLastReading() {
    Rig rig;
    QVERIFY(rig.opened);
    QCOMPARE(rig.findings(), QStringList{"Waiting for the meter's first reading."});
    QVERIFY(rig.tick());
    const double before = rig.window.model().elements[0].currentDegrees;
    QVERIFY(rig.child<QLabel>("StatusLbl")->text().startsWith(QLatin1String("Reading of ")));
    rig.sim.model().setFault(MeterModel::Fault::Silent);
    QVERIFY(!rig.tick());
    QVERIFY(rig.child<QLabel>("StatusLbl")
                ->text()
                .startsWith(QLatin1String("The meter does not answer: reading of ")));
    // Exact compare: a failed tick must not redraw the model at all.
    QCOMPARE(rig.window.model().elements[0].currentDegrees, before);
    QCOMPARE(rig.findings(), QStringList{"OK: nothing wrong seen"});
    rig.sim.model().setFault(MeterModel::Fault::None);
    QVERIFY(rig.tick());
    QVERIFY(rig.child<QLabel>("StatusLbl")->text().startsWith(QLatin1String("Reading of ")));
}

// A reversed phase 3 gives the picture a fault to show before printing.
void PhasorWindowTest::printsAndExportsItsPicture() {
    Rig rig;
    QVERIFY(rig.opened);
    rig.sim.model().setHookup([] {
        Hookup h;
        Hookup::add(QStringLiteral("reversed=3"), h);
        return h;
    }());
    QVERIFY(rig.tick());

    // The scripted printer dialog answers with this PDF path when asked.
    const QString pdf = dir.filePath(QStringLiteral("phasors.pdf"));
    rig.ui.printerPdfAnswers << pdf;
    QTest::mouseClick(rig.child<QPushButton>("PrintBtn"), Qt::LeftButton);
    // The print outcome is awaited with retries, so an outcome recorded later in the event loop is
    // still seen.
    QTRY_COMPARE(rig.ui.printOutcomes.size(), 1);
    QVERIFY(rig.ui.printOutcomes.first().printed());
    QCOMPARE(rig.ui.printOutcomes.first().pages, 1);
    QVERIFY(rig.ui.printouts.first().isPicture());
    // A PDF of more than 5000 bytes is taken to mean the picture was actually drawn into it.
    QVERIFY(QFileInfo(pdf).size() > 5000);

    // The PNG: the diagram, the table and the findings, without the buttons.
    const QString png = dir.filePath(QStringLiteral("phasors.png"));
    rig.ui.saveAnswers << png;
    QTest::mouseClick(rig.child<QPushButton>("ExportBtn"), Qt::LeftButton);
    QVERIFY(rig.ui.messages.isEmpty());
    const QImage picture(png);
    const QWidget* content = rig.window.findChild<QWidget*>(QStringLiteral("PhasorContent"));
    // The PNG is rendered at twice the size of the content widget, in both dimensions.
    QCOMPARE(picture.size(), content->size() * 2);
    // Phase 3's colour is in it: its arrows were drawn.
    const QColor blue = PhasorDiagram::phaseColour(3);
    // Counts exact matches of phase 3's colour. Anti-aliased edges do not match exactly, so the
    // threshold of 100 needs solid strokes.
    int bluePixels = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            bluePixels += picture.pixelColor(x, y) == blue;
    QVERIFY2(bluePixels > 100, qPrintable(QString::number(bluePixels)));

    // A file that cannot be written is told, and nothing is left behind.
    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/phasors.png"));
    // A path inside folders that do not exist, so writing the file must fail.
    rig.ui.saveAnswers << nowhere;
    QTest::mouseClick(rig.child<QPushButton>("ExportBtn"), Qt::LeftButton);
    QCOMPARE(rig.ui.messages.size(), 1);
    QVERIFY2(rig.ui.messages.first().text.contains(QLatin1String("cannot be written")),
             qPrintable(rig.ui.messages.first().text));
    QVERIFY(!QFileInfo::exists(nowhere));

    // Cancelled: nothing written, nothing told.
    QTest::mouseClick(rig.child<QPushButton>("ExportBtn"), Qt::LeftButton);
    QCOMPARE(rig.ui.messages.size(), 1);
}

QTEST_MAIN(PhasorWindowTest)
#include "tst_PhasorWindow.moc"
