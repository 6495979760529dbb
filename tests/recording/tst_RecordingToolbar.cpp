#include "List_frm.h"
#include "NoticeBar.h"
#include "Panel.h"
#include "PanelNavigator.h"
#include "PcRecorder.h"
#include "RecordTableWindow.h"
#include "RecordingFixture.h"
#include "RecordingRow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

// The toolbar's "List" and "Open" buttons, and CheckFlag beside a recording, on the real main
// window and toolbar.
class RecordingToolbarTest : public QObject {
    Q_OBJECT
private slots:
    void listButtonAsksBeforeEndingARecordingAndCheckFlagLeavesIt();
    void openButtonReadsTheChosenFile();
    void rowsOfAnEarlierRunAreToldOnceTheMainWindowShowsAndOpenAsAList();
};

void RecordingToolbarTest::listButtonAsksBeforeEndingARecordingAndCheckFlagLeavesIt() {
    RecordingFixture f;
    Panel panel(*f.session);
    auto* navigator = new PanelNavigator(*f.session, panel);
    QVERIFY(navigator->action(QStringLiteral("List"))->isEnabled());
    auto* recorder = panel.findChild<PcRecorder*>();
    QVERIFY(recorder);

    navigator->Toolbar1_ButtonClick(QStringLiteral("List"));
    QVERIFY(f.session->flags.List_frmOpen);
    QVERIFY(f.ui.questions.isEmpty()); // no recording ran yet
    List_frm* first = recorder->list();
    for (int i = 0; i < 4; ++i)
        RecordingFixture::sample(*recorder);

    // "List" again while it records: asked first; "No" leaves the recording as it is.
    navigator->Toolbar1_ButtonClick(QStringLiteral("List"));
    QCOMPARE(f.ui.questions, QStringList{QStringLiteral("Stop the recording?")});
    QCOMPARE(recorder->list(), first);
    QCOMPARE(f.session->PcRecordCount, 4.f);
    QVERIFY(f.ui.notices.isEmpty());
    RecordingFixture::sample(*recorder);
    QCOMPARE(first->grid().rows(), 6);

    // "Yes": the old list closes through the same path and a new one starts at row 1.
    f.ui.askAnswers.enqueue(true);
    navigator->Toolbar1_ButtonClick(QStringLiteral("List"));
    QCOMPARE(f.ui.questions.size(), 2);
    QCOMPARE(f.session->PcRecordCount, 0.f);
    QCOMPARE(f.ui.notices.size(), 1);
    QVERIFY(f.ui.notices[0].text.contains(QLatin1String("5 unsaved rows")));
    RecordingFixture::sample(*recorder);
    RecordingFixture::sample(*recorder);
    QCOMPARE(recorder->list()->grid().cells().cellText(2, 0), QStringLiteral("2"));

    // What "RTC" and "SingleRecord" do first: the recording goes on, nothing asked or told.
    navigator->CheckFlag();
    QVERIFY(f.session->flags.List_frmOpen);
    RecordingFixture::sample(*recorder);
    QCOMPARE(recorder->list()->grid().cells().cellText(3, 0), QStringLiteral("3"));
    QCOMPARE(f.ui.questions.size(), 2);
    QCOMPARE(f.ui.notices.size(), 1);
    recorder->list()->rowsSecured();
    recorder->list()->close();
}

void RecordingToolbarTest::openButtonReadsTheChosenFile() {
    RecordingFixture f;
    Panel panel(*f.session);
    auto* navigator = new PanelNavigator(*f.session, panel);

    navigator->Toolbar1_ButtonClick(QStringLiteral("Open")); // cancelled
    QCOMPARE(f.ui.fileFilters.last(),
             QStringLiteral("Data files(*.tlg) (*.tlg);;All Files (*.*) (*)"));
    QVERIFY(!f.session->flags.FileListFrmOpen);

    const QString path = f.programDir.filePath(QStringLiteral("two.tlg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray content = "RealTimeList\r\nWire Type :\t3P4W\r\nDate & Time :\tx\r\nInterval "
                         ":\t1sec\r\n\r\nheader\r\n";
    for (int r = 1; r <= 2; ++r) {
        for (int c = 0; c < 34; ++c)
            content += QByteArray::number(r * 100 + c) + '\t';
        content += "\r\n";
    }
    content += "short\tline\r\n";
    file.write(content);
    file.close();

    f.ui.openAnswers.enqueue(path);
    navigator->Toolbar1_ButtonClick(QStringLiteral("Open"));
    QVERIFY(f.session->flags.FileListFrmOpen);
    auto* window = qobject_cast<FileListFrm*>([] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FileListFrm") && w->isVisible())
                return w;
        return static_cast<QWidget*>(nullptr);
    }());
    QVERIFY(window);
    QCOMPARE(window->recordCount(), 2);
    QCOMPARE(window->grid(RecordTable::U2).cells().cellText(2, 1), QStringLiteral("211"));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("WireTypeLbl"))->text(),
             QStringLiteral("Wire Type :\t3P4W"));
    // The short last line is reported by its number; the rows before it stay.
    QCOMPARE(f.ui.messages.size(), 1);
    QVERIFY2(f.ui.messages[0].text.contains(QLatin1String("Line 9")),
             qPrintable(f.ui.messages[0].text));
    window->close();

    // An empty file opens no window and says why.
    const QString empty = f.programDir.filePath(QStringLiteral("empty.tlg"));
    QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
    f.ui.openAnswers.enqueue(empty);
    navigator->Toolbar1_ButtonClick(QStringLiteral("Open"));
    QVERIFY(!f.session->flags.FileListFrmOpen);
    QCOMPARE(f.ui.messages.size(), 2);
    QVERIFY2(f.ui.messages[1].text.contains(QLatin1String("is empty")),
             qPrintable(f.ui.messages[1].text));
}

void RecordingToolbarTest::rowsOfAnEarlierRunAreToldOnceTheMainWindowShowsAndOpenAsAList() {
    RecordingFixture f;
    // What a killed run leaves: a journal of two rows whose lock names no owner.
    QVERIFY(QDir().mkpath(f.unsavedDir()));
    const QString journal =
        QDir(f.unsavedDir()).filePath(QStringLiteral("recording-20260524-153052.mes"));
    QFile rows(journal);
    QVERIFY(rows.open(QIODevice::WriteOnly));
    rows.write(RecordingRow::headerTexts().join(QLatin1Char('\t')).toLatin1() + "\t\r\n");
    for (int r = 1; r <= 2; ++r) {
        QStringList cells{QString::number(r), QStringLiteral("2026/05/24"),
                          QStringLiteral("15:30:5%1").arg(r)};
        for (int c = 3; c < RecordingRow::ColumnCount; ++c)
            cells << QStringLiteral("%1.%2").arg(c).arg(r);
        rows.write(cells.join(QLatin1Char('\t')).toLatin1() + "\t\r\n");
    }
    rows.close();

    Panel panel(*f.session);
    new PanelNavigator(*f.session, panel);
    QTest::qWait(20);
    QVERIFY(f.ui.notices.isEmpty()); // not while the port is still being opened
    panel.show();
    QTRY_COMPARE(f.ui.notices.size(), 1);
    const QString kept = f.ui.notices[0].path;
    QVERIFY(QFile::exists(kept));
    QVERIFY(!QFile::exists(journal));

    // "Open" on the notice: a list of the recorded rows, the values under their own headers.
    emit panel.notices()->openRequested(kept);
    QVERIFY(f.session->flags.FileListFrmOpen);
    FileListFrm* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FileListFrm") && w->isVisible())
            window = qobject_cast<FileListFrm*>(w);
    QVERIFY(window);
    QCOMPARE(window->recordCount(), 2);
    QCOMPARE(window->grid(RecordTable::U1).cells().cellText(2, 1), QStringLiteral("3.2"));
    QCOMPARE(window->grid(RecordTable::UT).cells().cellText(1, 7), QStringLiteral("33.1"));
    QVERIFY(f.ui.messages.isEmpty());
    QVERIFY(QFile::exists(kept)); // opening keeps the file
    window->close();
}

QTEST_MAIN(RecordingToolbarTest)
#include "tst_RecordingToolbar.moc"
