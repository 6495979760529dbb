#include "PrintFonts.h"

#include <QFontDatabase>
#include <QPaintDevice>

namespace {
struct StandIn {
    const char* family;
    const char* metricCompatible;
    QFont::StyleHint hint;
};
constexpr StandIn StandIns[] = {
    {"Times New Roman", "Liberation Serif", QFont::Serif},
    {"Arial", "Liberation Sans", QFont::SansSerif},
    {"Courier New", "Liberation Mono", QFont::Monospace},
};

// Matches case-insensitively, so "arial" finds the Arial entry.
const StandIn* standInFor(const QString& family) {
    for (const StandIn& s : StandIns)
        if (family.compare(QLatin1String(s.family), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}
} // namespace

QString PrintFonts::resolvedFamily(const QString& family) {
    if (QFontDatabase::hasFamily(family))
        return family;
    if (const StandIn* s = standInFor(family)) {
        const QString other = QString::fromLatin1(s->metricCompatible);
        if (QFontDatabase::hasFamily(other))
            return other;
    }
    return family;
}

QFont PrintFonts::font(const QString& family, qreal pointSize, bool bold) {
    QFont f(resolvedFamily(family));
    f.setBold(bold);
    // The style hint comes from the table whichever family was found; it guides the font system's
    // fallback when neither family is installed.
    if (const StandIn* s = standInFor(family))
        f.setStyleHint(s->hint);
    f.setPointSizeF(pointSize);
    return f;
}

double PrintFonts::point(const QPaintDevice& device) {
    // Example: at a logical 600 dpi, one point is 8.33 device units.
    return device.logicalDpiY() / 72.0;
}
