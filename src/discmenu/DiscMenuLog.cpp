/*
 * Defines the menu's log category; only warnings and above are shown by default.
 */
#include "DiscMenuLog.h"

Q_LOGGING_CATEGORY(lcDiscMenu, "discmenu", QtWarningMsg)
