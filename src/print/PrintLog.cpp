/*
 * Defines the print logging category; by default only critical messages are enabled.
 */
#include "PrintLog.h"

Q_LOGGING_CATEGORY(lcPrint, "meter.print", QtCriticalMsg)
