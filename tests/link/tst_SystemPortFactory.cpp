/*
 * Tests for QtSerialPortAdapter::parseSettings and for SystemPortFactory's mapping from COM
 * numbers to devices. The factory is built from an environment lookup and a device lister, and
 * deviceFor answers from them. Outside Windows, a non-empty environment variable for COM n names
 * its device; otherwise devices are ordered with USB adapters first, each group by name, and COM n
 * is the nth. On Windows COM n is "COMn". Ports the factory creates keep using the mapping after
 * the factory is gone.
 */
#include "SystemPortFactory.h"
#include "QtSerialPortAdapter.h"

#include <QHash>
#include <QTest>

using Settings = QtSerialPortAdapter::LineSettings;
using Device = SystemPortFactory::SystemDevice;
using Environment = QHash<QString, QString>;

// Registered for the data table; an empty optional means the text is rejected.
Q_DECLARE_METATYPE(std::optional<Settings>)

class SystemPortFactoryTest : public QObject {
    Q_OBJECT
private slots:
    void settingsTextsAreRead_data();
    void settingsTextsAreRead();
    void comNumbersMapToDevices_data();
    void comNumbersMapToDevices();
    void createdPortsKeepTheMappingAfterTheFactoryIsGone();
};

void SystemPortFactoryTest::settingsTextsAreRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<Settings>>("settings");
    // Builds the expected result for an accepted text.
    const auto line = [](qint32 baud, QSerialPort::Parity parity, QSerialPort::DataBits data,
                         QSerialPort::StopBits stop) {
        return std::optional<Settings>(Settings{baud, parity, data, stop});
    };
    QTest::newRow("meter line") << "19200,n,8,1"
                                << line(19200, QSerialPort::NoParity, QSerialPort::Data8,
                                        QSerialPort::OneStop);
    // Blanks around fields and capital parity letters are accepted.
    QTest::newRow("capitals and blanks")
        << " 9600 ,E, 7 ,2"
        << line(9600, QSerialPort::EvenParity, QSerialPort::Data7, QSerialPort::TwoStop);
    QTest::newRow("odd, 1.5 stop")
        << "4800,o,5,1.5"
        << line(4800, QSerialPort::OddParity, QSerialPort::Data5, QSerialPort::OneAndHalfStop);
    QTest::newRow("mark") << "1200,m,6,1"
                          << line(1200, QSerialPort::MarkParity, QSerialPort::Data6,
                                  QSerialPort::OneStop);
    QTest::newRow("space") << "2400,s,8,1"
                           << line(2400, QSerialPort::SpaceParity, QSerialPort::Data8,
                                   QSerialPort::OneStop);
    // Rejected: the wrong number of fields, a non-numeric, zero or negative baud rate, an unknown
    // parity letter, data bits outside 5 to 8, and stop bits other than 1, 1.5 or 2.
    for (const char* bad : {"", "19200", "19200,n,8", "19200,n,8,1,1", "fast,n,8,1", "0,n,8,1",
                            "-5,n,8,1", "19200,x,8,1", "19200,n,9,1", "19200,n,4,1", "19200,n,8,3"})
        QTest::addRow("rejects \"%s\"", bad) << bad << std::optional<Settings>();
}

void SystemPortFactoryTest::settingsTextsAreRead() {
    QFETCH(QString, text);
    QFETCH(std::optional<Settings>, settings);
    // Comparing the optionals means both acceptance and every field must match.
    QVERIFY(QtSerialPortAdapter::parseSettings(text) == settings);
}

void SystemPortFactoryTest::comNumbersMapToDevices_data() {
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<QList<Device>>("devices");
    QTest::addColumn<int>("com");
    QTest::addColumn<QString>("device");
    // Sorted, this gives COM 1 ttyACM0, 2 ttyUSB0, 3 ttyUSB1 (the USB adapters), then 4 ttyS0 and
    // 5 ttyS1.
    const QList<Device> mixed{{"/dev/ttyS1", false},
                              {"/dev/ttyUSB1", true},
                              {"/dev/ttyS0", false},
                              {"/dev/ttyACM0", true},
                              {"/dev/ttyUSB0", true}};
    const Environment none;
    // The variable for COM 12 reaches a number beyond the five listed devices.
    const Environment sim{{"TARNWELL_COM1", "/tmp/meter"}, {"TARNWELL_COM12", "/dev/pts/9"}};
#ifdef Q_OS_WIN
    QTest::newRow("COM 3") << none << mixed << 3 << "COM3";
    QTest::newRow("COM 12 whatever the environment") << sim << mixed << 12 << "COM12";
#else
    QTest::newRow("USB adapters first, by name") << none << mixed << 1 << "/dev/ttyACM0";
    QTest::newRow("second USB") << none << mixed << 2 << "/dev/ttyUSB0";
    QTest::newRow("last USB") << none << mixed << 3 << "/dev/ttyUSB1";
    QTest::newRow("then the rest, by name") << none << mixed << 4 << "/dev/ttyS0";
    QTest::newRow("last device") << none << mixed << 5 << "/dev/ttyS1";
    QTest::newRow("beyond the list") << none << mixed << 6 << "";
    QTest::newRow("no devices") << none << QList<Device>{} << 1 << "";
    QTest::newRow("environment names COM 1") << sim << mixed << 1 << "/tmp/meter";
    QTest::newRow("environment names COM 12") << sim << mixed << 12 << "/dev/pts/9";
    QTest::newRow("environment leaves COM 2 alone") << sim << mixed << 2 << "/dev/ttyUSB0";
    // An empty value falls back to the device list, so COM 1 is ttyACM0 again.
    QTest::newRow("empty variable counts as unset")
        << Environment{{"TARNWELL_COM1", ""}} << mixed << 1 << "/dev/ttyACM0";
#endif
    // Zero and negative numbers map to nothing on every platform, even with variables set.
    QTest::newRow("COM 0") << sim << mixed << 0 << "";
    QTest::newRow("negative") << sim << mixed << -1 << "";
}

void SystemPortFactoryTest::comNumbersMapToDevices() {
    QFETCH(Environment, environment);
    QFETCH(QList<Device>, devices);
    QFETCH(int, com);
    QFETCH(QString, device);
    // The lambdas capture the row's environment and devices by value.
    const SystemPortFactory factory([=](const QString& name) { return environment.value(name); },
                                    [=] { return devices; });
    QCOMPARE(factory.deviceFor(com), device);
}

void SystemPortFactoryTest::createdPortsKeepTheMappingAfterTheFactoryIsGone() {
#ifdef Q_OS_WIN
    QSKIP("On Windows COM n is the device COMn");
#endif
    // The port outlives the factory that created it.
    std::unique_ptr<SerialPort> port;
    {
        SystemPortFactory factory([](const QString&) { return QString(); },
                                  [] {
                                      return QList<Device>{{"/nonexistent/ttyUSB7", true}};
                                  });
        port = factory.create();
    }
    // Opening asks the mapping; the device does not exist, so the port fails but knows its name.
    QCOMPARE(port->open(1, QStringLiteral("19200,n,8,1"), 0), SerialPort::OpenResult::Failed);
    QCOMPARE(port->deviceName(), QStringLiteral("/nonexistent/ttyUSB7"));
    QVERIFY(!port->isOpen());
}

QTEST_GUILESS_MAIN(SystemPortFactoryTest)
#include "tst_SystemPortFactory.moc"
