#include "PowerQualityEngine.h"

#include <QStringList>
#include <QTest>

// Dips, swells and interruptions in short 3P4W recordings at 60 s (nominal 230 V: a dip below
// 207 V ends at 211.6 V, a swell above 253 V ends at 248.4 V, an interruption is below 11.5 V).
class PowerEventsTest : public QObject {
    Q_OBJECT
private slots:
    void eventsFollowThresholdsAndRowTimes_data();
    void eventsFollowThresholdsAndRowTimes();
};

namespace {
constexpr qint64 Minute = 60 * 1000;
const qint64 Start = 1772434800000; // 2026-03-02T07:00:00Z

// Rows as "V1 V2 V3" separated by ";", a minute apart; "?" is an unreadable voltage, and "gap"
// puts the next row ten minutes after the one before.
std::vector<ReportRow> rowsOf(const QString& text) {
    std::vector<ReportRow> rows;
    qint64 at = Start;
    for (const QString& item : text.split(QLatin1Char(';'))) {
        const QStringList cells = item.simplified().split(QLatin1Char(' '));
        if (cells == QStringList{QStringLiteral("gap")}) {
            at += 9 * Minute;
            continue;
        }
        ReportRow row;
        row.timeMs = at;
        for (int p = 0; p < 3; ++p)
            if (cells.value(p) != QLatin1String("?"))
                row.set(ReportRow::Voltage[std::size_t(p)], cells.value(p).toDouble());
        rows.push_back(row);
        at += Minute;
    }
    return rows;
}

// "dip 1 @1 120s 200 back": kind, phases, start in minutes after the first row, duration,
// extreme and how it ended; events joined by " | ".
QString eventsText(const std::vector<PowerEvent>& events) {
    static const char* const ends[] = {"back", "gap", "end"};
    QStringList out;
    for (const PowerEvent& e : events)
        out << QStringLiteral("%1 %2 @%3 %4s %5 %6")
                   .arg(PowerEvent::kindName(e.kind), e.phasesText().remove(QLatin1Char(' ')))
                   .arg((e.startMs - Start) / Minute)
                   .arg(e.durationMs / 1000)
                   .arg(e.extremeV)
                   .arg(QLatin1String(ends[int(e.end)]));
    return out.join(QStringLiteral(" | "));
}
} // namespace

void PowerEventsTest::eventsFollowThresholdsAndRowTimes_data() {
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("events");
    QTest::newRow("at 90 % and 110 % nothing happens")
        << "230 230 230; 207 230 230; 253 230 230; 230 230 230"
        << "";
    QTest::newRow("a dip stays open below 92 %")
        << "230 230 230; 200 230 230; 208 230 230; 230 230 230"
        << "dip 1 @1 120s 200 back";
    QTest::newRow("a dip ends at 92 %") << "230 230 230; 200 230 230; 212 230 230; 230 230 230"
                                        << "dip 1 @1 60s 200 back";
    QTest::newRow("a swell stays open above 108 %")
        << "230 230 230; 255 230 230; 250 230 230; 248 230 230"
        << "swell 1 @1 120s 255 back";
    // Phase 1 starts it, phase 2 keeps it open: one event until both are back.
    QTest::newRow("phases join in one event")
        << "230 230 230; 200 230 230; 200 190 230; 230 195 230; 230 230 230"
        << "dip 1,2 @1 180s 190 back";
    QTest::newRow("every phase lost is an interruption, dip included")
        << "230 230 230; 100 230 230; 0 0 0; 0 0 0; 230 230 230"
        << "interruption 1,2,3 @1 180s 0 back";
    QTest::newRow("one phase lost is a dip") << "230 230 230; 0 230 230; 230 230 230"
                                             << "dip 1 @1 60s 0 back";
    QTest::newRow("a dip and a swell overlap")
        << "230 230 230; 200 260 230; 200 260 230; 230 230 230"
        << "dip 1 @1 120s 200 back | swell 2 @1 120s 260 back";
    // Open at the last row: cut there, that row standing for its minute.
    QTest::newRow("cut at the end") << "230 230 230; 230 230 230; 200 230 230; 195 230 230"
                                    << "dip 1 @2 120s 195 end";
    QTest::newRow("cut at a gap") << "230 230 230; 200 230 230; gap; 230 230 230"
                                  << "dip 1 @1 60s 200 gap";
    QTest::newRow("an unreadable phase is not seen back")
        << "230 230 230; 200 230 230; ? 230 230; 230 230 230"
        << "dip 1 @1 120s 200 back";
}

void PowerEventsTest::eventsFollowThresholdsAndRowTimes() {
    QFETCH(QString, rows);
    QFETCH(QString, events);
    ReportSetup setup;
    setup.wiring = Wiring::P3P4W;
    setup.intervalMs = Minute;
    setup.zone = QTimeZone(3600);
    PowerQualityEngine engine(setup);
    for (const ReportRow& row : rowsOf(rows))
        engine.add(row);
    QCOMPARE(eventsText(engine.finish().events.events), events);
}

QTEST_GUILESS_MAIN(PowerEventsTest)
#include "tst_PowerEvents.moc"
