/*
 * Tests for PortOpenProblem, which turns a failed serial-port open into advice for the user, and
 * for how QtSerialPortAdapter reports it. kindOf chooses a Kind from the QSerialPort error code
 * and whether the device file exists. describe builds the text from that Kind, the device path, an
 * optional group and the port's own error text. groupToJoin decides from a file mode, group id and
 * group name whether joining that group would help, and joinableGroup applies the same decision to
 * a real file. Several tests use real files in a temporary directory, POSIX permission calls, or a
 * pseudo-terminal from SimOnPty.
 */
#include "PortOpenProblem.h"
#include "QtSerialPortAdapter.h"
#include "SimOnPty.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using Kind = PortOpenProblem::Kind;
// Registered so that Kind and SerialPortError can be data-table columns.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(QSerialPort::SerialPortError)

namespace {
// 19200 baud, no parity, 8 data bits, 1 stop bit, in the form parseSettings accepts.
const QString Settings = QStringLiteral("19200,n,8,1");

// A production port on `device`, whatever COM number it is asked for.
QtSerialPortAdapter portOn(const QString& device) {
    // The mapping ignores the COM number, so every COM n opens the same device.
    return QtSerialPortAdapter([device](int) { return device; });
}
} // namespace

// A port that cannot be opened is told by its reason, so that the user knows what to do.
class PortOpenProblemTest : public QObject {
    Q_OBJECT
private slots:
    void eachReasonSaysWhatToDo_data();
    void eachReasonSaysWhatToDo();
    void theErrorCodeDecidesAndTheDeviceFileTellsPermissionFromBusy_data();
    void theErrorCodeDecidesAndTheDeviceFileTellsPermissionFromBusy();
    void aMissingDeviceIsToldAsNoSuchDevice();
    void aPortAnotherProgramHoldsIsToldAsHeld();
    void onlyAGroupThatMayReadAndWriteIsOfferedToJoin_data();
    void onlyAGroupThatMayReadAndWriteIsOfferedToJoin();
    void theDeviceFilesModeAndGroupDecideTheGroupToJoin();
    void aDeviceThisUserMayNotOpenIsToldAsPermissionDenied();
};

void PortOpenProblemTest::eachReasonSaysWhatToDo_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("text");
    // An empty QString stands for "no group to name".
    QTest::newRow("no such device")
        << Kind::NoDevice << QString()
        << "no such device: /dev/ttyUSB0 is not there (is the meter's adapter plugged in?)";
    QTest::newRow("permission denied, named group")
        << Kind::PermissionDenied << "uucp"
        << "permission denied: /dev/ttyUSB0 belongs to the group uucp; join it with sudo usermod "
           "-aG uucp $USER, then log out and in again";
    QTest::newRow("permission denied, no group to join")
        << Kind::PermissionDenied << QString()
        << "permission denied: this user may not open /dev/ttyUSB0";
    QTest::newRow("held by another program")
        << Kind::HeldByOther << QString()
        << "/dev/ttyUSB0 is held by another program (busy or locked); close that program and try "
           "again";
    QTest::newRow("anything else: the port's own text")
        << Kind::Other << QString() << "/dev/ttyUSB0: Input/output error";
}

void PortOpenProblemTest::eachReasonSaysWhatToDo() {
    QFETCH(Kind, kind);
    QFETCH(QString, group);
    QFETCH(QString, text);
    // Every row passes the same port text, but only the Other row shows it, after the device path
    // and a colon.
    QCOMPARE(PortOpenProblem::describe(kind, QStringLiteral("/dev/ttyUSB0"), group,
                                       QStringLiteral("Input/output error")),
             text);
}

// Rows: DeviceNotFoundError means NoDevice even when a file exists; any error with no file is also
// NoDevice; PermissionError on an existing file this user can open is HeldByOther; any other error
// on an existing file is Other.
void PortOpenProblemTest::theErrorCodeDecidesAndTheDeviceFileTellsPermissionFromBusy_data() {
    QTest::addColumn<QSerialPort::SerialPortError>("error");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("not found, even with a file")
        << QSerialPort::DeviceNotFoundError << true << Kind::NoDevice;
    QTest::newRow("permission, no file") << QSerialPort::PermissionError << false << Kind::NoDevice;
    // The file may be read and written: the refusal was a lock or an exclusive open.
    QTest::newRow("permission on a file this user may open")
        << QSerialPort::PermissionError << true << Kind::HeldByOther;
    QTest::newRow("other error, no file") << QSerialPort::ResourceError << false << Kind::NoDevice;
    QTest::newRow("other error on a file") << QSerialPort::ResourceError << true << Kind::Other;
}

void PortOpenProblemTest::theErrorCodeDecidesAndTheDeviceFileTellsPermissionFromBusy() {
    QFETCH(QSerialPort::SerialPortError, error);
    QFETCH(bool, fileThere);
    QFETCH(Kind, kind);
    // The file is created only for rows that want it, and QFile closes it when the block ends;
    // kindOf only looks at the path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ttyMeter"));
    if (fileThere) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(PortOpenProblem::kindOf(error, path), kind);
}

void PortOpenProblemTest::aMissingDeviceIsToldAsNoSuchDevice() {
    // The path does not exist, so open fails and the text is the NoDevice message for that path,
    // with no group.
    auto port = portOn(QStringLiteral("/nonexistent/ttyMeter"));
    QCOMPARE(port.open(1, Settings, 0), SerialPort::OpenResult::Failed);
    QCOMPARE(port.openProblem(),
             PortOpenProblem::describe(Kind::NoDevice, QStringLiteral("/nonexistent/ttyMeter"),
                                       QString()));
    // COM n with no device behind it says so too.
    QtSerialPortAdapter none([](int) { return QString(); });
    // When the mapping yields an empty device, the message names the COM number itself, since
    // there is no path to show.
    QCOMPARE(none.open(4, Settings, 0), SerialPort::OpenResult::Failed);
    QCOMPARE(none.openProblem(),
             QStringLiteral("no such device: COM 4 stands for no serial device here"));
}

void PortOpenProblemTest::aPortAnotherProgramHoldsIsToldAsHeld() {
    // The first adapter to open the pseudo-terminal holds it; a second adapter on the same path
    // gets HeldByOther and the matching text.
    SimOnPty sim;
    auto first = portOn(sim.path());
    QCOMPARE(first.open(1, Settings, 0), SerialPort::OpenResult::Opened);
    QVERIFY(first.openProblem().isEmpty());
    auto second = portOn(sim.path());
    QCOMPARE(second.open(1, Settings, 0), SerialPort::OpenResult::HeldByOther);
    QCOMPARE(second.openProblem(),
             PortOpenProblem::describe(Kind::HeldByOther, sim.path(), QString()));
    // Once the first lets go, the second opens and has nothing to tell.
    first.close();
    // A later successful open clears the earlier problem text.
    QCOMPARE(second.open(1, Settings, 0), SerialPort::OpenResult::Opened);
    QVERIFY(second.openProblem().isEmpty());
}

// Each mode is a character-device type bit (020000) plus permission bits. Only a group with both
// read and write (the 6 in 0660 or 0666) is offered. The tty group and group id 0 are never
// offered, whatever their bits or names, and neither is a group without a name.
void PortOpenProblemTest::onlyAGroupThatMayReadAndWriteIsOfferedToJoin_data() {
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<unsigned>("groupId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("toJoin");
    QTest::newRow("dialout, rw for the group") << 020660u << 20u << "dialout" << "dialout";
    QTest::newRow("uucp, rw for everyone") << 020666u << 10u << "uucp" << "uucp";
    QTest::newRow("group may only read") << 020640u << 20u << "dialout" << "";
    QTest::newRow("group may only write") << 020620u << 20u << "dialout" << "";
    QTest::newRow("owner alone") << 020600u << 20u << "dialout" << "";
    QTest::newRow("a terminal: tty may only write") << 020620u << 5u << "tty" << "";
    QTest::newRow("tty, even with rw") << 020660u << 5u << "tty" << "";
    QTest::newRow("root's group") << 020660u << 0u << "root" << "";
    QTest::newRow("group 0 under another name") << 020660u << 0u << "wheel" << "";
    QTest::newRow("a group without a name") << 020660u << 1234u << "" << "";
}

void PortOpenProblemTest::onlyAGroupThatMayReadAndWriteIsOfferedToJoin() {
    QFETCH(unsigned, mode);
    QFETCH(unsigned, groupId);
    QFETCH(QString, name);
    QFETCH(QString, toJoin);
    // Works from the values alone and touches no file.
    QCOMPARE(PortOpenProblem::groupToJoin(mode, groupId, name), toJoin);
}

// The file must belong to a group this user is in: as root it is given to dialout (the test is
// skipped if there is no such group); otherwise the test relies on the new file carrying the
// effective group id.
void PortOpenProblemTest::theDeviceFilesModeAndGroupDecideTheGroupToJoin() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ttyMeter"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QByteArray native = QFile::encodeName(path);
    // A group of this user's that is neither root's nor tty's: dialout where root may give the
    // file to it, else the user's own.
    gid_t gid = ::getegid();
    if (::geteuid() == 0) {
        const group* dialout = ::getgrnam("dialout");
        if (!dialout)
            QSKIP("no dialout group here to give the file to");
        gid = dialout->gr_gid;
        QCOMPARE(::chown(native.constData(), uid_t(-1), gid), 0);
    }
    const group* own = ::getgrgid(gid);
    QVERIFY(own);
    const QString name = QString::fromLocal8Bit(own->gr_name);
    // Such groups are never offered (see the groupToJoin rows), so there would be nothing to
    // check.
    if (gid == 0 || name == QLatin1String("tty"))
        QSKIP("this user's group is root's or tty's");
    // With group read and write the group's name is offered; with 0600 nothing is; a missing path
    // also gives nothing.
    QCOMPARE(::chmod(native.constData(), 0660), 0);
    QCOMPARE(PortOpenProblem::joinableGroup(path), name);
    QCOMPARE(::chmod(native.constData(), 0600), 0);
    QCOMPARE(PortOpenProblem::joinableGroup(path), QString());
    QCOMPARE(PortOpenProblem::joinableGroup(dir.filePath(QStringLiteral("gone"))), QString());
}

// Mode 0 lets no one but root read or write the file, so access() tells whether the check is
// meaningful for this user.
void PortOpenProblemTest::aDeviceThisUserMayNotOpenIsToldAsPermissionDenied() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ttyLocked"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0), 0);
    if (::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0)
        QSKIP("this user (root) may open any file: no permission to be denied here");
    auto port = portOn(path);
    // The file exists but cannot be opened, so open reports HeldByOther while openProblem
    // distinguishes it as permission denied.
    QCOMPARE(port.open(1, Settings, 0), SerialPort::OpenResult::HeldByOther);
    // Its group may not use it either: joining the group would not help, so none is named.
    QCOMPARE(port.openProblem(),
             QStringLiteral("permission denied: this user may not open %1").arg(path));
}

QTEST_GUILESS_MAIN(PortOpenProblemTest)
#include "tst_PortOpenProblem.moc"
