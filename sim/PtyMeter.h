#pragma once

#include "MeterModel.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>
#include <memory>

class QSocketNotifier;

// The simulated meter on a pseudo-terminal. The program opens the slave side as its serial
// port; this object reads the frames from the master side, lets the MeterModel answer and
// writes the answers back at the pace of a 19200 baud line. It runs on the thread's event loop,
// so a test on the same thread is served while its transport pumps events.
class PtyMeter : public QObject {
    Q_OBJECT
public:
    explicit PtyMeter(MeterModel& model, QObject* parent = nullptr);
    ~PtyMeter() override;

    // Opens the pseudo-terminal; false (and errorString()) when the system refuses.
    bool open();
    bool isOpen() const { return master_ >= 0; }
    QString slavePath() const { return slavePath_; }
    QString errorString() const { return error_; }

    // Places a symlink to the slave at `path`, replacing an older symlink there (never a
    // regular file). The link is removed again when this object goes.
    bool placeLink(const QString& path);
    QString linkPath() const { return link_; }

    // Pacing on: bytes leave at about 0.52 ms each, like the real line. Off: all at once.
    void setPacing(bool on) { pacing_ = on; }
    bool pacing() const { return pacing_; }

    // Bytes answered but not yet written to the line.
    qsizetype bytesQueued() const;

    static constexpr double BytesPerSecond = 19200.0 / 10.0; // 8N1: ten bits a byte

private:
    struct Outgoing {
        QByteArray bytes;
        qint64 notBeforeMs = 0;
        bool started = false;
        // The rest of an answer that pauses: it follows this long after the part before it ends.
        int gapMs = -1;
    };

    void readFrames();
    void writeDue();
    void scheduleWrite();
    void removeLink();
    // A program that had the line and set it exclusive (as QSerialPort does) may be gone without
    // clearing that, killed say; then nobody could open the line again. On each closing of the
    // line the mark is cleared once no other program holds it.
    void watchClosings();
    void lineClosed();
    bool heldElsewhere() const;

    MeterModel& model_;
    int master_ = -1;
    int slave_ = -1; // held open so the master never sees a hang-up between program runs
    QString slavePath_;
    QString link_;
    QString error_;
    bool pacing_ = true;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    int closings_ = -1; // watch on the slave's openings and closings
    QSocketNotifier* closingNotifier_ = nullptr;
    QTimer writeTimer_;
    QElapsedTimer clock_;
    QQueue<Outgoing> queue_;
    qint64 lineFreeAtUs_ = 0; // when the paced line has sent everything written so far
};
