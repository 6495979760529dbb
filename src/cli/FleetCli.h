#pragma once

#include "CliOptions.h"
#include "FleetTable.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTextStream>
#include <QTimer>
#include <functional>

class FleetSubscriber;

// `tarnwell-cli fleet`: listens to a broker for --wait seconds and prints the meters it heard
// of, each with its status and last reading; as text, or as JSON
// [{"meter","status","time","values"}]. No meter seen is an empty list and status 0: the
// answer is that the broker knows of none. A broker never reached ends with status 8.
class FleetCli : public QObject {
    Q_OBJECT
public:
    using Message = std::function<void(const QString&)>;

    FleetCli(const CliCommand& command, QTextStream& out, Message say, QObject* parent = nullptr);
    ~FleetCli() override;

    void start();
    // Ctrl-C: prints what was heard so far.
    void stop();

signals:
    void finished(CliExit code, const QString& message);

private:
    void report();
    QString text() const;

    CliCommand command_;
    QTextStream& out_;
    Message say_;
    FleetSubscriber* subscriber_ = nullptr;
    FleetTable table_;
    QElapsedTimer clock_;
    QTimer wait_;
    bool ended_ = false;
};
