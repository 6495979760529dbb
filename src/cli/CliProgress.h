#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

// Progress of a long transfer on standard error: a bar redrawn in place on a terminal, plain lines
// (every tenth) when standard error goes to a file or a pipe.
class CliProgress {
public:
    CliProgress(std::FILE* out, bool terminal, QString what)
        : out_(out), terminal_(terminal), what_(std::move(what)) {
        sinceStart_.start();
    }

    void update(qint64 done, qint64 total);
    // Ends the bar's line; nothing to do for plain lines.
    void finish();

    // The bar line for a terminal: "download 2 [#######.........]  45.0%  1234/2745 bytes",
    // followed by the time left when it can be told.
    static QString barText(const QString& what, qint64 done, qint64 total,
                           const QString& left = {});
    static int tenths(qint64 done, qint64 total);
    // "about 12 s left", "about 2 min 5 s left", "about 1 h 3 min left": the rest at the pace so
    // far. Empty before the pace can be told (nothing yet, or under a second in) and at the end.
    static QString timeLeftText(qint64 done, qint64 total, qint64 elapsedMs);

private:
    std::FILE* out_;
    bool terminal_;
    QString what_;
    int lastTenth_ = -1;
    bool drawn_ = false;
    QElapsedTimer sinceDrawn_; // the bar is redrawn a few times a second, not for every byte
    QElapsedTimer sinceStart_;
};
