// What publishing to a broker costs, each figure beside a floor measured in the same run:
//   CPU     `tarnwell-cli live --interval 1 -o FILE --mqtt ...` against the same command without
//           --mqtt (the floor), both running side by side for the same seconds, each on a
//           metersim process of its own at line speed, the broker on loopback; CPU time from
//           /proc/PID/schedstat (nanoseconds on a CPU), neither metersim nor the broker counted.
//   flush   1000 readings queued while the broker was away, from the moment it accepts the
//           publisher to the last acknowledgement (QoS 1), against mosquitto_pub -q 1 -l
//           sending the same 1000 payloads to a broker of its own (its time for one payload,
//           process start and connection, taken off).
// Rounds alternate; medians are reported.
#include "BenchSupport.h"
#include "MosquittoBroker.h"
#include "MqttPublisher.h"
#include "ReadingJson.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

int envInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// Nanoseconds the process has spent on a CPU, all its threads.
double cpuSeconds(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readAll().split(' ').value(0).toDouble() / 1e9;
}

struct CliUnderTest {
    QProcess meter;
    QProcess cli;
    bool start(const QStringList& arguments) {
        const QString device = startMetersim(meter, QStringLiteral(METERSIM_PATH));
        if (device.isEmpty())
            return false;
        cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        cli.start(QStringLiteral(TARNWELL_CLI_PATH),
                  QStringList{"--port", device, "live", "--interval", "1"} + arguments);
        return cli.waitForStarted(5000);
    }
    ~CliUnderTest() {
        for (QProcess* p : {&cli, &meter}) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
        }
    }
};

// One round of the CPU comparison: {floor, figure} in CPU seconds per wall second.
std::pair<double, double> cpuRound(const MosquittoBroker& broker, const QString& folder,
                                   int seconds) {
    CliUnderTest plain, publishing;
    if (!plain.start({"-o", folder + "/plain.csv"}) ||
        !publishing.start(
            {"-o", folder + "/published.csv", "--mqtt", broker.url("bench"), "--meter-id", "cpu"}))
        return {-1, -1};
    // Past start-up: the port is open, the broker connected, rows flow.
    QTest::qWait(3000);
    const double plain0 = cpuSeconds(plain.cli.processId());
    const double pub0 = cpuSeconds(publishing.cli.processId());
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(seconds * 1000);
    const double plain1 = cpuSeconds(plain.cli.processId());
    const double pub1 = cpuSeconds(publishing.cli.processId());
    const double s = double(wall.elapsed()) / 1000;
    return {(plain1 - plain0) / s, (pub1 - pub0) / s};
}

QByteArray sampleReading(int n) {
    Quantities::Counts counts;
    for (int i = 0; i < Quantities::Count; ++i)
        counts[std::size_t(i)] = float(2300 + (n + i) % 50);
    return ReadingJson::build(QDateTime(QDate(2026, 5, 24), QTime(15, 30, 52)),
                              QStringLiteral("3P4W"), counts);
}

// 1000 readings queued before the broker is there; ms from its acceptance to the last ack.
double flushRound(int count) {
    MosquittoBroker broker;
    PublishSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = broker.port();
    s.prefix = QStringLiteral("bench");
    s.meterId = QStringLiteral("flush");
    MqttPublisher publisher(s, 86400);
    QElapsedTimer sinceOnline;
    // The publisher's own pace: a plain event loop, as in tarnwell-cli, with no pauses between
    // turns as QTest's waits have.
    QEventLoop loop;
    bool done = false;
    QObject::connect(&publisher, &MqttPublisher::online, [&] { sinceOnline.start(); });
    QObject::connect(&publisher, &MqttPublisher::delivered, [&](int waiting) {
        if (waiting == 0) {
            done = true;
            loop.quit();
        }
    });
    publisher.start();
    for (int i = 0; i < count; ++i)
        publisher.publish(sampleReading(i));
    if (!broker.start())
        return -1;
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!done)
        return -1;
    return double(sinceOnline.nsecsElapsed()) / 1e6;
}

// mosquitto_pub sending `count` payloads, one connection; ms.
double mosquittoPub(const MosquittoBroker& broker, int count) {
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += sampleReading(i) + '\n';
    QProcess pub;
    QElapsedTimer t;
    t.start();
    pub.start(QStringLiteral("mosquitto_pub"),
              {"-h", "127.0.0.1", "-p", QString::number(broker.port()), "-q", "1", "-t",
               "bench/floor/reading", "-l"});
    pub.write(lines);
    pub.closeWriteChannel();
    if (!pub.waitForFinished(60000) || pub.exitCode() != 0)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

// mosquitto_pub's time for `count` payloads less its time for one: the sending alone, without
// starting the process and connecting, as the publisher's figure is counted.
double flushFloor(int count) {
    MosquittoBroker broker;
    if (!broker.start())
        return -1;
    // Process start-up varies more than the sending takes: medians of a few of each.
    std::vector<double> one, all;
    for (int i = 0; i < 5; ++i) {
        one.push_back(mosquittoPub(broker, 1));
        all.push_back(mosquittoPub(broker, count));
    }
    return median(all) - median(one);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int rounds = envInt("BENCH_ROUNDS", 3);
    const int seconds = envInt("BENCH_SECONDS", 20);
    constexpr int Queued = 1000;

    std::vector<double> flush, flushBare;
    for (int r = 0; r < rounds; ++r) {
        flushBare.push_back(flushFloor(Queued));
        flush.push_back(flushRound(Queued));
        std::printf("flush round %d: publisher %.0f ms, mosquitto_pub %.0f ms\n", r + 1,
                    flush.back(), flushBare.back());
        std::fflush(stdout);
    }

    MosquittoBroker broker;
    QTemporaryDir dir;
    if (!broker.start()) {
        std::fprintf(stderr, "mosquitto did not start\n");
        return 1;
    }
    std::vector<double> plain, published;
    for (int r = 0; r < rounds; ++r) {
        const auto [floor, figure] = cpuRound(broker, dir.path(), seconds);
        plain.push_back(floor);
        published.push_back(figure);
        std::printf("cpu round %d: -o only %.4f, -o and --mqtt %.4f (CPU s per s over %d s)\n",
                    r + 1, floor, figure, seconds);
        std::fflush(stdout);
    }

    const double f = median(flush), fb = median(flushBare);
    std::printf("\n%d queued readings flushed:      %7.0f ms (goal < 2000)  floor mosquitto_pub "
                "-q 1 -l: %.0f ms\n",
                Queued, f, fb);
    const double p = median(plain), q = median(published);
    std::printf("live --interval 1, CPU share:  -o only %.4f  -o and --mqtt %.4f  (%+.1f %%, goal "
                "<= +10 %%)\n",
                p, q, 100.0 * (q - p) / p);
    return 0;
}
