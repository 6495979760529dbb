/*
 * Tests WindowPlacement in two ways. keptOnScreen is checked as a function from a wanted frame and
 * a screen rectangle to a position. besideMain is checked on real widgets: a window placed to the
 * right of the main window is moved back onto the screen as it grows, until the user moves it.
 */
#include "WindowPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

// Windows that open beside the main window stay on the screen.
class WindowPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void keptOnScreen_data();
    void keptOnScreen();
    void besideMainStaysOnTheScreenUnlessTheUserMovesIt();
};

// Worked rows: 640 + 656 = 1296 passes 1280 by 16, giving x = 624; 700 + 300 = 1000 passes 900,
// giving y = 600; a window 1500 wide goes to the screen's left edge; 2500 + 300 = 2800 passes
// 2560, giving x = 2260.
void WindowPlacementTest::keptOnScreen_data() {
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("placed");
    const QRect screen(0, 0, 1280, 900);
    QTest::newRow("fits") << QRect(640, 0, 600, 364) << screen << QPoint(640, 0);
    QTest::newRow("touches the right edge") << QRect(640, 0, 640, 364) << screen << QPoint(640, 0);
    QTest::newRow("16 px past the right edge")
        << QRect(640, 0, 656, 364) << screen << QPoint(624, 0);
    QTest::newRow("past the bottom") << QRect(640, 700, 300, 300) << screen << QPoint(640, 600);
    QTest::newRow("wider than the screen") << QRect(640, 0, 1500, 300) << screen << QPoint(0, 0);
    QTest::newRow("second screen to the right")
        << QRect(2500, 40, 300, 300) << QRect(1280, 0, 1280, 1024) << QPoint(2260, 40);
}

void WindowPlacementTest::keptOnScreen() {
    QFETCH(QRect, wanted);
    QFETCH(QRect, screen);
    QFETCH(QPoint, placed);
    QCOMPARE(WindowPlacement::keptOnScreen(wanted, screen), placed);
}

void WindowPlacementTest::besideMainStaysOnTheScreenUnlessTheUserMovesIt() {
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    QWidget mainWindow;
    mainWindow.setGeometry(screen.left(), screen.top(), screen.width() / 2, 200);
    QWidget window;
    window.resize(screen.width() / 2 - 40, 100);
    WindowPlacement::besideMain(window, &mainWindow);
    QCOMPARE(window.pos(), QPoint(mainWindow.frameGeometry().right() + 1, screen.top()));

    // Grown before it is shown, as a table window grows with its rows.
    window.resize(screen.width() / 2 + 16, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(screen.contains(window.frameGeometry()));
    // The frame ends flush with the screen's right edge.
    QCOMPARE(window.x(), screen.right() + 1 - window.frameGeometry().width());

    // Growing while still where it was put keeps it on the screen.
    window.resize(window.width() + 30, 100);
    QTRY_VERIFY(screen.contains(window.frameGeometry()));

    // Where the user has moved it, it stays.
    const QPoint userPlace(screen.left() + 10, screen.top() + 10);
    window.move(userPlace);
    QTRY_COMPARE(window.pos(), userPlace);
    window.resize(window.width() + 30, 100);
    // A short wait lets any repositioning event arrive before the position is checked.
    QTest::qWait(20);
    QCOMPARE(window.pos(), userPlace);
}

QTEST_MAIN(WindowPlacementTest)
#include "tst_WindowPlacement.moc"
