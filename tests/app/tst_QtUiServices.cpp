#include "FileDialogs.h"
#include "List_frm.h"
#include "NoticeBar.h"
#include "NullPort.h"
#include "PcRecorder.h"
#include "PdfText.h"
#include "Printout.h"
#include "ProgramName.h"
#include "QtUiServices.h"
#include "Session.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// The production dialogs and notices, as far as they can run without a user.
class QtUiServicesTest : public QObject {
    Q_OBJECT
private slots:
    void fileDialogsShowTheFilterTextsAsWritten();
    void messagesDoNotWaitAndFollowOneAnother();
    void endingTheProgramClosesTheBoxUpAndOpensNoOther();
    void noticesWaitForTheMainWindowAndStayUntilDismissed();
    void rowsKeepComingWhileANoticeIsUp();
    void windowTitlesAreTheirCaptionsAlone();
    void printShowsTheDialogThenThePreviewAndPrintsWithoutAskingAgain();
    void cancelledPrinterDialogMakesAndPrintsNothing();
    void pageRangeLimitsThePreviewAndThePrintout();
    void inputBoxKeepsAnEmptyTitle();
};

void QtUiServicesTest::fileDialogsShowTheFilterTextsAsWritten() {
    struct Case {
        QString filter;
        QStringList shown;
    };
    const QList<Case> cases{
        {FileDialogs::qtFilter(QStringLiteral("Data files(*.tlg)|*.tlg|All Files (*.*)|*.*|")),
         {"Data files(*.tlg)", "All Files (*.*)"}},
        {FileDialogs::qtFilter(QStringLiteral("Data Files (*.tlg)|*.tlg|All Files (*.*)|*.*|")),
         {"Data Files (*.tlg)", "All Files (*.*)"}},
    };
    for (const Case& c : cases) {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog); // the widgets can be looked at
        QtUiServices::configureFileDialog(dialog, c.filter);
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        QStringList shown;
        for (int i = 0; i < types->count(); ++i)
            shown << types->itemText(i);
        QCOMPARE(shown, c.shown);
        // What matches is the last parenthesis: "*" for all files, so names without a dot too.
        QCOMPARE(dialog.nameFilters().last(), QStringLiteral("All Files (*.*) (*)"));
        QVERIFY(dialog.nameFilters().first().endsWith(QLatin1String(" (*.tlg)")));
    }
}

// A message box opens without holding up its caller (no event loop of its own); boxes asked for
// together come one after another in order, one whose window has gone is passed over, and what
// waits for the messages runs when the last is closed.
void QtUiServicesTest::messagesDoNotWaitAndFollowOneAnother() {
    QtUiServices ui;
    auto shownBoxes = [] {
        QStringList texts;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                texts << box->text();
        return texts;
    };
    QWidget window;
    window.show();
    auto* gone = new QWidget;
    gone->show();
    bool after = false;
    ui.message(&window, QStringLiteral("Open Port Error"), UiServices::Icon::Critical, QString(),
               QStringLiteral("No such device: /dev/ttyUSB0 is not there."));
    ui.message(gone, QStringLiteral("about a window that closes"));
    ui.message(nullptr, QStringLiteral("No Device !!!"));
    ui.afterMessages([&] { after = true; });
    // Back here at once, with the first box up and the others waiting.
    QTRY_COMPARE(shownBoxes(), QStringList{"Open Port Error"});
    delete gone;
    for (const char* text : {"Open Port Error", "No Device !!!"}) {
        QTRY_COMPARE(shownBoxes(), QStringList{QString::fromLatin1(text)});
        QVERIFY(!after);
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        // The reason stands under the fixed text, which stays as it is.
        QCOMPARE(box->informativeText(),
                 box->text() == QLatin1String("Open Port Error")
                     ? QStringLiteral("No such device: /dev/ttyUSB0 is not there.")
                     : QString());
        box->button(QMessageBox::Ok)->click();
    }
    QTRY_VERIFY(after);
    QVERIFY(shownBoxes().isEmpty());

    // With no box up, what waits runs at once.
    bool now = false;
    ui.afterMessages([&] { now = true; });
    QVERIFY(now);
}

// SIGTERM closes every window: the box that is up goes, and the ones waiting behind it must not
// open in its place (the program would then wait for a second signal).
void QtUiServicesTest::endingTheProgramClosesTheBoxUpAndOpensNoOther() {
    QtUiServices ui;
    QWidget window;
    window.show();
    bool after = false;
    ui.message(&window, QStringLiteral("Open Port Error"));
    ui.message(&window, QStringLiteral("No Device !!!"));
    ui.afterMessages([&] { after = true; });
    QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));

    ui.dropWaitingMessages();
    QApplication::closeAllWindows();
    // What was to follow the messages still runs: the program ends as it would have.
    QTRY_VERIFY(after);
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!qobject_cast<QMessageBox*>(w) || !w->isVisible(), qPrintable(
                     qobject_cast<QMessageBox*>(w) ? qobject_cast<QMessageBox*>(w)->text() : ""));
}

void QtUiServicesTest::noticesWaitForTheMainWindowAndStayUntilDismissed() {
    QtUiServices ui;
    // Before the main window stands (the port is still being opened): nothing shows yet.
    ui.notice(QStringLiteral("Rows of an earlier run are kept in /p/List/unsaved/u.mes"),
              QStringLiteral("/p/List/unsaved/u.mes"));
    QWidget mainWindow;
    auto& bar = *new NoticeBar(&mainWindow);
    mainWindow.show();
    QVERIFY(bar.isHidden());
    ui.setNoticeBar(&bar);
    QCOMPARE(bar.count(), 1);
    QVERIFY(bar.isVisible());
    ui.notice(QStringLiteral("The folder cannot be written."), QString(),
              UiServices::Icon::Warning);
    QCOMPARE(bar.texts(), (QStringList{"Rows of an earlier run are kept in /p/List/unsaved/u.mes",
                                       "The folder cannot be written."}));

    // "Open" is offered only where the notice names a file, and hands that file on.
    const auto opens = bar.findChildren<QPushButton*>(QStringLiteral("NoticeOpen"));
    QCOMPARE(opens.size(), 1);
    QSignalSpy opened(&bar, &NoticeBar::openRequested);
    opens[0]->click();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0][0].toString(), QStringLiteral("/p/List/unsaved/u.mes"));
    QCOMPARE(bar.count(), 2); // opening does not dismiss

    // Time alone does not take a notice away; dismissing does, and the bar goes with the last.
    QTest::qWait(50);
    QCOMPARE(bar.count(), 2);
    for (int left = 1; left >= 0; --left) {
        bar.findChildren<QToolButton*>(QStringLiteral("NoticeDismiss")).first()->click();
        QTRY_COMPARE(bar.count(), left);
    }
    QVERIFY(bar.isHidden());
}

// The recording tick finds the "List" folder cannot be written. The user is told in the main
// window while samples go on being taken at their interval; nothing modal comes up.
void QtUiServicesTest::rowsKeepComingWhileANoticeIsUp() {
    QtUiServices ui;
    QWidget mainWindow;
    auto& bar = *new NoticeBar(&mainWindow);
    mainWindow.show();
    ui.setNoticeBar(&bar);
    QTemporaryDir programDir;
    Session session(std::make_unique<NullPort>(), ui);
    session.dataDir = programDir.path();
    // A file where the "List" folder should be: the journal cannot be written.
    QFile blocker(programDir.filePath(QStringLiteral("List")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    bool modalSeen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modalSeen = true;
            modal->close(); // so that a fault fails the test instead of hanging it
        }
    });
    watch.start(5);

    PcRecorder recorder(session, nullptr);
    // The meter answers between every two ticks, as the poller would tell it.
    QObject::connect(&session.Timer2, &QTimer::timeout, &recorder, &PcRecorder::readingAccepted);
    List_frm* list = recorder.startList();
    session.setTimer2Interval(20);
    session.ResumePolling(PollingHold::Stopped);
    QTRY_VERIFY_WITH_TIMEOUT(list->grid().rows() > 8, 5000);
    session.SuspendPolling(PollingHold::Stopped);
    QVERIFY(!modalSeen);
    QCOMPARE(bar.count(), 1);
    QVERIFY(bar.texts().first().contains(QLatin1String("cannot be copied")));
    list->rowsSecured();
    list->close();
}

// A display name, once set, is what window systems append to every title ("List — Tarnwell").
// Without one the display name follows the application name wherever it goes.
void QtUiServicesTest::windowTitlesAreTheirCaptionsAlone() {
    ProgramName::apply();
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tarnwell"));
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    ProgramName::apply();
}

namespace {
template <typename Dialog> Dialog* shownDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}
} // namespace

// The real printer dialog and print preview, offscreen, printing to a PDF file.
void QtUiServicesTest::printShowsTheDialogThenThePreviewAndPrintsWithoutAskingAgain() {
    QtUiServices ui;
    QWidget window;
    window.show();
    int made = 0;
    QList<PrintOutcome> outcomes;
    PrintRequest request;
    request.documentName = QStringLiteral("List");
    request.orientation = QPageLayout::Landscape;
    request.make = [&] {
        ++made;
        Printout printout;
        printout.lines = {QStringLiteral("Wire Type :\t3P4W"), QString(),
                          QStringLiteral("00001  230.5    1.2 k")};
        printout.headLines = 2;
        return printout;
    };
    request.done = [&](const PrintOutcome& outcome) { outcomes << outcome; };
    ui.print(&window, request);

    // The dialog is open and the caller has its event loop back; nothing is made yet.
    auto* dialog = shownDialog<QPrintDialog>();
    QVERIFY(dialog);
    QVERIFY(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
    QVERIFY(!dialog->testOption(QAbstractPrintDialog::PrintCurrentPage));
    QVERIFY(!dialog->testOption(QAbstractPrintDialog::PrintSelection));
    QCOMPARE(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(made, 0);
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    QVERIFY(printers && file);
    const int pdfPrinter = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
    QVERIFY(pdfPrinter >= 0);
    printers->setCurrentIndex(pdfPrinter);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("list.pdf"));
    file->setText(pdf);
    dialog->accept();
    QCOMPARE(made, 1);

    // The preview shows the printout; its Print puts it on paper with the printer chosen.
    auto* preview = shownDialog<QPrintPreviewDialog>();
    QVERIFY(preview);
    auto* pages = preview->findChild<QPrintPreviewWidget*>();
    QVERIFY(pages);
    QTRY_COMPARE(pages->pageCount(), 1);
    QVERIFY(!QFileInfo::exists(pdf));
    QAction* print = nullptr;
    for (QAction* a : preview->findChildren<QAction*>())
        if (a->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print"))
            print = a;
    QVERIFY(print);
    // The button says what it does.
    bool labelled = false;
    for (QToolButton* button : preview->findChildren<QToolButton*>())
        if (button->defaultAction() == print)
            labelled = button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
    QVERIFY(labelled);
    print->trigger();
    QVERIFY(!shownDialog<QPrintDialog>()); // not asked for the printer a second time
    QTRY_COMPARE(outcomes.size(), 1);
    QVERIFY(outcomes[0].printed());
    QVERIFY(!shownDialog<QPrintPreviewDialog>());
    QCOMPARE(made, 1);
    QCOMPARE(PdfText::read(pdf).words(0), (QStringList{"Wire Type : 3P4W", "00001 230.5 1.2 k"}));
    QVERIFY(!QApplication::overrideCursor());
}

void QtUiServicesTest::cancelledPrinterDialogMakesAndPrintsNothing() {
    QtUiServices ui;
    QWidget window;
    window.show();
    int made = 0;
    QList<PrintOutcome> outcomes;
    PrintRequest request;
    request.documentName = QStringLiteral("Harmonic");
    request.make = [&] {
        ++made;
        return Printout();
    };
    request.done = [&](const PrintOutcome& outcome) { outcomes << outcome; };
    ui.print(&window, request);
    auto* dialog = shownDialog<QPrintDialog>();
    QVERIFY(dialog);
    dialog->reject();
    QTRY_COMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes[0].status, PrintOutcome::Status::Cancelled);
    QCOMPARE(made, 0);
    QVERIFY(!shownDialog<QPrintPreviewDialog>());
}

// "Pages from 2 to 2" of a three-page printout: the preview shows that page alone, and it alone
// is printed, with its number of the three at its foot.
void QtUiServicesTest::pageRangeLimitsThePreviewAndThePrintout() {
    QtUiServices ui;
    QWidget window;
    window.show();
    QList<PrintOutcome> outcomes;
    PrintRequest request;
    request.documentName = QStringLiteral("Range");
    request.make = [] {
        Printout printout;
        for (int i = 1; i <= 240; ++i)
            printout.lines << QStringLiteral("line %1").arg(i, 4, 10, QLatin1Char('0'));
        return printout;
    };
    request.done = [&](const PrintOutcome& outcome) { outcomes << outcome; };
    ui.print(&window, request);

    auto* dialog = shownDialog<QPrintDialog>();
    QVERIFY(dialog);
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    QVERIFY(printers && file);
    printers->setCurrentIndex(printers->findText(QStringLiteral("PDF"), Qt::MatchContains));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("range.pdf"));
    file->setText(pdf);
    auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
    auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
    auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
    QVERIFY(range && from && to);
    QVERIFY(range->isEnabled());
    range->setChecked(true);
    to->setValue(2);
    from->setValue(2);
    dialog->accept();

    auto* preview = shownDialog<QPrintPreviewDialog>();
    QVERIFY(preview);
    auto* pages = preview->findChild<QPrintPreviewWidget*>();
    QTRY_COMPARE(pages->pageCount(), 1);
    for (QAction* a : preview->findChildren<QAction*>())
        if (a->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print"))
            a->trigger();
    QTRY_COMPARE(outcomes.size(), 1);
    QVERIFY(outcomes[0].printed());
    QCOMPARE(outcomes[0].pages, 1);
    const PdfText text = PdfText::read(pdf);
    QCOMPARE(text.pages.size(), 1);
    const QStringList lines = text.words(0);
    QVERIFY(lines.first() != QStringLiteral("line 0001"));
    QVERIFY(lines.first().startsWith(QLatin1String("line ")));
    QCOMPARE(QString(lines.last()).remove(QLatin1Char(' ')), QStringLiteral("2/3"));
}

void QtUiServicesTest::inputBoxKeepsAnEmptyTitle() {
    QtUiServices ui;
    QWidget window;
    window.show();
    QString title = QStringLiteral("not shown");
    // The box waits for its answer; it is read and answered from the event loop it runs.
    QTimer::singleShot(0, &window, [&] {
        auto* box = shownDialog<QInputDialog>();
        QVERIFY(box);
        title = box->windowTitle();
        box->setTextValue(QStringLiteral("2"));
        box->accept();
    });
    QCOMPARE(
        ui.input(&window, QStringLiteral("Input Phase to print"), QString(), QStringLiteral("0")),
        QStringLiteral("2"));
    QCOMPARE(title, QString());
}

QTEST_MAIN(QtUiServicesTest)
#include "tst_QtUiServices.moc"
