/*
 * Prints a record table window through its Print toolbar action and reads the PDF back as words to
 * check what came out. ScriptedUiServices answers the window's questions from queues the test
 * fills before printing: phase answers, the PDF path and page ranges. Afterwards the test reads
 * the prompts, printer dialogs, messages and print outcomes it recorded. Printing can finish after
 * the trigger returns, so the tests wait for an outcome before reading the file. init gives each
 * test new services and a Session on a NullPort.
 */
#include "NullPort.h"
#include "PdfText.h"
#include "PrintPages.h"
#include "RecordTablePrintout.h"
#include "RecordTableWindow.h"
#include "ScriptedUiServices.h"
#include "Session.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Records numbered 1.., U1 values "<record>.<column>" unless given; other pages alike.
RecordTable tableOf(int records, const QMap<int, QString>& firstRecordU1 = {}) {
    // Each cell holds its record, page index and column, so "1.01" is record 1, page 0, column 1.
    RecordTable t;
    t.wireType = QStringLiteral("3P4W");
    t.dateTime = QStringLiteral("2026/05/24  15:30:00");
    t.interval = QStringLiteral("Interval 5 Sec");
    for (int r = 1; r <= records; ++r) {
        RecordTable::Row row;
        for (int p = 0; p < RecordTable::PageCount; ++p) {
            row[p][0] = QString::number(r);
            for (int k = 1; k <= RecordTable::LastColumn; ++k)
                row[p][k] = QStringLiteral("%1.%2%3").arg(r).arg(p).arg(k);
        }
        // The ninth column (index 8) of page UT is emptied in every record, since that page has
        // one field fewer.
        row[RecordTable::UT][8].clear();
        // The overrides apply only to record 1's page U1, keyed by column.
        if (r == 1)
            for (auto it = firstRecordU1.begin(); it != firstRecordU1.end(); ++it)
                row[RecordTable::U1][it.key()] = it.value();
        t.addRow(row);
    }
    return t;
}
} // namespace

// Printing a record table window's page through its "Print", into PDF files read back as text.
class RecordTablePrintingTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void phaseQuestion_data();
    void phaseQuestion();
    void threeRecordsPrintNineLines();
    void wideCellsAreWidenedNeverCut();
    void pagesTwoToTwoOfThreePrintTheSecondPageAlone();

private:
    void print(RecordTableWindow& window) {
        // Triggers Print the way a toolbar click would.
        window.toolbarAction(QStringLiteral("Print"))->trigger();
    }
    bool waitForPrintout() {
        // Waits up to 20 seconds for the print to record an outcome, and returns false on timeout.
        return QTest::qWaitFor([&] { return !ui_.printOutcomes.isEmpty(); }, 20000);
    }

    ScriptedUiServices ui_;
    std::unique_ptr<Session> session_;
    QTemporaryDir out_;
};

void RecordTablePrintingTest::init() {
    // ui_ is reassigned in place, so the new Session is built on the same object with empty queues
    // and records.
    ui_ = ScriptedUiServices();
    session_ = std::make_unique<Session>(std::make_unique<NullPort>(), ui_);
}

void RecordTablePrintingTest::phaseQuestion_data() {
    QTest::addColumn<QStringList>("answers"); // an empty text cancels
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("heading"); // of the printed page; empty: nothing printed
    // 4 is out of range, so the question is asked again; 2 then chooses U3.
    QTest::newRow("4, then 2: page U3")
        << QStringList{"4", "2"} << 2 << RecordTablePrintout::phaseHeading(RecordTable::U3);
    // -1 asks again, and the empty answer then cancels, so no printer dialog opens.
    QTest::newRow("-1, then cancel") << QStringList{"-1", ""} << 2 << QString();
    // "02" is not taken as 2. It ends the question without printing and without asking again.
    QTest::newRow("02 prints nothing") << QStringList{"02"} << 1 << QString();
    QTest::newRow("cancel") << QStringList{""} << 1 << QString();
    QTest::newRow("3: page UT") << QStringList{"3"} << 1
                                << RecordTablePrintout::phaseHeading(RecordTable::UT);
}

void RecordTablePrintingTest::phaseQuestion() {
    QFETCH(QStringList, answers);
    QFETCH(int, questions);
    QFETCH(QString, heading);
    DataListFrm window(*session_);
    window.setTable(tableOf(2));
    // Polling is resumed before printing. The checks at the end require that it is still on,
    // however the question ends.
    session_->ResumePolling(PollingHold::Stopped);
    for (const QString& a : answers)
        ui_.inputAnswers.enqueue(a);
    // A PDF path is queued even when nothing will print; printerDialogs shows whether it was asked
    // for.
    ui_.printerPdfAnswers.enqueue(out_.filePath(QStringLiteral("phase.pdf")));
    print(window);

    QCOMPARE(ui_.inputPrompts.size(), questions);
    // In every case the first prompt is the phase question, listing 0 => UA first.
    QVERIFY(ui_.inputPrompts[0].startsWith(QLatin1String("Input Phase to print\n\n0 => UA")));
    QCOMPARE(ui_.printerDialogs, heading.isEmpty() ? 0 : 1);
    if (!heading.isEmpty()) {
        QVERIFY(waitForPrintout());
        QVERIFY(ui_.printOutcomes[0].printed());
        // Words of page 0 skip empty lines, so index 3 is the phase heading, after the three
        // header lines.
        QCOMPARE(PdfText::read(out_.filePath(QStringLiteral("phase.pdf"))).words(0).value(3),
                 heading);
    }
    // Whatever the outcome, the title, polling, cursor and Print action are all restored.
    QCOMPARE(window.windowTitle(), QStringLiteral("DataList"));
    QVERIFY(session_->pollingEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(window.toolbarAction(QStringLiteral("Print"))->isEnabled());
}

void RecordTablePrintingTest::threeRecordsPrintNineLines() {
    FileListFrm window(*session_);
    window.setTable(tableOf(3));
    QStringList captions;
    // Collects every title the window shows while printing.
    connect(&window, &QWidget::windowTitleChanged, &window,
            [&](const QString& title) { captions << title; });
    // "0" chooses page U1.
    ui_.inputAnswers.enqueue(QStringLiteral("0"));
    const QString pdf = out_.filePath(QStringLiteral("three.pdf"));
    ui_.printerPdfAnswers.enqueue(pdf);
    print(window);
    QVERIFY(waitForPrintout());

    // Nine lines: three header lines, a blank, the heading, a blank, then one line per record.
    QCOMPARE(ui_.printouts[0].lines.size(), 9);
    // The two empty lines leave no words; the fields' blanks become one.
    QCOMPARE(PdfText::read(pdf).words(0),
             (QStringList{"3P4W", "2026/05/24 15:30:00", "Interval 5 Sec",
                          RecordTablePrintout::phaseHeading(RecordTable::U1),
                          "0001 1.01 1.02 1.03 1.04 1.05 1.06 1.07 1.08",
                          "0002 2.01 2.02 2.03 2.04 2.05 2.06 2.07 2.08",
                          "0003 3.01 3.02 3.03 3.04 3.05 3.06 3.07 3.08"}));
    // While printing, the title shows the record count; afterwards it returns to "FileList".
    QCOMPARE(captions, (QStringList{"3 record(s) completed", "FileList"}));
}

void RecordTablePrintingTest::wideCellsAreWidenedNeverCut() {
    DataListFrm window(*session_);
    // Record 1's columns 1, 3 and 8 are given texts of 10, 11 and 50 characters.
    window.setTable(
        tableOf(1, {{1, QStringLiteral("1234567890")},
                    {3, QStringLiteral("ABCDEFGHIJK")},
                    {8, QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW")}}));
    ui_.inputAnswers.enqueue(QStringLiteral("0"));
    const QString pdf = out_.filePath(QStringLiteral("wide.pdf"));
    ui_.printerPdfAnswers.enqueue(pdf);
    print(window);
    QVERIFY(waitForPrintout());
    QVERIFY(ui_.printOutcomes[0].printed());

    // 10 characters: the next field follows without a blank. 11: widened, one blank after it.
    // 50: kept whole although the line is then wider than the page.
    const QStringList lines = PdfText::read(pdf).words(0);
    // Five non-empty lines: three header lines, the heading and the single record.
    QCOMPARE(lines.size(), 5);
    const QString& record = lines.at(4);
    QCOMPARE(record, QStringLiteral("0001 12345678901.02 ABCDEFGHIJK 1.04 1.05 1.06 1.07 ") +
                         QString(50, 'W'));
    QCOMPARE(window.windowTitle(), QStringLiteral("DataList"));
}

void RecordTablePrintingTest::pagesTwoToTwoOfThreePrintTheSecondPageAlone() {
    // Records enough for three pages of the printer the script prints on.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    Printout probe;
    // A thousand one-word lines more than fill a page, so linesPerPage gives the full capacity of
    // this printer's page.
    probe.lines = QStringList(1000, QStringLiteral("0001"));
    const int perPage =
        PrintPages(probe, printer, printer.pageRect(QPrinter::DevicePixel).size()).linesPerPage();
    // The head lines plus twice a page of records overflow two pages, so there is a third, as the
    // check below confirms.
    const int records = 2 * perPage;
    probe.lines = RecordTablePrintout::lines(tableOf(records), RecordTable::U1);
    QCOMPARE(PrintPages(probe, printer, printer.pageRect(QPrinter::DevicePixel).size()).pageCount(),
             3);

    FileListFrm window(*session_);
    window.setTable(tableOf(records));
    ui_.inputAnswers.enqueue(QStringLiteral("0"));
    const QString pdf = out_.filePath(QStringLiteral("second.pdf"));
    ui_.printerPdfAnswers.enqueue(pdf);
    // The print dialog's answer is the page range 2 to 2.
    ui_.printerPageRanges.enqueue({2, 2});
    print(window);
    QVERIFY(waitForPrintout());
    QVERIFY(ui_.printOutcomes[0].printed());
    // pages counts the pages actually printed: one.
    QCOMPARE(ui_.printOutcomes[0].pages, 1);

    // One page: the records of the second page, no header, and its number of the three.
    const PdfText text = PdfText::read(pdf);
    QCOMPARE(text.pages.size(), 1);
    const QStringList lines = text.words(0);
    // Page 1 holds the head lines and perPage - HeadLines records, so page 2 starts with the next
    // record. With 60 lines a page and 6 head lines, for example, it would start at record 55.
    const int first = perPage - RecordTablePrintout::HeadLines + 1;
    QCOMPARE(lines.first().left(4), QStringLiteral("%1").arg(first, 4, 10, QLatin1Char('0')));
    // The line before last is the page's last record; the last line is its page number.
    QCOMPARE(lines.at(lines.size() - 2).left(4),
             QStringLiteral("%1").arg(first + perPage - 1, 4, 10, QLatin1Char('0')));
    // Blanks are removed before comparing, so the page number matches however it is spaced.
    QCOMPARE(QString(lines.last()).remove(QLatin1Char(' ')), QStringLiteral("2/3"));
    // The phase heading belongs to the head lines and so appears only on page 1.
    QVERIFY(!lines.contains(RecordTablePrintout::phaseHeading(RecordTable::U1)));
    QCOMPARE(window.windowTitle(), QStringLiteral("FileList"));

    // Pages the printout does not have: nothing is printed, and the user is told why.
    ui_.inputAnswers.enqueue(QStringLiteral("0"));
    const QString none = out_.filePath(QStringLiteral("none.pdf"));
    ui_.printerPdfAnswers.enqueue(none);
    // Pages 5 to 7 lie beyond the printout's three pages.
    ui_.printerPageRanges.enqueue({5, 7});
    print(window);
    // Waits for the second outcome, which must be a failure that creates no file.
    QTRY_COMPARE(ui_.printOutcomes.size(), 2);
    QCOMPARE(ui_.printOutcomes[1].status, PrintOutcome::Status::Failed);
    QVERIFY(!QFileInfo::exists(none));
    QCOMPARE(ui_.messages.size(), 1);
    QVERIFY2(ui_.messages[0].text.contains(QLatin1String("(5 to 7)")) &&
                 ui_.messages[0].text.contains(QLatin1String("3 page(s)")),
             qPrintable(ui_.messages[0].text));
    QCOMPARE(window.windowTitle(), QStringLiteral("FileList"));
    QVERIFY(window.toolbarAction(QStringLiteral("Print"))->isEnabled());
}

QTEST_MAIN(RecordTablePrintingTest)
#include "tst_RecordTablePrinting.moc"
