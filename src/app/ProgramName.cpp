/*
 * Registers the application's name and desktop-file id with Qt.
 */
#include "ProgramName.h"

#include <QGuiApplication>

void ProgramName::apply() {
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwell"));
    QGuiApplication::setDesktopFileName(QStringLiteral(TARNWELL_APP_ID));
}
