#pragma once

#include "editor/wallpaper.h"
#include "editor/wallpaper_setting.h"

#include <string>

namespace cpx {

// Writers of the desktops' own wallpaper settings. Each reads every value back after writing
// it, since the tools may report success for a value they could not store (gsettings when
// dconf cannot save, xfconf-query on a locked property). When one fails, the values already
// written are set back to what they held, so a failure changes nothing, and the result says
// which program failed and what it said. Programs are run with argument lists, never through a
// shell.

// GNOME, Cinnamon, MATE and Budgie through `gsettings`.
SettingResult storeGSettingsWallpaper(DesktopKind desktop, const std::string& path);
// Plasma through the shell's scripting call on the session bus.
SettingResult storePlasmaWallpaper(const std::string& path);
// XFCE through xfconf: every monitor's and workspace's last-image. Like the registry key of
// old, the properties are not created when missing (xfdesktop creates them for its monitors).
SettingResult storeXfceWallpaper(const std::string& path);

// The writer of the given desktop; a failure for a desktop without a known setting.
SettingResult storeDesktopWallpaper(DesktopKind desktop, const std::string& path);

} // namespace cpx
