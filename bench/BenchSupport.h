#pragma once

#include "HeadlessUiServices.h"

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
