/*
 * Defines the meter.control log category, with messages below warnings off unless enabled.
 */
#include "ControlLog.h"

Q_LOGGING_CATEGORY(lcControl, "meter.control", QtWarningMsg)
