/*
 * Tests the "Report" action of the table and list windows and the ReportWindow it opens, through a
 * RecordingFixture whose ui object answers file and printer dialogs from queues and records
 * messages and print outcomes. init makes a fresh fixture and installs the window openers on its
 * session. cleanup closes every top-level window before releasing the fixture. Each test triggers
 * "Report", finds the ReportWindow as a child of the table window, and checks its figures, fields,
 * saving, printing or nominal voltage. The real-time test also checks that the table the list
 * reports matches what its saved file reads back as.
 */
#include "ListFileReader.h"
#include "ListFileWriter.h"
#include "List_frm.h"
#include "PcRecorder.h"
#include "PdfText.h"
#include "RecordTableWindow.h"
#include "RecordingFixture.h"
#include "ReportTables.h"
#include "ReportWindow.h"
#include "WindowOpenerSetup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QTest>
#include <QToolBar>

using namespace Index;

// The "Report" button of the list and table windows, and the preview window it opens: Print
// through the print service, "Save PDF", and the nominal voltage.
class ReportWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tableWindowReportOpensAPreviewOfItsTable();
    void savePdfWritesTheReportWhereTheUserChose();
    void printGoesThroughThePrinterDialog();
    void nominalVoltageIsChosenOrTyped();
    void emptyTableIsToldAndOpensNothing();
    void realTimeListReportsItsRowsAsItsSavedFileWould();
    void windowsAsPictures();

private:
    ReportWindow* openReport(RecordTableWindow& window);
    std::unique_ptr<RecordingFixture> f_;
    QTemporaryDir out_;
};

void ReportWindowTest::init() {
    f_ = std::make_unique<RecordingFixture>();
    installWindowOpeners(*f_->session);
}

// Windows are closed and pending deferred deletions are delivered before the fixture is reset.
// This way, widgets queued for deletion are gone while the fixture's session still exists.
void ReportWindowTest::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f_.reset();
}

// This returns null when triggering the action created no ReportWindow, as happens for an empty
// table.
ReportWindow* ReportWindowTest::openReport(RecordTableWindow& window) {
    window.toolbarAction(QStringLiteral("Report"))->trigger();
    return window.findChild<ReportWindow*>();
}

namespace {
// Three rows with one V1 overload and a TKW peak of 12 kW in the middle row.
RecordTable siteTable() {
    return reportTable(3, {{V1, {"230.0", "OL", "232.0"}},
                           {V2, {"231.0", "231.0", "231.0"}},
                           {V3, {"229.0", "229.0", "229.0"}},
                           {TKW, {"10.000", "12.000", "11.000"}},
                           {PF, {"0.950", "0.950", "0.950"}},
                           {Hz, {"50.0", "50.0", "50.0"}}});
}
} // namespace

void ReportWindowTest::tableWindowReportOpensAPreviewOfItsTable() {
    auto* window = new FileListFrm(*f_->session);
    window->setTable(siteTable());
    window->setSourceName(QStringLiteral("site.tlg"));
    window->show();
    QVERIFY(window->toolbarAction(QStringLiteral("Report")));
    ReportWindow* report = openReport(*window);
    QVERIFY(report);
    QVERIFY(report->isVisible());
    QCOMPARE(report->windowTitle(), QStringLiteral("Report - site.tlg"));
    // The one overload cell is V1's "OL".
    QCOMPARE(report->document().figures().samples, 3);
    QCOMPARE(report->document().figures().overloadCells, std::size_t(1));
    // The logger's kilo-units by default: TKW 12 kW.
    QCOMPARE(*report->document().figures().peakKw, 12.0);
    QVERIFY(report->toolbarAction(QStringLiteral("Print")));
    QVERIFY(report->toolbarAction(QStringLiteral("SavePdf")));
    QCOMPARE(report->nominalBox().accessibleName(), QStringLiteral("Nominal voltage"));

    // The data logger's table window has the button too.
    auto* dataList = new DataListFrm(*f_->session);
    dataList->setTable(siteTable());
    dataList->setSourceName(QStringLiteral("set 2"));
    ReportWindow* setReport = openReport(*dataList);
    QVERIFY(setReport);
    QCOMPARE(setReport->document().figures().source, QStringLiteral("set 2"));
}

void ReportWindowTest::savePdfWritesTheReportWhereTheUserChose() {
    auto* window = new FileListFrm(*f_->session);
    window->setTable(siteTable());
    window->setSourceName(QStringLiteral("site.tlg"));
    ReportWindow* report = openReport(*window);
    QVERIFY(report);
    // The site data typed into the window's fields, and a demand block chosen.
    const std::pair<QLineEdit*, const char*> typed[] = {{&report->siteField(), "Plant 2, Hall B"},
                                                        {&report->clientField(), "ACME Metals"},
                                                        {&report->operatorField(), "J. Doe"},
                                                        {&report->notesField(), "Feeder 3"}};
    // QLineEdit::setText does not emit editingFinished, so the signal is emitted by hand, the way
    // leaving the field would.
    for (const auto& [field, text] : typed) {
        QVERIFY(!field->accessibleName().isEmpty());
        field->setText(QLatin1String(text));
        emit field->editingFinished();
    }
    report->blockBox().setCurrentIndex(report->blockBox().findText(QStringLiteral("30")));
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
    // emitted here.
    emit report->blockBox().activated(report->blockBox().currentIndex());
    QCOMPARE(report->document().result().quality.demand.blockMinutes, 30);
    // A name without an extension gets ".pdf".
    f_->ui.saveAnswers.enqueue(out_.filePath(QStringLiteral("site-report")));
    report->toolbarAction(QStringLiteral("SavePdf"))->trigger();
    const QString pdf = out_.filePath(QStringLiteral("site-report.pdf"));
    // Printing finishes asynchronously, so the test waits until the file exists and has more than
    // 1000 bytes.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf) && QFile(pdf).size() > 1000, 20000);
    QTRY_VERIFY(PdfText::read(pdf).pages.size() == ReportDocument::PageCount);
    const PdfText text = PdfText::read(pdf);
    const QStringList cover = text.words(ReportDocument::CoverPage);
    // The site text appears twice on the cover: once on its own and once after "Site".
    for (const char* line : {"Plant 2, Hall B", "Site Plant 2, Hall B", "Client ACME Metals",
                             "Operator J. Doe", "Notes Feeder 3", "Source site.tlg"})
        QVERIFY2(cover.contains(QLatin1String(line)), qPrintable(cover.join('\n')));
    // Here only V1's single overload is left out, unlike the four-row table with its blank.
    QVERIFY(text.words(ReportDocument::StatisticsPage)
                .contains(QStringLiteral("Voltage V1 within \u00b110 % of 230 V: 100.0 % of 2 "
                                         "samples with a readable value (1 left out)")));
    QVERIFY(f_->ui.messages.isEmpty());

    // A file that cannot be written is told.
    f_->ui.saveAnswers.enqueue(out_.filePath(QStringLiteral("no/such/folder/r.pdf")));
    report->toolbarAction(QStringLiteral("SavePdf"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(f_->ui.messages.size(), 1, 20000);
    QVERIFY2(f_->ui.messages[0].text.contains(QStringLiteral("could not be printed")),
             qPrintable(f_->ui.messages[0].text));
}

// The fixture's printer dialog answers with a PDF path. So one dialog, one successful outcome and
// a document printout are expected, and the PDF holds every page.
void ReportWindowTest::printGoesThroughThePrinterDialog() {
    auto* window = new FileListFrm(*f_->session);
    window->setTable(siteTable());
    ReportWindow* report = openReport(*window);
    QVERIFY(report);
    const QString pdf = out_.filePath(QStringLiteral("printed.pdf"));
    f_->ui.printerPdfAnswers.enqueue(pdf);
    report->toolbarAction(QStringLiteral("Print"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(f_->ui.printOutcomes.size(), 1, 20000);
    QVERIFY(f_->ui.printOutcomes[0].printed());
    QCOMPARE(f_->ui.printerDialogs, 1);
    QVERIFY(f_->ui.printouts[0].isDocument());
    QCOMPARE(PdfText::read(pdf).pages.size(), ReportDocument::PageCount);
}

// The nominal box is editable. A choice from its list or typed text both reset the nominal voltage
// and recompute the figures.
void ReportWindowTest::nominalVoltageIsChosenOrTyped() {
    auto* window = new FileListFrm(*f_->session);
    window->setTable(siteTable());
    ReportWindow* report = openReport(*window);
    QVERIFY(report);
    QComboBox& box = report->nominalBox();
    QCOMPARE(box.currentText(), QStringLiteral("230"));
    for (const char* choice : {"120", "220", "230", "240", "400"})
        QVERIFY(box.findText(QLatin1String(choice)) >= 0);

    box.setCurrentIndex(box.findText(QStringLiteral("400")));
    emit box.activated(box.currentIndex());
    QCOMPARE(report->nominal(), 400.0);
    QCOMPARE(report->document().figures().nominalVoltage, 400.0);
    // At 400 V the band is 360..440 V, so none of V1's readings (230 and 232) are within it.
    QCOMPARE(*report->document().figures().voltageWithinPct[0], 0.0);

    box.lineEdit()->setText(QStringLiteral("231.5"));
    emit box.lineEdit()->editingFinished();
    QCOMPARE(report->nominal(), 231.5);
    // At 231.5 V the band is about 208.4..254.7 V, which holds both readings again.
    QCOMPARE(*report->document().figures().voltageWithinPct[0], 100.0);

    // Nothing usable typed: the nominal stays.
    box.lineEdit()->setText(QString());
    emit box.lineEdit()->editingFinished();
    QCOMPARE(report->nominal(), 231.5);
    QCOMPARE(box.currentText(), QStringLiteral("231.5"));
}

// No table was set, so the report refuses to open and tells the user once.
void ReportWindowTest::emptyTableIsToldAndOpensNothing() {
    auto* window = new FileListFrm(*f_->session);
    QVERIFY(!openReport(*window));
    QCOMPARE(f_->ui.messages.size(), 1);
    QVERIFY(f_->ui.messages[0].text.contains(QStringLiteral("nothing to report")));
}

// The fixture's clock is advanced 5 s after each sample, and the time each sample was taken is
// stored. This lets the peak time be compared with the second sample's moment. The test expects a
// V1 reading of 2305 to report 230.5 V, and a TKW of 53899 to report 5.3899 kW.
void ReportWindowTest::realTimeListReportsItsRowsAsItsSavedFileWould() {
    PcRecorder recorder(*f_->session, nullptr);
    List_frm* list = recorder.startList();
    QVERIFY(list->toolbarAction(QStringLiteral("Report")));
    f_->session->PcIntervalMs = 5000;
    f_->session->liveReading.V1 = 2305;
    // 5.3899 kW in the second sample: the list's cell rounds it to "5.4 k", the report must not.
    const float kw[] = {53000, 53899, 53500};
    QList<QDateTime> taken;
    for (int i = 0; i < 3; ++i) {
        f_->session->liveReading.TKW = kw[i];
        taken << f_->clock;
        RecordingFixture::sample(recorder);
        f_->clock = f_->clock.addSecs(5);
    }
    list->toolbarAction(QStringLiteral("Report"))->trigger();
    auto* report = list->findChild<ReportWindow*>();
    QVERIFY(report);
    const ReportFigures& figures = report->document().figures();
    QCOMPARE(figures.samples, 3);
    QCOMPARE(figures.source, QStringLiteral("real-time list"));
    QCOMPARE(*figures.intervalSeconds, 5.0);
    QCOMPARE(figures.quantities[V1].summary->mean, 230.5);
    QCOMPARE(*figures.peakKw, 5.3899); // the reading itself, not the list's "5.4 k"
    QCOMPARE(figures.peakTime->toMSecsSinceEpoch(), taken[1].toMSecsSinceEpoch());

    // The same table as the list's saved file reads back as.
    const QString path = out_.filePath(QStringLiteral("list.tlg"));
    // The list's cells are written to a file and read back, then compared with the table built
    // directly from the same cells. The header texts, the row count and every row must match.
    QVERIFY(ListFileWriter::WriteRealTimeList(path, list->grid().cells(), list->wiringText(),
                                              f_->session->PcIntervalMs)
                .ok);
    const RecordTable saved = ListFileReader::OpenListFile(path).table;
    const RecordTable shown = ListFileReader::realTimeTable(
        list->grid().cells(), list->wiringText(), f_->session->PcIntervalMs);
    QCOMPARE(shown.wireType, saved.wireType);
    QCOMPARE(shown.dateTime, saved.dateTime);
    QCOMPARE(shown.interval, saved.interval);
    QCOMPARE(shown.recordCount(), saved.recordCount());
    for (int r = 0; r < saved.recordCount(); ++r)
        QCOMPARE(shown.row(r), saved.row(r));
    list->rowsSecured();
}

// 600 rows fill the window. Screenshots of the table window and the report window are saved to the
// temporary folder once the preview shows every page.
void ReportWindowTest::windowsAsPictures() {
    auto* window = new FileListFrm(*f_->session);
    window->setTable(reportTable(600, {{V1, QStringList(600, QStringLiteral("230.0"))},
                                       {TKW, QStringList(600, QStringLiteral("10.000"))}}));
    window->setSourceName(QStringLiteral("site.tlg"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* button = window->findChild<QToolBar*>(QStringLiteral("Toolbar1"))
                       ->widgetForAction(window->toolbarAction(QStringLiteral("Report")));
    QVERIFY(button && button->isVisible());
    // The button's accessible name is used when it has one, and its tooltip otherwise.
    QCOMPARE(button->accessibleName().isEmpty() ? button->toolTip() : button->accessibleName(),
             QStringLiteral("Power quality report"));
    QVERIFY(window->grab().save(
        QDir::temp().filePath(QStringLiteral("tarnwell-FileListFrm-report.png"))));

    ReportWindow* report = openReport(*window);
    QVERIFY(report);
    QVERIFY(QTest::qWaitForWindowExposed(report));
    QTRY_COMPARE(report->preview().pageCount(), ReportDocument::PageCount);
    QVERIFY(
        report->grab().save(QDir::temp().filePath(QStringLiteral("tarnwell-ReportWindow.png"))));
}

QTEST_MAIN(ReportWindowTest)
#include "tst_ReportWindow.moc"
