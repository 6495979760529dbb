#pragma once

#include "ReportBuilder.h"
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

    // The whole report: the keys above, then the supply assessment ("en50160", null with
    // "en50160_reason" when not assessable), "events", "demand", "days", the energy-weighted power
    // factor and the capacitor bank, the site data and "schema_version". docs/report.schema.json
    // describes it.
    static QJsonObject toJson(const ReportResult& report);
    static QByteArray toBytes(const ReportResult& report);

    static constexpr int SchemaVersion = 2;
};
