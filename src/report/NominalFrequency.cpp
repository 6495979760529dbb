#include "NominalFrequency.h"

#include <cmath>

void NominalFrequency::add(double hz) {
    if (std::isnan(hz) || !(hz > 0))
        return;
    if (hz > Middle) {
        ++high_;
        if (hz < lowestHigh_)
            lowestHigh_ = hz;
    } else {
        ++low_;
        if (hz > highestLow_)
            highestLow_ = hz;
    }
}

double NominalFrequency::chosen() const {
    if (high_ != low_)
        return high_ > low_ ? 60 : 50;
    if (high_ == 0)
        return 50;
    // An even count split in two halves: the median is the mean of the two middle readings.
    return (highestLow_ + lowestHigh_) / 2 > Middle ? 60 : 50;
}
