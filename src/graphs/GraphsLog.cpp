/*
 * Defines the graphs' logging category; below critical, its messages stay off unless logging rules
 * enable them.
 */
#include "GraphsLog.h"

Q_LOGGING_CATEGORY(lcGraphs, "meter.graphs", QtCriticalMsg)
