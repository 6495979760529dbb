/*
 * Builds the data logger window's progress texts: the listing count and the completed percentage,
 * which is capped at 100 and written with the locale's decimal separator.
 */
#include "LoggerProgress.h"

#include "DisplayRules.h"

#include <cmath>

namespace LoggerProgress {

QString loading(int set, int count) {
    return QStringLiteral("Load  %1 / %2").arg(set).arg(count);
}

QString completed(double done, double of, const QLocale& locale) {
    // An expected total of zero or less counts as finished and reads 100.0.
    double percent = of > 0 ? 100.0 * done / of : 100.0;
    // Compared as shown: 100.04 would read 100.0 anyway, 100.06 must not read 100.1.
    if (std::round(percent * 10.0) > 1000.0)
        percent = 100.0;
    QString text = QString::number(percent, 'f', 1);
    text.replace(u'.', DisplayRules::decimalSeparator(locale));
    return text + QStringLiteral("% Completed");
}

} // namespace LoggerProgress
