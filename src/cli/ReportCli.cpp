#include "ReportCli.h"

#include "PdfFile.h"
#include "PrintRun.h"
#include "ReportDocument.h"
#include "ReportJson.h"
#include "ReportRowSource.h"
#include "ReportStatistics.h"
#include "ReportText.h"
#include "SafeFile.h"
#include "StandardOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

ReportCli::ReportCli(CliCommand command, QTextStream& out, QTextStream& err, QObject* parent)
    : QObject(parent), command_(std::move(command)), out_(out), err_(err) {}

bool ReportCli::draws(const CliCommand& command) {
    return command.what == CliCommand::What::Report && command.format == CliCommand::Format::Pdf;
}

void ReportCli::useOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef Q_OS_UNIX
    // Qt wants a runtime folder of the user's own (mode 0700) and warns on standard error when
    // the session gives none, as a cron job or a container does. A private one under the
    // temporary folder is what it would fall back to; made here, it needs no warning.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir =
            QDir::tempPath() + QStringLiteral("/tarnwell-runtime-%1").arg(::getuid());
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QFileInfo info(dir);
        if (info.isDir() && info.ownerId() == ::getuid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
    }
#endif
}

void ReportCli::end(CliExit code, const QString& message) {
    if (ended_)
        return;
    ended_ = true;
    if (!message.isEmpty())
        err_ << "tarnwell-cli: " << message << Qt::endl;
    // From the event loop, so that a caller connected after start() hears it.
    QTimer::singleShot(0, this, [this, code] { emit finished(int(code)); });
}

ReportChoices ReportCli::choices(const CliCommand& command) {
    ReportChoices c;
    c.nominalVoltage = command.nominal;
    c.demandBlockMinutes = command.blockMinutes;
    c.targetPf = command.targetPf;
    c.site = {command.site, command.client, command.operatorName, command.notes};
    return c;
}

std::optional<ReportResult> ReportCli::read(const QString& path, const ReportChoices& choices,
                                            bool plots, QString& error) {
    const QString shown = QDir::toNativeSeparators(path);
    ReportRowSource rows;
    if (!rows.open(path)) {
        error = rows.error();
        return std::nullopt;
    }
    ReportHead head;
    head.source = QFileInfo(path).fileName();
    if (rows.header().wiringKnown())
        head.wiringText = rows.header().wiringText;
    if (rows.header().start.isValid())
        head.start = rows.header().start;
    head.intervalSeconds = rows.intervalSeconds();
    ReportBuilder builder(head, choices, plots);
    ReportRow row;
    while (rows.next(row))
        builder.add(row);
    if (!rows.error().isEmpty()) {
        error = rows.error();
        return std::nullopt;
    }
    if (rows.rowsRead() == 0) {
        error = QStringLiteral("%1 holds no records: there is nothing to report").arg(shown);
        return std::nullopt;
    }
    ReportResult result = builder.finish();
    if (rows.rowsWithoutTime() > 0)
        result.quality.notes << QStringLiteral("%1 rows carry no time of their own: each was "
                                               "taken to stand one interval after the row "
                                               "before.")
                                    .arg(rows.rowsWithoutTime());
    return result;
}

void ReportCli::start() {
    QString error;
    const bool pdf = command_.format != CliCommand::Format::Json;
    std::optional<ReportResult> report = read(command_.input, choices(command_), pdf, error);
    if (!report) {
        const QString reason = error.endsWith(QLatin1Char('.')) ? error : error + u'.';
        end(CliExit::NoData, reason + QStringLiteral(" No report was written."));
        return;
    }

    if (!pdf) {
        const QByteArray json = ReportJson::toBytes(*report);
        if (command_.output.isEmpty()) {
            out_ << QString::fromUtf8(json);
            // A reader that stops early (`| head -1`) is the normal end of a pipeline.
            const QString lost = StandardOutput::writeError(out_);
            end(lost.isEmpty() ? CliExit::Done : CliExit::NotWritten, lost);
            return;
        }
        const SafeFile::Outcome written = SafeFile::save(command_.output, json);
        if (written.ok || written.readerGone)
            end(CliExit::Done);
        else
            end(CliExit::NotWritten, written.error);
        return;
    }

    // Told here, in the command's own words, before the report is laid out. A device or a pipe
    // is written into and needs no folder of its own.
    const QFileInfo target(command_.output);
    // A link's folder is the folder of the file it points at; a name that resolves to no path
    // (a pipe behind /dev/stdout) keeps its own.
    const QString real = target.exists() ? target.canonicalFilePath() : QString();
    const QFileInfo folder(QFileInfo(real.isEmpty() ? command_.output : real).absolutePath());
    if ((!target.exists() || target.isFile()) && (!folder.isDir() || !folder.isWritable())) {
        end(CliExit::NotWritten, QStringLiteral("%1 cannot be written: %2 %3")
                                     .arg(QDir::toNativeSeparators(command_.output),
                                          QDir::toNativeSeparators(folder.filePath()),
                                          folder.isDir() ? QStringLiteral("is not writable")
                                                         : QStringLiteral("is not a folder")));
        return;
    }
    const QString name = report->figures.source;
    Printout printout;
    printout.document = std::make_shared<ReportDocument>(std::move(*report));
    auto* run = new PrintRun(
        PdfFile::printer(command_.output, ReportText::title() + QStringLiteral(" - ") + name),
        std::move(printout), this);
    connect(run, &PrintRun::finished, this, [this, run](const PrintOutcome& outcome) {
        run->deleteLater();
        if (outcome.printed() || outcome.readerGone)
            end(CliExit::Done);
        else
            end(CliExit::NotWritten, outcome.error);
    });
    run->start();
}
