/*
 * Tests how the start-up options decide what the program does before any window exists, and the
 * help, version and no-display texts it prints. The data function builds rows of arguments,
 * `NAME=value` environment pairs and the expected action. The test turns the pairs into a lookup
 * function and passes it to `StartOptions::choose`, so the real environment is never read or
 * changed. A last test checks the help text for its two paths and the 80-column width, then checks
 * the version and no-display lines.
 */
#include "StartOptions.h"

#include <QHash>
#include <QTest>

using Action = StartOptions::Action;

// What tarnwell does with its command line and environment before it opens any window.
class StartOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void theCommandLineAndTheDisplayDecide_data();
    void theCommandLineAndTheDisplayDecide();
    void helpNamesTheManualAndTheRecordings();
};

void StartOptionsTest::theCommandLineAndTheDisplayDecide_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("env"); // NAME=value pairs that are set
    QTest::addColumn<Action>("action");
    // A non-empty DISPLAY counts as a desktop on every platform, so the rows that need a display
    // share this one entry.
    const QStringList x11{"DISPLAY=:0"};
    QTest::newRow("a desktop session") << QStringList{} << x11 << Action::Run;
    QTest::newRow("wayland alone") << QStringList{} << QStringList{"WAYLAND_DISPLAY=wayland-0"}
                                   << Action::Run;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // These rows are built only on Unix systems other than macOS, because only there does a
    // missing DISPLAY and WAYLAND_DISPLAY lead to NoDisplay.
    QTest::newRow("no display") << QStringList{} << QStringList{} << Action::NoDisplay;
    QTest::newRow("an empty DISPLAY is none")
        << QStringList{} << QStringList{"DISPLAY="} << Action::NoDisplay;
    // Qt options such as `-style` do not choose a platform, so with no display variables set this
    // row still gives NoDisplay.
    QTest::newRow("Qt's options are no display either")
        << QStringList{"-style", "Fusion"} << QStringList{} << Action::NoDisplay;
#endif
    QTest::newRow("a platform chosen in the environment")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=offscreen"} << Action::Run;
    QTest::newRow("a platform chosen on the command line")
        << QStringList{"-platform", "offscreen"} << QStringList{} << Action::Run;
    // Help and version need no display. These rows have an empty environment and still expect Help
    // or Version, not NoDisplay.
    QTest::newRow("help without a display") << QStringList{"--help"} << QStringList{}
                                            << Action::Help;
    QTest::newRow("-h") << QStringList{"-h"} << x11 << Action::Help;
    QTest::newRow("version without a display") << QStringList{"--version"} << QStringList{}
                                               << Action::Version;
    QTest::newRow("help before version") << QStringList{"--help", "--version"} << x11
                                         << Action::Help;
    // `--` ends option parsing, so the `--help` after it is an ordinary word and the program runs.
    QTest::newRow("after --, words are no options") << QStringList{"--", "--help"} << x11
                                                    << Action::Run;
}

// Each pair is split at its first '='. "DISPLAY=" therefore stores an empty value, and a name that
// is not set reads as an empty QString. To `choose`, an empty variable and a missing one look the
// same.
void StartOptionsTest::theCommandLineAndTheDisplayDecide() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, env);
    QHash<QString, QString> set;
    for (const QString& pair : env)
        set.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    const auto read = [&](const char* name) { return set.value(QString::fromLatin1(name)); };
    // QTEST fetches the "action" column and compares it with what `choose` returns for this row.
    QTEST(StartOptions::choose(args, read), "action");
}

void StartOptionsTest::helpNamesTheManualAndTheRecordings() {
    const QString text = StartOptions::help(QStringLiteral("/opt/tw/share/doc/tarnwell/Manual.pdf"),
                                            QStringLiteral("/home/u/.local/share/Tarnwell/List"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Both paths are passed in by the test, so the lines must repeat them exactly after their
    // labels.
    QVERIFY(lines.contains(QStringLiteral("User manual: /opt/tw/share/doc/tarnwell/Manual.pdf")));
    QVERIFY(lines.contains(QStringLiteral("Recordings:  /home/u/.local/share/Tarnwell/List")));
    // One screen of a terminal, 80 columns wide.
    for (const QString& line : lines)
        QVERIFY2(line.size() <= 80, qPrintable(line));
    // The version text starts with the lower-case program name and a space. The no-display text is
    // exactly one line ending in a newline.
    QVERIFY(StartOptions::version().startsWith(QLatin1String("tarnwell ")));
    QVERIFY(StartOptions::noDisplay().endsWith(QLatin1Char('\n')));
    QCOMPARE(StartOptions::noDisplay().count(QLatin1Char('\n')), 1);
}

QTEST_GUILESS_MAIN(StartOptionsTest)
#include "tst_StartOptions.moc"
