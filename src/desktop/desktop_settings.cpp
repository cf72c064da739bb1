#include "desktop/desktop_settings.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <optional>
#include <vector>

namespace cpx {

namespace {

constexpr int programTimeoutMs = 10000;

QString text(const std::string& value) { return QString::fromStdString(value); }

struct RunResult {
    QString failure; // what went wrong, empty when the program ended with status 0
    QByteArray output;
    QByteArray errors;
    bool ok() const { return failure.isEmpty(); }
};

QString commandLine(const QString& program, const QStringList& arguments) { return (QStringList(program) + arguments).join(' '); }

// What a program wrote on its error output, as the tail of a reason.
QString said(const QByteArray& errors)
{
    const QString message = QString::fromUtf8(errors).trimmed();
    return message.isEmpty() ? QString() : ": " + message;
}

// The settings tools print values in the locale's character set, which in the C locale turns
// every non-ASCII character of a path into "?"; in UTF-8 the values read back as they are and
// can be set back.
QProcessEnvironment utf8Environment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.contains("LC_ALL")) {
        // LC_ALL overrides every category; its language stays for the messages.
        environment.insert("LC_MESSAGES", environment.value("LC_ALL"));
        environment.remove("LC_ALL");
    }
    environment.insert("LC_CTYPE", "C.UTF-8");
    return environment;
}

RunResult run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setProcessEnvironment(utf8Environment());
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(programTimeoutMs))
        return {program + " could not be started: " + process.errorString(), {}, {}};
    process.closeWriteChannel();
    if (!process.waitForFinished(programTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {commandLine(program, arguments) + QString(" did not end within %1 seconds").arg(programTimeoutMs / 1000), {}, {}};
    }
    RunResult result{{}, process.readAllStandardOutput(), process.readAllStandardError()};
    if (process.exitStatus() != QProcess::NormalExit)
        result.failure = commandLine(program, arguments) + " crashed" + said(result.errors);
    else if (process.exitCode() != 0)
        result.failure = commandLine(program, arguments) + QString(" ended with status %1").arg(process.exitCode()) + said(result.errors);
    return result;
}

// A property as a settings program names it in its arguments, and the value it is to hold.
struct PropertyValue {
    QStringList property;
    std::string value;
};

// A program that reads or writes one property a run: gsettings, xfconf-query.
class SettingsProgram {
public:
    virtual ~SettingsProgram() = default;

    // Writes the values in order and reads each back. On a failure the properties written so
    // far are set back to what they held.
    SettingResult write(const std::vector<PropertyValue>& values) const
    {
        struct Earlier {
            QStringList property;
            QString text;
        };
        std::vector<Earlier> written;
        auto fail = [&](QString reason) {
            for (auto earlier = written.rbegin(); earlier != written.rend(); ++earlier)
                if (RunResult back = run(m_program, setArguments(earlier->property, earlier->text)); !back.ok())
                    reason += "\nSetting it back failed too: " + back.failure;
            return SettingResult::failure(reason.toStdString());
        };
        for (const PropertyValue& value : values) {
            const QStringList get = getArguments(value.property);
            RunResult before = run(m_program, get);
            if (!before.ok())
                return fail(before.failure);
            const QStringList set = setArguments(value.property, textOf(value.value));
            RunResult setting = run(m_program, set);
            if (!setting.ok())
                return fail(setting.failure);
            written.push_back({value.property, printed(before.output)});
            RunResult after = run(m_program, get);
            if (!after.ok())
                return fail(after.failure);
            if (const QString now = printed(after.output); valueOf(now) != value.value) {
                const QString warning = QString::fromUtf8(setting.errors).trimmed();
                return fail(commandLine(m_program, set) + " did not store the value; " + value.property.join(' ') + " reads " + now +
                            (warning.isEmpty() ? QString() : "\n" + m_program + " said: " + warning));
            }
        }
        return SettingResult::success();
    }

protected:
    explicit SettingsProgram(QString program) : m_program(std::move(program)) {}

private:
    virtual QStringList getArguments(const QStringList& property) const = 0;
    virtual QStringList setArguments(const QStringList& property, const QString& text) const = 0;
    // A value's text as the program prints it and takes it back.
    virtual QString printed(const QByteArray& output) const = 0;
    virtual QString textOf(const std::string& value) const = 0;
    // The value a text stands for; nothing when it stands for none.
    virtual std::optional<std::string> valueOf(const QString& text) const = 0;

    QString m_program;
};

// Properties named by schema and key; values in the GVariant text format.
class GSettingsProgram : public SettingsProgram {
public:
    GSettingsProgram() : SettingsProgram("gsettings") {}

private:
    QStringList getArguments(const QStringList& property) const override { return QStringList("get") + property; }
    QStringList setArguments(const QStringList& property, const QString& text) const override
    {
        return QStringList("set") + property + QStringList(text);
    }
    QString printed(const QByteArray& output) const override { return QString::fromUtf8(output).trimmed(); }
    QString textOf(const std::string& value) const override { return text(gvariantString(value)); }
    std::optional<std::string> valueOf(const QString& text) const override { return parseGVariantString(text.toStdString()); }
};

// Properties of the xfce4-desktop channel; values as plain text.
class XfconfProgram : public SettingsProgram {
public:
    XfconfProgram() : SettingsProgram("xfconf-query") {}

private:
    QStringList getArguments(const QStringList& property) const override { return property; }
    QStringList setArguments(const QStringList& property, const QString& text) const override
    {
        return property + QStringList{"--set", text};
    }
    QString printed(const QByteArray& output) const override
    {
        return QString::fromUtf8(output.endsWith('\n') ? output.chopped(1) : output);
    }
    QString textOf(const std::string& value) const override { return text(value); }
    std::optional<std::string> valueOf(const QString& text) const override { return text.toStdString(); }
};

SettingResult failure(const QString& reason) { return SettingResult::failure(reason.toStdString()); }

} // namespace

SettingResult storeGSettingsWallpaper(DesktopKind desktop, const std::string& path)
{
    const std::vector<GSettingsKey> keys = wallpaperKeysOf(desktop);
    if (keys.empty())
        return failure("This desktop keeps no wallpaper in GSettings");
    // Keys an older schema lacks are left out rather than failing the whole setting.
    RunResult listing = run("gsettings", {"list-keys", keys.front().schema});
    if (!listing.ok())
        return failure(listing.failure);
    const QStringList present = QString::fromUtf8(listing.output).split('\n', Qt::SkipEmptyParts);
    std::vector<PropertyValue> values;
    for (const GSettingsKey& key : keys) {
        if (!present.contains(QString::fromLatin1(key.key))) {
            if (key.required)
                return failure(QString("GSettings schema %1 has no key %2").arg(key.schema, key.key));
            continue;
        }
        values.push_back({{key.schema, key.key}, key.value == SettingValue::Uri ? fileUri(path) : path});
    }
    return GSettingsProgram().write(values);
}

SettingResult storePlasmaWallpaper(const std::string& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return failure("No session bus to reach the Plasma shell: " + bus.lastError().message());
    QDBusMessage call = QDBusMessage::createMethodCall("org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell", "evaluateScript");
    call << text(plasmaWallpaperScript(fileUri(path)));
    QDBusMessage reply = bus.call(call, QDBus::Block, programTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return failure("The Plasma shell's evaluateScript call failed: " + reply.errorName() + ": " + reply.errorMessage());
    return SettingResult::success();
}

SettingResult storeXfceWallpaper(const std::string& path)
{
    const QStringList channel{"--channel", "xfce4-desktop"};
    RunResult listing = run("xfconf-query", channel + QStringList("--list"));
    if (!listing.ok())
        return failure(listing.failure);
    const std::vector<std::string> properties = xfceBackdropImageProperties(listing.output.toStdString());
    if (properties.empty())
        return failure("The xfconf channel xfce4-desktop holds no backdrop picture (/backdrop/.../last-image) yet; "
                       "xfdesktop makes one for each monitor when it runs");
    std::vector<PropertyValue> values;
    for (const std::string& property : properties)
        values.push_back({channel + QStringList{"--property", text(property)}, path});
    return XfconfProgram().write(values);
}

SettingResult storeDesktopWallpaper(DesktopKind desktop, const std::string& path)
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
    return failure("No wallpaper setting is known for this desktop");
}

} // namespace cpx
