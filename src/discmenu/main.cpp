// discmenu: the menu of the install medium. It finds everything relative to the folder that
// holds it.
#include "LaunchBoard.h"
#include "MediumLayout.h"
#include "QtMenuServices.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("discmenu"));
    QtMenuServices services;
    const MediumLayout medium(QCoreApplication::applicationDirPath());
    LaunchBoard menu(medium, services);
    // Closing the menu ends the program at once, whatever else is open.
    QObject::connect(&menu, &LaunchBoard::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    menu.show();
    return app.exec();
}
