#include "NullPort.h"
#include "PortFrm.h"
#include "ProgramIcon.h"
#include "ScriptedUiServices.h"
#include "Session.h"
#include "SystemPortFactory.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// The program's icon: the icon theme's under the launcher's name where a theme has it, the
// built-in drawing elsewhere, and on the program's windows.
class ProgramIconTest : public QObject {
    Q_OBJECT
private slots:
    void theBuiltInIconHasTheSizesWindowSystemsAskFor();
    void anInstalledThemeIconComesBeforeTheBuiltInOne();
    void thePortWindowCarriesTheProgramsIcon();
};

void ProgramIconTest::theBuiltInIconHasTheSizesWindowSystemsAskFor() {
    const QIcon icon = ProgramIcon::builtIn();
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        // Drawn, not blank: the middle of the drawing is not transparent.
        QVERIFY(qAlpha(image.pixel(size / 2, size / 2)) > 0);
    }
}

void ProgramIconTest::anInstalledThemeIconComesBeforeTheBuiltInOne() {
    // An icons folder as a package installs it: hicolor with a 48 px picture of the id.
    QTemporaryDir prefix;
    const QDir icons(prefix.filePath(QStringLiteral("share/icons")));
    QVERIFY(icons.mkpath(QStringLiteral("hicolor/48x48/apps")));
    QFile index(icons.filePath(QStringLiteral("hicolor/index.theme")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n");
    index.close();
    QImage red(48, 48, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(icons.filePath(QStringLiteral("hicolor/48x48/apps/org.example.Meter.png"))));
    // As on a desktop, whose theme falls back on hicolor.
    QIcon::setThemeName(QStringLiteral("hicolor"));

    const QIcon themed = ProgramIcon::find(QStringLiteral("org.example.Meter"), icons.path());
    QCOMPARE(themed.pixmap(QSize(48, 48)).toImage().pixelColor(24, 24), QColor(Qt::red));

    // A name no theme has: the built-in drawing.
    const QIcon fallback = ProgramIcon::find(QStringLiteral("org.example.Missing"), icons.path());
    QCOMPARE(fallback.pixmap(QSize(48, 48)).toImage(),
             ProgramIcon::builtIn().pixmap(QSize(48, 48)).toImage());
}

void ProgramIconTest::thePortWindowCarriesTheProgramsIcon() {
    ProgramIcon::apply();
    QVERIFY(!QApplication::windowIcon().isNull());
    ScriptedUiServices ui;
    SystemPortFactory ports([](const QString&) { return QString(); },
                            [] { return QList<SystemPortFactory::SystemDevice>{}; });
    Session session(std::make_unique<NullPort>(), ui);
    Port_frm window(session.ui, session.PortNumber, ports, QString());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowIcon().pixmap(QSize(32, 32)).toImage(),
             QApplication::windowIcon().pixmap(QSize(32, 32)).toImage());
    QVERIFY(!window.windowHandle()->icon().isNull());
}

QTEST_MAIN(ProgramIconTest)
#include "tst_ProgramIcon.moc"
