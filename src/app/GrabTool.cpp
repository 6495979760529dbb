// Renders the windows of the program into PNG files, offscreen, for looking at the artwork and
// the layout: tarnwell_grab [output folder]
// With --fleet URL it grabs the Fleet window on that broker instead (after 8 s of listening, then
// a meter's TKW graph), and the "Publish" dialog: tarnwell_grab [folder] --fleet mqtt://host/site
#include "AllPlotFrm.h"
#include "EnergyPic.h"
#include "FleetModel.h"
#include "FleetWindow.h"
#include "IntervalPanels.h"
#include "LiveDecoder.h"
#include "LiveGraphs.h"
#include "LoggerFlows.h"
#include "MeterModel.h"
#include "NumEdit.h"
#include "Panel.h"
#include "PanelNavigator.h"
#include "PhasorWindow.h"
#include "PortFrm.h"
#include "PublishDialog.h"
#include "QtUiServices.h"
#include "RealTimeAllFrm.h"
#include "RecordSetParser.h"
#include "Session.h"
#include "SingleGraphWindow.h"
#include "SystemPortFactory.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <cmath>

namespace {

// A reading as the meter sends it from a running three-phase installation.
LiveReading sampleReading() {
    // Fills every phase of a three-phase reading, with some negative KVAR and Theta values, so
    // each panel picture below has values in all its fields.
    LiveReading r;
    r.WireType = 4;
    r.V1 = 2301, r.V2 = 2297, r.V3 = 2312;
    r.I1 = 153, r.I2 = 148, r.I3 = 161;
    r.KW1 = 33440, r.KVAR1 = 9210, r.KVA1 = 35200, r.PF1 = 950, r.Hz1 = 500, r.Theta1 = 182;
    r.KW2 = 31980, r.KVAR2 = -8800, r.KVA2 = 33990, r.PF2 = 941, r.Hz2 = 500, r.Theta2 = -197;
    r.KW3 = 35120, r.KVAR3 = 10020, r.KVA3 = 37220, r.PF3 = 944, r.Hz3 = 500, r.Theta3 = 193;
    r.TKW = 100540, r.TKVAR = 10430, r.TKVA = 106410, r.TPF = 945, r.Hz = 500, r.TTheta = 190;
    r.I4 = 12;
    r.HarmonicOrder = 5, r.HarmonicPhase = 1;
    r.HarmV2 = 64, r.HarmVPct2 = 279, r.HarmI2 = 21, r.HarmIPct2 = 1419;
    r.HarmP = 134, r.HarmQ = 52, r.HarmS = 144, r.HarmPF = 931;
    r.ThdrU1 = 325, r.ThdrU2 = 298, r.ThdrU3 = 341;
    r.ThdfU1 = 327, r.ThdfU2 = 300, r.ThdfU3 = 343;
    r.EnergyP = 123456, r.EnergyQ = 999, r.EnergyS = 131002, r.EnergyPF = 942;
    r.EnergyStartText = QStringLiteral("StartTime : 2016\\05\\24  15:30:52");
    r.EnergyStopText = QStringLiteral("StopTime : 2016\\05\\24  17:02:10");
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The first argument is the output folder unless it starts with "-", so "tarnwell_grab --fleet
    // URL" writes into "grabs". mkpath creates any missing parents.
    const QDir out(argc > 1 && argv[1][0] != '-' ? QString::fromLocal8Bit(argv[1])
                                                 : QStringLiteral("grabs"));
    QDir().mkpath(out.path());
    QTextStream log(stdout);
    const auto save = [&](QWidget& w, const QString& name) {
        // Each picture is the widget rendered offscreen, saved as name.png in the output folder.
        // Its path is logged and flushed at once.
        const QString path = out.filePath(name + QStringLiteral(".png"));
        w.grab().save(path);
        log << path << '\n';
        log.flush();
    };

    // Index 0 is the program itself, so any hit is greater than 0. The URL is the next argument,
    // or empty if none follows, in which case parseBroker reports the problem.
    if (const qsizetype at = app.arguments().indexOf(QStringLiteral("--fleet")); at > 0) {
        // Listening needs the event loop: the pictures are taken from timers.
        PublishSettings::Texts texts;
        texts.url = app.arguments().value(at + 1);
        PublishSettings broker;
        if (const QString problem = PublishSettings::parseBroker(texts, broker);
            !problem.isEmpty()) {
            log << problem << '\n';
            return 1;
        }
        QtUiServices ui;
        FleetWindow fleet(broker);
        fleet.show();
        // true builds the dialog as if publishing is running, the same flag DesktopPublisher
        // passes from feed_ != nullptr.
        PublishDialog dialog(ui, QStringLiteral("COM 3"), true);
        dialog.url()->setText(texts.url);
        dialog.user()->setText(QStringLiteral("plant1"));
        dialog.passwordFile()->setText(QStringLiteral("/etc/tarnwell/mqtt.pass"));
        dialog.discovery()->setChecked(true);
        dialog.show();
        QTimer::singleShot(8000, &app, [&] {
            save(fleet, QStringLiteral("fleet-window"));
            save(dialog, QStringLiteral("publish-dialog"));
            // Picks the last row of the Fleet table, which is the last meter heard in the 8 s.
            const int row = fleet.model().rowCount() - 1;
            fleet.table().selectRow(row);
            fleet.openTkwGraph(row);
            QTimer::singleShot(2000, &app, [&] {
                // The TKW graph is found among the top-level widgets by its object name and
                // visibility. It gets two seconds to show its data.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == QLatin1String("TkwGraphWindow") && w->isVisible())
                        save(*w, QStringLiteral("fleet-tkw-graph"));
                QApplication::quit();
            });
        });
        // Returns once the inner timer has called quit(), after the last picture.
        return QApplication::exec();
    }

    QtUiServices ui;
    // The name resolver maps only "TARNWELL_COM1" to a path, and the device lister returns the
    // same two devices every time, so the port pictures do not depend on the machine's real
    // devices.
    SystemPortFactory ports(
        [](const QString& name) {
            return name == QLatin1String("TARNWELL_COM1")
                       ? QStringLiteral("/tmp/tarnwell-demo-meter")
                       : QString();
        },
        [] {
            return QList<SystemPortFactory::SystemDevice>{{QStringLiteral("/dev/ttyS0"), false},
                                                          {QStringLiteral("/dev/ttyUSB0"), true}};
        });
    Session session(ports.create(), ui);

    Port_frm portWindow(session.ui, session.PortNumber, ports, QString());
    portWindow.show();
    save(portWindow, QStringLiteral("port-window"));
    // Reset reads the system's devices at once, so the label names the device of "COM  1".
    portWindow.findChild<QPushButton*>(QStringLiteral("ResetBtn"))->click();
    save(portWindow, QStringLiteral("port-window-devices"));
    portWindow.findChild<QPushButton*>(QStringLiteral("DeviceManager_btn"))->click();
    save(portWindow, QStringLiteral("port-window-device-picture"));

    // The leading space matches the port text form, which portText trims to "COM 1".
    session.PortNumber = QStringLiteral(" 1");
    Panel panel(session);
    PanelNavigator navigator(session, panel);
    panel.show();
    session.liveReading = sampleReading();
    static const char* wirings[] = {"1p2w", "1p3w", "3p3w2m", "3p3w3m", "3p4w"};
    // w runs over the five wiring codes 0..4 in the order of wirings. ViewPhase becomes 0, 1, 2, 0
    // and then 3 for 3P4W. AuxItem becomes 0, 1, 2, 3, 0, so the pictures cover different views.
    for (int w = 0; w < 5; ++w) {
        session.liveReading.WireType = std::uint8_t(w);
        session.liveReading.ViewPhase = std::uint8_t(w == 4 ? 3 : w % 3);
        session.liveReading.AuxItem = std::uint8_t(w % 4);
        panel.showLiveReading();
        save(panel, QStringLiteral("normal-") + QLatin1String(wirings[w]));
    }
    // Each display mode is switched on for one picture and off again, so only one mode shows at a
    // time.
    session.liveReading.ViewPhase = 0;
    session.liveReading.AuxItem = 0;
    session.liveReading.EnergyMode = true;
    panel.showLiveReading();
    save(panel, QStringLiteral("energy"));
    session.liveReading.EnergyMode = false;
    session.liveReading.HarmonicMode = true;
    panel.showLiveReading();
    save(panel, QStringLiteral("harmonic"));
    session.liveReading.HarmonicMode = false;
    session.liveReading.ThdMode = true;
    panel.showLiveReading();
    save(panel, QStringLiteral("thd"));
    session.liveReading.ThdMode = false;
    session.IntervalPanelRequest = 0;
    panel.intervalPanels().showPcPanel();
    panel.showLiveReading();
    save(panel, QStringLiteral("pc-interval-panel"));

    // The phasor window on the simulated meter's installation: each wiring hooked up right, then
    // with one clamp the wrong way round and with a voltage lead off.
    {
        MeterModel sim;
        // With no noise every frame is the same, so the phasor pictures come out the same on every
        // run.
        sim.setNoise(0);
        PhasorWindow phasors(session, &panel);
        phasors.show();
        const auto grabPhasors = [&](std::uint8_t wiring, const QString& mistake,
                                     const QString& name) {
            sim.setWiring(wiring);
            // A fresh Hookup for each picture, so mistakes do not carry over from one picture to
            // the next. The result of add is not checked because the mistake texts are fixed.
            Hookup hookup;
            if (!mistake.isEmpty())
                Hookup::add(mistake, hookup);
            sim.setHookup(hookup);
            LiveReading r;
            // Feeds PhasorWindow::MedianOf frames so the window has a full set of readings for its
            // median.
            for (int k = 0; k < PhasorWindow::MedianOf; ++k) {
                DecodeLiveFrame(sim.liveFrame(), r);
                phasors.showReading(r);
            }
            QCoreApplication::sendPostedEvents(); // the layout, which follows the table's size
            save(phasors, name);
        };
        for (std::uint8_t w = 0; w < 5; ++w)
            grabPhasors(w, QString(), QStringLiteral("phasors-") + QLatin1String(wirings[w]));
        grabPhasors(4, QStringLiteral("reversed=2"), QStringLiteral("phasors-reversed"));
        grabPhasors(2, QStringLiteral("swapped=1,2"), QStringLiteral("phasors-swapped"));
        grabPhasors(4, QStringLiteral("no-voltage=3"), QStringLiteral("phasors-no-voltage"));
        // The last picture repeats a reversed clamp at 640x520, to show the layout at a smaller
        // size.
        phasors.resize(640, 520);
        grabPhasors(4, QStringLiteral("reversed=2"), QStringLiteral("phasors-small"));
    }

    // The graph walls and the single-graph windows, on a load that drifts over 400 samples.
    LiveGraphs graphs(session, &panel);
    RealTimeAllFrm* wall = graphs.openWall();
    // The wall's own timer is stopped, so samples come only from the loop below.
    wall->Timer1.stop();
    // A quantity opened before the first sample.
    SingleGraphWindow* empty = wall->OpenLiveGraph(5);
    QCoreApplication::sendPostedEvents();
    save(*empty, QStringLiteral("graph-single-empty"));
    empty->close();
    const LiveReading base = sampleReading();
    RecordTable table;
    table.wireType = QStringLiteral("3P4W");
    // wave = sin(k/25) repeats every 2π·25 ≈ 157 samples, about 2.5 cycles over 400. V1 swings
    // 2301 ± 15. Hz steps by (k/40) % 3 - 1: 499 for k 0..39, 500 for 40..79, 501 for 80..119, and
    // then repeats.
    for (int k = 0; k < 400; ++k) {
        LiveReading& r = session.liveReading;
        r = base;
        const double wave = std::sin(k / 25.0);
        r.V1 = float(std::round(base.V1 + 15 * wave));
        r.I1 = float(std::round(base.I1 * (1 + 0.2 * wave)));
        r.KW1 = float(std::round(base.KW1 * (1 + 0.2 * wave)));
        r.KVAR2 = float(std::round(base.KVAR2 * (1 - 0.3 * wave)));
        r.PF1 = float(std::round(950 - 20 * wave));
        r.Hz = float(500 + (k / 40) % 3 - 1);
        wall->sample();
        RecordTable::Row row;
        // Column 0 of every page holds the 1-based row number.
        for (int page = 0; page < RecordTable::PageCount; ++page)
            row[std::size_t(page)][0] = QString::number(k + 1);
        const LiveReading& v = r;
        // Four pages of eight quantities each. The last page has seven, and its nullptr leaves the
        // eighth cell empty.
        const float* fields[4][8] = {
            {&v.V1, &v.I1, &v.KW1, &v.KVAR1, &v.KVA1, &v.PF1, &v.Hz1, &v.Theta1},
            {&v.V2, &v.I2, &v.KW2, &v.KVAR2, &v.KVA2, &v.PF2, &v.Hz2, &v.Theta2},
            {&v.V3, &v.I3, &v.KW3, &v.KVAR3, &v.KVA3, &v.PF3, &v.Hz3, &v.Theta3},
            {&v.I4, &v.TKW, &v.TKVAR, &v.TKVA, &v.TPF, &v.Hz, &v.TTheta, nullptr}};
        for (int page = 0; page < 4; ++page)
            for (int c = 0; c < 8; ++c)
                row[std::size_t(page)][std::size_t(c + 1)] =
                    fields[page][c]
                        ? QString::number(double(*fields[page][c]) / (c == 5 ? 1000.0 : 10.0), 'f',
                                          c == 5 ? 3 : 1)
                        : QString();
        // In row 124 (k 123), page 0 column 3, the KW1 cell, holds "OL" instead of a number.
        if (k == 123)
            row[0][3] = QStringLiteral("OL");
        table.addRow(row);
    }
    // The tool runs no event loop: deliver the queued replots before each picture.
    QCoreApplication::sendPostedEvents();
    save(*wall, QStringLiteral("graph-wall"));
    SingleGraphWindow* single = wall->OpenLiveGraph(0);
    QCoreApplication::sendPostedEvents();
    save(*single, QStringLiteral("graph-single-live"));
    // Switches to the second track mode before the picture saved as "graph-single-cursor".
    single->trackModeList()->setCurrentIndex(1);
    QCoreApplication::sendPostedEvents();
    save(*single, QStringLiteral("graph-single-cursor"));

    QWidget tableWindow;
    AllPlotFrm* fileWall = AllPlotFrm::PlotFileWall(session, tableWindow, table);
    QCoreApplication::sendPostedEvents();
    save(*fileWall, QStringLiteral("graph-file-wall"));
    SingleGraphWindow* plot = fileWall->OpenFileGraph(2);
    QCoreApplication::sendPostedEvents();
    save(*plot, QStringLiteral("graph-single-file"));
    // A minimum typed above the maximum: not applied, the two fields marked.
    plot->axisMin(2)->setValue(20000);
    QCoreApplication::sendPostedEvents();
    save(*plot, QStringLiteral("graph-single-range-refused"));

    // The data logger's windows, filled from the simulated meter's texts.
    MeterModel meter;
    // Three sets of 12 records and five single records. The loops and indexes below stay within
    // these counts.
    meter.setRecordSetCount(3);
    meter.setRecordsPerSet(12);
    meter.setSingleRecordCount(5);
    LoggerFlows& logger = *navigator.logger();
    logger.Delete();
    save(panel, QStringLiteral("delete-list"));
    logger.DeleteCbx->hide();

    MemoryFrm memory(session, &panel);
    memory.showMemory(QString::number(meter.memorySize()),
                      QString::number(meter.memoryRemaining()));
    for (int n = 1; n <= 3; ++n) {
        ListedSet set;
        set.number = n;
        // The listed size is the length of the set's text from the model.
        set.byteSize = meter.recordSetText(n).size();
        set.dateTime = meter.recordSetStart(n).toString(u"yyyy/MM/dd HH:mm:ss");
        memory.addSet(set);
    }
    memory.setProcessText(QStringLiteral("Load  3 / 3"));
    memory.show();
    save(memory, QStringLiteral("data-logger"));
    memory.setDownloading(true);
    memory.showProgress(2645, 3455);
    save(memory, QStringLiteral("data-logger-downloading"));

    DataListFrm list(session, &panel);
    // 12 here matches setRecordsPerSet(12) above.
    list.setTable(RecordSetParser::ParseRecordSet(meter.recordSetText(2), 12));
    list.show();
    save(list, QStringLiteral("data-list"));

    SingleRecordFrm singleRecord(logger.logger(), &panel);
    singleRecord.setRecordCount(5);
    // Index 4 is the fifth entry, matching the record passed as singleRecordText(5).
    singleRecord.SelectIndexCbx().setCurrentIndex(4);
    singleRecord.showRecord(SingleRecordData::fromAnswer(meter.singleRecordText(5)));
    singleRecord.show();
    save(singleRecord, QStringLiteral("single-record"));
    // Ends without an event loop. Every picture on this path was taken synchronously, after the
    // posted events were delivered by hand.
    return 0;
}
