/*
 * Tests for DisplayRules, which turn a raw meter count into display text: each count is divided by
 * a fixed divisor, shown with fixed decimals and an optional unit, and power and energy switch to
 * kilo units above a threshold. The locale chooses only the decimal separator, and ties round away
 * from zero using the decimal value of the count. Rule wraps each function so that a data row can
 * pick which one to test.
 */
#include "DisplayRules.h"

#include <QTest>
#include <functional>

using Rule = std::function<QString(float, const QLocale&)>;
Q_DECLARE_METATYPE(Rule)

class DisplayRulesTest : public QObject {
    Q_OBJECT
private slots:
    void rulesAtAndAroundTheirThresholds_data();
    void rulesAtAndAroundTheirThresholds();
    void theLocaleChoosesOnlyTheDecimalSeparator_data();
    void theLocaleChoosesOnlyTheDecimalSeparator();
    void aSignBitOnZeroShowsNoMinus();
    void halfwayValuesRoundAwayFromZero_data();
    void halfwayValuesRoundAwayFromZero();
    void everyHalfwayKiloPowerRoundsUp();
};

void DisplayRulesTest::rulesAtAndAroundTheirThresholds_data() {
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<float>("count");
    QTest::addColumn<QString>("shown");

    // Power counts are tenths of a unit: 10000 gives "1000.0 W". Above 10000 the text switches to
    // kilo with one decimal (10001 gives "1.0 kW"); negative counts stay in the base unit, as
    // -10001 gives "-1000.1 W".
    const Rule p = &DisplayRules::activePower;
    const Rule q = &DisplayRules::reactivePower;
    const Rule s = &DisplayRules::apparentPower;
    QTest::newRow("P at 10000 stays in watts") << p << 10000.f << "1000.0 W";
    QTest::newRow("P at 10001 goes to kilowatts") << p << 10001.f << "1.0 kW";
    QTest::newRow("P at -10001 stays in watts") << p << -10001.f << "-1000.1 W";
    QTest::newRow("P at -10000") << p << -10000.f << "-1000.0 W";
    QTest::newRow("P large") << p << 123456.f << "12.3 kW";
    QTest::newRow("Q at 10000") << q << 10000.f << "1000.0 Var";
    QTest::newRow("Q at 10001") << q << 10001.f << "1.0 kVar";
    QTest::newRow("Q at -10001") << q << -10001.f << "-1000.1 Var";
    QTest::newRow("S at 10000") << s << 10000.f << "1000.0 VA";
    QTest::newRow("S at 10001") << s << 10001.f << "1.0 kVa";

    const Rule v = &DisplayRules::voltage;
    const Rule a = &DisplayRules::current;
    // Voltage and current are tenths with a unit, the power factor is thousandths, and tenths has
    // no unit.
    QTest::newRow("voltage") << v << 2200.f << "220.0 V";
    QTest::newRow("voltage zero") << v << 0.f << "0.0 V";
    QTest::newRow("current") << a << 153.f << "15.3 A";

    const Rule pf = &DisplayRules::powerFactor;
    QTest::newRow("power factor") << pf << 950.f << "0.950";
    QTest::newRow("power factor negative") << pf << -87.f << "-0.087";
    QTest::newRow("power factor one") << pf << 1000.f << "1.000";
    const Rule tenths = &DisplayRules::tenths;
    QTest::newRow("frequency") << tenths << 500.f << "50.0";
    QTest::newRow("phase angle negative") << tenths << -197.f << "-19.7";
    QTest::newRow("neutral current small") << tenths << 3.f << "0.3";

    // Energy counts are whole units shown with one decimal up to 1000; above that they are divided
    // by 1000 with three decimals, so 1001 gives "1.001 kW".
    const Rule ep = &DisplayRules::energyActive;
    const Rule eq = &DisplayRules::energyReactive;
    const Rule es = &DisplayRules::energyApparent;
    QTest::newRow("energy 999") << ep << 999.f << "999.0 W";
    QTest::newRow("energy 1000 stays in watts") << ep << 1000.f << "1000.0 W";
    QTest::newRow("energy 1001") << ep << 1001.f << "1.001 kW";
    QTest::newRow("energy 123456") << ep << 123456.f << "123.456 kW";
    QTest::newRow("energy Q 1000") << eq << 1000.f << "1000.0 Var";
    QTest::newRow("energy Q 1001") << eq << 1001.f << "1.001 kVar";
    QTest::newRow("energy S 0") << es << 0.f << "0.0 VA";
    QTest::newRow("energy S 1001") << es << 1001.f << "1.001 kVa";

    // THD is hundredths with no unit; the harmonic share is hundredths followed by " %".
    const Rule thd = &DisplayRules::thd;
    const Rule pct = &DisplayRules::harmonicPercent;
    QTest::newRow("THD") << thd << 325.f << "3.25";
    QTest::newRow("THD zero") << thd << 0.f << "0.00";
    QTest::newRow("harmonic share") << pct << 1419.f << "14.19 %";
}

void DisplayRulesTest::rulesAtAndAroundTheirThresholds() {
    QFETCH(Rule, rule);
    QFETCH(float, count);
    QFETCH(QString, shown);
    // The C locale writes a point and no grouping.
    QCOMPARE(rule(count, QLocale::c()), shown);
}

void DisplayRulesTest::theLocaleChoosesOnlyTheDecimalSeparator_data() {
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<float>("count");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("shown");
    const Rule p = &DisplayRules::activePower;
    const Rule ep = &DisplayRules::energyActive;
    const Rule pf = &DisplayRules::powerFactor;
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    const QLocale bengali(QLocale::Bengali, QLocale::Bangladesh);
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    const QLocale pashto(QLocale::Pashto, QLocale::Afghanistan);
    // Across all these locales only the separator changes: there is no grouping, digits stay
    // Western and the minus is plain.
    QTest::newRow("US") << p << 10000.f << QLocale(QLocale::English, QLocale::UnitedStates)
                        << "1000.0 W";
    QTest::newRow("German: comma, no grouping") << p << 10000.f << german << "1000,0 W";
    QTest::newRow("German energy") << ep << 123456.f << german << "123,456 kW";
    QTest::newRow("German negative") << pf << -950.f << german << "-0,950";
    QTest::newRow("Swedish: plain minus") << p << -12345.f << swedish << "-1234,5 W";
    QTest::newRow("Bengali: Western digits") << p << 1234.f << bengali << "123.4 W";
    // Their separator (U+066B) is not single-byte text: files could not carry it, so the point
    // is written, on screen as in files.
    QTest::newRow("Arabic: Western digits, plain minus, point")
        << pf << -950.f << arabic << "-0.950";
    QTest::newRow("Persian: point") << p << 2205.f << persian << "220.5 W";
    QTest::newRow("Pashto: point") << ep << 123456.f << pashto << "123.456 kW";
}

void DisplayRulesTest::theLocaleChoosesOnlyTheDecimalSeparator() {
    QFETCH(Rule, rule);
    QFETCH(float, count);
    QFETCH(QLocale, locale);
    QFETCH(QString, shown);
    QCOMPARE(rule(count, locale), shown);
    // No locale may yield a '?' in the scaled text.
    QCOMPARE(DisplayRules::scaled(count, 10, 1, locale).contains(QLatin1Char('?')), false);
}

void DisplayRulesTest::aSignBitOnZeroShowsNoMinus() {
    // A negative zero is shown without a minus.
    QCOMPARE(DisplayRules::activePower(-0.0f, QLocale::c()), QStringLiteral("0.0 W"));
    QCOMPARE(DisplayRules::powerFactor(-0.0f, QLocale::c()), QStringLiteral("0.000"));
}

// Exactly half a step above a value: the decimal value of the count decides, never the nearest
// binary double (11500 / 10000 as a double is 1.1499999...).
void DisplayRulesTest::halfwayValuesRoundAwayFromZero_data() {
    QTest::addColumn<float>("count");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");
    // The expected text is scaled(count, divisor, decimals): 11500 / 10000 is 1.15, which gives
    // 1.2. 995 / 100 is 9.95 and carries to "10.0", and -4 / 100 rounds to zero with no sign. The
    // last row's float is 4294967296, so it shows 429496.7296 cut to "429496.7".
    QTest::newRow("0.0: 1.15") << 11500.f << 10000 << 1 << "1.2";
    QTest::newRow("0.0: 1.45") << 14500.f << 10000 << 1 << "1.5";
    QTest::newRow("0.0: 1.95") << 19500.f << 10000 << 1 << "2.0";
    QTest::newRow("0.0: 1.25") << 12500.f << 10000 << 1 << "1.3";
    QTest::newRow("0.0: -1.15") << -11500.f << 10000 << 1 << "-1.2";
    QTest::newRow("0.0: 0.05") << 5.f << 100 << 1 << "0.1";
    QTest::newRow("0.0: -0.05") << -5.f << 100 << 1 << "-0.1";
    QTest::newRow("0.0: -0.04 has no sign") << -4.f << 100 << 1 << "0.0";
    QTest::newRow("0.0: 9.95 carries") << 995.f << 100 << 1 << "10.0";
    QTest::newRow("0.00: 0.145") << 145.f << 1000 << 2 << "0.15";
    QTest::newRow("0.00: 1.005") << 1005.f << 1000 << 2 << "1.01";
    QTest::newRow("0.00: -2.675") << -2675.f << 1000 << 2 << "-2.68";
    QTest::newRow("0.000: 0.0005") << 5.f << 10000 << 3 << "0.001";
    QTest::newRow("0.000: 1.0015") << 10015.f << 10000 << 3 << "1.002";
    QTest::newRow("0.000: -0.0005") << -5.f << 10000 << 3 << "-0.001";
    QTest::newRow("0.000: just under half") << 4.f << 10000 << 3 << "0.000";
    QTest::newRow("largest 32-bit count") << 4294967295.f << 10000 << 1 << "429496.7";
}

void DisplayRulesTest::halfwayValuesRoundAwayFromZero() {
    QFETCH(float, count);
    QFETCH(int, divisor);
    QFETCH(int, decimals);
    QFETCH(QString, shown);
    QCOMPARE(DisplayRules::scaled(count, divisor, decimals, QLocale::c()), shown);
}

// Every kilo power count that lies half-way (10500, 11500, ... 2000500) shows the step above it.
void DisplayRulesTest::everyHalfwayKiloPowerRoundsUp() {
    QStringList wrong;
    // count / 10000 is k/10 + 0.05, which must round up to (k+1)/10. For k = 10, 10500 gives "1.1
    // kW"; for k = 2000, 2000500 gives "200.1 kW". All these counts are below 2^24, so each
    // converts to float exactly.
    for (int k = 10; k <= 2000; ++k) {
        const int count = 1000 * k + 500; // k/10 + 0.05 kilo-units
        const QString expected = QString::number((k + 1) / 10) + QLatin1Char('.') +
                                 QString::number((k + 1) % 10) + QStringLiteral(" kW");
        const QString shown = DisplayRules::activePower(float(count), QLocale::c());
        if (shown != expected)
            wrong << QStringLiteral("%1: %2").arg(count).arg(shown);
    }
    // Lists at most the first ten failures.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 10).join(QStringLiteral(", "))));
}

QTEST_APPLESS_MAIN(DisplayRulesTest)
#include "tst_DisplayRules.moc"
