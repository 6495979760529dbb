/*
 * Checks that ShareText::percent cuts a share down to its tenth instead of rounding. This keeps
 * 99.982 % at "99.9 %", 2/3 at "66.6 %" and 1/2815 at "< 0.1 %". A zero whole gives "-". Each row
 * goes through both overloads: counts, and an optional percentage.
 */
#include "ShareText.h"

#include <QTest>

// Shares as the report prints them: a share below 100 % never reads "100.0 %", nor one above 0
// "0.0 %".
class ShareTextTest : public QObject {
    Q_OBJECT
private slots:
    void sharesAreCutToTheirTenth_data();
    void sharesAreCutToTheirTenth();
};

void ShareTextTest::sharesAreCutToTheirTenth_data() {
    QTest::addColumn<qulonglong>("part");
    QTest::addColumn<qulonglong>("whole");
    QTest::addColumn<QString>("text");
    QTest::newRow("99.982 %") << 99982ULL << 100000ULL << "99.9 %";
    QTest::newRow("all") << 2815ULL << 2815ULL << "100.0 %";
    QTest::newRow("none") << 0ULL << 2815ULL << "0.0 %";
    QTest::newRow("a hair above none") << 1ULL << 2815ULL << "< 0.1 %";
    QTest::newRow("two thirds") << 2ULL << 3ULL << "66.6 %";
    // 29 / 50 * 100 comes out a hair below 58 in floating point.
    QTest::newRow("a whole tenth") << 29ULL << 50ULL << "58.0 %";
    QTest::newRow("nothing to share") << 0ULL << 0ULL << "-";
}

void ShareTextTest::sharesAreCutToTheirTenth() {
    QFETCH(qulonglong, part);
    QFETCH(qulonglong, whole);
    QFETCH(QString, text);
    QCOMPARE(ShareText::percent(std::size_t(part), std::size_t(whole)), text);
    // A zero whole becomes nullopt, so the optional overload must also give "-".
    const std::optional<double> pct =
        whole ? std::optional<double>(double(part) / double(whole) * 100) : std::nullopt;
    QCOMPARE(ShareText::percent(pct), text);
}

QTEST_GUILESS_MAIN(ShareTextTest)
#include "tst_ShareText.moc"
