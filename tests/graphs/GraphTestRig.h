#pragma once

#include "GraphControl.h"
#include "NullPort.h"
#include "ScriptedUiServices.h"
#include "Session.h"

#include <QTest>
#include <qcustomplot.h>

// A session with no meter behind it, and mouse work on a graph control in plot coordinates.
struct GraphTestRig {
    ScriptedUiServices ui;
    Session session{std::make_unique<NullPort>(), ui};

    static QCustomPlot* plotOf(GraphControl* graph) {
        return graph->findChild<QCustomPlot*>(QStringLiteral("plot"));
    }
    // The pixel of plot coordinates (x, y) on the control's plot.
    static QPoint pixel(GraphControl* graph, double x, double y) {
        QCustomPlot* plot = plotOf(graph);
        return QPointF(plot->xAxis->coordToPixel(x), plot->yAxis->coordToPixel(y)).toPoint();
    }
    static QPoint centre(GraphControl* graph) { return plotOf(graph)->axisRect()->rect().center(); }
    // A press, a move in a few steps and a release, as a user's drag.
    static void drag(GraphControl* graph, QPoint from, QPoint to) {
        QCustomPlot* plot = plotOf(graph);
        QTest::mousePress(plot, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(plot, from + (to - from) * step / 4);
        QTest::mouseRelease(plot, Qt::LeftButton, {}, to);
    }
    static void click(GraphControl* graph) {
        QTest::mouseClick(plotOf(graph), Qt::LeftButton, {}, centre(graph));
    }
    // The plotted points.
    static QVector<QPointF> points(GraphControl* graph) {
        QVector<QPointF> out;
        const auto data = plotOf(graph)->graph(0)->data();
        for (auto it = data->constBegin(); it != data->constEnd(); ++it)
            out.append(QPointF(it->key, it->value));
        return out;
    }
};
