/*
 * Drives a single-graph window opened straight from a RealTimeGraphFrm on the rig's session, with
 * a series numbered from 1 on X and a given value range. It checks the window's four axis edits,
 * its track modes, its cursor readout and its printing. Track modes are chosen through the
 * window's combo box, and values are typed into the NumEdit fields as a user would, so the tests
 * also cover when a typed value reaches the graph. GraphTestRig supplies data-to-pixel mapping,
 * drags and clicks on the graph, and a printer UI that counts dialogs and keeps printouts.
 */
#include "GraphTestRig.h"
#include "NumEdit.h"
#include "Quantities.h"
#include "SingleGraphWindow.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

using Axis = GraphControl::Axis;
using Range = GraphRules::Range;

namespace {
// 1000 points of a voltage swinging between 225 and 235.
QVector<double> voltageSeries() {
    // Sample k is 230 + 5 sin(k / 50): 230 at k 0 and close to 235 near k 78.
    QVector<double> v(1000);
    for (int k = 0; k < v.size(); ++k)
        v[k] = 230 + 5 * std::sin(k / 50.0);
    return v;
}
} // namespace

class SingleGraphWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openingFillsTheEditsInTheQuantitysFormat_data();
    void openingFillsTheEditsInTheQuantitysFormat();
    void dragMovesOnlyTheAxesOfTheTrackMode_data();
    void dragMovesOnlyTheAxesOfTheTrackMode();
    void resetScaleRestoresBothAxesAndTheFourEdits();
    void typedRangeAppliesBothAxesFromAllFourEdits();
    void minimumNotBelowMaximumKeepsTheRangeAndMarksTheEdits();
    void cursorReadoutUsesTheQuantitysFormat_data();
    void cursorReadoutUsesTheQuantitysFormat();
    void cursorComesToTheMiddleOfTheZoomedViewAndLeavesItsReadout();
    void cursorSkipsGapsAndAFewPointsAreMarked();
    void xAxisTicksStandOnWholeNumbers_data();
    void xAxisTicksStandOnWholeNumbers();
    void typedCommaIsTheDecimalSeparator_data();
    void typedCommaIsTheDecimalSeparator();
    void typedValueCountsWhenAButtonIsPressed();
    void printGraphPutsTheGraphOnWhiteAndLeavesTheWindowAsItWas();

private:
    SingleGraphWindow* open(int quantityIndex, const QVector<double>& series, Range valueRange);
    static void choose(SingleGraphWindow* w, const char* item);
    static void type(NumEdit* edit, const QString& text);

    std::unique_ptr<GraphTestRig> rig;
    QPointer<SingleGraphWindow> window;
};

void SingleGraphWindowTest::init() {
    QLocale::setDefault(QLocale::c());
    rig = std::make_unique<GraphTestRig>();
}

void SingleGraphWindowTest::cleanup() {
    // The window is held in a QPointer, so delete does nothing if a test already deleted it; the
    // open flag must be cleared either way.
    delete window;
    QVERIFY(!rig->session.flags.RealTimeGraphFrmOpen);
    rig.reset();
}

SingleGraphWindow* SingleGraphWindowTest::open(int quantityIndex, const QVector<double>& series,
                                               Range valueRange) {
    // Created with no parent, hence the explicit delete in cleanup.
    window = new RealTimeGraphFrm(rig->session);
    SingleGraphWindow::Opening opening;
    // The quantity's label serves as both the unit label and the X caption.
    opening.label = QString::fromLatin1(Quantities::all[std::size_t(quantityIndex)].label);
    opening.xCaption = opening.label;
    opening.quantityIndex = quantityIndex;
    opening.valueRange = valueRange;
    // The series goes in as a span over the vector's data; sample k is shown at x = k + 1.
    window->open(opening, std::span<const double>(series.constData(), std::size_t(series.size())));
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    return window;
}

void SingleGraphWindowTest::choose(SingleGraphWindow* w, const char* item) {
    QComboBox* list = w->trackModeList();
    // findText yields -1 for an unknown mode, and the QVERIFY fails the test at that point rather
    // than leaving the mode unchanged.
    const int index = list->findText(QLatin1String(item));
    QVERIFY(index >= 0);
    list->setCurrentIndex(index);
}

void SingleGraphWindowTest::type(NumEdit* edit, const QString& text) {
    // What a user does: select the field's text, type over it, press Enter.
    auto* field = edit->findChild<QLineEdit*>();
    QVERIFY(field);
    edit->setFocus();
    // Selecting all first makes the typed text replace the shown value rather than add to it.
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

void SingleGraphWindowTest::openingFillsTheEditsInTheQuantitysFormat_data() {
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<double>("step");
    // Quantities 5 and 28 are PFs with three decimals, and 0 and 11 use one decimal; the range
    // maximum 0.9615 thus reads 0.962 or 1.0, and the edit step is 0.001 or 0.1 to match.
    QTest::newRow("PF1") << 5 << "0.962" << 0.001;
    QTest::newRow("total PF") << 28 << "0.962" << 0.001;
    QTest::newRow("V1") << 0 << "1.0" << 0.1;
    QTest::newRow("KVAR2") << 11 << "1.0" << 0.1;
}

void SingleGraphWindowTest::openingFillsTheEditsInTheQuantitysFormat() {
    QFETCH(int, quantity);
    QFETCH(QString, maxText);
    QFETCH(double, step);
    // 250 equal values, so X spans exactly 1..250.
    SingleGraphWindow* w = open(quantity, QVector<double>(250, 0.9), {0.5, 0.9615});
    QVERIFY(w);
    QVERIFY(rig->session.flags.RealTimeGraphFrmOpen);
    QCOMPARE(w->windowTitle(), QStringLiteral("Real Time Graph"));
    const QString label = QString::fromLatin1(Quantities::all[std::size_t(quantity)].label);
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("LblUnit"))->text(), label);
    QCOMPARE(w->graph()->xCaption(), label);
    // The X edits show whole sample numbers and step by 1.
    QCOMPARE(w->axisMin(1)->text(), QStringLiteral("1"));
    QCOMPARE(w->axisMax(1)->text(), QStringLiteral("250"));
    QCOMPARE(w->axisMin(1)->singleStep(), 1.0);
    QCOMPARE(w->axisMax(2)->text(), maxText);
    QCOMPARE(w->axisMin(2)->singleStep(), step);
    QCOMPARE(w->axisMax(2)->singleStep(), step);
    QCOMPARE(w->graph()->axisRange(Axis::X), (Range{1, 250}));
    QCOMPARE(w->graph()->axisRange(Axis::Value), (Range{0.5, 0.9615}));
    QCOMPARE(w->trackModeList()->currentText(), QStringLiteral("Normal"));
    QCOMPARE(w->findChild<QPlainTextEdit*>(QStringLiteral("txtDescription"))->toPlainText(),
             QStringLiteral("Normal mode"));
    // Normal mode shows neither cursor.
    QVERIFY(!w->graph()->cursorVisible(1));
    QVERIFY(!w->graph()->cursorVisible(2));
    QVERIFY(w->findChild<QPushButton*>(QStringLiteral("CmdPrint"))->isEnabled());
    QCOMPARE(GraphTestRig::points(w->graph()).size(), 250);
    QCOMPARE(GraphTestRig::points(w->graph()).last(), QPointF(250, 0.9));

    // Closing, not only deleting, must clear the open flag.
    w->close();
    QVERIFY(!rig->session.flags.RealTimeGraphFrmOpen);
}

void SingleGraphWindowTest::dragMovesOnlyTheAxesOfTheTrackMode_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("xMoves");
    QTest::addColumn<bool>("valueMoves");
    QTest::addColumn<bool>("zoom");
    // Each row gives which axes a drag may change and whether it zooms rather than pans; Normal
    // moves nothing.
    QTest::newRow("Normal") << "Normal" << false << false << false;
    QTest::newRow("PanXY") << "PanXY" << true << true << false;
    QTest::newRow("PanX") << "PanX" << true << false << false;
    QTest::newRow("PanY") << "PanY" << false << true << false;
    QTest::newRow("ZoomXY") << "ZoomXY" << true << true << true;
    QTest::newRow("ZoomX") << "ZoomX" << true << false << true;
    QTest::newRow("ZoomY") << "ZoomY" << false << true << true;
}

void SingleGraphWindowTest::dragMovesOnlyTheAxesOfTheTrackMode() {
    QFETCH(QString, mode);
    QFETCH(bool, xMoves);
    QFETCH(bool, valueMoves);
    QFETCH(bool, zoom);
    SingleGraphWindow* w = open(0, voltageSeries(), {220, 240});
    QVERIFY(w);
    choose(w, qPrintable(mode));
    QCOMPARE(w->findChild<QPlainTextEdit*>(QStringLiteral("txtDescription"))->toPlainText(),
             SingleGraphWindow::trackModeDescription(w->trackModeList()->currentIndex()));
    GraphControl* g = w->graph();
    const Range x0 = g->axisRange(Axis::X);
    const Range y0 = g->axisRange(Axis::Value);

    // From (300, 232) to (600, 226): a drag to the right and down.
    GraphTestRig::drag(g, GraphTestRig::pixel(g, 300, 232), GraphTestRig::pixel(g, 600, 226));
    const Range x1 = g->axisRange(Axis::X);
    const Range y1 = g->axisRange(Axis::Value);

    QCOMPARE(x1 != x0, xMoves);
    QCOMPARE(y1 != y0, valueMoves);
    if (zoom) {
        // The dragged rectangle becomes the view in the zoomed directions (to a pixel).
        const double px = (x0.max - x0.min) / 600, py = (y0.max - y0.min) / 300;
        if (xMoves) {
            QVERIFY2(std::abs(x1.min - 300) < 2 * px && std::abs(x1.max - 600) < 2 * px,
                     qPrintable(QStringLiteral("%1..%2").arg(x1.min).arg(x1.max)));
        }
        if (valueMoves) {
            QVERIFY2(std::abs(y1.min - 226) < 2 * py && std::abs(y1.max - 232) < 2 * py,
                     qPrintable(QStringLiteral("%1..%2").arg(y1.min).arg(y1.max)));
        }
    } else if (xMoves || valueMoves) {
        // A pan keeps the size of the view and moves it against the drag.
        QVERIFY(std::abs((x1.max - x1.min) - (x0.max - x0.min)) < 1e-6);
        QVERIFY(std::abs((y1.max - y1.min) - (y0.max - y0.min)) < 1e-6);
        if (xMoves)
            QVERIFY(x1.min < x0.min - 250);
        if (valueMoves)
            QVERIFY(y1.min > y0.min + 5);
    }
    // The mouse does not write the edits.
    QCOMPARE(w->axisMin(1)->value(), 1.0);
    QCOMPARE(w->axisMax(2)->value(), 240.0);
}

void SingleGraphWindowTest::resetScaleRestoresBothAxesAndTheFourEdits() {
    SingleGraphWindow* w = open(0, voltageSeries(), {220, 240});
    QVERIFY(w);
    GraphControl* g = w->graph();
    choose(w, "ZoomXY");
    // A zoom and two typed edits change both axes before the reset.
    GraphTestRig::drag(g, GraphTestRig::pixel(g, 100, 238), GraphTestRig::pixel(g, 400, 228));
    type(w->axisMin(1), QStringLiteral("50"));
    type(w->axisMax(2), QStringLiteral("236.5"));
    // Typing X min 50 and value max 236.5 applies each value as soon as Enter is pressed.
    QCOMPARE(g->axisRange(Axis::X).min, 50.0);
    QCOMPARE(g->axisRange(Axis::Value).max, 236.5);

    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CmdReset")), Qt::LeftButton);
    // Reset returns the axes and all four edits to 1..sample count and to the opening value range.
    QCOMPARE(g->axisRange(Axis::X), (Range{1, 1000}));
    QCOMPARE(g->axisRange(Axis::Value), (Range{220, 240}));
    QCOMPARE(w->axisMin(1)->value(), 1.0);
    QCOMPARE(w->axisMax(1)->value(), 1000.0);
    QCOMPARE(w->axisMin(2)->value(), 220.0);
    QCOMPARE(w->axisMax(2)->value(), 240.0);
    QCOMPARE(w->trackModeList()->currentText(), QStringLiteral("ZoomXY")); // the mode stays
}

void SingleGraphWindowTest::typedRangeAppliesBothAxesFromAllFourEdits() {
    SingleGraphWindow* w = open(0, voltageSeries(), {220, 240});
    QVERIFY(w);
    GraphControl* g = w->graph();
    choose(w, "PanX");
    // Pans X by 120 pixels, so the X axis no longer matches the X edits.
    GraphTestRig::drag(g, GraphTestRig::centre(g), GraphTestRig::centre(g) + QPoint(120, 0));
    QVERIFY(g->axisRange(Axis::X) != (Range{1, 1000}));

    type(w->axisMax(2), QStringLiteral("250"));
    // Typing in a value edit applies all four edits, which undoes the pan.
    QCOMPARE(g->axisRange(Axis::Value), (Range{220, 250}));
    QCOMPARE(g->axisRange(Axis::X), (Range{1, 1000})); // back to the X edits
}

void SingleGraphWindowTest::minimumNotBelowMaximumKeepsTheRangeAndMarksTheEdits() {
    SingleGraphWindow* w = open(0, voltageSeries(), {220, 240});
    QVERIFY(w);
    GraphControl* g = w->graph();
    // A minimum equal to the maximum is rejected: the old value range stays, and both value edits
    // are marked with an accessible explanation while the X edits are not.
    type(w->axisMin(2), QStringLiteral("240"));
    QCOMPARE(g->axisRange(Axis::Value), (Range{220, 240}));
    QVERIFY(w->axisMin(2)->isMarked());
    QVERIFY(w->axisMax(2)->isMarked());
    QVERIFY(!w->axisMin(2)->accessibleDescription().isEmpty());
    QVERIFY(!w->axisMin(1)->isMarked());

    // The rejected 250 stays in the min edit, so raising the max to 260 makes the pair valid,
    // applies 250..260 and clears the marks.
    type(w->axisMin(2), QStringLiteral("250")); // still not below
    QCOMPARE(g->axisRange(Axis::Value), (Range{220, 240}));
    type(w->axisMax(2), QStringLiteral("260"));
    QCOMPARE(g->axisRange(Axis::Value), (Range{250, 260}));
    QVERIFY(!w->axisMin(2)->isMarked());
    QVERIFY(!w->axisMax(2)->isMarked());
}

void SingleGraphWindowTest::cursorReadoutUsesTheQuantitysFormat_data() {
    QTest::addColumn<int>("quantity");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("PF1") << 5 << 0.8532 << "0.853";
    // The readout uses three decimals for PF and one for V1 and KVAR2, for example 230.46 as 230.5
    // and -880.04 as -880.0.
    QTest::newRow("V1") << 0 << 230.46 << "230.5";
    QTest::newRow("negative KVAR2") << 11 << -880.04 << "-880.0";
}

void SingleGraphWindowTest::cursorReadoutUsesTheQuantitysFormat() {
    QFETCH(int, quantity);
    QFETCH(double, value);
    QFETCH(QString, shown);
    // One point differs, so the cursor must land on the point it is dragged to.
    QVector<double> series(100, 0.0);
    series[41] = value; // x = 42
    SingleGraphWindow* w = open(quantity, series, {-1000, 1000});
    QVERIFY(w);
    choose(w, "Cursor Coordinates");
    QVERIFY(w->graph()->cursorVisible(1));
    QVERIFY(!w->graph()->cursorVisible(2));
    GraphControl* g = w->graph();
    // Dragging the cursor to x 42.3 snaps it to sample 42, the only sample holding the value.
    GraphTestRig::drag(g, GraphTestRig::centre(g), GraphTestRig::pixel(g, 42.3, 0));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("XPosition"))->text(), QStringLiteral("42"));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("YPosition"))->text(), shown);
    QCOMPARE(g->cursorPosition(1), QPointF(42, value));
}

void SingleGraphWindowTest::cursorComesToTheMiddleOfTheZoomedViewAndLeavesItsReadout() {
    SingleGraphWindow* w = open(0, voltageSeries(), {220, 240});
    QVERIFY(w);
    GraphControl* g = w->graph();
    // setValue applies an edit without Enter; raising the value min to 228 gives 228..240, with
    // the max unchanged.
    w->axisMin(1)->setValue(101);
    w->axisMax(1)->setValue(156.2);
    w->axisMin(2)->setValue(228);
    QCOMPARE(g->axisRange(Axis::Value), (Range{228, 240}));

    // The middle of the view is x = 128.6, value 234; the cursor comes to sample 129 and reads it.
    choose(w, "Cursor Coordinates");
    // Index 128 holds sample 129.
    const double sample129 = voltageSeries()[128];
    QCOMPARE(g->cursorPosition(1), QPointF(129, sample129));
    auto* x = w->findChild<QLabel*>(QStringLiteral("XPosition"));
    auto* y = w->findChild<QLabel*>(QStringLiteral("YPosition"));
    QCOMPARE(x->text(), QStringLiteral("129"));
    const QString value = QString::number(sample129, 'f', 1);
    QCOMPARE(y->text(), value);

    // Leaving cursor mode hides the cursor but keeps the last readout in the labels.
    choose(w, "PanY");
    QVERIFY(!g->cursorVisible(1));
    QCOMPARE(x->text(), QStringLiteral("129"));
    QCOMPARE(y->text(), value);
}

void SingleGraphWindowTest::cursorSkipsGapsAndAFewPointsAreMarked() {
    // Samples 1..5, of which 2..4 are gaps (the meter did not answer).
    const double gap = std::numeric_limits<double>::quiet_NaN();
    // Five samples, of which the middle three are NaN.
    SingleGraphWindow* w = open(0, {230.0, gap, gap, gap, 231.0}, {220, 240});
    QVERIFY(w);
    GraphControl* g = w->graph();
    QVERIFY(g->pointsMarked()); // five points: each one is drawn as a dot
    // Gaps are skipped: from 2.9, sample 1 is 1.9 away and sample 5 is 2.1 away; from 3.6, they
    // are 2.6 and 1.4 away.
    QCOMPARE(g->nearestPoint(2.9), QPointF(1, 230.0));
    QCOMPARE(g->nearestPoint(3.6), QPointF(5, 231.0));
    choose(w, "Cursor Coordinates"); // from x = 3: sample 1 and 5 are as near; the earlier wins
    QCOMPARE(g->cursorPosition(1), QPointF(1, 230.0));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("XPosition"))->text(), QStringLiteral("1"));

    // A long series is drawn as a line alone, until a zoom leaves fewer than 50 points in view.
    delete w;
    SingleGraphWindow* many = open(0, voltageSeries(), {220, 240});
    QVERIFY(many);
    QVERIFY(!many->graph()->pointsMarked());
    many->axisMin(1)->setValue(100);
    many->axisMax(1)->setValue(140);
    // X 100..140 holds the 41 samples 100 to 140 inclusive, fewer than 50, so dots appear.
    QCOMPARE(many->graph()->pointsInView(), 41);
    QVERIFY(many->graph()->pointsMarked());
}

void SingleGraphWindowTest::xAxisTicksStandOnWholeNumbers_data() {
    QTest::addColumn<double>("max");
    QTest::newRow("two points") << 2.0;
    QTest::newRow("three points") << 3.0;
    QTest::newRow("nine points") << 9.0;
    QTest::newRow("28 points") << 28.0;
    QTest::newRow("1000 points") << 1000.0;
}

void SingleGraphWindowTest::xAxisTicksStandOnWholeNumbers() {
    QFETCH(double, max);
    SingleGraphWindow* w = open(0, voltageSeries(), {220, 240});
    QVERIFY(w);
    // Narrows the view to 1..max, down to only two samples, and every tick and tick label must
    // still fall on a whole number.
    w->axisMax(1)->setValue(max);
    QCustomPlot* plot = GraphTestRig::plotOf(w->graph());
    // replot brings the tick vector up to date for the new range.
    plot->replot();
    const QVector<double> ticks = plot->xAxis->tickVector();
    QVERIFY(ticks.size() >= 2);
    for (double t : ticks)
        QVERIFY2(t == std::floor(t), qPrintable(QString::number(t)));
    for (const QString& label : plot->xAxis->tickVectorLabels())
        QVERIFY2(!label.contains(QLatin1Char('.')), qPrintable(label));
}

void SingleGraphWindowTest::typedCommaIsTheDecimalSeparator_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("shown");
    // The German locale uses a comma as decimal separator, the C locale a point.
    QTest::newRow("point locale") << QLocale::c() << "235.5";
    QTest::newRow("comma locale") << QLocale(QLocale::German, QLocale::Germany) << "235,5";
}

void SingleGraphWindowTest::typedCommaIsTheDecimalSeparator() {
    QFETCH(QLocale, locale);
    QFETCH(QString, shown);
    SingleGraphWindow* w = open(0, voltageSeries(), {220, 240});
    QVERIFY(w);
    w->axisMax(2)->setLocale(locale);
    // "235,5" means 235.5 in either locale, and the field redisplays it with the locale's own
    // separator.
    type(w->axisMax(2), QStringLiteral("235,5"));
    QCOMPARE(w->axisMax(2)->value(), 235.5);
    QCOMPARE(w->graph()->axisRange(Axis::Value), (Range{220, 235.5}));
    QCOMPARE(w->axisMax(2)->findChild<QLineEdit*>()->text(), shown);
    type(w->axisMax(2), QStringLiteral("236.5")); // a point is taken as well
    QCOMPARE(w->axisMax(2)->value(), 236.5);
}

void SingleGraphWindowTest::typedValueCountsWhenAButtonIsPressed() {
    SingleGraphWindow* w = open(0, voltageSeries(), {220, 240});
    QVERIFY(w);
    auto* field = w->axisMax(2)->findChild<QLineEdit*>();
    // Typed, neither confirmed with Enter nor left: the graph has not taken it yet.
    w->axisMax(2)->setFocus();
    field->selectAll();
    // Typed without Enter and without leaving the field.
    QTest::keyClicks(field, QStringLiteral("250"));
    QCOMPARE(w->graph()->axisRange(Axis::Value), (Range{220, 240}));
    // "Print Graph" (cancelled here) takes it before it does anything else.
    w->findChild<QPushButton*>(QStringLiteral("CmdPrint"))->click();
    QCOMPARE(w->graph()->axisRange(Axis::Value), (Range{220, 250}));
    // The rig counted one printer dialog; none gets an answer here.
    QCOMPARE(rig->ui.printerDialogs, 1);
    // So does a change of the track mode.
    w->axisMin(2)->setFocus();
    w->axisMin(2)->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(w->axisMin(2)->findChild<QLineEdit*>(), QStringLiteral("225"));
    // Choosing a mode also commits the pending minimum, giving 225..250.
    choose(w, "Cursor Coordinates");
    QCOMPARE(w->graph()->axisRange(Axis::Value), (Range{225, 250}));
}

void SingleGraphWindowTest::printGraphPutsTheGraphOnWhiteAndLeavesTheWindowAsItWas() {
    QVector<double> series;
    for (int k = 0; k < 100; ++k)
        series << (k % 2 ? 1.0 : 0.0);
    SingleGraphWindow* w = open(0, series, {-1, 2});
    QVERIFY(w);
    const QColor grey(200, 200, 200);
    // A grey background, which the printout must show as white while the window keeps it grey.
    w->graph()->setBackgroundColor(grey);
    auto* frame = w->findChild<QGroupBox*>(QStringLiteral("FrmGraphic"));
    auto* button = w->findChild<QPushButton*>(QStringLiteral("CmdPrint"));
    const QRect windowAt = w->geometry();
    const QRect graphAt = w->graph()->geometry();
    // Compares position, graph geometry, frame visibility, background and button state against the
    // values taken before printing.
    const auto unchanged = [&] {
        return w->geometry() == windowAt && w->graph()->geometry() == graphAt &&
               frame->isVisible() && w->graph()->backgroundColor() == grey && button->isEnabled();
    };

    button->click(); // the printer dialog is cancelled
    QCOMPARE(rig->ui.printerDialogs, 1);
    QVERIFY(rig->ui.printouts.isEmpty());
    QVERIFY(unchanged());

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("graph.pdf"));
    // Queues a PDF path for the rig's next printer dialog to answer with, unlike the first click,
    // where nothing was queued.
    rig->ui.printerPdfAnswers.enqueue(pdf);
    button->click();
    // Waits up to 10 s for the second outcome, the first being the cancelled print.
    QVERIFY(QTest::qWaitFor([&] { return rig->ui.printOutcomes.size() == 2; }, 10000));
    QVERIFY(rig->ui.printOutcomes[1].printed());
    QCOMPARE(rig->ui.printOutcomes[1].pages, 1);
    QVERIFY(QFileInfo(pdf).size() > 0);
    QVERIFY(unchanged());

    // 770 pixels wide (11550 twips), the graph 48 pixels (720 twips) from the top and the left
    // on white, nothing of the frame below it.
    const QImage picture = rig->ui.printouts[0].picture;
    // s is the device pixel ratio; logical rectangles are multiplied by it to address the image.
    const int s = int(picture.devicePixelRatio());
    QCOMPARE(picture.size(), QSize(770, w->height()) * s);
    // Collects the RGB value, alpha masked off, of every third device pixel in a logical
    // rectangle.
    const auto colours = [&](const QRect& r) {
        QSet<QRgb> seen;
        for (int y = r.top() * s; y < (r.bottom() + 1) * s; y += 3)
            for (int x = r.left() * s; x < (r.right() + 1) * s; x += 3)
                seen.insert(picture.pixel(x, y) & 0xffffff);
        return seen;
    };
    const QRect graph(QPoint(48, 48), graphAt.size());
    // The 48-pixel band above the graph and everything below the graph are plain white.
    QCOMPARE(colours(QRect(0, 0, 770, 48)), QSet<QRgb>{0xffffff});
    QCOMPARE(colours(QRect(0, graph.bottom() + 1, 770, w->height() - graph.bottom() - 1)),
             QSet<QRgb>{0xffffff});
    // More than two colours inside the graph show that the graph itself was drawn.
    QVERIFY(colours(graph).size() > 2);
    // The graph's own background, in its corner, is white on paper.
    QCOMPARE(colours(QRect(graph.topLeft(), QSize(6, 6))), QSet<QRgb>{0xffffff});
    QCOMPARE(colours(QRect(graph.bottomRight() - QPoint(5, 5), QSize(6, 6))), QSet<QRgb>{0xffffff});
}

QTEST_MAIN(SingleGraphWindowTest)
#include "tst_SingleGraphWindow.moc"
