#pragma once

#include "PublishSettings.h"

#include <QString>

// What the desktop's "Publish" dialog keeps in the program's settings between runs: the broker,
// the meter's name, the account with the path of its password file (never the password), the
// CA file, QoS, Home Assistant discovery, and whether publishing was on.
struct PublishPrefs {
    QString url;
    QString meterId; // empty: the host's and the port's name
    QString user;
    QString passwordFile;
    QString caFile;
    int qos = 1;
    bool discovery = false;
    QString discoveryPrefix; // empty: homeassistant
    bool on = false;

    static PublishPrefs load();
    void save() const;
    PublishSettings::Texts texts() const;
};
