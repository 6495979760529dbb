/*
 * Wraps the save and open dialogs of UiServices for list data files and CSV exports. The
 * bar-separated filter strings are turned into Qt filters with qtFilter(), and a result with no
 * file name is treated as a cancel.
 */
#include "FileDialogs.h"

#include "UiServices.h"

#include <QFileInfo>
#include <QStringList>

QString FileDialogs::qtFilter(const QString& barSeparated) {
    const QStringList parts = barSeparated.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in description/pattern pairs. The trailing bar leaves an unpaired empty
    // part, and the bound drops it. For example, "Data Files (*.tlg)|*.tlg|All Files (*.*)|*.*|"
    // gives "Data Files (*.tlg) (*.tlg);;All Files (*.*) (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i];
        QString patterns = parts[i + 1];
        // Qt separates patterns with spaces, so ';' lists become space lists.
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        filters << QStringLiteral("%1 (%2)").arg(description.trimmed(), patterns.trimmed());
    }
    return filters.join(QStringLiteral(";;"));
}

QString FileDialogs::ChooseSaveFile(UiServices& ui, QWidget* parent) {
    const QString path =
        ui.saveFileName(parent, QStringLiteral("Save As"), QString(),
                        qtFilter(QStringLiteral("Data Files (*.tlg)|*.tlg|All Files (*.*)|*.*|")));
    // A path ending in a folder separator has no file name and counts as cancelled.
    if (path.isEmpty() || QFileInfo(path).fileName().isEmpty())
        return {};
    return path;
}

QString FileDialogs::ChooseCsvFile(UiServices& ui, QWidget* parent) {
    QString path = ui.saveFileName(parent, QStringLiteral("Export CSV"), QString(),
                                   QStringLiteral("CSV files (*.csv);;All Files (*)"));
    const QFileInfo info(path);
    if (path.isEmpty() || info.fileName().isEmpty())
        return {};
    // "report" becomes "report.csv", while "report.txt" is kept as it is.
    if (info.suffix().isEmpty())
        path += QStringLiteral(".csv");
    return path;
}

QString FileDialogs::ChooseOpenFile(UiServices& ui, QWidget* parent) {
    return ui.openFileName(
        parent, QStringLiteral("Open"), QString(),
        qtFilter(QStringLiteral("Data files(*.tlg)|*.tlg|All Files (*.*)|*.*|")));
}
