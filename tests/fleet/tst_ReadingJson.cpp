/*
 * Tests ReadingJson::build, which turns a LiveReading, or a wiring text with per-quantity counts
 * and an optional overload set, into a JSON byte payload. The helpers countsWith and overloadsOf
 * look labels up in Quantities::all, so test rows can name quantities by label instead of by
 * index. The tests check the exact bytes of a live payload, null and overload handling, agreement
 * with the digits of CsvWriter::liveRow, and text escaping with key order. Every test uses the
 * fixed time At, so each expected "time" text ends in +02:00.
 */
#include "CsvWriter.h"
#include "LiveFields.h"
#include "ReadingJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>
#include <cmath>
#include <limits>

namespace {
const QDateTime At(QDate(2026, 5, 24), QTime(15, 30, 52), QTimeZone(2 * 3600));

// Starts from an all-zero Counts array and sets the slot of each named label. A label that matches
// no quantity is ignored, and a repeated label keeps its last value.
Quantities::Counts countsWith(std::initializer_list<std::pair<const char*, float>> set) {
    Quantities::Counts counts{};
    for (const auto& [label, count] : set)
        for (const Quantity& q : Quantities::all)
            if (QLatin1String(q.label) == QLatin1String(label))
                counts[std::size_t(q.index)] = count;
    return counts;
}

// Uses the same label lookup as countsWith, but sets the matching bit in an Overloads bit set
// instead of storing a count.
ReadingJson::Overloads overloadsOf(std::initializer_list<const char*> labels) {
    ReadingJson::Overloads marked;
    for (const char* label : labels)
        for (const Quantity& q : Quantities::all)
            if (QLatin1String(q.label) == QLatin1String(label))
                marked.set(std::size_t(q.index));
    return marked;
}
} // namespace

class ReadingJsonTest : public QObject {
    Q_OBJECT
private slots:
    void aLiveReadingGivesThePayloadItAlwaysGave();
    void countsBecomeNumbersNullsAndOverloads_data();
    void countsBecomeNumbersNullsAndOverloads();
    void numbersAreTheDigitsOfTheCsvRow();
    void textsAreEscapedAndKeysKeepTheirOrder();
};

void ReadingJsonTest::aLiveReadingGivesThePayloadItAlwaysGave() {
    // A payload as subscribers have been reading it, byte for byte.
    LiveReading r;
    for (float* f : liveFieldsInWallOrder(r))
        *f = 9999;
    // Every field is set to 9999 first, and then these seven are overwritten with -9999. Each
    // quantity keeps its own scaling: 9999 on V1 prints as 999.9, on KW1 as 0.9999, on PF2 as
    // 9.999, and -9999 on Hz as -999.9.
    for (float* f : {&r.KW1, &r.KW2, &r.KW3, &r.KVAR3, &r.PF3, &r.TPF, &r.Hz})
        *f = -9999;
    // Negative zero prints without a minus sign, so PF1 gives 0.000 and Theta gives 0.0.
    r.PF1 = r.TTheta = -0.0f;
    // Wire type 1 is expected to print as "1P3W".
    r.WireType = 1;
    QCOMPARE(
        ReadingJson::build(At, r),
        QByteArray(
            R"({"time":"2026-05-24T15:30:52+02:00","wiring":"1P3W","V1":999.9,"I1":999.9,)"
            R"("KW1":-0.9999,"KVAR1":0.9999,"KVA1":0.9999,"PF1":0.000,"Hz1":999.9,"Theta1":999.9,)"
            R"("V2":999.9,"I2":999.9,"KW2":-0.9999,"KVAR2":0.9999,"KVA2":0.9999,"PF2":9.999,)"
            R"("Hz2":999.9,"Theta2":999.9,"V3":999.9,"I3":999.9,"KW3":-0.9999,"KVAR3":-0.9999,)"
            R"("KVA3":0.9999,"PF3":-9.999,"Hz3":999.9,"Theta3":999.9,"I4":999.9,"TKW":0.9999,)"
            R"("TKVAR":0.9999,"TKVA":0.9999,"PF":-9.999,"Hz":-999.9,"Theta":0.0})"));
}

void ReadingJsonTest::countsBecomeNumbersNullsAndOverloads_data() {
    QTest::addColumn<Quantities::Counts>("counts");
    QTest::addColumn<ReadingJson::Overloads>("overloaded");
    QTest::addColumn<QByteArrayList>("parts"); // texts the payload holds, in this order
    QTest::addColumn<bool>("listed");          // whether it has an "overload" list
    // The number of decimals follows the quantity: 2315 on V1 gives 231.5, -950 on PF1 gives
    // -0.950, and 0 on KW1 gives 0.0000.
    QTest::newRow("plain numbers")
        << countsWith({{"V1", 2315}, {"PF1", -950}, {"KW1", 0}}) << ReadingJson::Overloads()
        << QByteArrayList{R"("V1":231.5,)", R"("KW1":0.0000,)", R"("PF1":-0.950,)"} << false;
    // An overloaded quantity prints null whatever its count. The "overload" list of their labels
    // comes after the last quantity, Theta, and closes the object.
    QTest::newRow("an overload each way")
        << countsWith({{"V1", 2315}, {"PF1", 920}, {"KW1", -5}}) << overloadsOf({"V1", "KW1"})
        << QByteArrayList{R"("V1":null,)", R"("KW1":null,)", R"("PF1":0.920,)",
                          R"("Theta":0.0,"overload":["V1","KW1"]})"}
        << true;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN and infinities print as null but are not added to any overload list. Theta's 12 gives
    // 1.2 and closes the object.
    QTest::newRow("a count that is no number is null, not an overload")
        << countsWith({{"V1", nan}, {"TKW", -inf}, {"Theta", 12}}) << ReadingJson::Overloads()
        << QByteArrayList{R"("V1":null,)", R"("TKW":null,)", R"("Theta":1.2})"} << false;
}

void ReadingJsonTest::countsBecomeNumbersNullsAndOverloads() {
    QFETCH(Quantities::Counts, counts);
    QFETCH(ReadingJson::Overloads, overloaded);
    QFETCH(QByteArrayList, parts);
    QFETCH(bool, listed);
    const QByteArray out = ReadingJson::build(At, QStringLiteral("3P4W"), counts, overloaded);
    QVERIFY(out.startsWith(R"({"time":"2026-05-24T15:30:52+02:00","wiring":"3P4W","V1":)"));
    qsizetype from = 0;
    // Each search starts where the previous part ended, so the parts must appear in the listed
    // order, not just somewhere in the payload.
    for (const QByteArray& part : parts) {
        const qsizetype at = out.indexOf(part, from);
        QVERIFY2(at >= 0, part + " is not in order in " + out);
        from = at + part.size();
    }
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The expected key count is time, wiring, one key per quantity, and one more only when an
    // overload list is present.
    QCOMPARE(o.size(), 2 + Quantities::Count + (listed ? 1 : 0));
    QCOMPARE(o.contains("overload"), listed);
}

void ReadingJsonTest::numbersAreTheDigitsOfTheCsvRow() {
    // Readings from the meter's whole range: each value is written as the CSV writes it.
    LiveReading r;
    // A fixed seed with wrapping 32-bit arithmetic makes the 50 readings the same on every run.
    quint32 x = 12345;
    const auto next = [&x] { return x = x * 1664525u + 1013904223u; };
    for (int n = 0; n < 50; ++n) {
        for (const Quantity& q : Quantities::all) {
            const quint32 v = next();
            // Power quantities take the full 32-bit draw, and the others are kept to 0..65535. A
            // second draw then picks the sign.
            const float count = q.isPower() ? float(v) : float(v % 65536);
            r.*q.field = (next() & 1) ? -count : count;
        }
        // The wire type cycles through 0 to 4, so several wiring texts are covered.
        r.WireType = std::uint8_t(n % 5);
        const QByteArray out = ReadingJson::build(At, r);
        const QStringList csv = CsvWriter::liveRow(At, QString(), r);
        // The CSV row has two leading columns before the quantities, so quantity index i sits at
        // CSV column 2 + i.
        QCOMPARE(csv.size(), 2 + Quantities::Count);
        for (const Quantity& q : Quantities::all) {
            // The expected fragment is the label, a colon and the CSV text, followed by a comma,
            // or by a closing brace for the last quantity. A live payload therefore ends right
            // after its last quantity.
            const QByteArray part = '"' + QByteArray(q.label) +
                                    "\":" + csv.at(2 + q.index).toLatin1() +
                                    (q.index + 1 < Quantities::Count ? ',' : '}');
            QVERIFY2(out.contains(part), part + " is not in " + out);
        }
    }
}

void ReadingJsonTest::textsAreEscapedAndKeysKeepTheirOrder() {
    // The wiring text holds a quote, a backslash and a newline, all of which need escaping in
    // JSON.
    const QByteArray out = ReadingJson::build(At, QStringLiteral("3P\"4\\W\n"),
                                              countsWith({{"TKVA", 123456}, {"Hz", 500}}));
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    QCOMPARE(o.value("wiring").toString(), QStringLiteral("3P\"4\\W\n"));
    QCOMPARE(o.value("time").toString(), QStringLiteral("2026-05-24T15:30:52+02:00"));
    // 123456 on TKVA reads back as 12.3456, a power count divided by 10000.
    QCOMPARE(o.value("TKVA").toDouble(), 12.3456);
    // A line break written as its escape, quotes and backslashes escaped.
    QVERIFY(out.contains("\"wiring\":\"3P\\\"4\\\\W\\u000a\""));
    // 500 on Hz gives 50.0.
    QVERIFY(out.contains(R"("Hz":50.0,)"));
    qsizetype last = -1;
    for (const Quantity& q : Quantities::all) {
        // The search pattern has a quote before the label and a colon after it, so "PF" cannot
        // match inside "PF1". Each label's first position must come after the previous label's, so
        // the keys follow the order of Quantities::all.
        const qsizetype at = out.indexOf('"' + QByteArray(q.label) + "\":");
        QVERIFY2(at > last, q.label);
        last = at;
    }
}

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(ReadingJsonTest)
#include "tst_ReadingJson.moc"
