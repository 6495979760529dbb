/*
 * Defines the data logger's logging category, showing warnings and worse by default.
 */
#include "LoggerLog.h"

Q_LOGGING_CATEGORY(lcLogger, "meter.logger", QtWarningMsg)
