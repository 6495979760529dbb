#pragma once

#include <QIcon>
#include <QString>

// The pictures of every toolbar, one per button key: the main window's ("Open", "Sampling", "RTC",
// "Key", "List", "Graph", "SDMemory", "SingleRecord", "Delete", "Help", "Spectrum", "Phasor",
// "Publish", "Fleet") and
// the file buttons of the list, table and graph windows ("Save", "Print", "Plot"). Drawn at
// whatever size they are shown.
namespace ToolbarIcons {
// An empty icon for a key that has none.
QIcon forKey(const QString& key);
} // namespace ToolbarIcons
