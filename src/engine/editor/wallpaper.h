#pragma once

#include "catalogue/document.h"
#include "codecs/bmp16.h"
#include "image/bitmap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cpx {

inline constexpr const char* wallpaperFileName = "Chromaplex.bmp";
inline constexpr const char* wallpaperSettingFailed = "Failed to set data for 'Wallpaper'";

// What the display says about its pixels: the depth, and for 15 and 16 bits the mask of the
// green channel, which tells 5-6-5 (0x07E0) from 5-5-5 (0x03E0).
struct DisplayFormat {
    int depth = 24;
    std::uint32_t greenMask = 0;
};

// The layout the wallpaper file takes on this display: nothing for a display of 24 bits or
// more, where the working picture is written as it is.
std::optional<Bmp16Layout> wallpaperLayoutFor(const DisplayFormat& display);

// A top-level window as the window system lists it.
enum class WindowRole { Normal, DesktopOrPanel };
struct TopLevelWindow {
    std::uint64_t id = 0;
    std::string title;
    bool hasOwner = false; // a parent or owner window (WM_TRANSIENT_FOR on X11)
    bool visible = false;
    WindowRole role = WindowRole::Normal;
};

// Visible, titled windows without an owner. The desktop window and the panels are left
// alone: minimising the desktop would hide the very wallpaper the user wants to see.
bool shouldMinimise(const TopLevelWindow& window);
std::vector<TopLevelWindow> windowsToMinimise(const std::vector<TopLevelWindow>& windows);

// What storing the wallpaper setting came to; when nothing was stored, why not: which program
// or service failed, and what it said.
struct SettingResult {
    bool stored = false;
    std::string reason;

    static SettingResult success() { return {true, {}}; }
    static SettingResult failure(std::string reason) { return {false, std::move(reason)}; }
    explicit operator bool() const { return stored; }
};

// The outside world of Test Wallpaper. The Linux desktop implements it with the desktop's
// settings and the window system; tests with fakes.
class Desktop {
public:
    virtual ~Desktop() = default;

    // The program's folder in the user's data directory; it may not exist yet.
    virtual std::string dataFolder() = 0;
    virtual DisplayFormat displayFormat() = 0;
    // Makes the file the user's lasting wallpaper setting. When it fails, nothing is changed.
    virtual SettingResult storeWallpaperSetting(const std::string& path, const Bitmap& picture) = 0;
    // Shows the wallpaper now where the stored setting does not; whether the system takes it
    // is not checked.
    virtual void showWallpaper(const std::string& path, const Bitmap& picture) = 0;
    // In the window system's order.
    virtual std::vector<TopLevelWindow> topLevelWindows() = 0;
    virtual void minimise(const TopLevelWindow& window) = 0;
};

// The wallpaper file in `folder`.
std::string wallpaperFilePath(const std::string& folder);

// Image > Test Wallpaper: writes the picture to the wallpaper file (the working picture in 24
// bits; on a display of 15 or 16 bits the shown picture through ScratchBmp in the display's
// layout), stores it as the user's wallpaper, shows it and minimises the windows. A file error
// stops before the setting; a setting that cannot be stored stops with
// "Failed to set data for 'Wallpaper'" (the reason as the error's details) before any window
// is minimised. Returns the file's path.
std::string testWallpaper(Document& doc, Desktop& desktop);

} // namespace cpx
