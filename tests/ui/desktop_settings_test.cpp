// The desktops' wallpaper settings against a private GSettings store (the keyfile backend in
// a temporary home), and Test Wallpaper from the menu on the offscreen platform.

#include "app/main_window.h"
#include "codecs/picture_file.h"
#include "desktop/desktop_settings.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace cpx;

class DesktopSettingsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home;
    bool gnomeSchemaInstalled = false;
    QStringList schemas;

    QString gsettingsGet(const char* schema, const char* key)
    {
        QProcess process;
        process.start("gsettings", {"get", schema, key});
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // The local path a GSettings URI value names.
    QString pathOfUriValue(const QString& value)
    {
        if (value.size() < 2 || !value.startsWith('\'') || !value.endsWith('\''))
            return "not a string: " + value;
        QUrl url(value.mid(1, value.size() - 2), QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            return "not a file URI: " + value;
        return url.toLocalFile();
    }

    // Runs Test Wallpaper from the menu; the text of the error box it shows, if any. The
    // command returns only after its error box was closed.
    QString runTestWallpaper(MainWindow& window)
    {
        QString text;
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, [&text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible()) {
                text = box->text();
                box->accept();
            }
        });
        closer.start();
        window.findChild<QAction*>("TestWallpaper1")->trigger();
        return text;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QCoreApplication::setApplicationName("Chromaplex");
        qputenv("HOME", QFile::encodeName(home.path() + "/home"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
        qputenv("GSETTINGS_BACKEND", "keyfile");
        // No session bus, so Plasma cannot be reached.
        qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName("unix:path=" + home.path() + "/no-bus"));
        for (const char* name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION"})
            qunsetenv(name);

        QProcess list;
        list.start("gsettings", {"list-schemas"});
        if (list.waitForFinished(10000) && list.exitCode() == 0)
            schemas = QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        gnomeSchemaInstalled = schemas.contains("org.gnome.desktop.background");
    }

    void gnomeKeysNameTheFile()
    {
        if (!gnomeSchemaInstalled)
            QSKIP("gsettings or GNOME's background schema is missing (Debian packages libglib2.0-bin, gsettings-desktop-schemas)");
        const QString path = home.path() + "/it's my \"pics\"/100% Chromaplex.bmp";
        QVERIFY(storeGSettingsWallpaper(DesktopKind::Gnome, path.toStdString()));
        QCOMPARE(pathOfUriValue(gsettingsGet("org.gnome.desktop.background", "picture-uri")), path);
        QCOMPARE(pathOfUriValue(gsettingsGet("org.gnome.desktop.background", "picture-uri-dark")), path);
        // Written to the private store, not the user's.
        QFile keyfile(home.path() + "/config/glib-2.0/settings/keyfile");
        QVERIFY(keyfile.open(QIODevice::ReadOnly));
        QVERIFY(keyfile.readAll().contains("picture-uri-dark"));
    }

    void testWallpaperOnGnomeStoresTheFileAndMinimisesTheWindow()
    {
        if (!gnomeSchemaInstalled)
            QSKIP("gsettings or GNOME's background schema is missing (Debian packages libglib2.0-bin, gsettings-desktop-schemas)");
        qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Bitmap picture(5, 3);
        picture.fill(makeRgb(10, 200, 30));
        picture.setPixel(4, 0, colors::red);
        window.editor().doc().work = picture;
        window.editor().doc().showWork();

        QCOMPARE(runTestWallpaper(window), QString());
        qunsetenv("XDG_CURRENT_DESKTOP");

        const QString file = home.path() + "/data/Chromaplex/Chromaplex.bmp";
        QCOMPARE(readPictureFile(file.toStdString()), picture);
        QCOMPARE(pathOfUriValue(gsettingsGet("org.gnome.desktop.background", "picture-uri")), file);
        QCOMPARE(pathOfUriValue(gsettingsGet("org.gnome.desktop.background", "picture-uri-dark")), file);
        QVERIFY(window.isMinimized());
    }

    void withoutAnySettingTheCommandStopsBeforeMinimising()
    {
        // The offscreen platform has no root window, and no desktop is named.
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.editor().doc().work = Bitmap(2, 2);
        window.editor().doc().work.fill(colors::blue);
        window.editor().doc().showWork();

        // The error box adds no full stop after a closing quote.
        QCOMPARE(runTestWallpaper(window), QString("Failed to set data for 'Wallpaper'"));
        QVERIFY(!window.isMinimized());
        QCOMPARE(readPictureFile((home.path() + "/data/Chromaplex/Chromaplex.bmp").toStdString()), window.editor().doc().work);
    }

    void missingDesktopServicesStoreNothing()
    {
        const std::string path = (home.path() + "/Chromaplex.bmp").toStdString();
        QVERIFY(!storePlasmaWallpaper(path));
        if (!schemas.contains("org.mate.background"))
            QVERIFY(!storeGSettingsWallpaper(DesktopKind::Mate, path));
        if (QStandardPaths::findExecutable("xfconf-query").isEmpty())
            QVERIFY(!storeXfceWallpaper(path));
        QVERIFY(!storeDesktopWallpaper(DesktopKind::Other, path));
    }
};

QTEST_MAIN(DesktopSettingsTest)
#include "desktop_settings_test.moc"
