// Renders the menu and its driver chooser for a medium folder into PNG files, offscreen, for a
// look at the layout: dm_grab <medium folder> <output folder> [name prefix]
#include "LaunchBoard.h"
#include "MediumLayout.h"
#include "RecordingMenuServices.h"
#include "USBDriver.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTextStream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 3) {
        out << "usage: dm_grab <medium folder> <output folder> [name prefix]\n";
        return 2;
    }
    const MediumLayout medium(QString::fromLocal8Bit(argv[1]));
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    folder.mkpath(QStringLiteral("."));
    const QString prefix = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    RecordingMenuServices services; // nothing is started or opened
    LaunchBoard menu(medium, services);
    menu.show();
    const QString menuFile = folder.filePath(prefix + QStringLiteral("menu.png"));
    menu.grab().save(menuFile);
    out << menuFile << '\n';
    menu.Drivers->click();
    if (USBDriver* chooser = menu.driverChooser()) {
        const QString chooserFile = folder.filePath(prefix + QStringLiteral("chooser.png"));
        chooser->grab().save(chooserFile);
        out << chooserFile << '\n';
    }
    return 0;
}
