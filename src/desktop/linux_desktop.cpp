#include "desktop/linux_desktop.h"

#include "desktop/desktop_settings.h"
#include "desktop/x11_desktop.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

namespace cpx {

namespace {

std::string environment(const char* name) { return qEnvironmentVariable(name).toStdString(); }

} // namespace

LinuxDesktop::LinuxDesktop(QWidget* window)
    : m_window(window),
      m_desktop(desktopKindOf(environment("XDG_CURRENT_DESKTOP"), environment("XDG_SESSION_DESKTOP"), environment("DESKTOP_SESSION")))
{
    if (QGuiApplication::platformName() == "xcb") {
        m_x11 = true;
        auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        m_displayName = x11::displayNameOf(native ? native->display() : nullptr);
    }
}

LinuxDesktop::~LinuxDesktop() = default;

x11::Connection* LinuxDesktop::connection()
{
    if (m_x11 && !m_connection)
        m_connection = x11::Connection::open(m_displayName);
    return m_connection.get();
}

std::string LinuxDesktop::dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
}

DisplayFormat LinuxDesktop::displayFormat()
{
    if (x11::Connection* x = connection())
        return x->displayFormat();
    // Wayland compositors and the offscreen platform work in 24 bits or more.
    QScreen* screen = m_window->screen();
    return {screen ? screen->depth() : 24, 0};
}

SettingResult LinuxDesktop::storeWallpaperSetting(const std::string& path, const Bitmap& picture)
{
    if (m_desktop != DesktopKind::Other)
        return storeDesktopWallpaper(m_desktop, path);
    // A plain window manager keeps no wallpaper setting: the root window's background is it.
    if (!m_x11)
        return SettingResult::failure("No wallpaper setting is known for this desktop, and without an X server there is no "
                                      "root window to take the picture");
    return x11::setRootBackground(m_displayName, picture);
}

void LinuxDesktop::showWallpaper(const std::string&, const Bitmap&)
{
    // A desktop with a setting draws its own background, and one that also sets the root
    // pixmap (xfdesktop) would cover ours and keep it alive for nothing; ours from an earlier
    // run on a plain window manager goes once it is covered.
    if (m_x11 && m_desktop != DesktopKind::Other)
        x11::releaseCoveredRootPixmap(m_displayName);
}

std::vector<TopLevelWindow> LinuxDesktop::topLevelWindows()
{
    if (x11::Connection* x = connection())
        return x->topLevelWindows();
    // Id 0 stands for the program's own window, minimised through Qt.
    QWidget* own = m_window->window();
    return {{0, own->windowTitle().toStdString(), false, own->isVisible() && !own->isMinimized(), WindowRole::Normal}};
}

void LinuxDesktop::minimise(const TopLevelWindow& window)
{
    if (window.id != 0) {
        if (x11::Connection* x = connection())
            x->iconify(window.id);
        return;
    }
    m_window->window()->showMinimized();
}

} // namespace cpx
