#include "editor/wallpaper.h"

#include "codecs/bmp.h"
#include "codecs/picture_file.h"
#include "error.h"

#include <filesystem>
#include <system_error>

namespace cpx {

std::optional<Bmp16Layout> wallpaperLayoutFor(const DisplayFormat& display)
{
    if (display.depth == 16 && display.greenMask != 0x03E0)
        return Bmp16Layout::Rgb565;
    if (display.depth == 15 || display.depth == 16)
        return Bmp16Layout::Rgb555;
    // Deeper displays take the 24-bit picture; palette displays (8 bits and less) have no
    // fixed format to write, so they take it too.
    return std::nullopt;
}

bool shouldMinimise(const TopLevelWindow& window)
{
    return !window.hasOwner && window.visible && !window.title.empty() && window.role == WindowRole::Normal;
}

std::vector<TopLevelWindow> windowsToMinimise(const std::vector<TopLevelWindow>& windows)
{
    std::vector<TopLevelWindow> chosen;
    for (const TopLevelWindow& window : windows)
        if (shouldMinimise(window))
            chosen.push_back(window);
    return chosen;
}

std::string wallpaperFilePath(const std::string& folder)
{
    return (std::filesystem::path(folder) / wallpaperFileName).string();
}

namespace {

std::string ensureFolder(const std::string& folder)
{
    if (folder.empty())
        throw Error(std::string("Cannot create file ") + wallpaperFileName + ": no user data folder");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw Error("Cannot create folder " + folder + ": " + error.message());
    return folder;
}

} // namespace

std::string testWallpaper(Document& doc, Desktop& desktop)
{
    const std::string path = wallpaperFilePath(ensureFolder(desktop.dataFolder()));

    // The file is written once, in the layout the display asks for.
    const Bitmap* written = &doc.work;
    if (std::optional<Bmp16Layout> layout = wallpaperLayoutFor(desktop.displayFormat())) {
        // A blank picture area (after New) has no picture to draw; the working picture it
        // stands for is written instead of an empty file.
        copyTo24Bit(doc.scratch, doc.onScreen());
        writeFileAtomically(path, encodeBmp16(doc.scratch, *layout));
        written = &doc.scratch;
    } else {
        writeFileAtomically(path, encodeBmp(doc.work));
    }

    if (SettingResult setting = desktop.storeWallpaperSetting(path, *written); !setting)
        throw Error(wallpaperSettingFailed, setting.reason);
    desktop.showWallpaper(path, *written);

    // Every window is noted before the first is minimised, so the list is the one the
    // window system gave.
    for (const TopLevelWindow& window : windowsToMinimise(desktop.topLevelWindows()))
        desktop.minimise(window);
    return path;
}

} // namespace cpx
