/*
 * Defines the meter.recording logging category; by default only critical messages show.
 */
#include "RecordingLog.h"

Q_LOGGING_CATEGORY(lcRecording, "meter.recording", QtCriticalMsg)
