#include "ProgramName.h"

#include <QCoreApplication>

void ProgramName::apply() {
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwell"));
}
