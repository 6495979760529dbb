/*
 * Checks FileDialogStart::path, which joins a suggested file name to the folder a dialog opens in.
 * That folder is the one chosen last if it still exists, else the documents folder if it exists,
 * else home. The test function makes a temporary tree and moves the working directory into its bin
 * folder, so an answer resolved against the working directory would land there. It restores the
 * working directory before comparing.
 */
#include "FileDialogStart.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Where open and save dialogs start: in the user's folders, whatever folder the program runs in.
class FileDialogStartTest : public QObject {
    Q_OBJECT
private slots:
    void dialogsStartInTheUsersFolders_data();
    void dialogsStartInTheUsersFolders();
};

void FileDialogStartTest::dialogsStartInTheUsersFolders_data() {
    // Folders under a temporary root; "home" and "home/Documents" exist, "gone" does not.
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("documents");
    QTest::addColumn<QString>("start");
    QTest::newRow("the documents folder at first")
        << "" << "" << "home/Documents" << "home/Documents";
    QTest::newRow("a suggested name, in the documents folder")
        << "spectrum.csv" << "" << "home/Documents" << "home/Documents/spectrum.csv";
    QTest::newRow("the folder chosen last, afterwards")
        << "site-report.pdf" << "home/sites" << "home/Documents" << "home/sites/site-report.pdf";
    // gone is never created, so the last folder is passed over for the documents folder.
    QTest::newRow("a folder chosen last that is gone")
        << "" << "gone" << "home/Documents" << "home/Documents";
    // home/Pictures-only is never created, so there is no documents folder and home is used.
    QTest::newRow("no documents folder: home")
        << "x.tlg" << "" << "home/Pictures-only" << "home/x.tlg";
    // Only the file name of a relative suggestion is kept; List/ is not resolved against the bin
    // working directory.
    QTest::newRow("a name's own relative folder is not the working directory's")
        << "List/x.tlg" << "" << "home/Documents" << "home/Documents/x.tlg";
    // The test function replaces @root/ with the temporary root, giving an absolute suggestion
    // that is returned as it is.
    QTest::newRow("a suggestion with its whole path stays")
        << "@root/home/sites/a.csv" << "" << "home/Documents" << "home/sites/a.csv";
}

void FileDialogStartTest::dialogsStartInTheUsersFolders() {
    QFETCH(QString, suggested);
    QFETCH(QString, last);
    QFETCH(QString, documents);
    QFETCH(QString, start);
    QTemporaryDir root;
    const QDir dir(root.path());
    QVERIFY(dir.mkpath(QStringLiteral("home/Documents")));
    QVERIFY(dir.mkpath(QStringLiteral("home/sites")));
    // The program's own folder is the working directory, as when it is started from there.
    QVERIFY(dir.mkpath(QStringLiteral("bin")));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("bin"))));
    const auto at = [&](const QString& path) { return path.isEmpty() ? path : dir.filePath(path); };
    // Makes the "whole path" row absolute only once the temporary root is known.
    suggested.replace(QStringLiteral("@root/"), dir.path() + QLatin1Char('/'));
    const QString got =
        FileDialogStart::path(suggested, at(last), at(documents), dir.filePath("home"));
    // Restored before QCOMPARE, because a failing QCOMPARE returns from the function at once and
    // would leave the working directory in a removed folder.
    QDir::setCurrent(before);
    QCOMPARE(got, at(start));
}

QTEST_GUILESS_MAIN(FileDialogStartTest)
#include "tst_FileDialogStart.moc"
