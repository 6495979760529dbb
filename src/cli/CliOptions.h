#pragma once

#include "PublishSettings.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// Exit status of tarnwell-cli, for scripts.
enum class CliExit : int {
    Done = 0,
    Usage = 1,      // a bad or missing argument
    NoMeter = 2,    // the port could not be opened, or the meter did not answer
    NotWritten = 3, // the output (a file or standard output) could not be written
    NoData = 4,     // the input file could not be read, or holds no records
    Findings = 5,   // wiring: the check found something (the findings are the output)
    Incomplete = 6, // written, with gaps: a harmonic sweep that ran through or was stopped
                    // with orders missing
    // live --mqtt, when the recording itself ended well:
    NotDelivered = 7, // readings did not reach the broker (refused, given up or still waiting)
    NoBroker = 8,     // the broker never accepted a connection (also fleet)
};

// One run of the command line, as the arguments ask for it.
struct CliCommand {
    enum class What {
        Help,
        Version,
        Ports,
        Live,
        ClockGet,
        ClockSet,
        IntervalGet,
        IntervalSet,
        LoggerList,
        LoggerDownload,
        LoggerDownloadAll,
        LoggerSingle,
        LoggerClear,
        Harmonics,
        Report,
        Key,
        Wiring,
        Fleet,
    };
    // Text: the plain lines of `logger list` and `wiring`; every other command writes CSV unless
    // asked.
    enum class Format { Csv, Tlg, Text, Pdf, Json };
    enum class Clear { Sets, Singles };

    What what = What::Help;
    QString port;            // "COM n" or a device path
    int intervalSeconds = 1; // live: one row per interval
    int count = 0;           // live: rows to write; 0 = until stopped
    int durationSeconds = 0; // live: ends this long after the start; 0 = until stopped
    Format format = Format::Csv;
    QString output;                            // empty: standard output; logger download all:
                                               // the folder
    int number = 0;                            // logger: the record set or single record
    std::int16_t meterInterval = 0;            // interval set: 0..4 = 5s, 10s, 30s, 1min, 2min
    Clear clear = Clear::Sets;                 // logger clear: what to erase
    bool confirmed = false;                    // --yes: logger clear may erase
    bool quiet = false;                        // -q: no progress and no notes, only errors
    PublishSettings publish;                   // live: the broker, when rows are published
    bool localRows = true;                     // live: rows to the file or standard output
    QString input;                             // report: the list data file
    std::optional<double> nominal;             // report: the nominal voltage; nothing: the wiring's
    int blockMinutes = 15;                     // report: demand blocks of 15, 30 or 60 min
    double targetPf = 0.95;                    // report: the power factor a capacitor bank aims at
    QString site, client, operatorName, notes; // report: the cover's site data
    QString key;                               // key: the word of the meter key to press ("mag")
    int waitSeconds = 5;                       // fleet: how long to listen

    bool needsMeter() const {
        return what != What::Help && what != What::Version && what != What::Ports &&
               what != What::Report && what != What::Fleet;
    }
};

struct CliParse {
    CliCommand command;
    QString error; // empty when the arguments were understood
    bool ok() const { return error.isEmpty(); }
};

class CliOptions {
public:
    // The arguments after the program name.
    static CliParse parse(const QStringList& arguments);
    static QString usage();
    // "tarnwell-cli 10.4": the program's name and the version it was built as.
    static QString version();

    // The meter's logging intervals as the command line names them, index 0..4.
    static const QStringList& intervalNames();
    // The words of the keys the command line can press, in the key panel's order.
    static QStringList keyWords();
    // "COM 3", "com3", "COM  12" -> 3 / 12; 0 when the text is not a "COM n" name.
    static int comNumber(const QString& port);
};
