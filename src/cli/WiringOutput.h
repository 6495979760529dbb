#pragma once

#include "PhasorModel.h"
#include "WiringCheck.h"

#include <QByteArray>
#include <QList>

// What `tarnwell-cli wiring` prints: the findings and each phase's figures, as lines of text or as
// one JSON object {"wiring", "ok", "findings": [{"code", "phase", "text"}], "phases": [{"phase",
// "v", "i", "kw", "pf", "theta"}]}, a finding's "phase" null when it concerns no single phase.
namespace WiringOutput {
QByteArray text(const PhasorModel& model, const QList<WiringFinding>& findings);
QByteArray json(const PhasorModel& model, const QList<WiringFinding>& findings);
} // namespace WiringOutput
