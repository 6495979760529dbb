/*
 * Turns a failed QSerialPort open into one of four kinds and a one-line message a user can act on.
 * kindOf starts from the error code and, on Unix, checks the device file itself to tell apart a
 * missing device, a refused permission and a port another program holds. For a refused permission,
 * joinableGroup looks up the file's owning group and groupToJoin decides whether to suggest
 * joining it. The two-argument describe chains these steps, and the four-argument describe builds
 * the text.
 */
#include "PortOpenProblem.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// An empty name counts as missing without calling stat.
bool exists(const QString& device) {
    struct stat st;
    return !device.isEmpty() && ::stat(QFile::encodeName(device).constData(), &st) == 0;
}
#else
// Always true here, so errors other than DeviceNotFoundError never become NoDevice on these
// systems.
bool exists(const QString& device) {
    // "COM3" is no file here; a port that is gone shows as DeviceNotFoundError instead.
    Q_UNUSED(device);
    return true;
}
#endif

} // namespace

PortOpenProblem::Kind PortOpenProblem::kindOf(QSerialPort::SerialPortError error,
                                              const QString& device) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return Kind::NoDevice;
    case QSerialPort::PermissionError:
#ifdef Q_OS_UNIX
        // A permission error on a path that does not exist is reported as a missing device.
        if (!exists(device))
            return Kind::NoDevice;
        // The lock file or an exclusive open (EBUSY) is refused as a permission error too; a user
        // who may read and write the device meets another program, not a permission.
        if (::access(QFile::encodeName(device).constData(), R_OK | W_OK) != 0 && errno == EACCES)
            return Kind::PermissionDenied;
#endif
        // Reached when the user may read and write the device, when access failed for a reason
        // other than EACCES, and on every system outside Unix.
        return Kind::HeldByOther;
    default:
        // Other errors stay Kind::Other only while the device exists; the same error on a vanished
        // path is told as NoDevice.
        return exists(device) ? Kind::Other : Kind::NoDevice;
    }
}

QString PortOpenProblem::groupToJoin(unsigned mode, unsigned groupId, const QString& groupName) {
    // Read and write for the group: 0060 of the mode.
    const bool groupMayUse = (mode & 040u) != 0 && (mode & 020u) != 0;
    // Group id 0 and the names root and tty are never suggested, and neither is a group whose name
    // is unknown (empty).
    if (!groupMayUse || groupId == 0 || groupName.isEmpty() || groupName == QLatin1String("root") ||
        groupName == QLatin1String("tty"))
        return {};
    return groupName;
}

QString PortOpenProblem::joinableGroup(const QString& device) {
#ifdef Q_OS_UNIX
    struct stat st;
    if (device.isEmpty() || ::stat(QFile::encodeName(device).constData(), &st) != 0)
        return {};
    // getgrgid may return null for a group id with no entry; the name is then empty and
    // groupToJoin returns empty.
    const group* g = ::getgrgid(st.st_gid);
    return groupToJoin(unsigned(st.st_mode), unsigned(st.st_gid),
                       g ? QString::fromLocal8Bit(g->gr_name) : QString());
#else
    Q_UNUSED(device);
    return {};
#endif
}

QString PortOpenProblem::describe(Kind kind, const QString& device, const QString& group,
                                  const QString& systemText) {
    switch (kind) {
    case Kind::NoDevice:
        return QStringLiteral("no such device: %1 is not there (is the meter's adapter plugged "
                              "in?)")
            .arg(device);
    case Kind::PermissionDenied:
        if (group.isEmpty())
            return QStringLiteral("permission denied: this user may not open %1").arg(device);
        return QStringLiteral("permission denied: %1 belongs to the group %2; join it with sudo "
                              "usermod -aG %2 $USER, then log out and in again")
            .arg(device, group);
    case Kind::HeldByOther:
        return QStringLiteral("%1 is held by another program (busy or locked); close that program "
                              "and try again")
            .arg(device);
    case Kind::Other:
        break;
    }
    // Reached for Kind::Other: the port's own text is used when given, else a generic line.
    return systemText.isEmpty() ? QStringLiteral("%1 could not be opened").arg(device)
                                : QStringLiteral("%1: %2").arg(device, systemText);
}

QString PortOpenProblem::describe(QSerialPort::SerialPortError error, const QString& device,
                                  const QString& systemText) {
    const Kind kind = kindOf(error, device);
    // The group is looked up only for PermissionDenied, the one kind whose text names it.
    return describe(kind, device,
                    kind == Kind::PermissionDenied ? joinableGroup(device) : QString(), systemText);
}
