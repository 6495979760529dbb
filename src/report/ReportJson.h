#pragma once

#include "ReportFigures.h"

#include <QByteArray>
#include <QJsonObject>

// The report's figures for a script: one object per quantity under its name ("V1": {"min",
// "mean", "max", "p5", "p95", "unit", ...}) beside the header and the checks. A figure the data
// cannot give (no readable cell, no interval, a single-phase wiring) is null.
class ReportJson {
public:
    static QJsonObject toJson(const ReportFigures& figures);
    static QByteArray toBytes(const ReportFigures& figures); // indented, ends with a line break
};
