/*
 * Keeps the Publish dialog's fields in the program's QSettings under the "publish" group. load and
 * save use the same keys, and texts hands the fields to PublishSettings::parse as if they were the
 * command line's texts.
 */
#include "PublishPrefs.h"

#include <QSettings>

namespace {
const QString Group = QStringLiteral("publish");
}

PublishPrefs PublishPrefs::load() {
    QSettings s;
    s.beginGroup(Group);
    PublishPrefs p;
    p.url = s.value(QStringLiteral("url")).toString();
    p.meterId = s.value(QStringLiteral("meterId")).toString();
    p.user = s.value(QStringLiteral("user")).toString();
    p.passwordFile = s.value(QStringLiteral("passwordFile")).toString();
    p.caFile = s.value(QStringLiteral("caFile")).toString();
    // A missing key gives QoS 1, and any stored number other than 0, such as 2, also reads as 1,
    // so the combo box gets index 0 or 1.
    p.qos = s.value(QStringLiteral("qos"), 1).toInt() == 0 ? 0 : 1;
    p.discovery = s.value(QStringLiteral("haDiscovery"), false).toBool();
    p.discoveryPrefix = s.value(QStringLiteral("haDiscoveryPrefix")).toString();
    p.on = s.value(QStringLiteral("on"), false).toBool();
    return p;
}

void PublishPrefs::save() const {
    QSettings s;
    s.beginGroup(Group);
    s.setValue(QStringLiteral("url"), url);
    s.setValue(QStringLiteral("meterId"), meterId);
    s.setValue(QStringLiteral("user"), user);
    s.setValue(QStringLiteral("passwordFile"), passwordFile);
    s.setValue(QStringLiteral("caFile"), caFile);
    s.setValue(QStringLiteral("qos"), qos);
    s.setValue(QStringLiteral("haDiscovery"), discovery);
    s.setValue(QStringLiteral("haDiscoveryPrefix"), discoveryPrefix);
    s.setValue(QStringLiteral("on"), on);
}

PublishSettings::Texts PublishPrefs::texts() const {
    PublishSettings::Texts t;
    t.url = url;
    t.meterId = meterId;
    t.user = user;
    t.passwordFile = passwordFile;
    t.caFile = caFile;
    // Written as "0" or "1", so the value passes the same check as the command line's --mqtt-qos.
    t.qos = QString::number(qos);
    t.discovery = discovery;
    t.discoveryPrefix = discoveryPrefix;
    return t;
}
