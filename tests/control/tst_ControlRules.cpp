/*
 * Checks the clock conversions in MeterClockText and the layout of the key table, without a meter
 * or a window. Local times go to BCD fields, text of digit pairs goes to BCD, and a decimal
 * MeterClock goes to its display text; fields flattens a MeterClock so that one whole clock
 * compares in a single QCOMPARE. The key-table tests require each name and each command-line word
 * to be unique. They also require each pressable key to own one bit of the 24-bit key mask,
 * exactly one exit-max entry, the power key to be the only one that cannot be pressed, and every
 * button to lie inside the panel.
 */
#include "KeyTable.h"
#include "MeterClockText.h"

#include <QSet>
#include <QTest>

class ControlRules : public QObject {
    Q_OBJECT
private slots:
    void setCommandCarriesTheLocalTimeAsBcd_data();
    void setCommandCarriesTheLocalTimeAsBcd();
    void digitPairsAreReadWhateverTheSeparators_data();
    void digitPairsAreReadWhateverTheSeparators();
    void meterClockIsShownWithTwoDigitFields_data();
    void meterClockIsShownWithTwoDigitFields();
    void pcClockIsShownWithFourDigitYearAndTwentyFourHours();
    void everyKeyIsOneBitOfItsOwn();
    void keysFitInsideThePanel();
};

using Bcd = std::array<int, 6>;

static Bcd fields(const MeterClock& c) {
    return {c.ClockYear, c.ClockMonth, c.ClockDay, c.ClockHour, c.ClockMinute, c.ClockSecond};
}

void ControlRules::setCommandCarriesTheLocalTimeAsBcd_data() {
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<Bcd>("bcd");
    // Each decimal pair is carried as two BCD nibbles, and only the last two digits of the year
    // are kept. For example, 52 seconds becomes 0x52 (82 as an integer).
    QTest::newRow("afternoon") << QDateTime(QDate(2016, 5, 24), QTime(15, 30, 52))
                               << Bcd{0x16, 0x05, 0x24, 0x15, 0x30, 0x52};
    // A year ending in 00 gives 0x00, with no carry into the century.
    QTest::newRow("midnight of a new century")
        << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)) << Bcd{0x00, 0x01, 0x01, 0x00, 0x00, 0x00};
    QTest::newRow("last second of a year") << QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59))
                                           << Bcd{0x99, 0x12, 0x31, 0x23, 0x59, 0x59};
    // Hour 8 stays 0x08, so the time is on a 24-hour clock.
    QTest::newRow("morning stays on the 24-hour clock")
        << QDateTime(QDate(2031, 7, 9), QTime(8, 5, 7)) << Bcd{0x31, 0x07, 0x09, 0x08, 0x05, 0x07};
}

void ControlRules::setCommandCarriesTheLocalTimeAsBcd() {
    QFETCH(QDateTime, local);
    QFETCH(Bcd, bcd);
    QCOMPARE(fields(MeterClockText::bcdFromLocal(local)), bcd);
    // The text is 17 characters long: three pairs, one space and three more pairs with their
    // separators.
    QCOMPARE(MeterClockText::localText(local).size(), 17);
}

void ControlRules::digitPairsAreReadWhateverTheSeparators_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<Bcd>("bcd");
    // Only the digit positions are read, so the separators may be any characters.
    QTest::newRow("slashes and colons")
        << "16/05/24 15:30:52" << true << Bcd{0x16, 0x05, 0x24, 0x15, 0x30, 0x52};
    QTest::newRow("dashes and dots")
        << "16-05-24 15.30.52" << true << Bcd{0x16, 0x05, 0x24, 0x15, 0x30, 0x52};
    // Any length other than 17 is refused, whether the text is one character short or one too
    // long.
    QTest::newRow("one character short") << "16/05/24 15:30:5" << false << Bcd{};
    QTest::newRow("one character long") << "16/05/24 15:30:521" << false << Bcd{};
    // A letter O in place of a zero is refused.
    QTest::newRow("letter in a pair") << "16/O5/24 15:30:52" << false << Bcd{};
    // A character that Unicode counts as a digit is still refused; only the ASCII digits 0 to 9
    // are accepted.
    QTest::newRow("non-ASCII digit")
        << QString::fromUtf8("16/05/24 15:30:5\xD9\xA2") << false << Bcd{};
}

void ControlRules::digitPairsAreReadWhateverTheSeparators() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(Bcd, bcd);
    const auto clock = MeterClockText::bcdFromText(text);
    QCOMPARE(clock.has_value(), accepted);
    if (accepted)
        QCOMPARE(fields(*clock), bcd);
}

void ControlRules::meterClockIsShownWithTwoDigitFields_data() {
    QTest::addColumn<Bcd>("decimal");
    QTest::addColumn<QString>("shown");
    QTest::newRow("read from the meter") << Bcd{16, 5, 24, 15, 30, 52} << "16/05/24 15:30:52";
    // A clock that was never read is shown as zeros, not as an empty string.
    QTest::newRow("never read") << Bcd{0, 0, 0, 0, 0, 0} << "00/00/00 00:00:00";
    // A year of 123 keeps all three digits, making the text 18 characters; no field is cut down to
    // two.
    QTest::newRow("wider than two digits stays whole")
        << Bcd{123, 12, 31, 23, 59, 59} << "123/12/31 23:59:59";
}

void ControlRules::meterClockIsShownWithTwoDigitFields() {
    QFETCH(Bcd, decimal);
    QFETCH(QString, shown);
    MeterClock clock;
    clock.ClockYear = std::int16_t(decimal[0]);
    clock.ClockMonth = std::uint8_t(decimal[1]);
    clock.ClockDay = std::uint8_t(decimal[2]);
    clock.ClockHour = std::uint8_t(decimal[3]);
    clock.ClockMinute = std::uint8_t(decimal[4]);
    clock.ClockSecond = std::uint8_t(decimal[5]);
    QCOMPARE(MeterClockText::meterDisplay(clock), shown);
}

void ControlRules::pcClockIsShownWithFourDigitYearAndTwentyFourHours() {
    // Unlike the meter display, the PC display gives the full year and pads every field to two
    // digits.
    QCOMPARE(MeterClockText::pcDisplay(QDateTime(QDate(2016, 5, 24), QTime(15, 30, 52))),
             QStringLiteral("2016/05/24 15:30:52"));
    QCOMPARE(MeterClockText::pcDisplay(QDateTime(QDate(2003, 1, 2), QTime(3, 4, 5))),
             QStringLiteral("2003/01/02 03:04:05"));
}

void ControlRules::everyKeyIsOneBitOfItsOwn() {
    // A slip in the table would make two buttons press the same meter key, or a button press
    // several keys at once.
    QSet<QString> names;
    QSet<QString> words;
    // Each pressable key's bit is added here, and the check before adding it catches any key
    // sharing a bit with an earlier one.
    std::uint32_t seen = 0;
    int exitMax = 0;
    for (const KeyButton& key : KeyTable::buttons()) {
        QVERIFY2(!names.contains(QLatin1String(key.name)), key.name);
        names.insert(QLatin1String(key.name));
        // The command line finds every key by its word, in any case, and no two by the same.
        const QString word = QString::fromLatin1(key.word);
        QVERIFY2(!word.isEmpty() && !words.contains(word), key.name);
        words.insert(word);
        // Looking up the upper-case word must return this very entry, so the search ignores case
        // and finds no other key first.
        QCOMPARE(KeyTable::findWord(word.toUpper()), &key);
        QVERIFY2(key.mask <= 0xFFFFFF, key.name);
        // PowerBtn is the only entry that may be unpressable.
        if (!key.pressable) {
            QCOMPARE(QLatin1String(key.name), QLatin1String("PowerBtn"));
            continue;
        }
        // The exit-max entry sends no key bit; exactly one such entry is allowed.
        if (key.leaveMax) {
            QCOMPARE(key.mask, 0u);
            ++exitMax;
            continue;
        }
        QCOMPARE(key.leaveMax, std::uint8_t(0));
        // The expression mask & (mask - 1) clears the lowest set bit, so it is zero only for a
        // single bit. For example, 0x10 & 0x0F = 0, but 0x30 & 0x2F = 0x20.
        QVERIFY2(key.mask != 0 && (key.mask & (key.mask - 1)) == 0, key.name);
        QVERIFY2((seen & key.mask) == 0, key.name);
        seen |= key.mask;
    }
    QCOMPARE(exitMax, 1);
    // Since no bit is shared, covering all 24 bits means there are exactly 24 single-bit keys.
    QCOMPARE(seen, 0xFFFFFFu); // all 24 meter keys can be pressed
}

void ControlRules::keysFitInsideThePanel() {
    for (const KeyButton& key : KeyTable::buttons()) {
        QVERIFY2(key.left >= 0 && key.top >= 0, key.name);
        // Positions and sizes are in twips, as are the panel bounds they are checked against.
        QVERIFY2(key.left + key.width <= KeyTable::PanelWidthTwips, key.name);
        QVERIFY2(key.top + key.height <= KeyTable::PanelHeightTwips, key.name);
    }
}

QTEST_GUILESS_MAIN(ControlRules)
#include "tst_ControlRules.moc"
