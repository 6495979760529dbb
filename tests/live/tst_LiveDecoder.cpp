/*
 * Checks DecodeLiveFrame byte by byte against frames built in memory, with no serial port.
 * FrameBuilder starts from a zeroed LiveFrameBytes buffer that carries the three marks. The Field
 * tables give each counted value's offset and encoding, grouped by the mode block that carries it.
 * Tests fill fields with distinctValue numbers, set the mode byte at 138, decode, and read each
 * result back through the Field's member pointer. readingWithSentinels preloads recognisable
 * values, so a test can tell which fields a decode wrote and which it left alone, including when
 * the frame is refused or short.
 */
#include "LiveDecoder.h"

#include <QHash>
#include <QTest>

namespace {

enum class Enc { U16, U32le, U32be };

// A well-formed live answer: the three marks in place, everything else zero until set.
class FrameBuilder {
public:
    // The buffer is LiveFrameBytes long, 141 as the frame-check rows show: 141 bytes are accepted
    // and 140 are Short. The marks sit at bytes 0, 139 and 140, and the decoder needs all three
    // before it accepts a frame.
    FrameBuilder() : bytes_(LiveFrameBytes, '\0') {
        bytes_[0] = char(0x45);
        bytes_[139] = char(0x55);
        bytes_[140] = char(0xAA);
    }
    // Writes value at offset at in the chosen byte order and drops bits above the width. For
    // example, put(4, U16, 0x0898) stores 08 98 at bytes 4 and 5, which decodes as V1 = 2200, and
    // put(16, U32le, 10000) stores 10 27 00 00.
    FrameBuilder& put(int at, Enc enc, quint32 value) {
        switch (enc) {
        case Enc::U16:
            set(at, value >> 8);
            set(at + 1, value);
            break;
        case Enc::U32le:
            for (int i = 0; i < 4; ++i)
                set(at + i, value >> (8 * i));
            break;
        case Enc::U32be:
            for (int i = 0; i < 4; ++i)
                set(at + i, value >> (8 * (3 - i)));
            break;
        }
        return *this;
    }
    // "16=10270000 34=01": hex bytes written from the given index on.
    FrameBuilder& patch(const QString& patches) {
        // Each item must be index=hex. fromHex turns "10270000" into four bytes placed at 16..19.
        // Items apply left to right, so a later item overwrites an earlier one at the same place.
        for (const QString& item : patches.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const auto parts = item.split(QLatin1Char('='));
            const QByteArray hex = QByteArray::fromHex(parts.at(1).toLatin1());
            for (int i = 0; i < hex.size(); ++i)
                bytes_[parts.at(0).toInt() + i] = hex.at(i);
        }
        return *this;
    }
    // Keeps only the low eight bits, so put() can pass a shifted whole value. The returned
    // reference lets calls chain, as in set(120, 1).set(138, ...).
    FrameBuilder& set(int at, quint32 byte) {
        bytes_[at] = char(byte & 0xFF);
        return *this;
    }
    QByteArray bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// One counted value of LiveReading: its name for row labels and lookup, the float member it
// decodes into, its offset and its encoding.
struct Field {
    const char* name;
    // A pointer to member lets one loop read or write any of the float fields through
    // reading.*member.
    float LiveReading::*member;
    int at;
    Enc enc;
};

// Stringizes the member name, so one token gives both the row label and the member pointer and the
// two cannot drift apart.
#define F(name, at, enc)                                                                           \
    { #name, &LiveReading::name, at, Enc::enc }
// Every counted field with its place on the wire, grouped by the mode that carries it.
const Field normalFields[] = {
    F(V1, 4, U16),      F(I1, 6, U16),       F(V2, 8, U16),      F(I2, 10, U16),
    F(V3, 12, U16),     F(I3, 14, U16),      F(KW1, 16, U32le),  F(KVAR1, 20, U32le),
    F(KVA1, 24, U32le), F(PF1, 28, U16),     F(Hz1, 30, U16),    F(Theta1, 32, U16),
    F(KW2, 35, U32le),  F(KVAR2, 39, U32le), F(KVA2, 43, U32le), F(PF2, 47, U16),
    F(Hz2, 49, U16),    F(Theta2, 51, U16),  F(KW3, 54, U32le),  F(KVAR3, 58, U32le),
    F(KVA3, 62, U32le), F(PF3, 66, U16),     F(Hz3, 68, U16),    F(Theta3, 70, U16),
    F(TKW, 73, U32le),  F(TKVAR, 77, U32le), F(TKVA, 81, U32le), F(TPF, 85, U16),
    F(Hz, 87, U16),     F(TTheta, 89, U16),  F(I4, 92, U16),
};
// The harmonic, energy and both THD tables all start at offset 96. The mode bits at 138 decide
// which of them the decoder reads from those bytes.
const Field harmonicFields[] = {
    F(HarmV1, 96, U16),   F(HarmVPct1, 98, U16),  F(HarmI1, 100, U16),  F(HarmIPct1, 102, U16),
    F(HarmV2, 104, U16),  F(HarmVPct2, 106, U16), F(HarmI2, 108, U16),  F(HarmIPct2, 110, U16),
    F(HarmV3, 112, U16),  F(HarmVPct3, 114, U16), F(HarmI3, 116, U16),  F(HarmIPct3, 118, U16),
    F(HarmP, 120, U32le), F(HarmQ, 124, U32le),   F(HarmS, 128, U32le), F(HarmPF, 132, U32le),
};
// Energy values are four bytes high byte first, unlike the low-byte-first four-byte counts of the
// normal block. EnergyPF ends at 109, and the start and stop times follow from byte 110.
const Field energyFields[] = {
    F(EnergyP, 96, U32be),
    F(EnergyQ, 100, U32be),
    F(EnergyS, 104, U32be),
    F(EnergyPF, 108, U16),
};
// The two THD tables cover the same 24 bytes, 96..119. Byte 120 decides whether those values land
// under the voltage names or the current names.
const Field thdVoltageFields[] = {
    F(ThdrU1, 96, U32be),  F(ThdrU2, 100, U32be), F(ThdrU3, 104, U32be),
    F(ThdfU1, 108, U32be), F(ThdfU2, 112, U32be), F(ThdfU3, 116, U32be),
};
const Field thdCurrentFields[] = {
    F(ThdrI1, 96, U32be),  F(ThdrI2, 100, U32be), F(ThdrI3, 104, U32be),
    F(ThdfI1, 108, U32be), F(ThdfI2, 112, U32be), F(ThdfI3, 116, U32be),
};
#undef F

// Searches one table by name and returns a pointer into the static array, or nullptr when the name
// is absent.
template <std::size_t N> const Field* find(const Field (&fields)[N], const QString& name) {
    for (const Field& f : fields)
        if (name == QLatin1String(f.name))
            return &f;
    return nullptr;
}

// Searches the five tables in order and returns the first hit. An unknown name ends the run
// through qFatal, so a misspelt data row cannot pass silently.
const Field& fieldNamed(const QString& name) {
    for (const Field* f :
         {find(normalFields, name), find(harmonicFields, name), find(energyFields, name),
          find(thdVoltageFields, name), find(thdCurrentFields, name)})
        if (f)
            return *f;
    qFatal("no field %s", qPrintable(name));
}

// A value that differs from field to field and fills every byte of its width, so a decode from
// the wrong place or with the wrong byte order cannot come out right.
template <std::size_t N> quint32 distinctValue(const Field (&fields)[N], const Field& field) {
    // Gives the field's position in its own table by pointer subtraction, so field must be an
    // element of fields.
    const quint32 index = quint32(&field - fields);
    // Every byte steps up by one per index. In normalFields, V1 (index 0) gets 0x0102, I1 gets
    // 0x0203, and KW1 (index 6) gets 0x01020304 + 6 * 0x01010101 = 0x0708090A. No byte is zero and
    // the bytes within one value differ, so a shifted or swapped read yields another number.
    return field.enc == Enc::U16 ? 0x0102 + index * 0x0101 : 0x01020304 + index * 0x01010101;
}

// Builds one accepted frame that holds every field of a table at its distinct value, with the
// given mode bits at 138. All rows of that table share this frame.
template <std::size_t N> QByteArray frameWithAll(const Field (&fields)[N], int modeBits) {
    FrameBuilder frame;
    for (const Field& f : fields)
        frame.put(f.at, f.enc, distinctValue(fields, f));
    frame.set(138, quint32(modeBits));
    return frame.bytes();
}

// Puts -7 in every counted field, 9 in WireType and "old" in both energy texts. After a decode,
// any field still holding these values was not written.
LiveReading readingWithSentinels() {
    LiveReading r;
    for (const auto& f : normalFields)
        r.*f.member = -7;
    for (const auto& f : harmonicFields)
        r.*f.member = -7;
    for (const auto& f : energyFields)
        r.*f.member = -7;
    for (const auto& f : thdVoltageFields)
        r.*f.member = -7;
    for (const auto& f : thdCurrentFields)
        r.*f.member = -7;
    r.WireType = 9;
    r.EnergyStartText = r.EnergyStopText = QStringLiteral("old");
    return r;
}

} // namespace

// Lets LiveDecode serve as a QTest data column and be compared by QCOMPARE.
Q_DECLARE_METATYPE(LiveDecode)

class LiveDecoderTest : public QObject {
    Q_OBJECT
private slots:
    void everyFieldIsReadFromItsPlace_data();
    void everyFieldIsReadFromItsPlace();
    void bytePatternsDecodeToCounts_data();
    void bytePatternsDecodeToCounts();
    void signBitsNegateTheirOwnField_data();
    void signBitsNegateTheirOwnField();
    void modeBitsChooseTheBlock_data();
    void modeBitsChooseTheBlock();
    void thdQuantityZeroesTheOtherSix_data();
    void thdQuantityZeroesTheOtherSix();
    void energyTimesBecomeTexts_data();
    void energyTimesBecomeTexts();
    void frameCheckNeedsLengthAndAllThreeMarks_data();
    void frameCheckNeedsLengthAndAllThreeMarks();
    void headerBytesAreStoredAsTheyCome();
};

void LiveDecoderTest::everyFieldIsReadFromItsPlace_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<quint32>("expected");
    // Each field of the normal, harmonic and energy tables becomes a row that shares its table's
    // frame; mode bits 0x10 and 0x40 select the harmonic and energy blocks. The THD tables are
    // checked in thdQuantityZeroesTheOtherSix, because which names they fill depends on byte 120.
    const auto add = [](const auto& fields, int modeBits) {
        const QByteArray frame = frameWithAll(fields, modeBits);
        for (const Field& f : fields)
            QTest::newRow(f.name) << QString::fromLatin1(f.name) << frame
                                  << distinctValue(fields, f);
    };
    add(normalFields, 0x00);
    add(harmonicFields, 0x10);
    add(energyFields, 0x40);
}

void LiveDecoderTest::everyFieldIsReadFromItsPlace() {
    QFETCH(QString, name);
    QFETCH(QByteArray, frame);
    QFETCH(quint32, expected);
    LiveReading reading;
    QCOMPARE(DecodeLiveFrame(frame, reading), LiveDecode::Accepted);
    // fieldNamed looks up the member pointer by the row's name, so each row compares exactly the
    // field it is named after.
    QCOMPARE(reading.*fieldNamed(name).member, float(expected));
}

void LiveDecoderTest::bytePatternsDecodeToCounts_data() {
    QTest::addColumn<QString>("patch");
    QTest::addColumn<QString>("name");
    QTest::addColumn<float>("expected");
    // 08 98 read high byte first is 0x0898 = 2200.
    QTest::newRow("V1 08 98") << "4=0898"
                              << "V1" << 2200.0f;
    // 10 27 00 00 read low byte first is 10000, and bit 0 of sign byte 34 negates KW1.
    QTest::newRow("KW1 10 27 00 00, sign") << "16=10270000 34=01"
                                           << "KW1" << -10000.0f;
    // The top bit of a four-byte count is magnitude, not sign: 0x80000000 reads as 2^31, and only
    // the sign byte makes a value negative.
    QTest::newRow("KW1 of 2^31") << "16=00000080"
                                 << "KW1" << 2147483648.0f;
    QTest::newRow("KW1 of 2^31, sign") << "16=00000080 34=01"
                                       << "KW1" << -2147483648.0f;
    // All ones gives 4294967295, the largest four-byte count, and it stays positive.
    QTest::newRow("TKVA all ones") << "81=ffffffff"
                                   << "TKVA" << float(4294967295u);
    // Two-byte counts are unsigned too, so 0x8000 stays 32768.
    QTest::newRow("Theta2 32768") << "51=8000"
                                  << "Theta2" << 32768.0f;
    // Bit 3 of phase 2's sign byte 53 belongs to Theta2, so 0xFFFF becomes -65535.
    QTest::newRow("Theta2 65535, sign") << "51=ffff 53=08"
                                        << "Theta2" << -65535.0f;
    QTest::newRow("TTheta 32769") << "89=8001"
                                  << "TTheta" << 32769.0f;
    // 138=10 switches to the harmonic block, where HarmPF is four bytes read low byte first.
    QTest::newRow("HarmPF 2^31") << "132=00000080 138=10"
                                 << "HarmPF" << 2147483648.0f;
    // The energy block reads high byte first, so 80 00 00 00 is 2^31.
    QTest::newRow("EnergyP 2^31 big-endian") << "96=80000000 138=40"
                                             << "EnergyP" << 2147483648.0f;
    // 138=02 selects THD and 120=01 puts the six values under the voltage names. 00 00 01 02 read
    // high byte first is 258.
    QTest::newRow("ThdrU1 big-endian") << "96=00000102 120=01 138=02"
                                       << "ThdrU1" << 258.0f;
}

void LiveDecoderTest::bytePatternsDecodeToCounts() {
    QFETCH(QString, patch);
    QFETCH(QString, name);
    QFETCH(float, expected);
    LiveReading reading;
    // Each row starts from an otherwise zero frame, so only the patched bytes and the marks shape
    // the result.
    QCOMPARE(DecodeLiveFrame(FrameBuilder().patch(patch).bytes(), reading), LiveDecode::Accepted);
    QCOMPARE(reading.*fieldNamed(name).member, expected);
}

void LiveDecoderTest::signBitsNegateTheirOwnField_data() {
    QTest::addColumn<int>("signByte");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QStringList>("negative");
    // For each group, the byte holding its sign bits and the four fields those bits negate, bit 0
    // first.
    const struct {
        int signByte;
        const char* prefix;
        QStringList names; // bit 0..3
    } phases[] = {
        {34, "phase 1", {"KW1", "KVAR1", "PF1", "Theta1"}},
        {53, "phase 2", {"KW2", "KVAR2", "PF2", "Theta2"}},
        {72, "phase 3", {"KW3", "KVAR3", "PF3", "Theta3"}},
        {91, "totals", {"TKW", "TKVAR", "TPF", "TTheta"}},
    };
    for (const auto& p : phases) {
        for (int bit = 0; bit < 4; ++bit)
            QTest::addRow("%s bit %d", p.prefix, bit)
                << p.signByte << (1 << bit) << QStringList{p.names.at(bit)};
        // 0x0F negates all four fields. 0xF0 sets only the upper four bits, which negate nothing.
        QTest::addRow("%s all four", p.prefix) << p.signByte << 0x0F << p.names;
        QTest::addRow("%s upper bits ignored", p.prefix) << p.signByte << 0xF0 << QStringList{};
    }
}

void LiveDecoderTest::signBitsNegateTheirOwnField() {
    QFETCH(int, signByte);
    QFETCH(int, bits);
    QFETCH(QStringList, negative);
    QByteArray frame = frameWithAll(normalFields, 0);
    // Sign bytes 34, 53, 72 and 91 sit in the gaps between fields, so writing them changes no
    // value. Since every field holds a distinct positive number, a bit that negated the wrong
    // field would show up on that other field.
    frame[signByte] = char(bits);
    LiveReading reading;
    QCOMPARE(DecodeLiveFrame(frame, reading), LiveDecode::Accepted);
    for (const Field& f : normalFields) {
        const float magnitude = float(distinctValue(normalFields, f));
        const bool isNegative = negative.contains(QLatin1String(f.name));
        QVERIFY2(reading.*f.member == (isNegative ? -magnitude : magnitude), f.name);
    }
}

void LiveDecoderTest::modeBitsChooseTheBlock_data() {
    QTest::addColumn<int>("modeBits");
    QTest::addColumn<QString>("flags"); // M T H E for MaxHold, ThdMode, HarmonicMode, EnergyMode
    QTest::addColumn<QString>("block");
    QTest::newRow("none") << 0x00 << "----"
                          << "none";
    QTest::newRow("MAX only") << 0x01 << "M---"
                              << "none";
    QTest::newRow("THD") << 0x02 << "-T--"
                         << "thd";
    QTest::newRow("harmonic") << 0x10 << "--H-"
                              << "harmonic";
    QTest::newRow("energy") << 0x40 << "---E"
                            << "energy";
    // Harmonic wins over THD and energy, and THD wins over energy. The flags still report every
    // bit that was set.
    QTest::newRow("harmonic before THD") << 0x12 << "-TH-"
                                         << "harmonic";
    QTest::newRow("harmonic before energy") << 0x50 << "--HE"
                                            << "harmonic";
    QTest::newRow("THD before energy") << 0x42 << "-T-E"
                                       << "thd";
    QTest::newRow("all four") << 0x53 << "MTHE"
                              << "harmonic";
    // 0xAC sets bits 2, 3, 5 and 7, none of which is a flag. 0xEC is 0xAC plus 0x40, so energy is
    // still chosen.
    QTest::newRow("ignored bits only") << 0xAC << "----"
                                       << "none";
    QTest::newRow("ignored bits with energy") << 0xEC << "---E"
                                              << "energy";
}

void LiveDecoderTest::modeBitsChooseTheBlock() {
    QFETCH(int, modeBits);
    QFETCH(QString, flags);
    QFETCH(QString, block);
    // Every byte of the mode block is non-zero, so whichever block is decoded changes.
    FrameBuilder frame;
    for (int i = 96; i <= 137; ++i)
        frame.set(i, 0x11);
    // Byte 120 is the THD quantity, and 1 puts the values under the voltage names while the
    // current six are zeroed. So in THD mode both ThdrU1 and ThdrI1 move off the -7 sentinel.
    frame.set(120, 1).set(138, quint32(modeBits));
    LiveReading reading = readingWithSentinels();
    QCOMPARE(DecodeLiveFrame(frame.bytes(), reading), LiveDecode::Accepted);

    QCOMPARE(reading.MaxHold, flags.at(0) == QLatin1Char('M'));
    QCOMPARE(reading.ThdMode, flags.at(1) == QLatin1Char('T'));
    QCOMPARE(reading.HarmonicMode, flags.at(2) == QLatin1Char('H'));
    QCOMPARE(reading.EnergyMode, flags.at(3) == QLatin1Char('E'));
    // Each check asks whether that block's sentinel was overwritten, so together they show that
    // only the chosen block, or none, was decoded.
    QCOMPARE(reading.HarmV1 != -7, block == QLatin1String("harmonic"));
    QCOMPARE(reading.ThdrU1 != -7, block == QLatin1String("thd"));
    QCOMPARE(reading.ThdrI1 != -7, block == QLatin1String("thd"));
    QCOMPARE(reading.EnergyP != -7, block == QLatin1String("energy"));
    QCOMPARE(reading.EnergyStartText != QLatin1String("old"), block == QLatin1String("energy"));
}

void LiveDecoderTest::thdQuantityZeroesTheOtherSix_data() {
    QTest::addColumn<int>("quantity");
    QTest::addColumn<bool>("voltages");
    // Only 1 means voltages; 0, 2 and 255 all mean currents.
    QTest::newRow("1 voltages") << 1 << true;
    QTest::newRow("0 currents") << 0 << false;
    QTest::newRow("2 currents") << 2 << false;
    QTest::newRow("255 currents") << 255 << false;
}

void LiveDecoderTest::thdQuantityZeroesTheOtherSix() {
    QFETCH(int, quantity);
    QFETCH(bool, voltages);
    // The frame is in THD mode with values written under the voltage names. Byte 120 is then
    // overwritten with the quantity under test.
    QByteArray frame = frameWithAll(thdVoltageFields, 0x02);
    frame[120] = char(quantity);
    LiveReading reading = readingWithSentinels();
    QCOMPARE(DecodeLiveFrame(frame, reading), LiveDecode::Accepted);
    // Both tables use the same offsets, so shown[i] and zeroed[i] refer to the same four bytes.
    const auto& shown = voltages ? thdVoltageFields : thdCurrentFields;
    const auto& zeroed = voltages ? thdCurrentFields : thdVoltageFields;
    for (std::size_t i = 0; i < std::size(shown); ++i) {
        // The chosen six are read from the same bytes whichever quantity they are.
        const float value = float(distinctValue(thdVoltageFields, thdVoltageFields[i]));
        QVERIFY2(reading.*shown[i].member == value, shown[i].name);
        QVERIFY2(reading.*zeroed[i].member == 0.0f, zeroed[i].name);
    }
}

void LiveDecoderTest::energyTimesBecomeTexts_data() {
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("stop");
    QTest::addColumn<QString>("startText");
    QTest::addColumn<QString>("stopText");
    // Each of the six bytes prints as its two hex digits, with the year after a fixed "20". So 16
    // 05 24 15 30 52 becomes year 2016, month 05, day 24 and time 15:30:52.
    QTest::newRow("afternoon") << QByteArray::fromHex("160524153052")
                               << QByteArray::fromHex("160525080000")
                               << "StartTime : 2016\\05\\24  15:30:52"
                               << "StopTime : 2016\\05\\25  08:00:00";
    QTest::newRow("small digits padded")
        << QByteArray::fromHex("160102030405") << QByteArray::fromHex("090101000000")
        << "StartTime : 2016\\01\\02  03:04:05"
        << "StopTime : 2009\\01\\01  00:00:00";
    // Bytes are not checked as BCD: 1a prints as 1A and ff as FF.
    QTest::newRow("non-BCD shows its hex digits")
        << QByteArray::fromHex("1a0c1f00ff00") << QByteArray::fromHex("000000000000")
        << "StartTime : 201A\\0C\\1F  00:FF:00"
        << "StopTime : 2000\\00\\00  00:00:00";
}

void LiveDecoderTest::energyTimesBecomeTexts() {
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, stop);
    QFETCH(QString, startText);
    QFETCH(QString, stopText);
    // Energy mode makes the decoder produce the texts. The start time goes in bytes 110..115 and
    // the stop time in 116..121, after EnergyPF.
    QByteArray frame = FrameBuilder().set(138, 0x40).bytes();
    frame.replace(110, 6, start).replace(116, 6, stop);
    LiveReading reading;
    QCOMPARE(DecodeLiveFrame(frame, reading), LiveDecode::Accepted);
    QCOMPARE(reading.EnergyStartText, startText);
    QCOMPARE(reading.EnergyStopText, stopText);
}

void LiveDecoderTest::frameCheckNeedsLengthAndAllThreeMarks_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("marks"); // bytes 0, 139, 140 as hex
    QTest::addColumn<LiveDecode>("result");
    QTest::newRow("all marks") << 141 << "4555aa" << LiveDecode::Accepted;
    QTest::newRow("E at 0 wrong") << 141 << "0055aa" << LiveDecode::Refused;
    QTest::newRow("55 at 139 wrong") << 141 << "4500aa" << LiveDecode::Refused;
    QTest::newRow("AA at 140 wrong") << 141 << "455500" << LiveDecode::Refused;
    QTest::newRow("only E at 0") << 141 << "450000" << LiveDecode::Refused;
    QTest::newRow("only AA at 140") << 141 << "0000aa" << LiveDecode::Refused;
    QTest::newRow("no mark") << 141 << "000000" << LiveDecode::Refused;
    QTest::newRow("marks swapped") << 141 << "aa4555" << LiveDecode::Refused;
    QTest::newRow("stray bytes after the frame") << 146 << "4555aa" << LiveDecode::Accepted;
    // Cutting the frame to 140 bytes also drops the mark at 140, yet the result is Short, not
    // Refused, so length is checked before the marks.
    QTest::newRow("140 bytes") << 140 << "4555aa" << LiveDecode::Short;
    QTest::newRow("one byte") << 1 << "4555aa" << LiveDecode::Short;
    QTest::newRow("nothing") << 0 << "4555aa" << LiveDecode::Short;
}

void LiveDecoderTest::frameCheckNeedsLengthAndAllThreeMarks() {
    QFETCH(int, size);
    QFETCH(QString, marks);
    QFETCH(LiveDecode, result);
    const QByteArray m = QByteArray::fromHex(marks.toLatin1());
    // Byte 1=02, V1 = 2200 and energy mode give an accepted frame three things to check.
    QByteArray answer = FrameBuilder().patch(QStringLiteral("1=02 4=0898 138=40")).bytes();
    answer[0] = m[0];
    answer[139] = m[1];
    answer[140] = m[2];
    // leftJustified with truncation either cuts the frame to size or pads it with 0x33. This gives
    // the short rows and the five stray bytes of the 146-byte row.
    answer = answer.leftJustified(size, char(0x33), true);

    LiveReading reading = readingWithSentinels();
    QCOMPARE(DecodeLiveFrame(answer, reading), result);
    if (result == LiveDecode::Accepted) {
        QCOMPARE(int(reading.WireType), 2);
        QCOMPARE(reading.V1, 2200.0f);
        QVERIFY(reading.EnergyMode);
    } else {
        QCOMPARE(int(reading.WireType), 9);
        QCOMPARE(reading.V1, -7.0f);
        QVERIFY(!reading.EnergyMode);
        QCOMPARE(reading.EnergyStartText, QStringLiteral("old"));
    }
}

// Header bytes 1, 2 and 3 and bytes 94 and 95 are copied as plain unsigned bytes: 0xFE stays 254
// and 0x3F becomes 63.
void LiveDecoderTest::headerBytesAreStoredAsTheyCome() {
    const QByteArray frame =
        FrameBuilder().patch(QStringLiteral("1=07 2=fe 3=03 94=3f 95=02")).bytes();
    LiveReading reading;
    QCOMPARE(DecodeLiveFrame(frame, reading), LiveDecode::Accepted);
    QCOMPARE(int(reading.WireType), 7);
    QCOMPARE(int(reading.AuxItem), 0xFE);
    QCOMPARE(int(reading.ViewPhase), 3);
    QCOMPARE(int(reading.HarmonicOrder), 63);
    QCOMPARE(int(reading.HarmonicPhase), 2);
}

// Runs without an application object, since decoding here needs no event loop.
QTEST_APPLESS_MAIN(LiveDecoderTest)
#include "tst_LiveDecoder.moc"
