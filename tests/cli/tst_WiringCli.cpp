/*
 * Runs the command-line tool's wiring check as a separate process against a simulated meter
 * reached over a pseudo-terminal, after setting the simulator's wiring, load and hookup mistakes.
 * Each test sets up the simulator through sim.model(), then a CliRun starts the tool with its
 * arguments, and finish waits for it before the exit code, stdout and stderr are checked. The
 * data-driven test reads the JSON report and checks its finding codes, its wiring name and its
 * per-phase figures. The text test reads the printed report line by line, before and after the
 * mistake is put right. The last test checks the exit codes for a meter that does not answer and
 * for an output file in a folder that does not exist.
 */
#include "CliRun.h"
#include "SimOnPty.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// "code@phase" of each finding, phase 0 for a finding of no single phase (null in the JSON).
QStringList codes(const QJsonObject& o) {
    // The list keeps the order in which the tool wrote the findings, so comparing it with the
    // expected list also checks that order.
    QStringList out;
    for (const QJsonValue& f : o[QStringLiteral("findings")].toArray()) {
        // A null phase gives 0, and so does a missing key, because toInt on an undefined value
        // returns its default of 0.
        const QJsonValue phase = f[QStringLiteral("phase")];
        out << QStringLiteral("%1@%2")
                   .arg(f[QStringLiteral("code")].toString())
                   .arg(phase.isNull() ? 0 : phase.toInt());
    }
    return out;
}

} // namespace

// `tarnwell-cli wiring` as its own process against the simulator on a pty, one hookup mistake
// after another.
class WiringCliTest : public QObject {
    Q_OBJECT
private slots:
    void jsonNamesEachHookupMistakeAndItsPhase_data();
    void jsonNamesEachHookupMistakeAndItsPhase();
    void textSaysWhatIsWrongAndGivesEachPhase();
    void aSilentMeterExits2AndAMissingFolder3();
};

// The wiring column is an index into the names checked further down: 0 is 1P2W, 2 is 3P3W2M, 3 is
// 3P3W3M and 4 is 3P4W. Hookup strings are parsed by Hookup::add, and expected holds "code@phase"
// in the order the tool reports.
void WiringCliTest::jsonNamesEachHookupMistakeAndItsPhase_data() {
    QTest::addColumn<int>("wiring");
    QTest::addColumn<QStringList>("hookup");
    QTest::addColumn<QString>("load");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("correct") << 4 << QStringList{} << "usual" << QStringList{};
    // A correct hookup under this load must give no finding at all.
    QTest::newRow("light capacitive load")
        << 4 << QStringList{} << "light-capacitive" << QStringList{};
    QTest::newRow("reversed 1") << 4 << QStringList{"reversed=1"} << "usual"
                                << QStringList{"current-reversed@1"};
    QTest::newRow("reversed 3 on 3P3W3M")
        << 3 << QStringList{"reversed=3"} << "usual" << QStringList{"current-reversed@3"};
    QTest::newRow("swapped 2 and 3") << 4 << QStringList{"swapped=2,3"} << "usual"
                                     << QStringList{"clamps-swapped@2", "clamps-swapped@3"};
    QTest::newRow("swapped on 3P3W2M") << 2 << QStringList{"swapped=1,2"} << "usual"
                                       << QStringList{"clamps-swapped@1", "clamps-swapped@2"};
    QTest::newRow("clamp 2 on phase 1")
        << 4 << QStringList{"clamp-on=2,1"} << "usual" << QStringList{"angle-implausible@2"};
    // One missing voltage is reported twice on the same phase: once as missing voltage, and once
    // as current flowing without voltage.
    QTest::newRow("no voltage 2") << 4 << QStringList{"no-voltage=2"} << "usual"
                                  << QStringList{"voltage-missing@2", "current-without-voltage@2"};
    QTest::newRow("no voltage 1 on 1P2W")
        << 0 << QStringList{"no-voltage=1"} << "usual"
        << QStringList{"voltage-missing@1", "current-without-voltage@1"};
    // The voltage findings of phase 3 come before the reversal of phase 2, so the reported order
    // does not follow the phase number.
    QTest::newRow("reversed 2 and no voltage 3")
        << 4 << QStringList{"reversed=2", "no-voltage=3"} << "usual"
        << QStringList{"voltage-missing@3", "current-without-voltage@3", "current-reversed@2"};
    QTest::newRow("reversed 2 under a light capacitive load")
        << 4 << QStringList{"reversed=2"} << "light-capacitive"
        << QStringList{"current-reversed@2"};
}

void WiringCliTest::jsonNamesEachHookupMistakeAndItsPhase() {
    QFETCH(int, wiring);
    QFETCH(QStringList, hookup);
    QFETCH(QString, load);
    QFETCH(QStringList, expected);
    SimOnPty sim;
    sim.model().setWiring(std::uint8_t(wiring));
    sim.model().setLoads(*LoadModel::namedLoads(load));
    Hookup h;
    for (const QString& mistake : hookup)
        QVERIFY(Hookup::add(mistake, h));
    sim.model().setHookup(h);

    CliRun run(sim, {"--port", "COM 1", "wiring", "--format", "json"});
    QVERIFY(run.finish());
    // Exit code 5 means that findings were reported, and 0 means that none were.
    QCOMPARE(run.exitCode(), expected.isEmpty() ? 0 : 5);
    // Even with exit code 5, stderr must not carry the tool's error prefix, so 5 is a result and
    // not a failure.
    QVERIFY2(!run.err.contains("tarnwell-cli:"), run.err.constData());
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(run.out, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, run.out.constData());
    QCOMPARE(codes(o), expected);
    QCOMPARE(o["ok"].toBool(), expected.isEmpty());
    const QStringList wirings{"1P2W", "1P3W", "3P3W2M", "3P3W3M", "3P4W"};
    QCOMPARE(o["wiring"].toString(), wirings[wiring]);
    // Each finding's text must end as a sentence or as a question.
    for (const QJsonValue& f : o["findings"].toArray())
        QVERIFY(f["text"].toString().endsWith(u'.') || f["text"].toString().endsWith(u'?'));

    // One entry per phase the wiring measures, with the meter's figures.
    const QJsonArray phases = o["phases"].toArray();
    // With wiring 0 (1P2W) there is 1 phase; with 1 or 2 (1P3W, 3P3W2M) there are 2; with 3 or 4
    // there are 3.
    QCOMPARE(phases.size(), wiring == 0 ? 1 : wiring <= 2 ? 2 : 3);
    for (int k = 0; k < phases.size(); ++k) {
        const QJsonObject p = phases[k].toObject();
        QCOMPARE(p["phase"].toInt(), k + 1);
        // QJsonObject::keys returns the keys sorted, so this requires exactly these six keys and
        // no others.
        QCOMPARE(p.keys(), (QStringList{"i", "kw", "pf", "phase", "theta", "v"}));
        const double theta = p["theta"].toDouble();
        QVERIFY(theta > -180 && theta <= 180);
        // The current is present on every phase, including a phase whose voltage is missing.
        QVERIFY(p["i"].toDouble() > 0.5);
        // A reversed phase must show its angle past a right angle, for example -161.8.
        if (expected.contains(QStringLiteral("current-reversed@%1").arg(k + 1)))
            QVERIFY2(std::abs(theta) > 90, qPrintable(QString::number(theta)));
        if (expected.contains(QStringLiteral("voltage-missing@%1").arg(k + 1)))
            QCOMPARE(p["v"].toDouble(), 0.0);
    }
}

void WiringCliTest::textSaysWhatIsWrongAndGivesEachPhase() {
    SimOnPty sim;
    // With the noise at 0 the figures are exact, so the text lines below can be compared character
    // for character.
    sim.model().setNoise(0);
    Hookup h;
    Hookup::add(QStringLiteral("reversed=1"), h);
    sim.model().setHookup(h);
    CliRun run(sim, {"--port", "COM 1", "wiring"});
    QVERIFY(run.finish());
    QCOMPARE(run.exitCode(), 5);
    const QStringList lines = QString::fromUtf8(run.out).split(u'\n');
    // With no wiring set, the simulator reports 3P4W.
    QCOMPARE(lines.value(0), QStringLiteral("Wiring 3P4W: 1 finding"));
    QVERIFY2(lines.value(1).startsWith(QStringLiteral(
                 "  current-reversed (phase 1): Phase 1's current runs backwards (Theta -161.8°")),
             qPrintable(lines.value(1)));
    // The columns are phase, V, I, kW, PF and Theta; simplified collapses the padding. For
    // example, 230.4 × 12.5 = 2880 VA, and 2880 × -0.950 gives -2.736 kW.
    QCOMPARE(lines.value(4).simplified(), QStringLiteral("1 230.4 12.5 -2.736 -0.950 -161.8"));
    QCOMPARE(lines.value(7).simplified(), QStringLiteral("N 4.0"));

    // Put right, the same command says so and exits 0.
    sim.model().setHookup(Hookup{});
    CliRun again(sim, {"--port", "COM 1", "wiring"});
    QVERIFY(again.finish());
    QCOMPARE(again.exitCode(), 0);
    QVERIFY(again.out.startsWith("Wiring 3P4W: OK: nothing wrong seen\n"));
}

void WiringCliTest::aSilentMeterExits2AndAMissingFolder3() {
    SimOnPty sim;
    // A silent meter gives exit code 2 and a message on stderr, and nothing at all on stdout, even
    // though JSON was asked for.
    sim.model().setFault(MeterModel::Fault::Silent);
    CliRun run(sim, {"--port", "COM 1", "wiring", "--format", "json"});
    QVERIFY(run.finish());
    QCOMPARE(run.exitCode(), 2);
    QVERIFY2(run.err.contains("the meter does not answer on"), run.err.constData());
    QVERIFY(run.out.isEmpty());

    sim.model().setFault(MeterModel::Fault::None);
    QTemporaryDir dir;
    // The -o target lies in subfolders that do not exist; exit code 3 shows that the tool does not
    // create them.
    CliRun lost(sim, {"--port", "COM 1", "wiring", "-o", dir.filePath("no/such/wiring.json")});
    QVERIFY(lost.finish());
    QCOMPARE(lost.exitCode(), 3);
}

// The tests need no widgets, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(WiringCliTest)
#include "tst_WiringCli.moc"
