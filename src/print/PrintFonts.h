#pragma once

#include <QFont>
#include <QString>

class QPaintDevice;

// Fonts for printouts. The printouts are laid out in "Times New Roman" with blanks between their
// columns, so a system without that family gets one with the same character widths (Liberation
// Serif, and likewise for Arial and Courier New) rather than whatever serif comes first.
class PrintFonts {
public:
    // `family` where the system has it, otherwise its metric-compatible stand-in where the
    // system has that, otherwise `family` as it is (the font system's own fallback).
    static QString resolvedFamily(const QString& family);
    static QFont font(const QString& family, qreal pointSize, bool bold = false);
    // One point in the units `device` is painted in.
    static double point(const QPaintDevice& device);
};
