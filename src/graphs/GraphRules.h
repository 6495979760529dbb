#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

// Ranges and texts of the graph windows.
class GraphRules {
public:
    struct Range {
        double min = 0;
        double max = 0;
        bool operator==(const Range&) const = default;
    };

    // Points a strip chart of the wall shows at once.
    static constexpr int StripLength = 300;

    // A range a graph axis can show: finite and not zero-wide or inverted.
    static bool usable(Range range);

    // The X range of a strip chart after `samples` samples (numbered from 1): 1..300 until it is
    // full, then the latest 300.
    static Range stripWindow(quint64 samples);

    // A self-scaling value axis around values from `low` to `high`: a margin of 5 % of the span
    // on each side; a flat line gets a band of 1 % of its value, at least ten steps of its last
    // decimal, around it.
    static Range autoScale(double low, double high, int decimals);

    // The X range for `points` points plotted at 1, 2, 3, ...: 1..points, or 0..2 when there
    // are fewer than two points (one point, or none, would make the axis zero-wide or inverted).
    static Range pointRange(qsizetype points);

    // The cursor read-out: X as a plain number, Y with the quantity's decimals ("0.0" or "0.000"),
    // with the decimal separator the panel uses.
    static QString plainNumber(double value, const QLocale& locale);
    static QString valueText(double value, int decimals, const QLocale& locale);
};
