#pragma once

#include <cstddef>
#include <limits>

// Chooses 50 or 60 Hz from the frequencies a recording read: whichever is nearer to their median.
// A median, unlike a mean, is not pulled over by the zeros a meter reads while the supply is off;
// those are not even counted (only readings above 0 are). Streaming: the median is nearer to 60
// exactly when it lies above 55 Hz, so counting the readings on either side of 55 Hz (and the two
// that meet there) is enough, whatever the number of rows.
class NominalFrequency {
public:
    void add(double hz);
    std::size_t count() const { return low_ + high_; }
    // 50 or 60; 50 when no reading was above 0.
    double chosen() const;

private:
    static constexpr double Middle = 55;
    std::size_t low_ = 0;  // readings up to 55 Hz
    std::size_t high_ = 0; // readings above 55 Hz
    double highestLow_ = -std::numeric_limits<double>::infinity();
    double lowestHigh_ = std::numeric_limits<double>::infinity();
};
