#include "PdfFile.h"
#include "PdfText.h"
#include "PrintRun.h"
#include "ReportDocument.h"
#include "ReportTables.h"

#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Index;

// The report on paper: written as PDF through the print service and read back with pdftotext.
class ReportDocumentTest : public QObject {
    Q_OBJECT
private slots:
    void pdfHoldsHeaderStatisticsVerdictsAndPlots();
    void aSteadyQuantityIsPlottedCloseAroundItsValue();

private:
    QString writePdf(const RecordTable& table, const ReportStatistics::Source& source);
    QTemporaryDir dir_;
};

QString ReportDocumentTest::writePdf(const RecordTable& table,
                                     const ReportStatistics::Source& source) {
    const QString path = dir_.filePath(QStringLiteral("report.pdf"));
    Printout printout;
    ReportChoices choices;
    choices.nominalVoltage = 230;
    choices.site = {QStringLiteral("Plant 2"), QStringLiteral("ACME"), QStringLiteral("J. Doe"),
                    QStringLiteral("LV board")};
    printout.document = ReportDocument::of(table, source, choices);
    PrintRun run(PdfFile::printer(path, QStringLiteral("Power quality report")), printout);
    QSignalSpy finished(&run, &PrintRun::finished);
    run.start();
    if (!finished.wait(20000))
        return {};
    if (!finished.first().first().value<PrintOutcome>().printed())
        return {};
    return path;
}

void ReportDocumentTest::pdfHoldsHeaderStatisticsVerdictsAndPlots() {
    const RecordTable table = reportTable(4, {
                                                 {V1, {"230.0", "OL", "", "250.0"}},
                                                 {V2, {"240.0", "240.0", "240.0", "240.0"}},
                                                 {V3, {"220.0", "220.0", "220.0", "220.0"}},
                                                 {TKW, {"10.000", "12.500", "-OL", "8.000"}},
                                                 {PF, {"0.950", "0.850", "0.950", "0.800"}},
                                                 {Hz, {"50.0", "50.1", "49.9", "50.0"}},
                                             });
    const QString pdf = writePdf(table, {QStringLiteral("site.tlg")});
    QVERIFY(!pdf.isEmpty());
    const PdfText text = PdfText::read(pdf);
    QCOMPARE(text.pages.size(), ReportDocument::PageCount);

    // The cover: the site data, the recording and the verdicts.
    const QStringList first = text.words(ReportDocument::CoverPage);
    QVERIFY2(first.contains(QStringLiteral("Power quality report")), qPrintable(first.join('\n')));
    QVERIFY(first.contains(QStringLiteral("Site Plant 2")));
    QVERIFY(first.contains(QStringLiteral("Client ACME")));
    QVERIFY(first.contains(QStringLiteral("Operator J. Doe")));
    QVERIFY(first.contains(QStringLiteral("Source site.tlg")));
    QVERIFY(first.contains(QStringLiteral("Wiring 3P4W")));
    QVERIFY(first.contains(QStringLiteral("Samples 4")));
    QVERIFY(first.contains(QStringLiteral("Nominal voltage 230 V phase-to-neutral (chosen)")));
    // Four minutes are far from the week the assessment's shares are meant over.
    QVERIFY2(first.filter(QStringLiteral("EN 50160 (low voltage)"))
                 .join(u' ')
                 .contains(QLatin1String("indicative")),
             qPrintable(first.join('\n')));

    // The checks and the statistics: V1 without its overload and its blank: min, mean, max,
    // p5, p95, samples, OL, unreadable.
    const QStringList second = text.words(ReportDocument::StatisticsPage);
    QVERIFY(second.contains(
        QStringLiteral("Voltage V2 within \u00b110 % of 230 V: 100.0 % of 4 samples")));
    QVERIFY(second.contains(
        QStringLiteral("Energy (TKW over the time each row stands for): 0.508 kWh over 4 min, "
                       "of 3 samples with a readable value (1 left out)")));
    QVERIFY(second.contains(QStringLiteral("Demand and energy (TKW): 1 rows left out (1 OL, 0 "
                                           "unreadable)")));
    QVERIFY2(second.contains(QStringLiteral("V1 V 230.0 240.0 250.0 231.0 249.0 2 1 1")),
             qPrintable(second.join('\n')));
    QVERIFY(second.contains(QStringLiteral("TKW kW 8.000 10.167 12.500 8.200 12.250 3 1 0")));

    // The plots are drawn as vector text and lines: their titles and legends read back.
    const QString third = text.words(ReportDocument::TrendsPage).join(u'\n');
    for (const char* title :
         {"Voltage (V)", "Current (A)", "Total active power TKW (kW)", "Total power factor PF"})
        QVERIFY2(third.contains(QLatin1String(title)), qPrintable(third));
}

// The numbers written on the trends page from the line holding `title` to the one holding `next`
// (the value axis of that plot; its time axis reads "10:01", no number).
static QList<double> axisNumbers(const PdfText& text, const QString& title, const QString& next) {
    QList<double> out;
    bool inside = false;
    for (const QString& line : text.words(ReportDocument::TrendsPage)) {
        if (line.contains(title))
            inside = true;
        else if (!next.isEmpty() && line.contains(next))
            inside = false;
        else if (inside)
            for (const QString& word : line.split(u' ')) {
                bool ok = false;
                const double v = word.toDouble(&ok);
                if (ok)
                    out << v;
            }
    }
    return out;
}

void ReportDocumentTest::aSteadyQuantityIsPlottedCloseAroundItsValue() {
    // A steady load: the same total power and power factor in every sample.
    const RecordTable table = reportTable(4, {
                                                 {V1, {"230.0", "230.5", "229.5", "230.0"}},
                                                 {TKW, {"5.400", "5.400", "5.400", "5.400"}},
                                                 {PF, {"0.904", "0.904", "0.904", "0.904"}},
                                             });
    const QString pdf = writePdf(table, {QStringLiteral("steady.tlg")});
    QVERIFY(!pdf.isEmpty());
    const PdfText text = PdfText::read(pdf);
    const QString power = QStringLiteral("Total active power TKW (kW)");
    const QString pf = QStringLiteral("Total power factor PF");

    const QList<double> kw = axisNumbers(text, power, pf);
    QVERIFY2(kw.size() >= 2, qPrintable(text.pages.value(ReportDocument::TrendsPage)));
    for (const double v : kw)
        QVERIFY2(v > 5 && v < 6, qPrintable(QString::number(v)));
    // A power factor is never drawn on a scale that goes beyond 1.
    const QList<double> factor = axisNumbers(text, pf, QString());
    QVERIFY2(factor.size() >= 2, qPrintable(text.pages.value(ReportDocument::TrendsPage)));
    for (const double v : factor)
        QVERIFY2(v > 0.8 && v < 1, qPrintable(QString::number(v)));
}

QTEST_MAIN(ReportDocumentTest)
#include "tst_ReportDocument.moc"
