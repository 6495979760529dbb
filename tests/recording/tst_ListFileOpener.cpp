/*
 * Opens long list files through ListFileOpener, which returns a FileListFrm while the file is
 * still being read. The window fills in steps, and other event-loop work runs between them. The
 * test files are generated with a cell text of "record.field" in every position, so any field that
 * shifts across a step boundary is caught. The tests check the progress bar and toolbar during and
 * after the read, how a short line stops it, and that closing the window during the read ends it
 * without any message.
 */
#include "ListFileOpener.h"
#include "RecordTableWindow.h"
#include "RecordingFixture.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

namespace {

// A list file of `records` records whose cells tell their record and column apart ("r.c"); a
// line of `short` records is cut to three fields, 0 for none.
QByteArray listFile(const QByteArray& kind, int records, int shortAt) {
    // A real-time list has two more fields than a data list: the date and time at fields 1 and 2.
    const bool dataList = kind == "DataList";
    const int fields = dataList ? 32 : 34;
    // Six header lines come before the records, so record r sits on file line r+6.
    QByteArray bytes = kind + "\r\nWire Type :\t3P4W\r\nDate & Time :\t2026/05/24  15:30:52\r\n"
                              "Interval :\t1sec\r\n\r\nheader\r\n";
    // Reserves about 8 bytes a field so that 100000 records are not built through repeated
    // regrowth.
    bytes.reserve(qsizetype(records) * fields * 8);
    for (int r = 1; r <= records; ++r) {
        // When shortAt is 0, no record is cut, because records start at 1.
        const int cut = r == shortAt ? 3 : fields;
        for (int c = 0; c < cut; ++c) {
            if (!dataList && c == 1)
                bytes += "2026/05/24\t";
            else if (!dataList && c == 2)
                bytes += "15:30:52\t";
            else
                bytes += QByteArray::number(r) + '.' + QByteArray::number(c) + '\t';
        }
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace

class ListFileOpenerTest : public QObject {
    Q_OBJECT
private slots:
    void longListOpensInStepsWithProgress_data();
    void longListOpensInStepsWithProgress();
    void closingTheWindowEndsTheReading();
};

void ListFileOpenerTest::longListOpensInStepsWithProgress_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("shortAt");
    // The row sizes are large enough that the read cannot finish in one step.
    QTest::newRow("real-time list of 100000") << QByteArray("RealTimeList") << 100000 << 0;
    QTest::newRow("data list of 30000") << QByteArray("DataList") << 30000 << 0;
    QTest::newRow("data list stopping at 25001") << QByteArray("DataList") << 30000 << 25001;
}

void ListFileOpenerTest::longListOpensInStepsWithProgress() {
    QFETCH(QByteArray, kind);
    QFETCH(int, records);
    QFETCH(int, shortAt);
    RecordingFixture f;
    const QString path = f.programDir.filePath(QStringLiteral("long.tlg"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(listFile(kind, records, shortAt));
    }

    // The window is returned before reading ends, so everything up to the wait below sees a partly
    // filled list.
    QPointer<FileListFrm> window = ListFileOpener::OpenListFile(*f.session, nullptr, path);
    QVERIFY(window);
    // The window is up with the first part of the list and a progress bar; the toolbar waits.
    QVERIFY(window->isVisible());
    QVERIFY(window->isReading());
    QVERIFY(window->progressBar().isVisible());
    QVERIFY(window->progressBar().value() < 100);
    QVERIFY(window->recordCount() > 0 && window->recordCount() < records);
    QVERIFY(!window->toolbarAction(QStringLiteral("ExportCsv"))->isEnabled());
    // The wire type header line is shown as read, tab included.
    QCOMPARE(window->label(0).text(), QStringLiteral("Wire Type :\t3P4W"));

    // Other work runs between the steps, and the bar moves on.
    int turns = 0;
    QList<int> seen;
    connect(&window->progressBar(), &QProgressBar::valueChanged, this,
            [&seen](int value) { seen << value; });
    QTimer other;
    connect(&other, &QTimer::timeout, this, [&turns] { ++turns; });
    other.start(0);
    // Also ends if the window is gone; the check right after it then fails instead of timing out.
    QTRY_VERIFY_WITH_TIMEOUT(!window || !window->isReading(), 30000);
    other.stop();
    QVERIFY(window);
    QVERIFY(turns >= 2);
    QVERIFY2(seen.size() >= 2, qPrintable(QString::number(seen.size())));
    // Progress values must only rise.
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QVERIFY(!window->progressBar().isVisible());
    QVERIFY(window->toolbarAction(QStringLiteral("ExportCsv"))->isEnabled());

    // Every record, its cells where they belong across the steps' seams.
    const int expected = shortAt ? shortAt - 1 : records;
    QCOMPARE(window->recordCount(), expected);
    const RecordTable table = window->table();
    const bool dataList = kind == "DataList";
    // These records lie on either side of step boundaries. The last one checks that the final
    // record arrived.
    for (int r : {1, 10001, 10002, 15002, expected}) {
        const QString at = QString::number(r) + QLatin1Char('.');
        QCOMPARE(table.cell(r - 1, RecordTable::U2, 0), QString::number(r));
        // Field numbers differ by 2 between the kinds, because the real-time list's date and time
        // come first: 1 against 3, 24 against 26, 31 against 33.
        QCOMPARE(table.cell(r - 1, RecordTable::U1, 1), at + (dataList ? "1" : "3"));
        QCOMPARE(table.cell(r - 1, RecordTable::U3, 8), at + (dataList ? "24" : "26"));
        QCOMPARE(table.cell(r - 1, RecordTable::UT, 7), at + (dataList ? "31" : "33"));
        // Past the last field of a record, the table is empty.
        QCOMPARE(table.cell(r - 1, RecordTable::UT, 8), QString());
        // Only a real-time list carries a time for each row.
        QCOMPARE(table.rowTime(r - 1).isValid(), !dataList);
    }
    if (shortAt) {
        QCOMPARE(f.ui.messages.size(), 1);
        QVERIFY2(f.ui.messages[0].text.startsWith(QStringLiteral("Line %1 ").arg(shortAt + 6)),
                 qPrintable(f.ui.messages[0].text));
    } else {
        QVERIFY(f.ui.messages.isEmpty());
    }
    window->close();
}

// 60000 records make sure the read is still running when the window closes.
void ListFileOpenerTest::closingTheWindowEndsTheReading() {
    RecordingFixture f;
    const QString path = f.programDir.filePath(QStringLiteral("long.tlg"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(listFile("RealTimeList", 60000, 0));
    }
    QPointer<FileListFrm> window = ListFileOpener::OpenListFile(*f.session, nullptr, path);
    QVERIFY(window && window->isReading());
    window->close();
    // The window deletes itself once closed, which clears the QPointer.
    QTRY_VERIFY(!window);
    QVERIFY(!f.session->flags.FileListFrmOpen);
    // Nothing is read on into a window that has gone, and nothing is told.
    QTest::qWait(50);
    QVERIFY2(f.ui.messages.isEmpty(), qPrintable(f.ui.messages.value(0).text));
}

QTEST_MAIN(ListFileOpenerTest)
#include "tst_ListFileOpener.moc"
