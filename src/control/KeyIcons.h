#pragma once

#include "KeyTable.h"

#include <QIcon>

// The pictures of the key panel: arrow heads, the backlight, the enter arc, the phase rotation
// and the magnifier.
class KeyIcons {
public:
    // An empty icon for KeyIcon::None.
    static QIcon icon(KeyIcon which);
};
