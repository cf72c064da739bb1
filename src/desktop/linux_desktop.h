#pragma once

#include "editor/wallpaper.h"
#include "editor/wallpaper_setting.h"

#include <memory>
#include <string>

class QWidget;

namespace cpx {

namespace x11 {
class Connection;
}

// Test Wallpaper's outside world on a Linux desktop. The setting is the running desktop's
// own (GSettings, Plasma, xfconf); on a plain X11 window manager, which has none, it is the
// root window's background, which is left to the desktops that draw their own. On X11 every program's windows are listed and minimised through
// the window manager; elsewhere (Wayland) only the program's own window, the one thing a
// program may minimise there.
class LinuxDesktop : public Desktop {
public:
    // `window` is the program's main window.
    explicit LinuxDesktop(QWidget* window);
    ~LinuxDesktop() override;

    std::string dataFolder() override;
    DisplayFormat displayFormat() override;
    SettingResult storeWallpaperSetting(const std::string& path, const Bitmap& picture) override;
    void showWallpaper(const std::string& path, const Bitmap& picture) override;
    std::vector<TopLevelWindow> topLevelWindows() override;
    void minimise(const TopLevelWindow& window) override;

    DesktopKind desktopKind() const { return m_desktop; }
    bool onX11() const { return m_x11; }

private:
    // Opened on first use; null where there is no X server to talk to.
    x11::Connection* connection();

    QWidget* m_window;
    DesktopKind m_desktop;
    bool m_x11 = false;
    std::string m_displayName;
    std::unique_ptr<x11::Connection> m_connection;
};

} // namespace cpx
