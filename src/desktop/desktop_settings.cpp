#include "desktop/desktop_settings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStringList>

namespace cpx {

namespace {

constexpr int programTimeoutMs = 10000;

struct RunResult {
    bool ok = false;
    QByteArray output;
};

RunResult run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(programTimeoutMs))
        return {};
    process.closeWriteChannel();
    if (!process.waitForFinished(programTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, process.readAllStandardOutput()};
}

QString text(const std::string& value) { return QString::fromStdString(value); }

} // namespace

bool storeGSettingsWallpaper(DesktopKind desktop, const std::string& path)
{
    const std::vector<GSettingsKey> keys = wallpaperKeysOf(desktop);
    if (keys.empty())
        return false;
    // Keys an older schema lacks are left out rather than failing the whole setting.
    RunResult listing = run("gsettings", {"list-keys", keys.front().schema});
    if (!listing.ok)
        return false;
    const QStringList present = QString::fromUtf8(listing.output).split('\n', Qt::SkipEmptyParts);
    for (const GSettingsKey& key : keys) {
        if (!present.contains(QString::fromLatin1(key.key))) {
            if (key.required)
                return false;
            continue;
        }
        const std::string value = key.value == SettingValue::Uri ? fileUri(path) : path;
        if (!run("gsettings", {"set", key.schema, key.key, text(gvariantString(value))}).ok)
            return false;
    }
    return true;
}

bool storePlasmaWallpaper(const std::string& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall("org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell", "evaluateScript");
    call << text(plasmaWallpaperScript(fileUri(path)));
    QDBusMessage reply = bus.call(call, QDBus::Block, programTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool storeXfceWallpaper(const std::string& path)
{
    RunResult listing = run("xfconf-query", {"--channel", "xfce4-desktop", "--list"});
    if (!listing.ok)
        return false;
    const std::vector<std::string> properties = xfceBackdropImageProperties(listing.output.toStdString());
    if (properties.empty())
        return false;
    for (const std::string& property : properties)
        if (!run("xfconf-query", {"--channel", "xfce4-desktop", "--property", text(property), "--set", text(path)}).ok)
            return false;
    return true;
}

bool storeDesktopWallpaper(DesktopKind desktop, const std::string& path)
{
    switch (desktop) {
    case DesktopKind::Gnome:
    case DesktopKind::Cinnamon:
    case DesktopKind::Mate:
        return storeGSettingsWallpaper(desktop, path);
    case DesktopKind::Plasma:
        return storePlasmaWallpaper(path);
    case DesktopKind::Xfce:
        return storeXfceWallpaper(path);
    case DesktopKind::Other:
        break;
    }
    return false;
}

} // namespace cpx
