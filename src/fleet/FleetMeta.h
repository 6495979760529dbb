#pragma once

#include "PublishSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What a fleet's readers learn about one meter besides its readings, as retained messages:
// the metadata on PREFIX/ID/meta and, when asked, one Home Assistant MQTT discovery config per
// quantity. Units and names come from the quantity catalogue, as the readings' keys do.
namespace FleetMeta {

// {"meter":"north","wiring":"3P4W","interval":10,"version":"10.4",
//  "quantities":[{"key":"V1","unit":"V"},...,{"key":"PF","unit":""},...]}
QByteArray meta(const PublishSettings& settings, const QString& wiring);

struct Retained {
    QString topic;
    QByteArray payload;
};
// One config per quantity under settings.discoveryPrefix: a sensor whose state is the reading's
// key, its unit and device class, available while the status says "online", on one device per
// meter. Empty when no discovery prefix is set.
QList<Retained> discoveryConfigs(const PublishSettings& settings);

// Home Assistant's device class for a quantity of `kind` (QuantityKind), empty where none fits.
QString deviceClass(int kind);
// The node id of the meter's configs ([A-Za-z0-9_-] only): its name with what the topic
// does not take made "_", and a short hash of prefix and name so two meters never share one.
QString nodeId(const PublishSettings& settings);

} // namespace FleetMeta
