#pragma once

#include "editor/wallpaper_setting.h"

#include <string>

namespace cpx {

// Writers of the desktops' own wallpaper settings. Each returns false when the setting could
// not be stored: the desktop's tool or service is missing, or refused the value. Programs are
// run with argument lists, never through a shell.

// GNOME, Cinnamon, MATE and Budgie through `gsettings`.
bool storeGSettingsWallpaper(DesktopKind desktop, const std::string& path);
// Plasma through the shell's scripting call on the session bus.
bool storePlasmaWallpaper(const std::string& path);
// XFCE through xfconf: every monitor's and workspace's last-image. Like the registry key of
// old, the properties are not created when missing (xfdesktop creates them for its monitors).
bool storeXfceWallpaper(const std::string& path);

// The writer of the given desktop; false for a desktop without a known setting.
bool storeDesktopWallpaper(DesktopKind desktop, const std::string& path);

} // namespace cpx
