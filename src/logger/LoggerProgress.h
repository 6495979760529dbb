#pragma once

#include <QLocale>
#include <QString>

// The progress texts of the data logger window.
namespace LoggerProgress {
// "Load  2 / 5" while the record sets are listed.
QString loading(int set, int count);
// "57.3% Completed"; never above "100.0% Completed".
QString completed(double done, double of, const QLocale& locale = QLocale());
} // namespace LoggerProgress
