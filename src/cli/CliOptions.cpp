#include "CliOptions.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

using What = CliCommand::What;

struct Words {
    QStringList positional;
    QString port, interval, count, format, output;
    bool intervalSet = false, countSet = false, formatSet = false, outputSet = false;
    bool help = false;
};

// Options may stand anywhere; "--name value" and "--name=value" both work.
QString readOptions(const QStringList& arguments, Words& w) {
    struct Option {
        QStringList names;
        QString* value;
        bool* given;
    };
    bool portGiven = false;
    const QList<Option> options{
        {{QStringLiteral("--port"), QStringLiteral("-p")}, &w.port, &portGiven},
        {{QStringLiteral("--interval")}, &w.interval, &w.intervalSet},
        {{QStringLiteral("--count")}, &w.count, &w.countSet},
        {{QStringLiteral("--format")}, &w.format, &w.formatSet},
        {{QStringLiteral("--output"), QStringLiteral("-o")}, &w.output, &w.outputSet},
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            w.help = true;
            continue;
        }
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            w.positional << arg;
            continue;
        }
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? arg : arg.left(eq);
        const Option* found = nullptr;
        for (const Option& o : options)
            if (o.names.contains(name))
                found = &o;
        if (!found)
            return QStringLiteral("unknown option %1").arg(arg);
        if (*found->given)
            return QStringLiteral("%1 is given twice").arg(name);
        if (eq >= 0) {
            *found->value = arg.mid(eq + 1);
        } else {
            if (i + 1 >= arguments.size())
                return QStringLiteral("%1 needs a value").arg(name);
            *found->value = arguments[++i];
        }
        *found->given = true;
    }
    return {};
}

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
    const QString first = p.value(0);
    const QString second = p.value(1);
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
        } else if (second == QLatin1String("download") || second == QLatin1String("single")) {
            c.what =
                second == QLatin1String("download") ? What::LoggerDownload : What::LoggerSingle;
            if (!readNumber(p.value(2), 1, 255, c.number))
                return QStringLiteral("logger %1 takes a number from 1 to 255").arg(second);
            used = 3;
        } else {
            return QStringLiteral("logger takes list, download N or single N");
        }
    } else if (first.isEmpty()) {
        return QStringLiteral("no command given");
    } else {
        return QStringLiteral("unknown command %1").arg(first);
    }
    if (p.size() > used)
        return QStringLiteral("unexpected argument %1").arg(p.at(used));
    return {};
}

} // namespace

const QStringList& CliOptions::intervalNames() {
    static const QStringList names{QStringLiteral("5s"), QStringLiteral("10s"),
                                   QStringLiteral("30s"), QStringLiteral("1min"),
                                   QStringLiteral("2min")};
    return names;
}

int CliOptions::comNumber(const QString& port) {
    static const QRegularExpression com(QStringLiteral("^\\s*COM\\s*([0-9]{1,3})\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto match = com.match(port);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

CliParse CliOptions::parse(const QStringList& arguments) {
    CliParse result;
    Words w;
    result.error = readOptions(arguments, w);
    if (!result.ok())
        return result;
    CliCommand& c = result.command;
    if (w.help) {
        c.what = What::Help;
        return result;
    }
    result.error = readCommand(w.positional, c);
    if (!result.ok())
        return result;

    const bool live = c.what == What::Live;
    const bool writesTable = live || c.what == What::LoggerDownload;
    const bool writesFile = writesTable || c.what == What::LoggerSingle;
    if ((w.intervalSet || w.countSet) && !live)
        return {c, QStringLiteral("--interval and --count belong to live")};
    if (w.formatSet && !writesTable)
        return {c, QStringLiteral("--format belongs to live and logger download")};
    if (w.outputSet && !writesFile)
        return {c, QStringLiteral("-o belongs to live, logger download and logger single")};
    if (w.intervalSet && !readNumber(w.interval, 1, 86400, c.intervalSeconds))
        return {c, QStringLiteral("--interval takes whole seconds from 1 to 86400")};
    if (w.countSet && !readNumber(w.count, 1, 1000000000, c.count))
        return {c, QStringLiteral("--count takes a number of rows from 1 up")};
    if (w.outputSet && w.output.isEmpty())
        return {c, QStringLiteral("-o needs a file name")};
    c.output = w.output == QLatin1String("-") ? QString() : w.output;

    if (w.formatSet) {
        if (w.format == QLatin1String("csv"))
            c.format = CliCommand::Format::Csv;
        else if (w.format == QLatin1String("tlg"))
            c.format = CliCommand::Format::Tlg;
        else
            return {c, QStringLiteral("--format takes csv or tlg")};
    } else if (QFileInfo(c.output).suffix().compare(QLatin1String("tlg"), Qt::CaseInsensitive) ==
               0) {
        c.format = CliCommand::Format::Tlg;
    }

    if (c.what == What::LoggerDownload && c.format == CliCommand::Format::Tlg && c.output.isEmpty())
        return {c, QStringLiteral("a \"DataList\" file needs -o FILE")};

    c.port = w.port.trimmed();
    if (c.needsMeter() && c.port.isEmpty())
        return {c, QStringLiteral("--port is needed: COM n or a device path")};
    if (!c.needsMeter() && !c.port.isEmpty())
        return {c, QStringLiteral("ports takes no --port")};
    return result;
}

QString CliOptions::usage() {
    return QStringLiteral(
        "Usage: tarnwell-cli [--port PORT] COMMAND [options]\n"
        "\n"
        "Talks to the power meter without a window. PORT is \"COM n\" (as the port window\n"
        "lists it; TARNWELL_COM<n> may name its device) or a device path.\n"
        "\n"
        "Commands:\n"
        "  ports\n"
        "      The serial devices and the \"COM n\" each stands for.\n"
        "        tarnwell-cli ports\n"
        "  live [--interval SECONDS] [--count N] [--format csv|tlg] [-o FILE]\n"
        "      Polls the meter 4 times a second and writes one row per interval (default 1 s)\n"
        "      until N rows are written or Ctrl-C; every row is flushed as it is written.\n"
        "      CSV by default, or the program's own list data file (a .tlg name picks it).\n"
        "        tarnwell-cli --port \"COM 3\" live --interval 10 -o site.csv\n"
        "  clock get | clock set\n"
        "      Reads the meter's clock, or sets it to the PC's local time.\n"
        "        tarnwell-cli --port /dev/ttyUSB0 clock set\n"
        "  interval get | interval set 5s|10s|30s|1min|2min\n"
        "      Reads or sets the meter's own logging interval.\n"
        "        tarnwell-cli --port \"COM 3\" interval set 1min\n"
        "  logger list\n"
        "      The record sets in the meter (number, start, records), the single record\n"
        "      count, the memory size and what remains.\n"
        "        tarnwell-cli --port \"COM 3\" logger list\n"
        "  logger download N [--format csv|tlg] [-o FILE]\n"
        "      Record set N as CSV or as a \"DataList\" file (a .tlg name picks it).\n"
        "        tarnwell-cli --port \"COM 3\" logger download 2 -o set2.tlg\n"
        "  logger single N [-o FILE]\n"
        "      Single record N as CSV.\n"
        "        tarnwell-cli --port \"COM 3\" logger single 1\n"
        "\n"
        "Without -o (or with -o -) the data goes to standard output; progress and messages\n"
        "go to standard error.\n"
        "\n"
        "Exit status: 0 done, 1 bad arguments, 2 port not opened or meter not answering,\n"
        "3 file not written.\n");
}
