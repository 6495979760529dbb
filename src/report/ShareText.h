#pragma once

#include <QString>
#include <cstddef>
#include <optional>

// Shares as the report prints them, "99.9 %", with one decimal. A share below 100 % is cut down to
// its tenth, never rounded up: 99.982 % of the values within a limit must not read "100.0 %",
// which would claim that all were. A share above 0 that is below a tenth reads "< 0.1 %" for the
// same reason the other way round.
class ShareText {
public:
    // `part` of `whole`, exactly (integer arithmetic); "-" for an empty whole.
    static QString percent(std::size_t part, std::size_t whole);
    // A share already in %, cut the same way.
    static QString percent(double pct);
    static QString percent(const std::optional<double>& pct);
};
