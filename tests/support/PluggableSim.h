#pragma once

#include "MeterModel.h"
#include "PtyMeter.h"
#include "SystemPortFactory.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

// The simulated meter behind a fixed device path that can be pulled out and put back, as a USB
// adapter would: unplugging closes its pseudo-terminal and removes the path, plugging in opens a
// new one at the same path. "COM n" stands for that path. The meter's state survives.
class PluggableSim {
public:
    explicit PluggableSim(bool pacing = false) : pacing_(pacing) {
        model_.setNoise(0);
        plugIn();
    }

    bool plugIn() {
        meter_ = std::make_unique<PtyMeter>(model_);
        meter_->setPacing(pacing_);
        return meter_->open() && meter_->placeLink(path());
    }
    void unplug() { meter_.reset(); }
    bool pluggedIn() const { return meter_ != nullptr; }

    QString path() const { return QDir(dir_.path()).filePath(QStringLiteral("ttyMeter")); }
    MeterModel& model() { return model_; }

    std::unique_ptr<SerialPort> portFor(int commPort) const {
        const QString variable = QStringLiteral("TARNWELL_COM%1").arg(commPort);
        const QString device = path();
        return SystemPortFactory(
                   [variable, device](const QString& name) {
                       return name == variable ? device : QString();
                   },
                   [] { return QList<SystemPortFactory::SystemDevice>(); })
            .create();
    }

private:
    QTemporaryDir dir_;
    bool pacing_;
    MeterModel model_;
    std::unique_ptr<PtyMeter> meter_;
};
