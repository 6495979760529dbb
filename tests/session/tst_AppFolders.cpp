/*
 * Checks how AppFolders::locate chooses the data folder, the manual folder and a folder of earlier
 * data from the tree around the executable. Each row lists folders to create under a temporary
 * root; a "file:" prefix creates a file instead. A row also names the executable's folder and the
 * system data folder passed in. The test function builds that tree, calls locate with a documents
 * path relative to the executable, and compares the three folders. The rows count as installed
 * only when the documents folder exists as a folder and a data folder is known; otherwise
 * everything stays beside the executable.
 */
#include "AppFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Where the program writes and reads, told apart by the folders around its executable.
class AppFoldersTest : public QObject {
    Q_OBJECT
private slots:
    void foldersFollowHowTheProgramIsLaidOut_data();
    void foldersFollowHowTheProgramIsLaidOut();
};

void AppFoldersTest::foldersFollowHowTheProgramIsLaidOut_data() {
    // Folders made under a temporary root ("file:" makes a file); the executable lives in `exe`.
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("userData"); // empty: the system names no data folder
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("manual");
    QTest::addColumn<QString>("earlier");

    QTest::newRow("build tree: everything beside the executable")
        << QStringList{"build/src/app"} << "build/src/app"
        << "home/data"
        << "build/src/app"
        << "build/src/app/manual"
        << "";
    // A List folder alone does not make an install: without the documents folder this is still the
    // build tree.
    QTest::newRow("build tree with a List of its own: still beside the executable")
        << QStringList{"build/src/app/List"} << "build/src/app"
        << "home/data"
        << "build/src/app"
        << "build/src/app/manual"
        << "";
    QTest::newRow("installed: the user's data folder, the installed documents")
        << QStringList{"usr/bin", "usr/share/doc/tarnwell"} << "usr/bin"
        << "home/data"
        << "home/data"
        << "usr/share/doc/tarnwell"
        << "";
    // A List folder beside an installed executable becomes earlierDataDir, so recordings saved
    // there are still found.
    QTest::newRow("installed over a folder that held recordings: they are still read")
        << QStringList{"opt/tw/bin/List", "opt/tw/share/doc/tarnwell"} << "opt/tw/bin"
        << "home/data"
        << "home/data"
        << "opt/tw/share/doc/tarnwell"
        << "opt/tw/bin";
    QTest::newRow("installed, but no data folder known: beside the executable as before")
        << QStringList{"usr/bin", "usr/share/doc/tarnwell"} << "usr/bin"
        << ""
        << "usr/bin"
        << "usr/bin/manual"
        << "";
    QTest::newRow("a documents file, not a folder, is no install")
        << QStringList{"usr/bin", "file:usr/share/doc/tarnwell"} << "usr/bin"
        << "home/data"
        << "usr/bin"
        << "usr/bin/manual"
        << "";
}

void AppFoldersTest::foldersFollowHowTheProgramIsLaidOut() {
    QFETCH(QStringList, made);
    QFETCH(QString, exe);
    QFETCH(QString, userData);
    QFETCH(QString, data);
    QFETCH(QString, manual);
    QFETCH(QString, earlier);
    // QTemporaryDir removes its tree when it goes out of scope, so each row starts from an empty
    // root.
    QTemporaryDir root;
    const QDir dir(root.path());
    for (const QString& path : made) {
        if (!path.startsWith(QLatin1String("file:"))) {
            QVERIFY(dir.mkpath(path));
            continue;
        }
        // mid(5) drops the five characters of "file:". The parent folder is made first, since
        // opening a QFile for writing does not create folders.
        const QString file = dir.filePath(path.mid(5));
        QVERIFY(dir.mkpath(QFileInfo(file).path()));
        QFile touch(file);
        QVERIFY(touch.open(QIODevice::WriteOnly));
    }
    // Empty paths stay empty, so an empty userData or earlier column means no folder rather than
    // the root itself.
    const auto at = [&](const QString& path) { return path.isEmpty() ? path : dir.filePath(path); };

    // The documents path is resolved from the executable's folder: from usr/bin it reaches
    // usr/share/doc/tarnwell.
    const AppFolders folders = AppFolders::locate(dir.filePath(exe), at(userData),
                                                  QStringLiteral("../share/doc/tarnwell"));
    QCOMPARE(folders.dataDir, at(data));
    QCOMPARE(folders.manualDir, at(manual));
    QCOMPARE(folders.earlierDataDir, at(earlier));
}

QTEST_GUILESS_MAIN(AppFoldersTest)
#include "tst_AppFolders.moc"
