/*
 * Checks the MeterModel simulator's answers to the logger requests: counts, memory, record-set and
 * single-record info, and the fixed-width texts of sets and single records. Requests built by
 * frame() go through MeterModel::answer. Binary replies are read with FrameReader; text replies
 * are cut at 1-based positions with field(). number() insists each cell is a right-aligned number,
 * and checkPowerTriangle checks that a phase's values agree with each other. Every model reads the
 * fixed now_ as its clock, so start times can be compared with it.
 */
#include "FrameReader.h"
#include "MeterModel.h"

#include <QTest>
#include <cmath>

namespace {

// A field cut out of a logged text at a 1-based position, as the PC side cuts it.
QString field(const QByteArray& text, int position, int width) {
    // mid takes a 0-based offset, hence position - 1. Near the end of the text it returns fewer
    // bytes, which number() catches through the width.
    return QString::fromLatin1(text.mid(position - 1, width));
}

// The logged quantities of one phase (or of the totals), each with its 1-based position in the
// text, its width and the range a plausible installation gives.
struct Field {
    const char* name;
    int position;
    int width;
};

struct Quantities {
    double v, i, p, q, s, pf, hz, theta;
};

// Checks that the field is a right-aligned number and returns it.
double number(const QByteArray& text, int position, int width, const char* name) {
    const QString f = field(text, position, width);
    bool ok = false;
    const double value = f.trimmed().toDouble(&ok);
    // A cell must fill its width exactly, start with a space and not end with one. A value shifted
    // by one column or cut short fails here instead of parsing as a nearby number.
    if (!ok || f.size() != width || f.back() == u' ' || f.front() != u' ') {
        // qFail only records the failure and the caller carries on; the NaN returned makes its
        // range checks fail as well.
        QTest::qFail(qPrintable(QStringLiteral("%1 at %2: '%3'").arg(name).arg(position).arg(f)),
                     __FILE__, __LINE__);
        return qQNaN();
    }
    return value;
}

void checkPowerTriangle(const Quantities& x, const QString& where) {
    const QByteArray w = where.toLatin1();
    // A tolerance of 2 % of S plus 0.002 absorbs the rounding of the printed cells; for example
    // 230 V * 10 A gives 2.3 kVA.
    QVERIFY2(std::abs(x.s - x.v * x.i / 1000) < 0.02 * x.s + 0.002, w); // kVA = V * A / 1000
    QVERIFY2(std::abs(std::hypot(x.p, x.q) - x.s) < 0.02 * x.s + 0.002, w);
    // Compared as magnitudes, so the sign of PF plays no part here.
    QVERIFY2(std::abs(std::abs(x.p) / x.s - std::abs(x.pf)) < 0.01, w);
    QVERIFY2(x.hz > 49 && x.hz < 51, w);
    // The angle's sign must follow Q's, with a zero Q counting as positive.
    QVERIFY2(std::abs(x.theta) < 90 && (x.theta < 0) == (x.q < 0), w);
}

} // namespace

class LoggerAnswersTest : public QObject {
    Q_OBJECT
private slots:
    void countsAndMemorySize();
    void setInfoTellsTheLengthOfTheText_data();
    void setInfoTellsTheLengthOfTheText();
    void recordSetHeaderHoldsWiringDateTimeAndInterval();
    void recordFieldsSitAtTheirPositions();
    void singleRecordFieldsSitAtTheirPositions();
    void everyFifthRecordCarriesOverloadTexts();
    void singleRecordInfoTellsLengthAndTime();
    void numbersOutsideTheLoggerGetNoAnswer();
    void clearingEmptiesTheLogger();

private:
    // A fixed clock handed to every MeterModel, so start times are repeatable and must fall before
    // it.
    QDateTime now_{QDate(2016, 7, 7), QTime(10, 20, 0)};
    QByteArray ask(MeterModel& m, const QByteArray& f) {
        const auto reply = m.answer(f);
        // A request with no answer comes back as an empty array.
        return reply ? reply->bytes : QByteArray();
    }
};

void LoggerAnswersTest::countsAndMemorySize() {
    MeterModel m([this] { return now_; });
    m.setSingleRecordCount(3);
    m.setRecordSetCount(2);
    // The reply to F 1 is 'F' (0x46), then the single-record count 3 and the record-set count 2.
    QCOMPARE(ask(m, frame('F', 1)), QByteArray::fromHex("460302"));

    // F 7 answers 'F' and two big-endian u32s: the total memory, then the room remaining.
    const FrameReader r{ask(m, frame('F', 7))};
    QCOMPARE(r.f.size(), 9);
    QCOMPARE(r.byte(0), 0x46);
    QCOMPARE(r.u32be(1), qint64(m.memorySize()));
    QVERIFY(r.u32be(5) < r.u32be(1) && r.u32be(5) > 0);
    // Holding more leaves less room.
    m.setRecordSetCount(40);
    m.setRecordsPerSet(200);
    // 40 sets of 200 records take more room than the two sets above.
    QVERIFY(FrameReader{ask(m, frame('F', 7))}.u32be(5) < r.u32be(5));
}

void LoggerAnswersTest::setInfoTellsTheLengthOfTheText_data() {
    QTest::addColumn<int>("records");
    QTest::newRow("empty set") << 0;
    QTest::newRow("one record") << 1;
    QTest::newRow("three records") << 3;
    QTest::newRow("a long set") << 250;
    QTest::newRow("the most a set may hold") << 100000;
}

void LoggerAnswersTest::setInfoTellsTheLengthOfTheText() {
    QFETCH(int, records);
    MeterModel m([this] { return now_; });
    m.setRecordSetCount(2);
    m.setRecordsPerSet(records);
    QCOMPARE(m.recordsPerSet(), records);
    for (int set = 1; set <= 2; ++set) {
        // F 4 with sub-request 1 gives a set's info: 'F', the text length as a big-endian u32,
        // then the start time.
        const FrameReader info{ask(m, frame('F', 4, set, 1))};
        QCOMPARE(info.f.size(), 12);
        QCOMPARE(info.byte(0), 0x46);
        // 215 header bytes plus 270 per record; three records give 1025.
        QCOMPARE(info.u32be(1), qint64(215 + 270 * records));
        // Sub-request 2 returns the text itself, which must be exactly as long as the info said.
        QCOMPARE(ask(m, frame('F', 4, set, 2)).size(), 215 + 270 * records);
        // Start: year big-endian in two bytes, then month, day, hour, minute, second.
        const QDateTime start(QDate(info.u16(5), info.byte(7), info.byte(8)),
                              QTime(info.byte(9), info.byte(10), info.byte(11)));
        QVERIFY(start.isValid());
        QVERIFY(start < now_);
        QCOMPARE(start, m.recordSetStart(set));
    }
    // Sets start in the order of their numbers.
    QVERIFY(m.recordSetStart(1) < m.recordSetStart(2));
}

void LoggerAnswersTest::recordSetHeaderHoldsWiringDateTimeAndInterval() {
    MeterModel m([this] { return now_; });
    m.setRecordSetCount(3);
    m.setWiring(MeterModel::W3P3W2M);
    const QStringList intervals = {QStringLiteral("5 Sec"), QStringLiteral("10 Sec"),
                                   QStringLiteral("30 Sec")};
    for (int set = 1; set <= 3; ++set) {
        const QByteArray text = ask(m, frame('F', 4, set, 2));
        const QDateTime start = m.recordSetStart(set);
        const QString wiring = field(text, 2, 19);
        const QString date = field(text, 23, 23);
        const QString time = field(text, 47, 8);
        const QString interval = field(text, 57, 17);
        QVERIFY2(wiring.trimmed().endsWith(QLatin1String("3P3W2M")), qPrintable(wiring));
        // The date cell is wider than the date and right-aligned, so endsWith is used rather than
        // equality.
        QVERIFY2(date.endsWith(start.toString(u"yyyy/MM/dd")), qPrintable(date));
        QCOMPARE(time, start.toString(u"HH:mm:ss"));
        QVERIFY2(interval.trimmed().endsWith(intervals[set - 1]), qPrintable(interval));
        // Joined as the record table shows them, the date and time read naturally.
        QVERIFY((date + u' ' + time).trimmed().endsWith(start.toString(u"yyyy/MM/dd HH:mm:ss")));
    }
}

void LoggerAnswersTest::recordFieldsSitAtTheirPositions() {
    MeterModel m([this] { return now_; });
    m.setRecordSetCount(1);
    m.setRecordsPerSet(4);
    const QByteArray text = ask(m, frame('F', 4, 1, 2));
    // Four records: 215 + 4 * 270 = 1295 bytes.
    QCOMPARE(text.size(), 215 + 4 * 270);

    // Positions of record 1; record r sits 270 x (r - 1) further on.
    static const Field phases[3][8] = {
        {{"V1", 218, 6},
         {"I1", 224, 9},
         {"KW1", 233, 8},
         {"KVAR1", 241, 9},
         {"KVA1", 250, 9},
         {"PF1", 259, 10},
         {"Hz1", 269, 8},
         {"Theta1", 277, 8}},
        {{"V2", 285, 8},
         {"I2", 293, 8},
         {"KW2", 301, 9},
         {"KVAR2", 310, 9},
         {"KVA2", 319, 9},
         {"PF2", 328, 10},
         {"Hz2", 338, 8},
         {"Theta2", 346, 8}},
        {{"V3", 354, 8},
         {"I3", 362, 8},
         {"KW3", 370, 9},
         {"KVAR3", 379, 9},
         {"KVA3", 388, 9},
         {"PF3", 397, 10},
         {"Hz3", 407, 8},
         {"Theta3", 415, 8}},
    };
    // The totals have no voltage: their first cell is the neutral current I4.
    static const Field totals[7] = {{"I4", 423, 8},   {"KW", 431, 9},  {"KVAR", 440, 9},
                                    {"KVA", 449, 9},  {"PF", 458, 11}, {"Hz", 469, 7},
                                    {"Theta", 476, 8}};
    for (int r = 0; r < 4; ++r) {
        const int shift = 270 * r;
        // Only p and q are summed; the other members stay zero.
        Quantities sum{};
        for (int k = 0; k < 3; ++k) {
            double x[8];
            for (int c = 0; c < 8; ++c) {
                const Field& f = phases[k][c];
                x[c] = number(text, f.position + shift, f.width, f.name);
            }
            const Quantities q{x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7]};
            QVERIFY(q.v > 200 && q.v < 260);
            checkPowerTriangle(q, QStringLiteral("record %1 phase %2").arg(r + 1).arg(k + 1));
            sum.p += q.p;
            sum.q += q.q;
        }
        double t[7];
        for (int c = 0; c < 7; ++c)
            t[c] = number(text, totals[c].position + shift, totals[c].width, totals[c].name);
        QVERIFY(t[0] > 0);                       // neutral current of unbalanced loads
        QVERIFY(std::abs(t[1] - sum.p) < 0.005); // totals are the sums of the phases
        QVERIFY(std::abs(t[2] - sum.q) < 0.005);
        // Total PF must match |P| / S of the totals, as for a single phase.
        QVERIFY(std::abs(std::abs(t[1]) / t[3] - std::abs(t[4])) < 0.01);
        QVERIFY(t[5] > 49 && t[5] < 51);
        // The bytes no field covers stay outside every field: 2 before, 2 after.
        QCOMPARE(text.mid(215 + shift, 2).trimmed(), QByteArray());
    }
    // Fields follow each other without gaps from offset 2 to 267 of a record.
    int next = 218;
    // Starting from 218, each width must reach the next cell's position exactly, so no gap or
    // overlap can slip into the tables.
    for (const auto& phase : phases)
        for (const Field& f : phase) {
            QCOMPARE(f.position, next);
            next += f.width;
        }
    for (const Field& f : totals) {
        QCOMPARE(f.position, next);
        next += f.width;
    }
    // The cells end at position 483, so next is 484; positions 484 and 485 are the two free bytes,
    // and record 2 starts at 216 + 270 = 486.
    QCOMPARE(next, 216 + 268);
}

void LoggerAnswersTest::singleRecordFieldsSitAtTheirPositions() {
    MeterModel m([this] { return now_; });
    m.setSingleRecordCount(2);
    for (int n = 1; n <= 2; ++n) {
        const QByteArray text = ask(m, frame('F', 3, n, 2));
        // Long enough to hold the last total cell, which ends at position 464.
        QVERIFY(text.size() >= 465);
        QCOMPARE(field(text, 15, 7).trimmed(), QStringLiteral("3P4W"));
        // The date is printed with a two-digit year, so "20" is prefixed before parsing.
        const QDateTime taken = QDateTime::fromString(QStringLiteral("20") + field(text, 38, 8) +
                                                          u' ' + field(text, 47, 8),
                                                      QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        QVERIFY2(taken.isValid(), text.mid(37, 20).constData());
        QVERIFY(taken < now_);

        for (int k = 0; k < 3; ++k) {
            // Phase blocks span 69 positions from 198. Cells sit at offsets 0, 8, 16, 25, 34, 43,
            // 53 and 61, with one blank between neighbours, and I4 follows the third block at 405.
            const int b = 198 + 69 * k;
            const Quantities q{number(text, b, 7, "voltage"), number(text, b + 8, 7, "current"),
                               number(text, b + 16, 8, "P"),  number(text, b + 25, 8, "Q"),
                               number(text, b + 34, 8, "S"),  number(text, b + 43, 9, "PF"),
                               number(text, b + 53, 7, "Hz"), number(text, b + 61, 7, "angle")};
            QVERIFY(q.v > 200 && q.v < 260);
            checkPowerTriangle(q, QStringLiteral("single record %1 phase %2").arg(n).arg(k + 1));
        }
        QVERIFY(number(text, 405, 7, "I4") > 0);
        // Totals have no voltage or current, so the power triangle is not checked on them; only PF
        // against |P| / S, and Hz, are.
        const Quantities total{0,
                               0,
                               number(text, 413, 8, "total P"),
                               number(text, 422, 8, "total Q"),
                               number(text, 431, 8, "total S"),
                               number(text, 440, 9, "total PF"),
                               number(text, 450, 7, "total Hz"),
                               number(text, 458, 7, "total angle")};
        QVERIFY(std::abs(std::abs(total.p) / total.s - std::abs(total.pf)) < 0.01);
        QVERIFY(total.hz > 49 && total.hz < 51);
    }
}

void LoggerAnswersTest::everyFifthRecordCarriesOverloadTexts() {
    MeterModel m([this] { return now_; });
    m.setRecordSetCount(1);
    m.setRecordsPerSet(10);
    m.setSingleRecordCount(5);
    const QByteArray set = ask(m, frame('F', 4, 1, 2));
    const QByteArray single = ask(m, frame('F', 3, 5, 2));
    // (1-based position in record 1, width): I1, KVA1, KVAR2, total KVAR of a logged record.
    const QList<QPair<int, int>> loggedCells = {{224, 9}, {250, 9}, {310, 9}, {440, 9}};
    for (int r = 1; r <= 10; ++r) {
        QStringList cells;
        for (const auto& [position, width] : loggedCells)
            cells << field(set, position + 270 * (r - 1), width).trimmed();
        // Records 5 and 10 print OL in place of current and apparent power and -OL for reactive
        // power.
        if (r % 5 == 0)
            QCOMPARE(cells, QStringList({"OL", "OL", "-OL", "-OL"}));
        else
            for (const QString& c : cells)
                QVERIFY2(!c.contains(u'O') && !c.isEmpty(), qPrintable(c));
    }
    // Values vary from record to record.
    QVERIFY(field(set, 218, 6) != field(set, 218 + 270, 6) ||
            field(set, 224, 9) != field(set, 224 + 270, 9));
    // Single record 5 is a fifth record, so its I1, S1, Q2 and total Q cells read OL or -OL.
    QCOMPARE(field(single, 206, 7).trimmed(), QStringLiteral("OL"));
    QCOMPARE(field(single, 232, 8).trimmed(), QStringLiteral("OL"));
    QCOMPARE(field(single, 292, 8).trimmed(), QStringLiteral("-OL"));
    QCOMPARE(field(single, 422, 8).trimmed(), QStringLiteral("-OL"));
    // Single record 4 holds a number where record 5 holds OL.
    QVERIFY(!field(ask(m, frame('F', 3, 4, 2)), 206, 7).contains(u'O'));
}

void LoggerAnswersTest::singleRecordInfoTellsLengthAndTime() {
    MeterModel m([this] { return now_; });
    m.setSingleRecordCount(3);
    const FrameReader info{ask(m, frame('F', 3, 2, 1))};
    QCOMPARE(info.f.size(), 12);
    // The length in the info equals that of the text sub-request 2 returns.
    QCOMPARE(info.u32be(1), qint64(ask(m, frame('F', 3, 2, 2)).size()));
    QCOMPARE(QDateTime(QDate(info.u16(5), info.byte(7), info.byte(8)),
                       QTime(info.byte(9), info.byte(10), info.byte(11))),
             m.singleRecordTaken(2));
}

void LoggerAnswersTest::numbersOutsideTheLoggerGetNoAnswer() {
    MeterModel m([this] { return now_; });
    m.setSingleRecordCount(2);
    m.setRecordSetCount(2);
    // Numbers 0 and 3 lie outside 1..2 for both kinds of record and both sub-requests, so none
    // gets an answer.
    for (const QByteArray& f :
         {frame('F', 3, 0, 2), frame('F', 3, 3, 2), frame('F', 3, 3, 1), frame('F', 4, 0, 1),
          frame('F', 4, 3, 1), frame('F', 4, 3, 2), frame('F', 4, 0, 2)})
        QVERIFY2(!m.answer(f), f.toHex(' ').constData());
}

void LoggerAnswersTest::clearingEmptiesTheLogger() {
    MeterModel m([this] { return now_; });
    m.setSingleRecordCount(3);
    m.setRecordSetCount(2);
    const qint64 remainBefore = FrameReader{ask(m, frame('F', 7))}.u32be(5);
    // F 5 clears the single records without a reply; the counts then read 0 and 2.
    QVERIFY(!m.answer(frame('F', 5)));
    QCOMPARE(ask(m, frame('F', 1)), QByteArray::fromHex("460002"));
    // F 6 clears the record sets, leaving both counts at 0.
    QVERIFY(!m.answer(frame('F', 6)));
    QCOMPARE(ask(m, frame('F', 1)), QByteArray::fromHex("460000"));
    // Set 1 no longer exists, so its text gets no answer.
    QVERIFY(!m.answer(frame('F', 4, 1, 2)));
    // Clearing frees memory, so more room remains than before.
    QVERIFY(FrameReader{ask(m, frame('F', 7))}.u32be(5) > remainBefore);
}

QTEST_GUILESS_MAIN(LoggerAnswersTest)
#include "tst_LoggerAnswers.moc"
