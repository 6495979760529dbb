#pragma once

#include <QIcon>
#include <QString>

// Small vector pictures for the table and list toolbars, keyed like their buttons.
namespace ToolbarIcons {
// "Save", "Print" or "Plot"; an unknown key gives an empty icon.
QIcon forKey(const QString& key);
} // namespace ToolbarIcons
