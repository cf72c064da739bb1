// The desktops' wallpaper settings through the real tools against private stores: GSettings
// with the keyfile backend in a temporary home, dconf (with a session bus of the test's own,
// or none), xfconf with its own xfconfd; and Test Wallpaper from the menu on the offscreen
// platform.

#include "app/main_window.h"
#include "codecs/picture_file.h"
#include "desktop/desktop_settings.h"
#include "ui_helpers.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

#include <vector>

using namespace cpx;

namespace {

// Environment variables changed for a while, restored when it goes.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment()
    {
        for (auto saved = m_saved.rbegin(); saved != m_saved.rend(); ++saved) {
            if (saved->wasSet)
                qputenv(saved->name.constData(), saved->value);
            else
                qunsetenv(saved->name.constData());
        }
    }
    void set(const char* name, const QByteArray& value)
    {
        save(name);
        qputenv(name, value);
    }
    // The C locale, whose character set is ASCII.
    void setCLocale()
    {
        set("LANG", "C");
        set("LC_ALL", "C");
        unset("LC_CTYPE");
    }
    void unset(const char* name)
    {
        save(name);
        qunsetenv(name);
    }

private:
    struct Saved {
        QByteArray name;
        bool wasSet;
        QByteArray value;
    };
    void save(const char* name) { m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)}); }
    std::vector<Saved> m_saved;
};

// A D-Bus session bus of the test's own. The services it starts on demand (dconf-service,
// xfconfd) take the environment it was started in, and end with it.
class PrivateBus {
public:
    PrivateBus() = default;
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    ~PrivateBus()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }
    // The bus's address; empty when it did not start.
    QByteArray start()
    {
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!m_daemon.waitForStarted(test::patienceMs))
            return {};
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(test::patienceMs)) {
        }
        return m_daemon.readLine().trimmed();
    }

private:
    QProcess m_daemon;
};

struct RunResult {
    int status = -1;
    QByteArray output;
    QByteArray errors;
};

// The test's own settings tools run in UTF-8 whatever locale the tests run in (a bare system
// or container sets none): in the C locale they print "?" for what is not ASCII.
RunResult runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C.UTF-8");
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted(test::patienceMs) || !process.waitForFinished(test::patienceMs))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(), process.readAllStandardError()};
}

bool serviceInstalled(const char* file)
{
    return !QStandardPaths::locate(QStandardPaths::GenericDataLocation, QString("dbus-1/services/") + file).isEmpty();
}

constexpr const char* gnomeSchemaMissing =
    "gsettings or GNOME's background schema is missing (Debian packages libglib2.0-bin, gsettings-desktop-schemas)";

// What an error box showed.
struct ErrorBoxSeen {
    QString text;
    QString details;
    bool okIsDefault = false;
};

} // namespace

class DesktopSettingsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home;
    bool gnomeSchemaInstalled = false;
    QStringList schemas;

    QString gsettingsGet(const char* schema, const char* key)
    {
        return QString::fromUtf8(runProgram("gsettings", {"get", schema, key}).output).trimmed();
    }

    // Every wallpaper key of a desktop as gsettings prints it.
    QStringList gsettingsValues(DesktopKind desktop)
    {
        QStringList values;
        for (const GSettingsKey& key : wallpaperKeysOf(desktop))
            values << gsettingsGet(key.schema, key.key);
        return values;
    }

    // The string a key holds, decoded from what gsettings prints.
    QString gsettingsString(const char* schema, const char* key)
    {
        std::optional<std::string> value = parseGVariantString(gsettingsGet(schema, key).toStdString());
        return value ? QString::fromStdString(*value) : "not a string: " + gsettingsGet(schema, key);
    }

    // A folder of its own for a test's settings store.
    QString freshFolder(const char* name)
    {
        const QString folder = home.path() + "/" + name;
        QDir(folder).removeRecursively();
        QDir().mkpath(folder + "/runtime");
        QFile::setPermissions(folder + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return folder;
    }

    // GSettings through dconf, its user database in `folder`, without a session bus: dconf can
    // read the database but not write it.
    void useDconfWithoutBus(ScopedEnvironment& environment, const QString& folder)
    {
        environment.set("GSETTINGS_BACKEND", "dconf");
        environment.set("XDG_CONFIG_HOME", QFile::encodeName(folder + "/config"));
        environment.set("XDG_RUNTIME_DIR", QFile::encodeName(folder + "/runtime"));
        environment.unset("DCONF_PROFILE");
    }

    // GSettings through dconf with a session bus of its own, on which dconf-service writes the
    // user database in `folder`. False (with the test skipped) where the tools are missing.
    bool useDconfWithBus(ScopedEnvironment& environment, PrivateBus& bus, const QString& folder)
    {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty() || !serviceInstalled("ca.desrt.dconf.service"))
            return false;
        useDconfWithoutBus(environment, folder);
        const QByteArray address = bus.start();
        if (address.isEmpty())
            return false;
        environment.set("DBUS_SESSION_BUS_ADDRESS", address);
        return true;
    }

    static bool writeText(const QString& path, const QString& text)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
    }

    // The backdrop pictures of two monitors with two workspaces each, in the order xfconf
    // lists them.
    static QStringList xfceProperties()
    {
        QStringList properties;
        for (const char* monitor : {"monitor0", "monitorHDMI-1"})
            for (const char* workspace : {"workspace0", "workspace1"})
                properties << QString("/backdrop/screen0/%1/%2/last-image").arg(monitor, workspace);
        return properties;
    }

    // xfconf with an xfconfd of its own on a private bus. The administrator's settings give
    // each of xfceProperties() a picture of its own, and lock `locked` for this user. False
    // where the tools are missing.
    bool useXfconf(ScopedEnvironment& environment, PrivateBus& bus, const QString& folder, const QString& locked)
    {
        if (QStandardPaths::findExecutable("xfconf-query").isEmpty() || QStandardPaths::findExecutable("dbus-daemon").isEmpty() ||
            !serviceInstalled("org.xfce.Xfconf.service"))
            return false;
        const passwd* user = getpwuid(geteuid());
        QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<channel name=\"xfce4-desktop\" version=\"1.0\">\n"
                      "<property name=\"backdrop\" type=\"empty\"><property name=\"screen0\" type=\"empty\">\n";
        for (const char* monitor : {"monitor0", "monitorHDMI-1"}) {
            xml += QString("<property name=\"%1\" type=\"empty\">\n").arg(monitor);
            for (const char* workspace : {"workspace0", "workspace1"}) {
                const QString property = QString("/backdrop/screen0/%1/%2/last-image").arg(monitor, workspace);
                xml += QString("<property name=\"%1\" type=\"empty\"><property name=\"last-image\" type=\"string\" value=\"/earlier/%1-%2.png\"%3/></property>\n")
                           .arg(workspace, monitor, property == locked && user ? QString(" locked=\"%1\"").arg(user->pw_name) : QString());
            }
            xml += "</property>\n";
        }
        xml += "</property></property>\n</channel>\n";
        const QString system = folder + "/system/xfce4/xfconf/xfce-perchannel-xml";
        if (!QDir().mkpath(system) || !writeText(system + "/xfce4-desktop.xml", xml))
            return false;
        environment.set("XDG_CONFIG_HOME", QFile::encodeName(folder + "/config"));
        environment.set("XDG_CONFIG_DIRS", QFile::encodeName(folder + "/system"));
        environment.set("XDG_RUNTIME_DIR", QFile::encodeName(folder + "/runtime"));
        const QByteArray address = bus.start();
        if (address.isEmpty())
            return false;
        environment.set("DBUS_SESSION_BUS_ADDRESS", address);
        return true;
    }

    QString xfconfGet(const QString& property)
    {
        RunResult got = runProgram("xfconf-query", {"--channel", "xfce4-desktop", "--property", property});
        return got.status == 0 ? QString::fromUtf8(got.output).chopped(1) : "not readable: " + QString::fromUtf8(got.errors);
    }

    // Runs Test Wallpaper from the menu; the error box it shows, if any. The command returns
    // only after its error box was closed.
    ErrorBoxSeen runTestWallpaperSeeingDetails(MainWindow& window)
    {
        ErrorBoxSeen seen;
        test::whenDialogShows([&seen](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            QVERIFY(box);
            seen = {box->text(), box->detailedText(), static_cast<QAbstractButton*>(box->defaultButton()) == box->button(QMessageBox::Ok)};
            box->accept();
        });
        window.findChild<QAction*>("TestWallpaper1")->trigger();
        // Where the wallpaper was set, no box showed.
        test::forgetDialogAnswers();
        return seen;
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

    // The text of the error box Test Wallpaper shows, if any.
    QString runTestWallpaper(MainWindow& window) { return runTestWallpaperSeeingDetails(window).text; }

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
        if (list.waitForFinished(test::patienceMs) && list.exitCode() == 0)
            schemas = QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        gnomeSchemaInstalled = schemas.contains("org.gnome.desktop.background");
    }
    void init() { test::watchDialogs(); }
    void cleanup() { test::checkEveryDialogAnswered(); }

    void gnomeKeysNameTheFile()
    {
        if (!gnomeSchemaInstalled)
            QSKIP(gnomeSchemaMissing);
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
            QSKIP(gnomeSchemaMissing);
        qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        MainWindow window;
        window.show();
        QVERIFY(test::waitExposed(&window));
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
        QVERIFY(test::waitExposed(&window));
        window.editor().doc().work = Bitmap(2, 2);
        window.editor().doc().work.fill(colors::blue);
        window.editor().doc().showWork();

        // The error box adds no full stop after a closing quote; the reason is its details.
        const ErrorBoxSeen box = runTestWallpaperSeeingDetails(window);
        QCOMPARE(box.text, QString("Failed to set data for 'Wallpaper'"));
        QVERIFY2(box.details.startsWith("No wallpaper setting is known for this desktop"), qPrintable(box.details));
        QVERIFY(!window.isMinimized());
        QCOMPARE(readPictureFile((home.path() + "/data/Chromaplex/Chromaplex.bmp").toStdString()), window.editor().doc().work);
    }

    void missingDesktopServicesStoreNothing()
    {
        const std::string path = (home.path() + "/Chromaplex.bmp").toStdString();
        const SettingResult plasma = storePlasmaWallpaper(path);
        QVERIFY(!plasma);
        QVERIFY2(plasma.reason.find("No session bus to reach the Plasma shell") == 0, plasma.reason.c_str());
        if (!schemas.contains("org.mate.background"))
            QVERIFY(!storeGSettingsWallpaper(DesktopKind::Mate, path));
        if (QStandardPaths::findExecutable("xfconf-query").isEmpty())
            QVERIFY(!storeXfceWallpaper(path));
        QVERIFY(!storeDesktopWallpaper(DesktopKind::Other, path));
    }

    void cinnamonAndMateKeysNameTheFileWhateverItsNameAndTheLocale_data()
    {
        QTest::addColumn<int>("desktop");
        QTest::newRow("Cinnamon") << static_cast<int>(DesktopKind::Cinnamon);
        QTest::newRow("MATE") << static_cast<int>(DesktopKind::Mate);
    }
    void cinnamonAndMateKeysNameTheFileWhateverItsNameAndTheLocale()
    {
        QFETCH(int, desktop);
        const DesktopKind kind = static_cast<DesktopKind>(desktop);
        const GSettingsKey key = wallpaperKeysOf(kind).front();
        if (!schemas.contains(key.schema))
            QSKIP(qPrintable(QString("the schema %1 is missing (Debian packages cinnamon-desktop-data, mate-desktop-common)").arg(key.schema)));
        // Stored and read back in the C locale too, where gsettings prints "?" for what is not
        // ASCII; MATE's path needs double quotes when gsettings prints it.
        ScopedEnvironment environment;
        environment.setCLocale();
        const QString path = home.path() + "/J\xC3\xB6rg's \"pics\"/Chromaplex.bmp";
        const SettingResult result = storeDesktopWallpaper(kind, path.toStdString());
        QVERIFY2(result, result.reason.c_str());
        environment.set("LC_ALL", "C.UTF-8");
        const QString stored = gsettingsString(key.schema, key.key);
        QCOMPARE(key.value == SettingValue::Uri ? QUrl(stored).toLocalFile() : stored, path);
    }

    void gsettingsThatCannotSaveIsAFailureThatChangesNothing_data()
    {
        QTest::addColumn<int>("desktop");
        QTest::addColumn<bool>("withBus");
        QTest::newRow("GNOME, no session bus") << static_cast<int>(DesktopKind::Gnome) << false;
        QTest::newRow("Cinnamon, no session bus") << static_cast<int>(DesktopKind::Cinnamon) << false;
        QTest::newRow("MATE, no session bus") << static_cast<int>(DesktopKind::Mate) << false;
        QTest::newRow("GNOME, user database not writable") << static_cast<int>(DesktopKind::Gnome) << true;
    }
    void gsettingsThatCannotSaveIsAFailureThatChangesNothing()
    {
        QFETCH(int, desktop);
        QFETCH(bool, withBus);
        const DesktopKind kind = static_cast<DesktopKind>(desktop);
        const GSettingsKey first = wallpaperKeysOf(kind).front();
        if (!schemas.contains(first.schema))
            QSKIP(qPrintable(QString("the schema %1 is missing (Debian packages gsettings-desktop-schemas, cinnamon-desktop-data, "
                                     "mate-desktop-common)")
                                 .arg(first.schema)));
        ScopedEnvironment environment;
        PrivateBus bus;
        const QString folder = freshFolder("dconf-unwritable");
        if (withBus) {
            if (!useDconfWithBus(environment, bus, folder))
                QSKIP("dbus-daemon or dconf-service is missing (Debian packages dbus-daemon, dconf-service)");
            // The user database cannot be replaced, as when sudo has left a root-owned one (a
            // folder stands in for it, since root may replace any file).
            QVERIFY(QDir().mkpath(folder + "/config/dconf/user"));
        } else {
            useDconfWithoutBus(environment, folder);
        }
        const QStringList before = gsettingsValues(kind);

        // gsettings reports success for what it could not store.
        QCOMPARE(runProgram("gsettings", {"set", first.schema, first.key, "'/elsewhere.png'"}).status, 0);
        QCOMPARE(gsettingsValues(kind), before);

        const SettingResult result = storeDesktopWallpaper(kind, (home.path() + "/Chromaplex.bmp").toStdString());
        QVERIFY(!result);
        const QString reason = QString::fromStdString(result.reason);
        QVERIFY2(reason.startsWith(QString("gsettings set %1 %2 ").arg(first.schema, first.key)), qPrintable(reason));
        // What gsettings said follows where it said anything: its warning may come too late.
        QVERIFY2(reason.contains(QString(" did not store the value; %1 %2 reads ").arg(first.schema, first.key)), qPrintable(reason));
        QCOMPARE(gsettingsValues(kind), before);
    }

    void aKeyThatCannotBeWrittenLeavesTheKeysWrittenBeforeItAsTheyWere()
    {
        if (!gnomeSchemaInstalled)
            QSKIP(gnomeSchemaMissing);
        if (QStandardPaths::findExecutable("dconf").isEmpty())
            QSKIP("dconf is missing (Debian package dconf-cli)");
        ScopedEnvironment environment;
        PrivateBus bus;
        const QString folder = freshFolder("dconf-locked");
        if (!useDconfWithBus(environment, bus, folder))
            QSKIP("dbus-daemon or dconf-service is missing (Debian packages dbus-daemon, dconf-service)");
        // The administrator has locked the dark key in a system database.
        QVERIFY(QDir().mkpath(folder + "/system/locks"));
        QVERIFY(writeText(folder + "/system/00", "[org/gnome/desktop/background]\n"));
        QVERIFY(writeText(folder + "/system/locks/00", "/org/gnome/desktop/background/picture-uri-dark\n"));
        QCOMPARE(runProgram("dconf", {"compile", folder + "/locked.db", folder + "/system"}).status, 0);
        QVERIFY(writeText(folder + "/profile", "user-db:user\nfile-db:" + folder + "/locked.db\n"));
        environment.set("DCONF_PROFILE", QFile::encodeName(folder + "/profile"));

        // The earlier wallpaper's name needs double quotes and is not ASCII; it is set back in
        // the C locale.
        const QString earlier = "file:///tmp/J\xC3\xB6rg's.png";
        QCOMPARE(runProgram("gsettings", {"set", "org.gnome.desktop.background", "picture-uri",
                                          QString::fromStdString(gvariantString(earlier.toStdString()))})
                     .status,
                 0);
        QCOMPARE(gsettingsString("org.gnome.desktop.background", "picture-uri"), earlier);
        const QString darkBefore = gsettingsGet("org.gnome.desktop.background", "picture-uri-dark");

        environment.setCLocale();
        const SettingResult result = storeGSettingsWallpaper(DesktopKind::Gnome, (home.path() + "/Chromaplex.bmp").toStdString());
        environment.set("LC_ALL", "C.UTF-8");
        QVERIFY(!result);
        const QString reason = QString::fromStdString(result.reason);
        QVERIFY2(reason.startsWith("gsettings set org.gnome.desktop.background picture-uri-dark ") && reason.contains("not writable"),
                 qPrintable(reason));
        QCOMPARE(gsettingsString("org.gnome.desktop.background", "picture-uri"), earlier);
        QCOMPARE(gsettingsGet("org.gnome.desktop.background", "picture-uri-dark"), darkBefore);
    }

    void xfceStoresEveryMonitorsAndWorkspacesPicture()
    {
        ScopedEnvironment environment;
        PrivateBus bus;
        const QStringList properties = xfceProperties();
        if (!useXfconf(environment, bus, freshFolder("xfconf-open"), {}))
            QSKIP("xfconf or dbus-daemon is missing (Debian packages xfconf, dbus-daemon)");
        const QString path = home.path() + "/J\xC3\xB6rg's pics/Chromaplex.bmp";
        const SettingResult result = storeXfceWallpaper(path.toStdString());
        QVERIFY2(result, result.reason.c_str());
        for (const QString& property : properties)
            QCOMPARE(xfconfGet(property), path);
    }

    void aLockedXfceMonitorLeavesTheOthersAsTheyWere()
    {
        ScopedEnvironment environment;
        PrivateBus bus;
        const QStringList properties = xfceProperties();
        const QString locked = properties[2];
        if (!useXfconf(environment, bus, freshFolder("xfconf-locked"), locked))
            QSKIP("xfconf or dbus-daemon is missing (Debian packages xfconf, dbus-daemon)");
        QStringList before;
        for (const QString& property : properties)
            before << xfconfGet(property);

        // xfconf-query reports success for a locked property it did not change.
        QCOMPARE(runProgram("xfconf-query", {"--channel", "xfce4-desktop", "--property", locked, "--set", "/elsewhere.png"}).status, 0);
        QCOMPARE(xfconfGet(locked), before[2]);

        const SettingResult result = storeXfceWallpaper((home.path() + "/Chromaplex.bmp").toStdString());
        QVERIFY(!result);
        const QString reason = QString::fromStdString(result.reason);
        QVERIFY2(reason.contains(locked + " --set ") && reason.contains(" did not store the value; "), qPrintable(reason));
        QStringList after;
        for (const QString& property : properties)
            after << xfconfGet(property);
        QCOMPARE(after, before);
    }

    void testWallpaperWhereDconfCannotSaveShowsWhyAndMinimisesNothing()
    {
        if (!gnomeSchemaInstalled)
            QSKIP(gnomeSchemaMissing);
        ScopedEnvironment environment;
        useDconfWithoutBus(environment, freshFolder("dconf-menu"));
        environment.set("XDG_CURRENT_DESKTOP", "GNOME");
        MainWindow window;
        window.show();
        QVERIFY(test::waitExposed(&window));
        window.editor().doc().work = Bitmap(3, 2);
        window.editor().doc().work.fill(colors::red);
        window.editor().doc().showWork();
        const QStringList before = gsettingsValues(DesktopKind::Gnome);

        const ErrorBoxSeen box = runTestWallpaperSeeingDetails(window);
        QCOMPARE(box.text, QString("Failed to set data for 'Wallpaper'"));
        QVERIFY2(box.details.startsWith("gsettings set org.gnome.desktop.background picture-uri ") &&
                     box.details.contains(" did not store the value; org.gnome.desktop.background picture-uri reads "),
                 qPrintable(box.details));
        // Enter closes the box rather than opening its details.
        QVERIFY(box.okIsDefault);
        QVERIFY(!window.isMinimized());
        QCOMPARE(gsettingsValues(DesktopKind::Gnome), before);
        QCOMPARE(readPictureFile((home.path() + "/data/Chromaplex/Chromaplex.bmp").toStdString()), window.editor().doc().work);
    }
};

QTEST_MAIN(DesktopSettingsTest)
#include "desktop_settings_test.moc"
