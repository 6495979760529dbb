/*
 * Checks the exact eight bytes each Frames builder puts on the wire, and how DecodeClockAnswer
 * fills a MeterClock from an answer. Frame rows compare spaced hex, so a mismatch reads byte by
 * byte. Clock rows start from a clock with every field set to 77, so fields the decoder leaves
 * alone stay visible. Answers longer or shorter than seven bytes change nothing, and a byte that
 * is not BCD stops the decode at that field.
 */
#include "MeterCommands.h"

#include <QTest>

// Lets CommandFrame serve as a QTest data column type.
Q_DECLARE_METATYPE(CommandFrame)

namespace {

// Stores the numbers as given, with no BCD conversion; rows pass hex such as 0x16 to get BCD
// fields.
MeterClock clockOf(int year, int month, int day, int hour, int minute, int second) {
    MeterClock c;
    c.ClockYear = std::int16_t(year);
    c.ClockMonth = std::uint8_t(month);
    c.ClockDay = std::uint8_t(day);
    c.ClockHour = std::uint8_t(hour);
    c.ClockMinute = std::uint8_t(minute);
    c.ClockSecond = std::uint8_t(second);
    return c;
}

// Widens the fields to ints in year-to-second order, so a failed comparison shows which field
// differs.
QList<int> fieldsOf(const MeterClock& c) {
    return {c.ClockYear, c.ClockMonth, c.ClockDay, c.ClockHour, c.ClockMinute, c.ClockSecond};
}

} // namespace

class MeterCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void framesCarryTheirBytes_data();
    void framesCarryTheirBytes();
    void clockAnswersFillTheClock_data();
    void clockAnswersFillTheClock();
};

void MeterCommandsTest::framesCarryTheirBytes_data() {
    QTest::addColumn<CommandFrame>("frame");
    QTest::addColumn<QByteArray>("wire");
    const auto row = [](const char* name, CommandFrame frame, const char* hex) {
        QTest::newRow(name) << frame << QByteArray::fromHex(hex);
    };
    // Layout from these rows: 42 00, then the three-byte mask, then the second argument as one
    // byte, then two zero bytes.
    row("HOLD key", Frames::Key(0x000800, 0), "4200000800000000");
    row("MAX key", Frames::Key(0x400000, 0), "4200400000000000");
    row("leave MAX", Frames::Key(0, 1), "4200000000010000");
    row("key mask is big-endian", Frames::Key(0x123456, 0), "4200123456000000");
    row("read clock", Frames::ReadClock(), "4301000000000000");
    // The BCD fields are copied as they stand, so year 0x16 becomes byte 16.
    row("set clock 2016-05-24 15:30:52",
        Frames::SetClock(clockOf(0x16, 0x05, 0x24, 0x15, 0x30, 0x52)), "4302160524153052");
    row("read interval", Frames::ReadInterval(), "4401000000000000");
    row("set interval 1 Min", Frames::SetInterval(3), "4402030000000000");
    row("live request", Frames::Live(), "4501000000000000");
    row("harmonic 5 on U3", Frames::SelectHarmonic(5, 2), "4502050200000000");
    // Order 63 is sent as 3f, so the harmonic order is binary, not BCD.
    row("harmonic 63 on U1", Frames::SelectHarmonic(63, 0), "45023f0000000000");
}

void MeterCommandsTest::framesCarryTheirBytes() {
    QFETCH(CommandFrame, frame);
    QFETCH(QByteArray, wire);
    QCOMPARE(frame.toByteArray().toHex(' '), wire.toHex(' '));
}

void MeterCommandsTest::clockAnswersFillTheClock_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QList<int>>("fields");
    // The same starting value that clockOf(77, …) gives, for rows that must change nothing.
    const QList<int> untouched{77, 77, 77, 77, 77, 77};
    const auto row = [](const char* name, const char* hex, QList<int> fields) {
        QTest::newRow(name) << QByteArray::fromHex(hex) << fields;
    };
    // Byte 0 is skipped and the six BCD bytes become decimals; for example, 0x16 becomes 16.
    row("BCD answer", "43160524153052", {16, 5, 24, 15, 30, 52});
    row("first byte not examined", "00160524153052", {16, 5, 24, 15, 30, 52});
    row("extremes", "43990101000000", {99, 1, 1, 0, 0, 0});
    // Only an answer of exactly seven bytes is decoded.
    row("8 bytes change nothing", "4316052415305200", untouched);
    row("6 bytes change nothing", "431605241530", untouched);
    row("no answer changes nothing", "", untouched);
    // A byte that is not BCD stops the decode; the fields before it keep their new values.
    row("non-BCD day", "4316052a153052", {16, 5, 77, 77, 77, 77});
    // A bad year stops the decode before any field is written.
    row("non-BCD year", "43a00524153052", untouched);
    // The five fields before the bad second byte keep their decoded values.
    row("non-BCD second", "4316052415305f", {16, 5, 24, 15, 30, 77});
}

void MeterCommandsTest::clockAnswersFillTheClock() {
    QFETCH(QByteArray, answer);
    QFETCH(QList<int>, fields);
    MeterClock clock = clockOf(77, 77, 77, 77, 77, 77);
    DecodeClockAnswer(answer, clock);
    QCOMPARE(fieldsOf(clock), fields);
}

QTEST_APPLESS_MAIN(MeterCommandsTest)
#include "tst_MeterCommands.moc"
