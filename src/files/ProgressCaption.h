#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>

// The caption a window shows while a table is written: the row number immediately followed by
// "Records Completed". Setting a caption costs a round trip to the window system, so not every
// row gets one; but the caption moves at least every 100 rows or every 50 ms, whichever comes
// first, and always ends on the last row's number.
//
// A window's title is drawn by the window system, not by the program's event loop, so it changes
// while the writer runs, without the event loop being entered.
class ProgressCaption {
public:
    using Show = std::function<void(const QString& caption)>;
    using Clock = std::function<qint64()>; // milliseconds, monotonic

    static constexpr int RowStep = 100;
    static constexpr qint64 IntervalMs = 50;

    ProgressCaption(int lastRow, Show show, Clock clock = {});

    // Row `row` is being written.
    void row(int row);

    static QString text(int row);

private:
    int lastRow_;
    Show show_;
    Clock clock_;
    QElapsedTimer timer_;
    int shownRow_ = -1;
    qint64 shownAt_ = 0;
};
