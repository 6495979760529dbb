/*
 * Tests for ScanPorts, which tries COM 1 to 16 on one SerialPort, returns the entries of the ports
 * it could use, reports progress and closes what it opened. They also cover PortList's conversions
 * between a COM number, its "COM  n" entry and the two-character port number.
 */
#include "ScanPorts.h"
#include "ScanPortsScript.h"

#include <QTest>

class ScanPortsTest : public QObject {
    Q_OBJECT
private slots:
    void listsPortsThatOpenAndPortsHeldByAnotherProgram();
    void closesEveryPortItOpenedAndSendsNothing();
    void reportsProgressForEachPort();
    void findsNothingOnAMachineWithoutPorts();
    void entriesAndPortNumbers_data();
    void entriesAndPortNumbers();
};

void ScanPortsTest::listsPortsThatOpenAndPortsHeldByAnotherProgram() {
    // All sixteen COM numbers are tried, present or not.
    PortScript script{{1, 3, 12}, {3}, {}, {}, {}};
    ScriptedPort port(script);
    QCOMPARE(ScanPorts(port), (QStringList{"COM  1", "COM  3", "COM  12"}));
    QCOMPARE(script.attempts.size(), 16);
}

void ScanPortsTest::closesEveryPortItOpenedAndSendsNothing() {
    // opened records 2 from the manual open, then 2 and 16 from the scan. After the scan the port
    // is closed and nothing was written.
    PortScript script{{2, 16}, {}, {}, {}, {}};
    ScriptedPort port(script);
    // A port left open by an earlier use is closed before the first try.
    QCOMPARE(port.open(2, "19200,n,8,1", 0), SerialPort::OpenResult::Opened);
    QCOMPARE(ScanPorts(port), (QStringList{"COM  2", "COM  16"}));
    QVERIFY(!port.isOpen());
    QCOMPARE(port.writes, 0);
    QCOMPARE(script.opened, (QList<int>{2, 2, 16}));
}

void ScanPortsTest::reportsProgressForEachPort() {
    PortScript script;
    ScriptedPort port(script);
    QList<int> values;
    // The callback runs once per port, with values 1 to 16 against a maximum of 16.
    ScanPorts(port, [&](int value, int maximum) {
        QCOMPARE(maximum, 16);
        values.append(value);
    });
    QList<int> expected;
    for (int n = 1; n <= 16; ++n)
        expected.append(n);
    QCOMPARE(values, expected);
}

void ScanPortsTest::findsNothingOnAMachineWithoutPorts() {
    PortScript script;
    ScriptedPort port(script);
    QVERIFY(ScanPorts(port).isEmpty());
}

// The port number is right-aligned in two characters: 5 gives " 5", 12 gives "12". commPortOf
// turns the entry back into the number.
void ScanPortsTest::entriesAndPortNumbers_data() {
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("portNumber");
    QTest::newRow("1") << 1 << "COM  1"
                       << " 1";
    QTest::newRow("5") << 5 << "COM  5"
                       << " 5";
    QTest::newRow("12") << 12 << "COM  12"
                        << "12";
    QTest::newRow("16") << 16 << "COM  16"
                        << "16";
}

void ScanPortsTest::entriesAndPortNumbers() {
    QFETCH(int, port);
    QFETCH(QString, entry);
    QFETCH(QString, portNumber);
    QCOMPARE(PortList::entry(port), entry);
    QCOMPARE(PortList::portNumberOf(entry), portNumber);
    QCOMPARE(PortList::commPortOf(entry), port);
}

QTEST_APPLESS_MAIN(ScanPortsTest)
#include "tst_ScanPorts.moc"
