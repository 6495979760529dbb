/*
 * Runs the fleet command. start reads the broker settings' files, creates a subscriber whose
 * messages feed a FleetTable stamped with the time since start, and arms a single-shot timer for
 * the wait. report ends the run, either from that timer or from stop. It emits NoBroker when the
 * subscriber never connected. Otherwise it prints the table as tab-separated text or indented JSON
 * and emits Done, adding a note when no meter was heard. The ended_ flag keeps report to a single
 * run.
 */
#include "FleetCli.h"

#include "FleetSubscriber.h"

#include <QJsonDocument>

namespace {
// The columns of the text output besides meter, status and time: those the Fleet window shows.
const char* const Shown[] = {"V1", "V2", "V3", "I1", "I2", "I3", "TKW", "PF"};

// Only numbers are printed, in the shortest form that reads back to the same value; a missing or
// non-numeric value shows as "-".
QString cell(const QJsonValue& v) {
    return v.isDouble() ? QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest)
                        : QStringLiteral("-");
}
} // namespace

FleetCli::FleetCli(const CliCommand& command, QTextStream& out, Message say, QObject* parent)
    : QObject(parent), command_(command), out_(out), say_(std::move(say)),
      table_(command.publish.prefix) {
    wait_.setSingleShot(true);
    connect(&wait_, &QTimer::timeout, this, &FleetCli::report);
}

FleetCli::~FleetCli() {
    // subscriber_ is created without a QObject parent, so it is deleted here; it stays null when
    // start returned early.
    delete subscriber_;
}

void FleetCli::start() {
    PublishSettings broker = command_.publish;
    // A problem with the broker files ends the run at once as a usage error, before any subscriber
    // or timer exists. ended_ then makes stop and report do nothing.
    if (const QString problem = broker.readFiles(); !problem.isEmpty()) {
        ended_ = true;
        emit finished(CliExit::Usage, problem);
        return;
    }
    clock_.start();
    subscriber_ = new FleetSubscriber(broker);
    connect(subscriber_, &FleetSubscriber::problem, this, [this](const QString& m) { say_(m); });
    connect(subscriber_, &FleetSubscriber::received, this,
            [this](const QString& topic, const QByteArray& payload) {
                table_.take(topic, payload, clock_.elapsed());
            });
    subscriber_->start();
    // The wait counts from here; report runs when it fires, unless stop came first.
    wait_.start(command_.waitSeconds * 1000);
}

void FleetCli::stop() {
    if (!ended_)
        report();
}

QString FleetCli::text() const {
    QStringList header{QStringLiteral("meter"), QStringLiteral("status"), QStringLiteral("time")};
    for (const char* key : Shown)
        header << QString::fromLatin1(key);
    QString out = header.join(QLatin1Char('\t')) + QLatin1Char('\n');
    const QJsonArray rows = table_.json(clock_.elapsed());
    for (const QJsonValue& row : rows) {
        const QJsonObject o = row.toObject();
        const QJsonObject values = o.value(QLatin1String("values")).toObject();
        // A row without a time string shows "-" in the time column.
        QStringList cells{
            o.value(QLatin1String("meter")).toString(), o.value(QLatin1String("status")).toString(),
            o.value(QLatin1String("time")).isString() ? o.value(QLatin1String("time")).toString()
                                                      : QStringLiteral("-")};
        for (const char* key : Shown)
            cells << cell(values.value(QLatin1String(key)));
        out += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return out;
}

void FleetCli::report() {
    if (ended_)
        return;
    ended_ = true;
    wait_.stop();
    // A broker that never accepted a connection is reported without any table, even when stop cut
    // the wait short.
    if (!subscriber_->everConnected()) {
        emit finished(CliExit::NoBroker,
                      QStringLiteral("the broker at %1 was not reached within %2 s")
                          .arg(command_.publish.brokerText())
                          .arg(command_.waitSeconds));
        return;
    }
    if (command_.format == CliCommand::Format::Json)
        out_ << QJsonDocument(table_.json(clock_.elapsed())).toJson(QJsonDocument::Indented);
    else
        out_ << text();
    out_.flush();
    // No meter heard still prints the header (or an empty JSON list) and ends Done; the note
    // travels only in the message.
    const int seen = int(table_.meters().size());
    emit finished(CliExit::Done, seen == 0 ? QStringLiteral("no meter heard of on %1 within %2 s")
                                                 .arg(command_.publish.brokerText())
                                                 .arg(command_.waitSeconds)
                                           : QString());
}
