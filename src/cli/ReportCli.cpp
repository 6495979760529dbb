#include "ReportCli.h"

#include "ListFileReader.h"
#include "PdfFile.h"
#include "PrintRun.h"
#include "ReportDocument.h"
#include "ReportJson.h"
#include "ReportStatistics.h"
#include "ReportText.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QSaveFile>
#include <QTimer>

ReportCli::ReportCli(CliCommand command, QTextStream& out, QTextStream& err, QObject* parent)
    : QObject(parent), command_(std::move(command)), out_(out), err_(err) {}

bool ReportCli::draws(const CliCommand& command) {
    return command.what == CliCommand::What::Report && command.format == CliCommand::Format::Pdf;
}

void ReportCli::useOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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

void ReportCli::start() {
    const QString shown = QDir::toNativeSeparators(command_.input);
    const ListFileReader::Result read = ListFileReader::OpenListFile(command_.input);
    if (!read.ok) {
        const QString reason =
            read.error.endsWith(QLatin1Char('.')) ? read.error : read.error + u'.';
        end(CliExit::NoData, reason + QStringLiteral(" No report was written."));
        return;
    }
    if (read.table.recordCount() == 0) {
        end(CliExit::NoData,
            QStringLiteral("%1 holds no records: there is nothing to report, and no report was "
                           "written.")
                .arg(shown));
        return;
    }
    // The logger's tables hold powers in kilo-units; a real-time list in units.
    const ReportStatistics::Source source{QFileInfo(command_.input).fileName(),
                                          read.header.format == ListHeader::Format::DataList
                                              ? TableKind::Logger
                                              : TableKind::RealTimeList};

    if (command_.format == CliCommand::Format::Json) {
        const ReportFigures figures =
            ReportStatistics::compute(read.table, source, command_.nominal);
        const QByteArray json = ReportJson::toBytes(figures);
        if (command_.output.isEmpty()) {
            out_ << QString::fromUtf8(json);
            out_.flush();
            end(out_.status() == QTextStream::Ok ? CliExit::Done : CliExit::NotWritten);
            return;
        }
        QSaveFile file(command_.output);
        if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
            end(CliExit::NotWritten,
                QStringLiteral("%1 cannot be written: %2")
                    .arg(QDir::toNativeSeparators(command_.output), file.errorString()));
            return;
        }
        end(CliExit::Done);
        return;
    }

    // Told here, in the command's own words, rather than by the painter that cannot start.
    const QFileInfo folder(QFileInfo(command_.output).absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        end(CliExit::NotWritten, QStringLiteral("%1 cannot be written: %2 %3")
                                     .arg(QDir::toNativeSeparators(command_.output),
                                          QDir::toNativeSeparators(folder.filePath()),
                                          folder.isDir() ? QStringLiteral("is not writable")
                                                         : QStringLiteral("is not a folder")));
        return;
    }
    Printout printout;
    printout.document = ReportDocument::of(read.table, source, command_.nominal);
    auto* run =
        new PrintRun(PdfFile::printer(command_.output,
                                      ReportText::title() + QStringLiteral(" - ") + source.name),
                     std::move(printout), this);
    connect(run, &PrintRun::finished, this, [this, run](const PrintOutcome& outcome) {
        run->deleteLater();
        if (outcome.printed())
            end(CliExit::Done);
        else
            end(CliExit::NotWritten, outcome.error);
    });
    run->start();
}
