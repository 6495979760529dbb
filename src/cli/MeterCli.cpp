/*
 * Runs one tarnwell-cli command and ends it through end(). end() shows the message on standard
 * error, checks that standard output was written, and emits finished from the event loop. Help,
 * version and ports need no meter, and fleet runs on its own. Every other command opens a serial
 * link in a new Session. It then either does a short exchange here (clock, interval, key) or hands
 * the session to LiveRecorder, HarmonicsCli, WiringCli or LoggerCli, whose finished signal leads
 * back to end(). stop() goes to whichever of these is running. For live with publishing, a
 * MeterFeed receives rows and answers, and the run ends only after its publisher closes.
 */
#include "MeterCli.h"

#include "ClockDrift.h"
#include "FleetCli.h"
#include "HarmonicsCli.h"
#include "HeadlessUiServices.h"
#include "KeyTable.h"
#include "LiveDecoder.h"
#include "LiveRecorder.h"
#include "LoggerCli.h"
#include "MeterClockText.h"
#include "MeterCommands.h"
#include "MeterFeed.h"
#include "MeterLink.h"
#include "MqttPublisher.h"
#include "PanelRules.h"
#include "QtSerialPortAdapter.h"
#include "ScanPorts.h"
#include "Session.h"
#include "StandardOutput.h"
#include "WiringCli.h"

#include <QDateTime>
#include <QTimer>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {
// The meter's clock after a read: two-digit year, plain decimal fields.
QString clockText(const MeterClock& c) {
    // The year field has two digits, so 20 is put in front. Fields 24, 5, 3, 9, 7, 0 give
    // "2024-05-03 09:07:00".
    return QStringLiteral("20%1-%2-%3 %4:%5:%6")
        .arg(c.ClockYear, 2, 10, QLatin1Char('0'))
        .arg(c.ClockMonth, 2, 10, QLatin1Char('0'))
        .arg(c.ClockDay, 2, 10, QLatin1Char('0'))
        .arg(c.ClockHour, 2, 10, QLatin1Char('0'))
        .arg(c.ClockMinute, 2, 10, QLatin1Char('0'))
        .arg(c.ClockSecond, 2, 10, QLatin1Char('0'));
}

// A clock answer decoded in full, or nothing (no answer, wrong length, a byte that is not BCD).
std::optional<MeterClock> decodedClock(bool ok, const QByteArray& answer) {
    // Any answer that is not exactly 7 bytes is rejected before it is decoded.
    if (!ok || answer.size() != 7)
        return std::nullopt;
    MeterClock clock;
    clock.ClockSecond = 0xFF; // stays when the decode stops early
    DecodeClockAnswer(answer, clock);
    if (clock.ClockSecond == 0xFF)
        return std::nullopt;
    return clock;
}

// Out-of-range fields give an invalid QDateTime, which clockSet checks for.
QDateTime meterTime(const MeterClock& c) {
    return QDateTime(QDate(2000 + c.ClockYear, c.ClockMonth, c.ClockDay),
                     QTime(c.ClockHour, c.ClockMinute, c.ClockSecond));
}

// The clock a set is checked against may lag the PC by the exchange itself.
constexpr int ClockSlackSeconds = 3;
} // namespace

MeterCli::MeterCli(CliCommand command, PortFactory& ports, QTextStream& out, QTextStream& err,
                   QObject* parent)
    : QObject(parent), command_(std::move(command)), ports_(ports), out_(out), err_(err) {}

MeterCli::~MeterCli() {
    // The commands hold the link's handlers; they go before the session that owns it.
    delete feed_;
    // Deleting a null pointer does nothing, so only the command that was started matters. session_
    // and ui_ are members, destroyed after this body.
    delete fleet_;
    delete live_;
    delete logger_;
    delete harmonics_;
    delete wiring_;
}

// Each COM number in the port list's range that maps to a device gives one "COM n<tab>device"
// line. Numbers with no device are left out.
QStringList MeterCli::portLines(const PortFactory& ports) {
    QStringList lines;
    for (int n = PortList::FirstPort; n <= PortList::LastPort; ++n) {
        const QString device = ports.deviceFor(n);
        if (!device.isEmpty())
            lines << QStringLiteral("COM %1\t%2").arg(n).arg(device);
    }
    return lines;
}

void MeterCli::start() {
    using What = CliCommand::What;
    // These commands need no meter and open no link.
    switch (command_.what) {
    case What::Help:
        out_ << CliOptions::usage();
        end(CliExit::Done);
        return;
    case What::Version:
        out_ << CliOptions::version();
        end(CliExit::Done);
        return;
    case What::Ports: {
        const QStringList lines = portLines(ports_);
        for (const QString& line : lines)
            out_ << line << '\n';
        // An empty port list still ends Done, with a note that no port was found.
        end(CliExit::Done, lines.isEmpty() ? QStringLiteral("no serial port found") : QString());
        return;
    }
    default:
        break;
    }
    // Publishing files are checked before any port is opened, so a bad file ends with Usage and no
    // traffic on the link. Fleet is not checked here.
    if (command_.publish.enabled() && command_.what != What::Fleet)
        if (const QString problem = command_.publish.readFiles(); !problem.isEmpty()) {
            end(CliExit::Usage, problem);
            return;
        }
    if (command_.what == What::Fleet) {
        fleet_ = new FleetCli(
            command_, out_, [this](const QString& m) { say(m); }, this);
        connect(fleet_, &FleetCli::finished, this,
                [this](CliExit code, const QString& message) { end(code, message); });
        fleet_->start();
        return;
    }
    // On failure openLink has already ended the run.
    if (!openLink())
        return;
    switch (command_.what) {
    case What::Live:
        live_ = new LiveRecorder(
            *session_, command_, [this](const QString& m) { note(m); }, this);
        connect(live_, &LiveRecorder::finished, this, &MeterCli::liveEnded);
        // The feed is connected before live_->start(), so the first row already reaches it.
        if (command_.publish.enabled())
            startPublishing();
        live_->start();
        break;
    case What::ClockGet:
        clockGet();
        break;
    case What::ClockSet:
        clockSet();
        break;
    case What::IntervalGet:
        intervalGet();
        break;
    case What::IntervalSet:
        intervalSet();
        break;
    case What::Key:
        pressKey();
        break;
    case What::Harmonics:
        harmonics_ = new HarmonicsCli(
            *session_, command_, out_, [this](const QString& m) { note(m); },
            command_.quiet ? nullptr : stderr, isatty(fileno(stderr)) != 0, this);
        connect(harmonics_, &HarmonicsCli::finished, this,
                [this](CliExit code, const QString& message) { end(code, message); });
        harmonics_->start();
        break;
    case What::Wiring:
        wiring_ = new WiringCli(
            *session_, command_, [this](const QString& m) { note(m); }, this);
        connect(wiring_, &WiringCli::finished, this,
                [this](CliExit code, const QString& message) { end(code, message); });
        wiring_->start();
        break;
    // Every remaining command is a logger command.
    default:
        logger_ = new LoggerCli(
            *session_, command_, out_, [this](const QString& m) { note(m); },
            [this](const QString& m) { say(m); }, this);
        connect(logger_, &LoggerCli::finished, this,
                [this](CliExit code, const QString& message) { end(code, message); });
        logger_->start();
        break;
    }
}

void MeterCli::stop() {
    // At most one of these objects is created per run. Clock, interval and key run here with no
    // object, so a stop ends them NoMeter. After end(), this call has no effect.
    if (fleet_)
        fleet_->stop();
    else if (live_)
        live_->stop();
    else if (logger_)
        logger_->stop();
    else if (harmonics_)
        harmonics_->stop();
    else if (wiring_)
        wiring_->stop();
    else
        end(CliExit::NoMeter, QStringLiteral("stopped before the meter had answered"));
}

void MeterCli::startPublishing() {
    // The settings are copied so that the live row interval can be set on them.
    PublishSettings settings = command_.publish;
    settings.intervalSeconds = command_.intervalSeconds;
    feed_ = new MeterFeed(settings, this);
    connect(&feed_->publisher(), &MqttPublisher::message, this, &MeterCli::note);
    connect(&feed_->publisher(), &MqttPublisher::problem, this, &MeterCli::say);
    // Rows and answers reach the feed as LiveRecorder emits them.
    connect(live_, &LiveRecorder::rowRecorded, feed_, &MeterFeed::reading);
    connect(live_, &LiveRecorder::meterAnswered, feed_, &MeterFeed::answered);
    feed_->start();
}

void MeterCli::liveEnded(CliExit code, const QString& message) {
    // Without publishing, the recording's own status is the run's status.
    if (!feed_) {
        end(code, message);
        return;
    }
    // The recording is complete; the broker gets what it can before the run ends. The
    // publisher has told what did not reach the broker; the status says it to a script.
    connect(&feed_->publisher(), &MqttPublisher::closed, this, [this, code, message] {
        const MqttPublisher::Outcome& outcome = feed_->publisher().outcome();
        // A recording that failed keeps its own status and message, whatever the broker did.
        if (code != CliExit::Done) {
            end(code, message);
            return;
        }
        // How the recording ended stays a note; the broker's part turns the status.
        if (!message.isEmpty())
            note(message);
        // No connection to the broker gives NoBroker, and any undelivered message gives
        // NotDelivered. Only a full delivery leaves Done.
        end(!outcome.connected           ? CliExit::NoBroker
            : outcome.notDelivered() > 0 ? CliExit::NotDelivered
                                         : CliExit::Done);
    });
    // The closed handler is connected before close(), so the end of publishing cannot be missed.
    feed_->close();
}

bool MeterCli::openLink() {
    std::unique_ptr<SerialPort> port;
    QString portText = QStringLiteral("1");
    // A COM number must map to a device in the factory. Any other text is taken as a device path:
    // the adapter returns that path for whatever number is opened, so portText stays "1".
    if (const int n = CliOptions::comNumber(command_.port); n > 0) {
        if (ports_.deviceFor(n).isEmpty()) {
            end(CliExit::NoMeter,
                QStringLiteral("COM %1 stands for no device here (tarnwell-cli ports lists them)")
                    .arg(n));
            return false;
        }
        port = ports_.create();
        portText = QString::number(n);
    } else {
        const QString path = command_.port;
        port = std::make_unique<QtSerialPortAdapter>([path](int) { return path; });
    }
    // Messages from the session's UI services go to standard error even when quiet.
    ui_ = std::make_unique<HeadlessUiServices>([this](const QString& m) { say(m); });
    // Nothing polls here but the command itself: the session's polling is never started.
    session_ = std::make_unique<Session>(std::move(port), *ui_);
    link_ = &session_->link;
    if (!link_->OpenPort(portText)) {
        // The reason names the device: "cannot open COM 3: permission denied: /dev/ttyUSB0 ...".
        const QString why = link_->openProblem();
        const QString device = link_->port().deviceName();
        // Without a reason, the device is named in brackets only when it differs from what was
        // asked, as in "cannot open COM 3 (device)".
        end(CliExit::NoMeter,
            !why.isEmpty() ? QStringLiteral("cannot open %1: %2").arg(command_.port, why)
            : device == command_.port
                ? QStringLiteral("cannot open %1").arg(device)
                : QStringLiteral("cannot open %1 (%2)").arg(command_.port, device));
        return false;
    }
    return true;
}

void MeterCli::clockGet() {
    // The run fails on no answer or on any answer that does not decode in full.
    ReadMeterClock(*link_, this, [this](bool ok, const QByteArray& answer) {
        const auto clock = decodedClock(ok, answer);
        if (!clock) {
            end(CliExit::NoMeter, QStringLiteral("the meter does not answer the clock read"));
            return;
        }
        // Taken as the answer is read: the meter's seconds are at most an answer window old.
        const QDateTime pc = QDateTime::currentDateTime();
        out_ << clockText(*clock) << "  PC " << pc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
             << "  drift " << ClockDrift::text(meterTime(*clock), pc) << '\n';
        end(CliExit::Done);
    });
}

void MeterCli::clockSet() {
    const QDateTime pc = QDateTime::currentDateTime();
    // pc is taken before the set, and the clock read back is compared with it.
    SetMeterClock(*link_, MeterClockText::bcdFromLocal(pc), this, [this, pc](bool ok) {
        if (!ok) {
            end(CliExit::NoMeter, QStringLiteral("the clock could not be sent"));
            return;
        }
        // The set has no answer of its own: reading the clock back shows the meter took it.
        ReadMeterClock(*link_, this, [this, pc](bool readOk, const QByteArray& answer) {
            const auto clock = decodedClock(readOk, answer);
            if (!clock) {
                end(CliExit::NoMeter, QStringLiteral("the meter does not answer the clock read"));
                return;
            }
            const QDateTime meter = meterTime(*clock);
            // secsTo gives 0 when a time is invalid, so validity is checked on its own. The limit
            // is ClockSlackSeconds + 1 = 4: a meter 3 s ahead passes, one 5 s ahead fails.
            const qint64 apart = qAbs(pc.secsTo(meter));
            if (!meter.isValid() || apart > ClockSlackSeconds + 1) {
                end(CliExit::NoMeter, QStringLiteral("the meter did not take the time: it reads %1")
                                          .arg(clockText(*clock)));
                return;
            }
            out_ << QStringLiteral("meter clock set to %1").arg(clockText(*clock)) << '\n';
            end(CliExit::Done);
        });
    });
}

void MeterCli::intervalGet() {
    ReadMeterInterval(*link_, this, [this](std::optional<std::int16_t> index) {
        if (!index) {
            end(CliExit::NoMeter, QStringLiteral("the meter does not answer the interval read"));
            return;
        }
        // An index outside the interval names is reported rather than looked up.
        if (*index < 0 || *index >= CliOptions::intervalNames().size()) {
            end(CliExit::NoMeter,
                QStringLiteral("the meter reports an unknown interval (%1)").arg(*index));
            return;
        }
        out_ << CliOptions::intervalNames().at(*index) << '\n';
        end(CliExit::Done);
    });
}

void MeterCli::intervalSet() {
    const std::int16_t wanted = command_.meterInterval;
    SetMeterInterval(*link_, wanted, this, [this, wanted](bool ok) {
        if (!ok) {
            end(CliExit::NoMeter, QStringLiteral("the interval could not be sent"));
            return;
        }
        // The readback is what proves the meter took the interval, because the send only says it
        // went out.
        ReadMeterInterval(
            *link_, this,
            [this, wanted](std::optional<std::int16_t> index) {
                if (!index) {
                    end(CliExit::NoMeter,
                        QStringLiteral("the meter does not answer the interval read"));
                    return;
                }
                // The comparison is by index; on success the name for that index is printed.
                if (*index != wanted) {
                    end(CliExit::NoMeter,
                        QStringLiteral("the meter did not take the interval (it reports %1)")
                            .arg(*index));
                    return;
                }
                out_ << QStringLiteral("meter interval set to %1")
                            .arg(CliOptions::intervalNames().at(wanted))
                     << '\n';
                end(CliExit::Done);
            },
            /*drainFirst=*/true);
    });
}

QString MeterCli::pageWord(const LiveReading& reading) {
    // The THD and harmonic pages map straight to a word. The normal page reads "energy" or
    // "normal" depending on energyShown.
    const PageChoice choice = PanelRules::choosePage(reading);
    switch (choice.page) {
    case LivePage::Thd:
        return QStringLiteral("thd");
    case LivePage::Harmonic:
        return QStringLiteral("harmonic");
    case LivePage::Normal:
        break;
    }
    return choice.energyShown ? QStringLiteral("energy") : QStringLiteral("normal");
}

void MeterCli::pressKey() {
    const KeyButton* key = KeyTable::findWord(command_.key);
    if (!key || !key->pressable) { // the arguments were checked; this keeps a slip from a crash
        end(CliExit::Usage, QStringLiteral("%1 is no key the PC can press").arg(command_.key));
        return;
    }
    // A key with no face text is shown by its word in capitals.
    const QString face =
        key->faceText().isEmpty() ? QString::fromLatin1(key->word).toUpper() : key->faceText();
    SendKey(*link_, key->mask, key->leaveMax, this, [this, face](bool ok) {
        if (!ok) {
            end(CliExit::NoMeter, QStringLiteral("the %1 key could not be sent").arg(face));
            return;
        }
        // A key has no answer of its own: the next live frame shows what the meter does now,
        // and that it is there at all.
        link_->Transact(Frames::Live(), this, [this, face](const ExchangeResult& r) {
            LiveReading reading;
            // Anything but an accepted live frame counts as no answer after the key.
            if (!r.ok() || DecodeLiveFrame(r.answer, reading) != LiveDecode::Accepted) {
                end(CliExit::NoMeter,
                    QStringLiteral("%1 was sent, but the meter does not answer").arg(face));
                return;
            }
            out_ << pageWord(reading) << '\n';
            // The page word goes to standard output, and "pressed …" is only a note.
            end(CliExit::Done, QStringLiteral("pressed %1").arg(face));
        });
    });
}

void MeterCli::say(const QString& message) {
    err_ << "tarnwell-cli: " << message << '\n';
    err_.flush();
}

void MeterCli::note(const QString& message) {
    // Notes are dropped when quiet; say() always writes.
    if (!command_.quiet)
        say(message);
}

void MeterCli::end(CliExit code, const QString& message) {
    if (ended_)
        return;
    ended_ = true;
    // A message with Done is a note, shown only when not quiet. Any other status always shows its
    // message.
    if (!message.isEmpty())
        code == CliExit::Done ? note(message) : say(message);
    // What a command printed is only done once it has reached its reader.
    if (const QString lost = StandardOutput::writeError(out_); !lost.isEmpty()) {
        say(lost);
        // A failed write turns Done into NotWritten. Any other status is kept as it stands.
        if (code == CliExit::Done)
            code = CliExit::NotWritten;
    }
    // From the event loop, so a caller that connects after start() still hears it.
    QTimer::singleShot(0, this, [this, code] { emit finished(int(code)); });
}
