/*
 * Checks how MediumLayout resolves named medium paths on disk and how MediumActions starts
 * installers and opens documents through RecordingMenuServices. Entries are laid under the
 * MediumFolder's root, where "medium/" is the folder handed to MediumLayout and siblings such as
 * "medium-other/" serve as targets for links that lead out of it. Case-insensitive lookup, exact
 * spellings, named pipes, links and folder boundaries are covered by data rows, the Unix-only ones
 * inside Q_OS_UNIX. It runs without a GUI.
 */
#include "MediumActions.h"
#include "MediumFolder.h"
#include "MediumLayout.h"
#include "RecordingMenuServices.h"

#include <QRegularExpression>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

class MediumLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void findsOrdinaryFilesOnTheMedium_data();
    void findsOrdinaryFilesOnTheMedium();
    void driverFolderCountsOnlyOrdinaryFiles_data();
    void driverFolderCountsOnlyOrdinaryFiles();
    void insideTheMediumFolder_data();
    void insideTheMediumFolder();
    void pathsAreBuiltWithThisSystemsSeparators();
    void installerStartsInItsOwnFolderAsFoundOnDisk();
    void installerThatCannotStartIsNamedToTheUser_data();
    void installerThatCannotStartIsNamedToTheUser();
    void documentsThatDoNotOpenOnlyGoToTheLog();
};

namespace {

// Lays out entries relative to the temporary root: "a/b" a file, "a/b/" a folder, "fifo:a/b" a
// named pipe, "link:a/b -> c/d" a symbolic link to another entry of the root.
bool lay(const MediumFolder& medium, const QStringList& entries) {
    for (const QString& entry : entries) {
        const QString root = medium.root() + u'/';
        if (entry.startsWith(QLatin1String("link:"))) {
            // "link:medium/help/Manual.pdf -> medium/help/pipe" gives the link's path and its
            // target, both relative to the root; QFile::link takes the target first.
            const QStringList parts = entry.mid(5).split(QStringLiteral(" -> "));
            QDir().mkpath((root + parts[0]).section(u'/', 0, -2));
            if (!QFile::link(root + parts[1], root + parts[0]))
                return false;
        } else if (entry.startsWith(QLatin1String("fifo:"))) {
#ifdef Q_OS_UNIX
            const QString path = root + entry.mid(5);
            QDir().mkpath(path.section(u'/', 0, -2));
            // 0600 lets only the owner read and write the pipe.
            if (mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
                return false;
#endif
        } else if (entry.endsWith(u'/')) {
            QDir().mkpath(root + entry);
        } else if (MediumFolder::writeAt(root + entry, "x", false).isEmpty()) {
            return false;
        }
    }
    return true;
}

} // namespace

void MediumLayoutTest::findsOrdinaryFilesOnTheMedium_data() {
    QTest::addColumn<QStringList>("entries");
    // An empty found means find must return an empty QString and exists false.
    QTest::addColumn<QString>("found"); // relative to the root, empty for none

    const QString manual = QStringLiteral("medium/help/Manual.pdf");
    QTest::newRow("name as the medium writes it") << QStringList{manual} << manual;
    QTest::newRow("names in another case")
        << QStringList{"medium/HELP/manual.PDF"} << QStringLiteral("medium/HELP/manual.PDF");
    // When both spellings exist, the one MediumPaths names is taken.
    QTest::newRow("the exact spelling wins")
        << QStringList{"medium/help/manual.pdf", manual} << manual;
    QTest::newRow("a folder of that name") << QStringList{manual + u'/'} << QString();
    QTest::newRow("in a folder of another case beside the exact one")
        << QStringList{"medium/help/readme.txt", "medium/HELP/manual.pdf"}
        << QStringLiteral("medium/HELP/manual.pdf");
    // Four spellings of the folder, only hElP holding the file (HELP holds just a subfolder): the
    // lookup must search every case variant, not stop at the first.
    QTest::newRow("in the last of four spellings of a folder")
        << QStringList{"medium/Help/", "medium/HELP/x/", "medium/hElP/MANUAL.PDF", "medium/help/"}
        << QStringLiteral("medium/hElP/MANUAL.PDF");
    QTest::newRow("the exact folder wins")
        << QStringList{"medium/HELP/Manual.pdf", manual} << manual;
    // The file must sit in the help folder itself; a folder of similar name or the parent does not
    // count.
    QTest::newRow("in another folder")
        << QStringList{"medium/helps/Manual.pdf", "medium/Manual.pdf"} << QString();
#ifdef Q_OS_UNIX
    // A pipe, or a link resolving to one through any number of links, is not an ordinary file.
    QTest::newRow("a named pipe") << QStringList{"fifo:" + manual} << QString();
    QTest::newRow("a link to a named pipe")
        << QStringList{"fifo:medium/help/pipe", "link:" + manual + " -> medium/help/pipe"}
        << QString();
    QTest::newRow("a link to a link to a named pipe")
        << QStringList{"fifo:medium/pipe", "link:medium/help/via -> medium/pipe",
                       "link:" + manual + " -> medium/help/via"}
        << QString();
    // A pipe at the exact spelling is passed over for an ordinary file in another case.
    QTest::newRow("a pipe beside a file in another case")
        << QStringList{"fifo:" + manual, "medium/help/MANUAL.pdf"}
        << QStringLiteral("medium/help/MANUAL.pdf");
    QTest::newRow("a broken link")
        << QStringList{"link:" + manual + " -> medium/help/gone.pdf"} << QString();
    QTest::newRow("a link to a file on the medium")
        << QStringList{"medium/help/real.pdf", "link:" + manual + " -> medium/help/real.pdf"}
        << manual;
    // A link whose target lies outside the medium folder is refused, even when the target is an
    // ordinary file.
    QTest::newRow("a link leading out of the medium")
        << QStringList{"medium-other/Manual.pdf", "link:" + manual + " -> medium-other/Manual.pdf"}
        << QString();
    QTest::newRow("a folder link leading out of the medium")
        << QStringList{"medium-other/help/Manual.pdf", "link:medium/help -> medium-other/help"}
        << QString();
    // A folder link staying on the medium is followed, and the result keeps the link's own name,
    // "Help", not the target's.
    QTest::newRow("a folder link on the medium")
        << QStringList{"medium/docs/Manual.pdf", "link:medium/Help -> medium/docs"}
        << QStringLiteral("medium/Help/Manual.pdf");
#endif
}

void MediumLayoutTest::findsOrdinaryFilesOnTheMedium() {
    QFETCH(QStringList, entries);
    QFETCH(QString, found);
    const MediumFolder folder;
    QVERIFY(lay(folder, entries));
    const MediumLayout medium(folder.folder());
    // The expected path uses native separators; an empty found stays an empty QString.
    const QString expected =
        found.isEmpty() ? QString() : QDir::toNativeSeparators(folder.root() + u'/' + found);
    QCOMPARE(medium.find(MediumPaths::Manual), expected);
    QCOMPARE(medium.exists(MediumPaths::Manual), !found.isEmpty());
}

void MediumLayoutTest::driverFolderCountsOnlyOrdinaryFiles_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("holdsFiles");

    QTest::newRow("no driver folder") << QStringList{"medium/Install/setup.exe"} << false;
    QTest::newRow("an empty driver folder") << QStringList{"medium/driver/"} << false;
    QTest::newRow("only a subfolder")
        << QStringList{"medium/driver/old/USBDriver_win7.exe"} << false;
    QTest::newRow("only hidden files") << QStringList{"medium/driver/.USBDriver_win7.exe"} << false;
    // A file named "driver" is not the folder.
    QTest::newRow("a file named like the folder") << QStringList{"medium/driver"} << false;
    QTest::newRow("a file of any name") << QStringList{"medium/driver/readme.txt"} << true;
    QTest::newRow("the folder in another case") << QStringList{"medium/DRIVER/x.exe"} << true;
    // An empty folder at the exact spelling does not hide a case variant that holds a file.
    QTest::newRow("an empty folder beside one in another case")
        << QStringList{"medium/driver/", "medium/Driver/x.exe"} << true;
#ifdef Q_OS_UNIX
    QTest::newRow("only a link leading out of the medium")
        << QStringList{"medium-other/x.exe", "link:medium/driver/x.exe -> medium-other/x.exe"}
        << false;
    QTest::newRow("only a link to a named pipe")
        << QStringList{"fifo:medium/pipe", "link:medium/driver/x.exe -> medium/pipe"} << false;
#endif
}

void MediumLayoutTest::driverFolderCountsOnlyOrdinaryFiles() {
    QFETCH(QStringList, entries);
    QFETCH(bool, holdsFiles);
    const MediumFolder folder;
    QVERIFY(lay(folder, entries));
    QCOMPARE(MediumLayout(folder.folder()).holdsFiles(MediumPaths::DriverFolder), holdsFiles);
}

void MediumLayoutTest::insideTheMediumFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inside");

    // A path counts only when strictly below the folder: whole components are compared, so disc2
    // is not inside disc, the folder itself and its parent are not, roots "/" and "D:/" work, and
    // an empty argument gives false.
    QTest::newRow("a file below") << "/media/disc"
                                  << "/media/disc/help/Manual.pdf" << true;
    QTest::newRow("a sibling whose name begins alike") << "/media/disc"
                                                       << "/media/disc2/setup.exe" << false;
    QTest::newRow("the folder itself") << "/media/disc"
                                       << "/media/disc" << false;
    QTest::newRow("its parent") << "/media/disc"
                                << "/media" << false;
    QTest::newRow("a medium at the top of the tree") << "/"
                                                     << "/setup.exe" << true;
    QTest::newRow("a medium at the top of a drive") << "D:/"
                                                    << "D:/Install/setup.exe" << true;
    QTest::newRow("another drive") << "D:/"
                                   << "E:/Install/setup.exe" << false;
    QTest::newRow("no such path (empty)") << "/media/disc"
                                          << "" << false;
    QTest::newRow("no medium folder (empty)") << ""
                                              << "/media/disc/setup.exe" << false;
}

void MediumLayoutTest::insideTheMediumFolder() {
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QFETCH(bool, inside);
    // No files are laid; the paths, such as "D:/", need not exist.
    QCOMPARE(MediumLayout::isInsideFolder(folder, path), inside);
}

void MediumLayoutTest::pathsAreBuiltWithThisSystemsSeparators() {
    const MediumFolder folder;
    // The folder is given in native separators, and nothing is written, so path() builds the
    // layout's spelling without looking at the disk.
    const MediumLayout medium(QDir::toNativeSeparators(folder.folder()));
    QCOMPARE(medium.path(MediumPaths::Manual),
             QDir::toNativeSeparators(folder.folder() + QStringLiteral("/help/Manual.pdf")));
    QCOMPARE(medium.path(MediumPaths::SoftwareInstaller),
             QDir::toNativeSeparators(folder.folder() + QStringLiteral("/Install/setup.exe")));
}

void MediumLayoutTest::installerStartsInItsOwnFolderAsFoundOnDisk() {
    const MediumFolder folder;
    // The installer exists only in another case than "Install/setup.exe".
    folder.write(QStringLiteral("INSTALL/Setup.EXE"), "#!/bin/sh\n", true);
    const MediumLayout medium(folder.folder());
    RecordingMenuServices services;
    MediumActions actions(medium, services);

    // The title passed here is what prefixes any message to the user.
    QVERIFY(actions.startInstaller(nullptr, QStringLiteral("Install Interface"),
                                   MediumPaths::SoftwareInstaller));
    QCOMPARE(services.starts.size(), 1);
    // The program is started by its spelling on disk, and in its own folder as found there.
    QCOMPARE(services.starts[0].program,
             QDir::toNativeSeparators(folder.file(QStringLiteral("INSTALL/Setup.EXE"))));
    QCOMPARE(services.starts[0].workingFolder, folder.file(QStringLiteral("INSTALL")));
    QVERIFY(services.messages.isEmpty());
}

void MediumLayoutTest::installerThatCannotStartIsNamedToTheUser_data() {
    QTest::addColumn<bool>("onMedium");
    QTest::addColumn<QString>("startAnswer");
    QTest::addColumn<QString>("reason");

    // With no installer no start is tried; in the second row the start answer is expected to come
    // back in the message as the reason.
    QTest::newRow("not on the medium") << false << QString() << "not on this medium";
    QTest::newRow("the system refuses it") << true << "no way to run it."
                                           << "no way to run it.";
}

void MediumLayoutTest::installerThatCannotStartIsNamedToTheUser() {
    QFETCH(bool, onMedium);
    QFETCH(QString, startAnswer);
    QFETCH(QString, reason);
    const MediumFolder folder;
    if (onMedium)
        folder.write(QStringLiteral("Install/setup.exe"));
    const MediumLayout medium(folder.folder());
    RecordingMenuServices services;
    services.startAnswer = startAnswer;
    MediumActions actions(medium, services);
    // The warning is expected only when a start was attempted.
    if (onMedium)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not start")));

    QVERIFY(!actions.startInstaller(nullptr, QStringLiteral("USB Driver"),
                                    MediumPaths::SoftwareInstaller));
    QCOMPARE(services.starts.size(), onMedium ? 1 : 0);
    QCOMPARE(services.messages.size(), 1);
    const QString message = services.messages[0];
    QVERIFY2(message.startsWith(QLatin1String("USB Driver: ")), qPrintable(message));
    QVERIFY2(message.contains(medium.path(MediumPaths::SoftwareInstaller)), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
}

void MediumLayoutTest::documentsThatDoNotOpenOnlyGoToTheLog() {
    const MediumFolder folder;
    folder.write(QStringLiteral("Protocol/protocol.pdf"));
    const MediumLayout medium(folder.folder());
    RecordingMenuServices services;
    // With documentsOpen false the recorded open reports that no viewer opened.
    services.documentsOpen = false;
    MediumActions actions(medium, services);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no viewer opened")));
    QVERIFY(!actions.openDocument(MediumPaths::Protocol));
    // The document is still handed over and recorded, but openDocument returns false with only a
    // log warning.
    QCOMPARE(services.openedDocuments,
             QStringList{QDir::toNativeSeparators(folder.file("Protocol/protocol.pdf"))});

    // A document that vanished after the menu started is not handed to the desktop at all.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not on the medium")));
    // The manual was never written, so nothing is recorded, no message is shown and nothing is
    // started.
    QVERIFY(!actions.openDocument(MediumPaths::Manual));
    QCOMPARE(services.openedDocuments.size(), 1);
    QVERIFY(services.messages.isEmpty());
    QVERIFY(services.starts.isEmpty());
}

QTEST_GUILESS_MAIN(MediumLayoutTest)
#include "tst_MediumLayout.moc"
