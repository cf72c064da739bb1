#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cpx {

// The desktops whose own wallpaper setting the program knows. Budgie, Unity and Pantheon use
// GNOME's keys.
enum class DesktopKind { Other, Gnome, Cinnamon, Mate, Plasma, Xfce };

// The running desktop, from XDG_CURRENT_DESKTOP (a colon-separated list, most specific
// first), or else from XDG_SESSION_DESKTOP and DESKTOP_SESSION.
DesktopKind desktopKindOf(const std::string& currentDesktop, const std::string& sessionDesktop = {},
                          const std::string& desktopSession = {});

// A GSettings key that names the wallpaper, and whether it holds a file:// URI or a path.
enum class SettingValue { Uri, Path };
struct GSettingsKey {
    const char* schema;
    const char* key;
    SettingValue value;
    bool required; // false for keys older versions of the schema lack
};
std::vector<GSettingsKey> wallpaperKeysOf(DesktopKind desktop);

// A file:// URI for an absolute path: every byte other than letters, digits, "-._~" and "/"
// percent-encoded, so the URI needs no quoting anywhere it goes.
std::string fileUri(const std::string& path);

// A string in the GVariant text format that `gsettings set` reads.
std::string gvariantString(const std::string& text);
// The string a GVariant text holds as `gsettings get` prints it (in single quotes, or in
// double quotes when it holds a single quote; backslash escapes); nothing when it is no string.
std::optional<std::string> parseGVariantString(const std::string& text);

// The Plasma shell script that makes the picture every desktop's wallpaper. The layout
// (FillMode) stays as the user has it.
std::string plasmaWallpaperScript(const std::string& uri);

// The xfconf properties of the xfce4-desktop channel that name a backdrop picture, one per
// monitor and workspace, from the lines of `xfconf-query --list`.
std::vector<std::string> xfceBackdropImageProperties(const std::string& listing);

} // namespace cpx
