#pragma once

#include "HeadlessUiServices.h"

#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

// The middle of the turns a figure or floor was measured in.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A benchmark answers no dialogs: messages and notices go to standard error, so a failure during a
// run is seen beside its figures.
class QuietUi : public HeadlessUiServices {
public:
    QuietUi()
        : HeadlessUiServices([](const QString& text) {
              std::fprintf(stderr, "told: %s\n", qPrintable(text));
          }) {}
};

// Starts metersim as a process of its own (paced at 19200 baud unless told otherwise) and returns
// the device it serves, or an empty string, told on standard error, when it did not start.
inline QString startMetersim(QProcess& meter, const QString& program,
                             const QStringList& arguments = {}) {
    meter.setProgram(program);
    meter.setArguments(arguments);
    meter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    meter.start();
    if (!meter.waitForReadyRead(5000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        return {};
    }
    return QString::fromLocal8Bit(meter.readLine().trimmed());
}
