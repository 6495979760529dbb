/*
 * Turns tarnwell-cli's arguments into a CliCommand in two passes. readOptions sorts the words into
 * a Words record: plain flags, each option's text with a flag for whether it was given, and the
 * positional words. readCommand then picks the command from the positional words. Per-command
 * checks (readFleetOptions, readReportOptions, readWiringOptions, or the shared tail of parse)
 * refuse options that belong to other commands, range-check numbers and fill in the command. The
 * first problem found ends the parse, and its text comes back as the CliParse's error.
 */
#include "CliOptions.h"

#include "KeyTable.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace {

using What = CliCommand::What;
using Format = CliCommand::Format;

// Keeps every option's raw text and whether it was given at all, so a command can refuse an option
// it does not take even when its value is empty.
struct Words {
    QStringList positional;
    // Raw texts as typed; the numbers among them are read and range-checked only once the command
    // is known.
    QString port, interval, count, duration, format, output, nominal, wait;
    bool intervalSet = false, countSet = false, durationSet = false, formatSet = false,
         outputSet = false, nominalSet = false, waitSet = false;
    // report only: the site data and what the report works to.
    QString site, client, operatorName, notes, block, targetPf;
    // Given-flags for the report-only options; reportOnly reads them for the commands that must
    // refuse them.
    bool siteSet = false, clientSet = false, operatorSet = false, notesSet = false,
         blockSet = false, targetPfSet = false;
    // Options that take no value; giving one of them twice is not refused.
    bool help = false, quiet = false, yes = false, version = false;

    // The first report-only option given, for the commands that take none.
    QString reportOnly() const {
        // --nominal is checked first, so when several report options are given it is the one named
        // in the message.
        if (nominalSet)
            return QStringLiteral("--nominal");
        // The other report options are named in this order; the first one given is the one
        // returned.
        const std::pair<bool, const char*> given[] = {
            {siteSet, "--site"},   {clientSet, "--client"},       {operatorSet, "--operator"},
            {notesSet, "--notes"}, {blockSet, "--block-minutes"}, {targetPfSet, "--target-pf"}};
        for (const auto& [set, name] : given)
            if (set)
                return QLatin1String(name);
        // Empty text means no report-only option was given.
        return {};
    }
    PublishSettings::Texts mqtt;
    // Indices 0 to 5 follow the option table's order: --mqtt, --mqtt-user, --mqtt-password-file,
    // --mqtt-qos, --meter-id, --mqtt-cafile. Index 6 is --ha-discovery, which is handled apart
    // from the table. The checks test "any of them" with std::find over the whole array.
    bool mqttSet[7] = {}; // the last: --ha-discovery
};

// Options may stand anywhere; "--name value" and "--name=value" both work.
QString readOptions(const QStringList& arguments, Words& w) {
    // One table entry: the accepted spellings, the string the value lands in, and the flag that
    // marks it as given.
    struct Option {
        QStringList names;
        QString* value;
        bool* given;
    };
    // --port's given-flag stays local, so a second --port is still refused, while the commands
    // only see whether w.port is empty.
    bool portGiven = false;
    // Every option here takes a value; the flags and --ha-discovery are matched before this table
    // is used.
    const QList<Option> options{
        {{QStringLiteral("--port"), QStringLiteral("-p")}, &w.port, &portGiven},
        {{QStringLiteral("--interval")}, &w.interval, &w.intervalSet},
        {{QStringLiteral("--count")}, &w.count, &w.countSet},
        {{QStringLiteral("--duration")}, &w.duration, &w.durationSet},
        {{QStringLiteral("--format")}, &w.format, &w.formatSet},
        {{QStringLiteral("--output"), QStringLiteral("-o")}, &w.output, &w.outputSet},
        {{QStringLiteral("--mqtt")}, &w.mqtt.url, &w.mqttSet[0]},
        {{QStringLiteral("--mqtt-user")}, &w.mqtt.user, &w.mqttSet[1]},
        {{QStringLiteral("--mqtt-password-file")}, &w.mqtt.passwordFile, &w.mqttSet[2]},
        {{QStringLiteral("--mqtt-qos")}, &w.mqtt.qos, &w.mqttSet[3]},
        {{QStringLiteral("--meter-id")}, &w.mqtt.meterId, &w.mqttSet[4]},
        {{QStringLiteral("--mqtt-cafile")}, &w.mqtt.caFile, &w.mqttSet[5]},
        {{QStringLiteral("--nominal"), QStringLiteral("--nominal-voltage")},
         &w.nominal,
         &w.nominalSet},
        {{QStringLiteral("--site")}, &w.site, &w.siteSet},
        {{QStringLiteral("--client")}, &w.client, &w.clientSet},
        {{QStringLiteral("--operator")}, &w.operatorName, &w.operatorSet},
        {{QStringLiteral("--notes")}, &w.notes, &w.notesSet},
        {{QStringLiteral("--block-minutes")}, &w.block, &w.blockSet},
        {{QStringLiteral("--target-pf")}, &w.targetPf, &w.targetPfSet},
        {{QStringLiteral("--wait")}, &w.wait, &w.waitSet},
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // --help does not stop the loop: a later unknown or doubled option still returns its
        // error, and that error wins over the help.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            w.help = true;
            continue;
        }
        if (arg == QLatin1String("--quiet") || arg == QLatin1String("-q")) {
            w.quiet = true;
            continue;
        }
        if (arg == QLatin1String("--yes")) {
            w.yes = true;
            continue;
        }
        if (arg == QLatin1String("--version")) {
            w.version = true;
            continue;
        }
        // Its prefix is optional, so it only comes joined: --ha-discovery=PREFIX.
        if (arg == QLatin1String("--ha-discovery") ||
            arg.startsWith(QLatin1String("--ha-discovery="))) {
            // --ha-discovery and --ha-discovery=X count as the same option, so giving either one
            // twice is refused.
            if (w.mqttSet[6])
                return QStringLiteral("--ha-discovery is given twice");
            w.mqttSet[6] = true;
            w.mqtt.discovery = true;
            // A bare --ha-discovery leaves discoveryPrefix as it was, which is its default.
            if (arg.contains(QLatin1Char('='))) {
                // section(..., 1) takes everything after the first '=', so "--ha-discovery=a=b"
                // gives the prefix "a=b".
                w.mqtt.discoveryPrefix = arg.section(QLatin1Char('='), 1);
                if (w.mqtt.discoveryPrefix.isEmpty())
                    return QStringLiteral("--ha-discovery= needs a prefix, or leave out the =");
            }
            continue;
        }
        // Words not starting with '-' are positional, and so is a lone "-". A "-" that follows -o
        // is consumed as -o's value below and never gets here.
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            w.positional << arg;
            continue;
        }
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        // For "--output=site.csv", eq is 8 and the name is "--output", so both spellings are
        // looked up by the bare name.
        const QString name = eq < 0 ? arg : arg.left(eq);
        const Option* found = nullptr;
        for (const Option& o : options)
            if (o.names.contains(name))
                found = &o;
        // The whole argument goes into the message, with any "=value" part.
        if (!found)
            return QStringLiteral("unknown option %1").arg(arg);
        if (*found->given)
            return QStringLiteral("%1 is given twice").arg(name);
        // "--name=" gives an empty value with the option marked as given; later checks such as "-o
        // needs a file name" catch that.
        if (eq >= 0) {
            *found->value = arg.mid(eq + 1);
        } else {
            // Without '=', the next argument is the value whatever it is, so "--port --count"
            // makes "--count" the port.
            if (i + 1 >= arguments.size())
                return QStringLiteral("%1 needs a value").arg(name);
            *found->value = arguments[++i];
        }
        *found->given = true;
    }
    // Empty text is the "no error" result that parse tests with ok().
    return {};
}

// Accepts only whole numbers within [min, max]. out is left untouched on failure. For example, "0"
// with range 1 to 255 is refused, and "300" overflows that range and is refused too.
bool readNumber(const QString& text, int min, int max, int& out) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < min || n > max)
        return false;
    out = n;
    return true;
}

// The command words: which command, and its own arguments.
QString readCommand(const QStringList& p, CliCommand& c) {
    // value() gives an empty string past the end, so a missing word compares as empty instead of
    // going out of range.
    const QString first = p.value(0);
    const QString second = p.value(1);
    // Counts the positional words the command consumes; any word beyond these is refused at the
    // end.
    qsizetype used = 1;
    if (first == QLatin1String("ports")) {
        c.what = What::Ports;
    } else if (first == QLatin1String("live")) {
        c.what = What::Live;
    } else if (first == QLatin1String("clock")) {
        if (second == QLatin1String("get"))
            c.what = What::ClockGet;
        else if (second == QLatin1String("set"))
            c.what = What::ClockSet;
        else
            return QStringLiteral("clock takes get or set");
        used = 2;
    } else if (first == QLatin1String("interval")) {
        if (second == QLatin1String("get")) {
            c.what = What::IntervalGet;
            used = 2;
        } else if (second == QLatin1String("set")) {
            // The position in intervalNames becomes the meter's interval code: "1min" is at index
            // 3, so meterInterval is 3. A word not in the list gives -1, which is refused.
            const qsizetype index = CliOptions::intervalNames().indexOf(p.value(2));
            if (index < 0)
                return QStringLiteral("interval set takes one of %1")
                    .arg(CliOptions::intervalNames().join(QLatin1Char(' ')));
            c.what = What::IntervalSet;
            c.meterInterval = std::int16_t(index);
            used = 3;
        } else {
            return QStringLiteral("interval takes get or set");
        }
    } else if (first == QLatin1String("logger")) {
        if (second == QLatin1String("list")) {
            c.what = What::LoggerList;
            used = 2;
        } else if (second == QLatin1String("download") && p.value(2) == QLatin1String("all")) {
            c.what = What::LoggerDownloadAll;
            used = 3;
        } else if (second == QLatin1String("download") || second == QLatin1String("single")) {
            c.what =
                second == QLatin1String("download") ? What::LoggerDownload : What::LoggerSingle;
            // Set and single numbers run from 1 to 255. "download x" or "single 0" is refused with
            // the message for its own word.
            if (!readNumber(p.value(2), 1, 255, c.number))
                return second == QLatin1String("download")
                           ? QStringLiteral("logger download takes a number from 1 to 255, or all")
                           : QStringLiteral("logger single takes a number from 1 to 255");
            used = 3;
        } else if (second == QLatin1String("clear")) {
            c.what = What::LoggerClear;
            if (p.value(2) == QLatin1String("sets"))
                c.clear = CliCommand::Clear::Sets;
            else if (p.value(2) == QLatin1String("singles"))
                c.clear = CliCommand::Clear::Singles;
            else
                return QStringLiteral("logger clear takes sets or singles");
            used = 3;
        } else {
            return QStringLiteral("logger takes list, download N|all, single N or clear "
                                  "sets|singles");
        }
    } else if (first == QLatin1String("key")) {
        if (second.isEmpty())
            return QStringLiteral("key takes the name of a meter key: %1")
                .arg(CliOptions::keyWords().join(QLatin1Char(' ')));
        // findWord returns null for a word that is no key; a key the meter has but the PC cannot
        // press is refused separately.
        const KeyButton* key = KeyTable::findWord(second);
        if (!key)
            return QStringLiteral("%1 is no meter key; the keys are %2")
                .arg(second, CliOptions::keyWords().join(QLatin1Char(' ')));
        if (!key->pressable)
            return QStringLiteral("the meter's %1 key cannot be pressed from the PC")
                .arg(key->faceText());
        c.what = What::Key;
        // The command keeps the key table's word, not the text as typed.
        c.key = QString::fromLatin1(key->word);
        used = 2;
    } else if (first == QLatin1String("harmonics")) {
        c.what = What::Harmonics;
    } else if (first == QLatin1String("wiring")) {
        c.what = What::Wiring;
    } else if (first == QLatin1String("fleet")) {
        c.what = What::Fleet;
    } else if (first == QLatin1String("report")) {
        if (second.isEmpty())
            return QStringLiteral("report takes a list data file");
        c.what = What::Report;
        c.input = second;
        used = 2;
    } else if (first.isEmpty()) {
        return QStringLiteral("no command given");
    } else {
        return QStringLiteral("unknown command %1").arg(first);
    }
    // For example, "ports extra" uses 1 word out of 2, so "unexpected argument extra" is returned.
    if (p.size() > used)
        return QStringLiteral("unexpected argument %1").arg(p.at(used));
    return {};
}

// report FILE [--nominal V] [--format pdf|json] [-o FILE]: a PDF by default, which needs a file.
CliParse readReportOptions(const Words& w, CliParse result) {
    // result is a copy, and c refers to its command. Each refusal returns that command with the
    // message, and success returns the filled copy.
    CliCommand& c = result.command;
    if (w.intervalSet || w.countSet || w.durationSet)
        return {c, QStringLiteral("--interval, --count and --duration belong to live")};
    if (w.yes)
        return {c, QStringLiteral("--yes belongs to logger clear")};
    // Any given MQTT option, --ha-discovery included, is refused.
    if (std::find(std::begin(w.mqttSet), std::end(w.mqttSet), true) != std::end(w.mqttSet))
        return {c, QStringLiteral("--mqtt and its options belong to live")};
    if (!w.port.isEmpty())
        return {c, QStringLiteral("report reads a file and takes no --port")};
    c.quiet = w.quiet;
    if (w.nominalSet) {
        bool ok = false;
        const double volts = w.nominal.toDouble(&ok);
        // The negated comparison also refuses a NaN, which fails every comparison. The accepted
        // range is above 0 and up to 100000 V.
        if (!ok || !(volts > 0) || volts > 100000)
            return {c, QStringLiteral("--nominal takes a voltage above 0, such as 230 or 400")};
        c.nominal = volts;
    }
    if (w.blockSet) {
        bool ok = false;
        // blockMinutes is written even when the text is refused; the error returned makes that
        // value irrelevant.
        c.blockMinutes = w.block.toInt(&ok);
        if (!ok || (c.blockMinutes != 15 && c.blockMinutes != 30 && c.blockMinutes != 60))
            return {c, QStringLiteral("--block-minutes takes 15, 30 or 60")};
    }
    if (w.targetPfSet) {
        bool ok = false;
        c.targetPf = w.targetPf.toDouble(&ok);
        // The range is (0, 1]; a NaN fails the "> 0" test and is refused.
        if (!ok || !(c.targetPf > 0) || c.targetPf > 1)
            return {c, QStringLiteral("--target-pf takes a power factor above 0 and at most 1, "
                                      "such as 0.95")};
    }
    c.site = w.site.trimmed();
    c.client = w.client.trimmed();
    c.operatorName = w.operatorName.trimmed();
    c.notes = w.notes.trimmed();
    // "-o -" means standard output, stored as an empty output name.
    c.output = w.output == QLatin1String("-") ? QString() : w.output;
    // outputSet with an empty text comes from "-o=" or an empty quoted value; "-o -" is not caught
    // here, since w.output is "-".
    if (w.outputSet && w.output.isEmpty())
        return {c, QStringLiteral("-o needs a file name")};
    // The suffix test ignores case, so "r.JSON" counts as a JSON name. An empty output has no
    // suffix.
    const bool jsonName =
        QFileInfo(c.output).suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0;
    // Without --format, the output name picks the format: a .json name gives JSON, and anything
    // else gives PDF.
    if (!w.formatSet)
        c.format = jsonName ? CliCommand::Format::Json : CliCommand::Format::Pdf;
    else if (w.format == QLatin1String("pdf"))
        c.format = CliCommand::Format::Pdf;
    else if (w.format == QLatin1String("json"))
        c.format = CliCommand::Format::Json;
    else
        return {c, QStringLiteral("report --format takes pdf or json")};
    // With no file or "-o -", JSON can still go to standard output, but a PDF cannot.
    if (c.format == CliCommand::Format::Pdf && c.output.isEmpty())
        return {c, QStringLiteral("a PDF report needs -o FILE")};
    return result;
}

// wiring [--format text|json] [-o FILE]: a few live readings and the check of their median.
CliParse readWiringOptions(const Words& w, CliParse result) {
    CliCommand& c = result.command;
    if (w.intervalSet || w.countSet || w.durationSet)
        return {c, QStringLiteral("--interval, --count and --duration belong to live")};
    if (w.yes)
        return {c, QStringLiteral("--yes belongs to logger clear")};
    // Report-only options, --nominal among them, are refused here.
    if (!w.reportOnly().isEmpty())
        return {c, QStringLiteral("%1 belongs to report").arg(w.reportOnly())};
    if (std::find(std::begin(w.mqttSet), std::end(w.mqttSet), true) != std::end(w.mqttSet))
        return {c, QStringLiteral("--mqtt and its options belong to live")};
    c.quiet = w.quiet;
    if (w.outputSet && w.output.isEmpty())
        return {c, QStringLiteral("-o needs a file name")};
    // Same "-" rule as report: standard output is an empty output name.
    c.output = w.output == QLatin1String("-") ? QString() : w.output;
    const bool jsonName =
        QFileInfo(c.output).suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0;
    // Without --format, a .json output name picks JSON, and otherwise the findings are text.
    if (!w.formatSet)
        c.format = jsonName ? CliCommand::Format::Json : CliCommand::Format::Text;
    else if (w.format == QLatin1String("text"))
        c.format = CliCommand::Format::Text;
    else if (w.format == QLatin1String("json"))
        c.format = CliCommand::Format::Json;
    else
        return {c, QStringLiteral("wiring --format takes text or json")};
    // The port is trimmed before the check, so a port of only spaces counts as missing.
    c.port = w.port.trimmed();
    if (c.port.isEmpty())
        return {c, QStringLiteral("--port is needed: COM n or a device path")};
    return result;
}

// fleet --mqtt URL [--wait S] [--format text|json]: listens to a broker, needs no meter.
CliParse readFleetOptions(const Words& w, CliParse result) {
    CliCommand& c = result.command;
    if (w.intervalSet || w.countSet || w.durationSet)
        return {c, QStringLiteral("--interval, --count and --duration belong to live")};
    if (w.yes)
        return {c, QStringLiteral("--yes belongs to logger clear")};
    if (w.nominalSet)
        return {c, QStringLiteral("--nominal belongs to report")};
    if (w.outputSet)
        return {c, QStringLiteral("fleet writes to standard output and takes no -o")};
    if (!w.port.isEmpty())
        return {c, QStringLiteral("fleet listens to a broker and takes no --port")};
    // Of the MQTT options, fleet takes the URL, the user, the password file and the CA file
    // (indices 0, 1, 2, 5). The publishing ones (3, 4, 6) are refused.
    if (w.mqttSet[3] || w.mqttSet[4] || w.mqttSet[6])
        return {c, QStringLiteral("--mqtt-qos, --meter-id and --ha-discovery belong to live")};
    if (w.mqtt.url.isEmpty())
        return {c, QStringLiteral("fleet needs --mqtt mqtt[s]://HOST[:PORT]/PREFIX")};
    c.quiet = w.quiet;
    // An unset --wait leaves c.waitSeconds at its default.
    if (w.waitSet && !readNumber(w.wait, 1, 3600, c.waitSeconds))
        return {c, QStringLiteral("--wait takes whole seconds from 1 to 3600")};
    // Text is the default and an explicit "text"; there is no name-based choice, since fleet takes
    // no -o.
    if (!w.formatSet || w.format == QLatin1String("text"))
        c.format = CliCommand::Format::Text;
    else if (w.format == QLatin1String("json"))
        c.format = CliCommand::Format::Json;
    else
        return {c, QStringLiteral("fleet --format takes text or json")};
    // parseBroker fills c.publish from the texts; a non-empty text is the problem, returned as the
    // error.
    if (const QString problem = PublishSettings::parseBroker(w.mqtt, c.publish); !problem.isEmpty())
        return {c, problem};
    return result;
}

} // namespace

// The order is the meter's interval code: 5s is 0, 10s is 1, 30s is 2, 1min is 3 and 2min is 4
// (see readCommand).
const QStringList& CliOptions::intervalNames() {
    static const QStringList names{QStringLiteral("5s"), QStringLiteral("10s"),
                                   QStringLiteral("30s"), QStringLiteral("1min"),
                                   QStringLiteral("2min")};
    return names;
}

int CliOptions::comNumber(const QString& port) {
    // Case-insensitive, with spaces allowed around and inside. "COM 3", "com3" and " COM12 "
    // match, while "COM1234" (four digits) and "/dev/ttyUSB0" do not.
    static const QRegularExpression com(QStringLiteral("^\\s*COM\\s*([0-9]{1,3})\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto match = com.match(port);
    // One to three digits always convert. Any name that does not match gives 0, and so does "COM
    // 0".
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

CliParse CliOptions::parse(const QStringList& arguments) {
    CliParse result;
    Words w;
    result.error = readOptions(arguments, w);
    // An option error returns before help or version are looked at.
    if (!result.ok())
        return result;
    CliCommand& c = result.command;
    // Help wins over version, and both win over the command words, which are not read at all.
    // "--help bogus" is help, not an unknown command.
    if (w.help) {
        c.what = What::Help;
        return result;
    }
    if (w.version) {
        c.what = What::Version;
        return result;
    }
    result.error = readCommand(w.positional, c);
    if (!result.ok())
        return result;

    // Fleet is handled before the --wait check, because --wait belongs to fleet alone.
    if (c.what == What::Fleet)
        return readFleetOptions(w, result);
    if (w.waitSet)
        return {c, QStringLiteral("--wait belongs to fleet")};
    if (c.what == What::Report)
        return readReportOptions(w, result);
    if (c.what == What::Wiring)
        return readWiringOptions(w, result);

    const bool live = c.what == What::Live;
    const bool list = c.what == What::LoggerList;
    const bool allSets = c.what == What::LoggerDownloadAll;
    // writesTable marks the commands whose output is a table, as CSV or list data file. writesFile
    // adds the two that only write CSV: logger single and harmonics.
    const bool writesTable = live || c.what == What::LoggerDownload || allSets;
    const bool writesFile =
        writesTable || c.what == What::LoggerSingle || c.what == What::Harmonics;
    if ((w.intervalSet || w.countSet || w.durationSet) && !live)
        return {c, QStringLiteral("--interval, --count and --duration belong to live")};
    // logger list takes --format (csv only, checked below), although it writes no file.
    if (w.formatSet && !writesTable && !list)
        return {c, QStringLiteral("--format belongs to live, logger list and logger download")};
    if (w.outputSet && !writesFile)
        return {c, QStringLiteral("-o belongs to live, logger download, logger single and "
                                  "harmonics")};
    if (w.yes && c.what != What::LoggerClear)
        return {c, QStringLiteral("--yes belongs to logger clear")};
    if (!w.reportOnly().isEmpty())
        return {c, QStringLiteral("%1 belongs to report").arg(w.reportOnly())};
    // Unset values keep the command's defaults. Each given one must be a whole number in its
    // range: interval 1 to 86400 s, count 1 to 10^9 rows, duration 1 to 10^8 s.
    if (w.intervalSet && !readNumber(w.interval, 1, 86400, c.intervalSeconds))
        return {c, QStringLiteral("--interval takes whole seconds from 1 to 86400")};
    if (w.countSet && !readNumber(w.count, 1, 1000000000, c.count))
        return {c, QStringLiteral("--count takes a number of rows from 1 up")};
    if (w.durationSet && !readNumber(w.duration, 1, 100000000, c.durationSeconds))
        return {c, QStringLiteral("--duration takes whole seconds from 1 up")};
    if (w.outputSet && w.output.isEmpty())
        return {c, QStringLiteral("-o needs a file name")};
    // Same "-" rule as the other commands: standard output is an empty output name.
    c.output = w.output == QLatin1String("-") ? QString() : w.output;
    c.quiet = w.quiet;
    c.confirmed = w.yes;

    // A file name that says .csv or .tlg gets that format; a name that says one while the
    // command writes the other is refused, as "Open" or a spreadsheet would misread the file.
    // logger download all names its files itself, in the folder -o gives.
    const QString suffix = allSets ? QString() : QFileInfo(c.output).suffix().toLower();
    // Only .csv and .tlg names say a format; "site.txt" or no name says none.
    const std::optional<Format> named = suffix == QLatin1String("csv")   ? Format::Csv
                                        : suffix == QLatin1String("tlg") ? Format::Tlg
                                                                         : std::optional<Format>{};
    // logger list writes text unless --format csv; --format tlg is refused for it below.
    if (list)
        c.format = Format::Text;
    if (w.formatSet) {
        if (w.format == QLatin1String("csv"))
            c.format = Format::Csv;
        else if (w.format == QLatin1String("tlg") && !list)
            c.format = Format::Tlg;
        else
            return {c, list ? QStringLiteral("logger list takes --format csv")
                            : QStringLiteral("--format takes csv or tlg")};
    } else if (named && writesTable) {
        c.format = *named;
    }
    // Example: "live --format csv -o site.tlg" names Tlg while the format is Csv, giving "site.tlg
    // does not fit the CSV that live writes: name it .csv".
    if (named && *named != c.format) {
        const bool csv = c.format == Format::Csv;
        return {c, QStringLiteral("%1 does not fit the %2 that %3 writes: name it %4")
                       .arg(QFileInfo(c.output).fileName(),
                            csv ? QStringLiteral("CSV") : QStringLiteral("list data file"),
                            live ? QStringLiteral("live")
                                 : QStringLiteral("logger %1").arg(w.positional.value(1)),
                            csv ? QStringLiteral(".csv") : QStringLiteral(".tlg"))};
    }

    if (allSets && c.output.isEmpty())
        return {c, QStringLiteral("logger download all needs -o FOLDER, where a file is written "
                                  "for each record set")};
    // A list data file from logger download needs a file; CSV may go to standard output.
    if (c.what == What::LoggerDownload && c.format == Format::Tlg && c.output.isEmpty())
        return {c, QStringLiteral("a \"DataList\" file needs -o FILE")};
    // Erasing is refused unless --yes was given, and the message names what would be erased.
    if (c.what == What::LoggerClear && !c.confirmed)
        return {c, QStringLiteral("logger clear erases the meter's %1 for good; add --yes to go on")
                       .arg(c.clear == CliCommand::Clear::Sets ? QStringLiteral("record sets")
                                                               : QStringLiteral("single records"))};

    c.port = w.port.trimmed();
    // The port must be given exactly when needsMeter says the command needs one; both cases are
    // checked.
    if (c.needsMeter() && c.port.isEmpty())
        return {c, QStringLiteral("--port is needed: COM n or a device path")};
    if (!c.needsMeter() && !c.port.isEmpty())
        return {c, QStringLiteral("ports takes no --port")};

    // Any MQTT option, not only --mqtt, sends the parse here, and only live takes them.
    if (std::find(std::begin(w.mqttSet), std::end(w.mqttSet), true) != std::end(w.mqttSet)) {
        if (!live)
            return {c, QStringLiteral("--mqtt and its options belong to live")};
        // PublishSettings::parse gets the texts and the port, and fills c.publish; a non-empty
        // text is returned as the error.
        if (const QString problem = PublishSettings::parse(w.mqtt, c.port, c.publish);
            !problem.isEmpty())
            return {c, problem};
        // Published rows need no copy on standard output; -o - still asks for one.
        c.localRows = w.outputSet;
    }
    return result;
}

// The pressable keys in the key table's order; readCommand's messages and the usage list these
// words.
QStringList CliOptions::keyWords() {
    QStringList words;
    for (const KeyButton& key : KeyTable::buttons())
        if (key.pressable)
            words << QString::fromLatin1(key.word);
    return words;
}

QString CliOptions::version() {
    // TARNWELL_VERSION is joined to the neighbouring literals at compile time, so it must expand
    // to a string literal.
    return QStringLiteral("tarnwell-cli " TARNWELL_VERSION "\n");
}

namespace {
// The key words, wrapped as the usage's other text is.
QString keyList() {
    // Each line starts with five spaces and gets " word" appended. A line is ended when the next
    // word would take it past 80 characters, so a line of exactly 80 still takes the word. For
    // example, 76 characters plus " mag" is 80 and fits.
    QString text;
    QString line = QStringLiteral("     ");
    for (const QString& word : CliOptions::keyWords()) {
        if (line.size() + 1 + word.size() > 80) {
            text += line + QLatin1Char('\n');
            line = QStringLiteral("     ");
        }
        line += QLatin1Char(' ') + word;
    }
    // The last line is never empty, as it holds at least the indent, and the list ends with a full
    // stop.
    return text + line + QStringLiteral(".\n");
}
} // namespace

// The text's only placeholder is %1, which takes the key list. The "%" in "in % of the
// fundamental" is followed by a space, so arg leaves it as it is.
QString CliOptions::usage() {
    return QStringLiteral(
        "Usage: tarnwell-cli [--port PORT] [-q] COMMAND [options]\n"
        "       tarnwell-cli --help | --version\n"
        "\n"
        "Talks to the power meter without a window. PORT is \"COM n\" (as the port window\n"
        "lists it; TARNWELL_COM<n> may name its device) or a device path.\n"
        "\n"
        "Commands:\n"
        "  ports\n"
        "      The serial devices and the \"COM n\" each stands for.\n"
        "        tarnwell-cli ports\n"
        "  live [--interval SECONDS] [--count N] [--duration SECONDS] [--format csv|tlg]\n"
        "       [-o FILE]\n"
        "      Polls the meter 4 times a second and writes one row per interval (default 1 s)\n"
        "      until N rows are written, SECONDS have passed, or Ctrl-C; every row is flushed\n"
        "      as it is written, and a row is only written when the meter has answered since\n"
        "      the last one. CSV (time, wiring, the 31 values) by default, or the program's own\n"
        "      list data file (a .tlg name picks it).\n"
        "        tarnwell-cli --port \"COM 3\" live --interval 10 --duration 3600 -o site.csv\n"
        "      --mqtt mqtt[s]://HOST[:PORT]/PREFIX publishes each row as JSON to\n"
        "      PREFIX/ID/reading (with or without -o), ID being --meter-id or this PC's\n"
        "      host name and the port's name (north-pc-COM3; up to 64 characters, no\n"
        "      control characters, / + #, or $ first; each level of PREFIX alike);\n"
        "      --mqtt-user U --mqtt-password-file F, --mqtt-qos 0|1 (default 1),\n"
        "      --mqtt-cafile F for mqtts://. PREFIX/ID/status holds \"online\", \"meter\n"
        "      silent\" (no answer for 5 s) or \"offline\"; PREFIX/ID/meta the quantities\n"
        "      with their units, the wiring, the interval and the version (retained).\n"
        "      --ha-discovery[=PREFIX] adds a Home Assistant discovery config per quantity\n"
        "      under PREFIX (default homeassistant). A day of rows waits while the broker\n"
        "      is away; what it refuses is told with its reason.\n"
        "        tarnwell-cli --port \"COM 3\" live -o site.csv --mqtt mqtt://broker/site1\n"
        "  clock get | clock set\n"
        "      Reads the meter's clock and shows it beside the PC's, with the drift (the\n"
        "      meter's time minus the PC's, in seconds); or sets it to the PC's local time.\n"
        "        tarnwell-cli --port /dev/ttyUSB0 clock set\n"
        "  interval get | interval set 5s|10s|30s|1min|2min\n"
        "      Reads or sets the meter's own logging interval.\n"
        "        tarnwell-cli --port \"COM 3\" interval set 1min\n"
        "  logger list [--format csv]\n"
        "      The record sets in the meter (number, start, records), the single record\n"
        "      count, the memory size and what remains; as CSV, the record sets alone.\n"
        "        tarnwell-cli --port \"COM 3\" logger list\n"
        "  logger download N [--format csv|tlg] [-o FILE]\n"
        "      Record set N as CSV (record, wiring, time, the 31 values) or as a \"DataList\"\n"
        "      file (a .tlg name picks it), with its progress and the time left.\n"
        "        tarnwell-cli --port \"COM 3\" logger download 2 -o set2.tlg\n"
        "  logger download all -o FOLDER [--format csv|tlg]\n"
        "      Every record set, one after another, each into a file of its own in FOLDER\n"
        "      (made if missing), named by its number and start: set-002-20260524-153052.csv\n"
        "      (.tlg with --format tlg). The files written are listed on standard output;\n"
        "      a set that fails is told and the others are still fetched.\n"
        "        tarnwell-cli --port \"COM 3\" logger download all -o site-sets\n"
        "  logger single N [-o FILE]\n"
        "      Single record N as CSV (a .tlg FILE name is refused).\n"
        "        tarnwell-cli --port \"COM 3\" logger single 1\n"
        "  logger clear sets|singles --yes\n"
        "      Erases every record set, or every single record, in the meter; refused\n"
        "      without --yes.\n"
        "        tarnwell-cli --port \"COM 3\" logger clear sets --yes\n"
        "  harmonics [-o FILE]\n"
        "      Sweeps the harmonic orders 1 to 63 (the meter on its harmonic page, which\n"
        "      key mag reaches) and writes one CSV row per order: voltage and current of each phase, in V / A\n"
        "      and in % of the fundamental, the time the order was read and the wiring.\n"
        "      Takes about 7 seconds. An order that did not come is an empty row; the\n"
        "      orders received are written whenever there are any.\n"
        "        tarnwell-cli --port \"COM 3\" harmonics -o spectrum.csv\n"
        "  key NAME\n"
        "      Presses a key of the meter, as the key panel does, then prints the page the\n"
        "      meter shows: normal, thd, harmonic or energy. NAME is one of\n"
        "%1"
        "        tarnwell-cli --port \"COM 3\" key mag\n"
        "  report FILE [--nominal VOLTS] [--block-minutes 15|30|60] [--target-pf PF]\n"
        "         [--site TEXT] [--client TEXT] [--operator TEXT] [--notes TEXT]\n"
        "         [--format pdf|json] [-o FILE]\n"
        "      The power quality report of a list data file (RealTimeList, DataList or .mes)\n"
        "      or of the program's own CSV (live or record set): a cover with the verdicts\n"
        "      (EN 50160 supply assessment, dips, swells and interruptions, peak block\n"
        "      demand, energy-weighted power factor and the capacitor bank for the target\n"
        "      PF, 0.95 unless given), then the details: the assessment table, the events,\n"
        "      demand profile, load duration curve, energy per day, statistics per quantity\n"
        "      and trends. The nominal voltage follows the wiring (230 V phase-to-neutral,\n"
        "      400 V line-to-line for 3P3W) unless given (--nominal-voltage is the same).\n"
        "      The site data is shown on the cover. The file is read row by row.\n"
        "      A PDF (needs -o), or its figures as JSON. Needs no meter and no display.\n"
        "        tarnwell-cli report site.tlg --site \"Plant 2\" --client \"ACME\" -o r.pdf\n"
        "  wiring [--format text|json] [-o FILE]\n"
        "      Checks how the meter is connected: reads 5 live frames and looks at their\n"
        "      median for a voltage lead off, a clamp reversed, swapped or on another phase,\n"
        "      unbalance, a high neutral current and the frequency. Prints the findings and\n"
        "      each phase's V, I, kW, PF and Theta, as text or JSON; exit status 5 when there\n"
        "      is a finding.\n"
        "        tarnwell-cli --port \"COM 3\" wiring --format json\n"
        "  fleet --mqtt mqtt[s]://HOST[:PORT]/PREFIX [--wait SECONDS] [--format text|json]\n"
        "      Listens to the broker for SECONDS (default 5) and lists the meters published\n"
        "      under PREFIX: id, status (online, meter silent, offline, or stale when its\n"
        "      readings stopped for 3 intervals), the time and values of the last reading\n"
        "      heard; as JSON, a list of {\"meter\", \"status\", \"time\", \"values\"}. Takes\n"
        "      --mqtt-user, --mqtt-password-file and --mqtt-cafile; needs no meter.\n"
        "        tarnwell-cli fleet --mqtt mqtt://broker/site1 --wait 10 --format json\n"
        "\n"
        "Without -o (or with -o -) the data goes to standard output; progress and messages\n"
        "go to standard error. -q (--quiet) leaves out progress and notes; errors are still\n"
        "told. A .csv or .tlg FILE name must fit the format written.\n"
        "\n"
        "Exit status: 0 done (also when the reader of standard output stops early, as\n"
        "`| head` does), 1 bad arguments, 2 port not opened or meter not answering,\n"
        "3 output (a file or standard output) not written, 4 input file not read or\n"
        "without records (report), 5 the wiring check found something (wiring),\n"
        "6 harmonic sweep written with orders missing (harmonics),\n"
        "7 readings not all delivered to the broker (live\n"
        "--mqtt: refused by it, given up, or still waiting at the end), 8 the broker\n"
        "never reached (live --mqtt, fleet). A live run's file is complete with 7 and 8\n"
        "too. fleet with no meter heard of prints an empty list and ends with 0.\n")
        .arg(keyList());
}
