#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM (Ctrl-C and Ctrl-Break on Windows) into a Qt signal delivered by the
// event loop. The handler itself only writes one byte to a pipe; everything else happens when the
// event loop reads it, so a stop never lands in the middle of a row being written.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested();

private:
    QSocketNotifier* notifier_ = nullptr;
};
