#include "QtMenuServices.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

QString QtMenuServices::startProgram(const QString& program, const QString& workingFolder) {
    // The file itself is the program: an absolute path is run as it is, never through a shell and
    // never looked up on the search path, and it gets no arguments.
    QProcess process;
    process.setProgram(program);
    process.setArguments({});
    process.setWorkingDirectory(workingFolder);
    if (process.startDetached())
        return {};
    const QFileInfo file(program);
    if (!file.exists())
        return QStringLiteral("the file is missing.");
    if (!file.isExecutable())
        return QStringLiteral("the file may not be run as a program here.");
    return QStringLiteral("this system has no way to run it (%1).").arg(process.errorString());
}

bool QtMenuServices::openDocument(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtMenuServices::tellUser(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
}
