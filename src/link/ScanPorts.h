#pragma once

#include "SerialPort.h"

#include <QString>
#include <QStringList>
#include <functional>

// The entries of the port list and the scan that finds which of them exist.
namespace PortList {
constexpr int FirstPort = 1;
constexpr int LastPort = 16;

// "COM  " (two blanks) and the number without leading zeros.
QString entry(int commPort);
// All sixteen entries, COM 1 first.
QStringList allEntries();
// The port text kept for the run: the last two characters of an entry (" 7", "12").
QString portNumberOf(const QString& entry);
// The numeric value of an entry (leading blanks ignored); 0 when there is none.
int commPortOf(const QString& entry);
} // namespace PortList

// Tries one port the way the scan does: true when it opens (it is closed again) or another
// program holds it. An open port object is closed first; nothing is sent.
bool ScanPort(SerialPort& port, int commPort);

// Tries to open every port from 1 to 16 on `port` and returns the entries of those that exist: the
// ones that open, and the ones that another program holds open. Every port it opens is closed
// again; nothing is sent. `progress` is told (value, maximum) before each port is tried.
QStringList ScanPorts(SerialPort& port,
                      const std::function<void(int value, int maximum)>& progress = {});
