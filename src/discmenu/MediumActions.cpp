/*
 * Turns medium paths into actions: it finds the file through MediumLayout and hands it to
 * MenuServices, reporting a failure to the user or only to the log.
 */
#include "MediumActions.h"

#include "DiscMenuLog.h"
#include "MediumLayout.h"
#include "MenuServices.h"

#include <QFileInfo>

MediumActions::MediumActions(const MediumLayout& medium, MenuServices& services)
    : medium_(medium), services_(services) {}

bool MediumActions::startInstaller(QWidget* parent, const QString& title, QStringView file) {
    const QString program = medium_.find(file);
    // An empty result from find means there is no ordinary file inside the medium; the user is
    // shown path(file), the place where it was expected.
    if (program.isEmpty()) {
        services_.tellUser(parent, title,
                           QStringLiteral("Cannot start \"%1\": the file is not on this medium.")
                               .arg(medium_.path(file)));
        return false;
    }
    // The installer runs in its own folder, e.g. the "Install" folder for "\\Install\\setup.exe".
    const QString why = services_.startProgram(program, QFileInfo(program).absolutePath());
    if (!why.isEmpty()) {
        qCWarning(lcDiscMenu) << "could not start" << program << ":" << why;
        services_.tellUser(parent, title,
                           QStringLiteral("Cannot start \"%1\": %2").arg(program, why));
        return false;
    }
    return true;
}

bool MediumActions::openDocument(QStringView file) {
    const QString document = medium_.find(file);
    // Failures here only log, so the button does nothing the user can see.
    if (document.isEmpty()) {
        qCWarning(lcDiscMenu) << "not on the medium:" << medium_.path(file);
        return false;
    }
    if (!services_.openDocument(document)) {
        qCWarning(lcDiscMenu) << "no viewer opened" << document;
        return false;
    }
    return true;
}
