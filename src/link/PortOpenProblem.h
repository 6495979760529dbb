#pragma once

#include <QSerialPort>
#include <QString>

// Why a serial device could not be opened, told so that the user knows what to do about it: a
// device that is not there, one this user may not open, or one another program holds.
namespace PortOpenProblem {

enum class Kind {
    NoDevice,         // nothing at that path (the adapter is unplugged, or another name)
    PermissionDenied, // this user may not open it: not in the group that owns it
    HeldByOther,      // it is there and may be opened, but another program has it (busy, locked)
    Other,            // anything else; the port's own text says what
};

// The kind, from the port's error code first. The code alone does not tell a device this user
// may not open from one another program holds (both are a permission error: EACCES, or EBUSY and
// the lock file), so on POSIX systems the device file decides: may this user read and write it?
// On Windows a port another program has open is the one permission error there is.
Kind kindOf(QSerialPort::SerialPortError error, const QString& device);
// The group a user may join to open a device of `mode` (the permission bits) owned by the group
// `groupId` named `groupName`: only a group whose members may read and write it ("dialout" on most
// Linux systems, "uucp" on some), and never root or tty, whose members are the system's own.
// Empty when there is no such group.
QString groupToJoin(unsigned mode, unsigned groupId, const QString& groupName);
// groupToJoin of the group that owns `device`; empty when it cannot be told, and always on
// Windows.
QString joinableGroup(const QString& device);

// The reason as one line without a final stop, e.g. "permission denied: /dev/ttyUSB0 belongs to
// the group dialout; join it with sudo usermod -aG dialout $USER, then log out and in again".
// Plain text, shown as it is in a window and on the command line. `group` is the one to join
// (joinableGroup), empty when there is none. `systemText` is the port's own error text, told for
// Kind::Other.
QString describe(Kind kind, const QString& device, const QString& group,
                 const QString& systemText = QString());
// kindOf and joinableGroup of `device`, described.
QString describe(QSerialPort::SerialPortError error, const QString& device,
                 const QString& systemText);

} // namespace PortOpenProblem
