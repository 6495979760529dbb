#pragma once

#include <QIcon>
#include <QString>

// The pictures of the main window's toolbar, one per button key ("Open", "Sampling", "RTC", "Key",
// "List", "Graph", "SDMemory", "SingleRecord", "Delete", "Help"), drawn at any size.
class PanelToolbarIcons {
public:
    // An empty icon for a key that has none.
    static QIcon icon(const QString& key);
};
