#include "ListPrintout.h"
#include "List_frm.h"
#include "PcRecorder.h"
#include "PdfText.h"
#include "PrintFields.h"
#include "RecordingFixture.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {
// One run of the program with the real-time list open, recording driven by the test.
struct Rig {
    RecordingFixture f;
    std::unique_ptr<PcRecorder> recorder;
    List_frm* list = nullptr;
    QTemporaryDir out;

    Rig() {
        recorder = std::make_unique<PcRecorder>(*f.session, nullptr);
        list = recorder->startList();
        // Both timers run, as in the program; the test calls the recording tick itself.
        f.session->ResumePolling(PollingHold::Stopped);
        f.session->liveReading.V1 = 2305;   // 230.5
        f.session->liveReading.KW1 = 12000; // 1.2 k
    }
    ~Rig() {
        list->rowsSecured();
        list->close();
    }
    void record(int samples) {
        for (int i = 0; i < samples; ++i) {
            RecordingFixture::sample(*recorder);
            f.clock = f.clock.addSecs(1);
        }
    }
    QAction* printButton() const { return list->toolbarAction(QStringLiteral("Print")); }
    QString pdf(const QString& name) const { return out.filePath(name); }
    bool waitForPrintout(int count = 1) {
        return QTest::qWaitFor([&] { return f.ui.printOutcomes.size() >= count; }, 20000);
    }
    // Row `row` of the list as the printed line reads: its number, then V1 ... Theta.
    QString printedRow(int row) const {
        QStringList words{PrintFields::zeroPadded(list->grid().cells().cellText(row, 0), 5)};
        for (int c = 3; c < 34; ++c)
            words << list->grid().cells().cellText(row, c);
        return words.join(QLatin1Char(' ')).simplified();
    }
};
} // namespace

// Printing the real-time list through the toolbar's "Print", into PDF files read back as text.
class ListPrintingTest : public QObject {
    Q_OBJECT
private slots:
    void twoSamplesPrintSevenLines();
    void recordingGoesOnAndTheRowsAtConfirmationArePrinted();
    void longListBreaksPagesWithTheHeaderOnlyOnTheFirst();
    void cancelledOrFailedPrintoutsRestoreTheWindow_data();
    void cancelledOrFailedPrintoutsRestoreTheWindow();
    void emptyListPrintsNothing();
};

void ListPrintingTest::twoSamplesPrintSevenLines() {
    Rig rig;
    rig.record(2);
    rig.f.ui.printerPdfAnswers.enqueue(rig.pdf("two.pdf"));
    rig.printButton()->trigger();
    QVERIFY(rig.waitForPrintout());
    QVERIFY(rig.f.ui.printOutcomes[0].printed());

    QCOMPARE(rig.f.ui.printouts[0].lines.size(), 7);
    const PdfText text = PdfText::read(rig.pdf("two.pdf"));
    QCOMPARE(text.pages.size(), 1);
    // The empty fourth line leaves no words.
    QCOMPARE(text.words(0),
             (QStringList{"Wire Type : " + rig.list->wiringText(),
                          "Data&&Time : 2026/05/24 15:30:52", "Interval : 1Sec",
                          ListPrintout::columnHeader(), rig.printedRow(1), rig.printedRow(2)}));
    QVERIFY(text.words(0)[4].startsWith(QLatin1String("00001 230.5 0.0 1.2 k ")));
    QCOMPARE(rig.list->windowTitle(), QStringLiteral("List"));
}

void ListPrintingTest::recordingGoesOnAndTheRowsAtConfirmationArePrinted() {
    Rig rig;
    rig.record(2);
    bool pollingDuringDialog = false;
    rig.f.ui.whilePrinterDialogShown = [&] {
        pollingDuringDialog = rig.f.session->pollingEnabled();
        rig.record(1); // a sample comes while the user chooses the printer
    };
    rig.f.ui.printerPdfAnswers.enqueue(rig.pdf("snapshot.pdf"));
    rig.printButton()->trigger();
    // The pages go out one per turn of the event loop: the list takes a sample meanwhile.
    QVERIFY(rig.f.ui.printOutcomes.isEmpty());
    rig.record(1);
    QVERIFY(rig.waitForPrintout());

    QVERIFY(pollingDuringDialog);
    QVERIFY(rig.f.session->pollingEnabled());
    QCOMPARE(rig.list->grid().rows(), 5);
    const QStringList words = PdfText::read(rig.pdf("snapshot.pdf")).allWords();
    QCOMPARE(words.mid(4), (QStringList{rig.printedRow(1), rig.printedRow(2), rig.printedRow(3)}));
}

void ListPrintingTest::longListBreaksPagesWithTheHeaderOnlyOnTheFirst() {
    Rig rig;
    rig.record(200);
    QStringList captions;
    connect(rig.list, &QWidget::windowTitleChanged, rig.list,
            [&](const QString& title) { captions << title; });
    bool busyWhilePrinting = true;
    connect(rig.list, &QWidget::windowTitleChanged, rig.list, [&](const QString& title) {
        if (title.endsWith(QLatin1String(" record(s) completed")))
            busyWhilePrinting = busyWhilePrinting && QApplication::overrideCursor() &&
                                QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    rig.f.ui.printerPdfAnswers.enqueue(rig.pdf("long.pdf"));
    rig.printButton()->trigger();
    QVERIFY(!rig.printButton()->isEnabled()); // one printout at a time
    QVERIFY(rig.waitForPrintout());

    const PdfText text = PdfText::read(rig.pdf("long.pdf"));
    QVERIFY2(text.pages.size() >= 2, qPrintable(QString::number(text.pages.size())));
    QCOMPARE(rig.f.ui.printOutcomes[0].pages, text.pages.size());
    QStringList samples;
    const int pages = int(text.pages.size());
    for (int p = 0; p < pages; ++p) {
        QStringList lines = text.words(p);
        QCOMPARE(lines.contains(ListPrintout::columnHeader()), p == 0);
        // Every page after the first ends with its number, "n / N"; the first has none. (The
        // narrow blanks of the number do not always come back from the PDF.)
        const QString number = QStringLiteral("%1/%2").arg(p + 1).arg(pages);
        QCOMPARE(QString(lines.last()).remove(QLatin1Char(' ')) == number, p > 0);
        if (p > 0)
            lines.removeLast();
        for (const QString& line : lines)
            if (line.at(0).isDigit())
                samples << line.left(5);
    }
    QCOMPARE(samples.size(), 200);
    for (int r = 1; r <= 200; ++r)
        QCOMPARE(samples[r - 1], QStringLiteral("%1").arg(r, 5, 10, QLatin1Char('0')));

    // The caption counted the printed rows page by page up to the last, then came back.
    QVERIFY(captions.size() >= 3);
    QCOMPARE(captions[captions.size() - 2], QStringLiteral("200 record(s) completed"));
    QCOMPARE(captions.last(), QStringLiteral("List"));
    QVERIFY(busyWhilePrinting);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(rig.printButton()->isEnabled());
}

void ListPrintingTest::cancelledOrFailedPrintoutsRestoreTheWindow_data() {
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<bool>("previewPrints");
    QTest::addColumn<QString>("told");
    QTest::newRow("printer dialog cancelled") << "" << true << "";
    QTest::newRow("preview closed") << "closed.pdf" << false << "";
    QTest::newRow("printer cannot be opened")
        << "no-such-folder/list.pdf" << true << "could not be printed on the PDF file";
}

void ListPrintingTest::cancelledOrFailedPrintoutsRestoreTheWindow() {
    QFETCH(QString, pdf);
    QFETCH(bool, previewPrints);
    QFETCH(QString, told);
    Rig rig;
    rig.record(3);
    const QString path = pdf.isEmpty() ? QString() : rig.pdf(pdf);
    rig.f.ui.printerPdfAnswers.enqueue(path);
    rig.f.ui.previewAnswers.enqueue(previewPrints);
    rig.printButton()->trigger();
    QVERIFY(rig.waitForPrintout());

    QVERIFY(!rig.f.ui.printOutcomes[0].printed());
    QVERIFY(path.isEmpty() || !QFileInfo::exists(path));
    QCOMPARE(rig.list->windowTitle(), QStringLiteral("List"));
    QVERIFY(rig.printButton()->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(rig.f.session->pollingEnabled());
    if (told.isEmpty()) {
        QVERIFY(rig.f.ui.messages.isEmpty());
    } else {
        // Which printer, and what failed.
        QCOMPARE(rig.f.ui.messages.size(), 1);
        const QString& text = rig.f.ui.messages[0].text;
        QVERIFY2(text.contains(told) && text.contains(path) &&
                     text.contains(QLatin1String("does not exist")),
                 qPrintable(text));
    }
    // The list still prints afterwards.
    rig.f.ui.printerPdfAnswers.enqueue(rig.pdf("after.pdf"));
    rig.printButton()->trigger();
    QVERIFY(rig.waitForPrintout(2));
    QVERIFY(rig.f.ui.printOutcomes[1].printed());
}

void ListPrintingTest::emptyListPrintsNothing() {
    Rig rig;
    rig.printButton()->trigger();
    QCOMPARE(rig.f.ui.printerDialogs, 0);
    QCOMPARE(rig.f.ui.messages.size(), 1);
    QCOMPARE(rig.list->windowTitle(), QStringLiteral("List"));
    QVERIFY(rig.printButton()->isEnabled());
}

QTEST_MAIN(ListPrintingTest)
#include "tst_ListPrinting.moc"
