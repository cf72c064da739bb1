/*
 * Tests the wallpaper command and its helpers: the 16-bit BMP encoder's headers and pixel packing,
 * and the choice of 16-bit layout from the display format. It also tests which top-level windows
 * get minimised and the desktop-specific setting helpers. testWallpaper is driven through
 * FakeDesktop, which logs each call in order. The log shows that the file is written before the
 * setting is stored, that storing comes before showing, listing and minimising, and that each
 * error stops the command at its step. A temporary folder per test holds the data folder so
 * written files can be read back.
 */
#include "codecs/bmp.h"
#include "codecs/bmp16.h"
#include "codecs/picture_file.h"
#include "editor/wallpaper.h"
#include "editor/wallpaper_setting.h"
#include "error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace cpx;

namespace {

// Records every call in order; each answer is set by the test.
class FakeDesktop : public Desktop {
public:
    // Answers the fake gives back; each test sets them before running the command.
    std::string folder;
    DisplayFormat display;
    SettingResult setting = SettingResult::success();
    std::vector<TopLevelWindow> windows;

    // Every call, with its path or window id, in the order made.
    std::vector<std::string> calls;
    std::vector<std::uint8_t> fileAtSetting; // the file as it was when the setting was stored
    Bitmap settingPicture;
    // Ids of the minimised windows, in order.
    std::vector<std::uint64_t> minimised;

    std::string dataFolder() override
    {
        calls.push_back("dataFolder");
        return folder;
    }
    DisplayFormat displayFormat() override
    {
        calls.push_back("displayFormat");
        return display;
    }
    SettingResult storeWallpaperSetting(const std::string& path, const Bitmap& picture) override
    {
        calls.push_back("store " + path);
        // Reading the file at this point shows what was already written when the setting was
        // stored.
        fileAtSetting = readWholeFile(path);
        settingPicture = picture;
        return setting;
    }
    void showWallpaper(const std::string& path, const Bitmap&) override { calls.push_back("show " + path); }
    std::vector<TopLevelWindow> topLevelWindows() override
    {
        calls.push_back("list");
        return windows;
    }
    void minimise(const TopLevelWindow& window) override
    {
        calls.push_back("minimise " + std::to_string(window.id));
        minimised.push_back(window.id);
    }
};

// A 3 x 2 picture whose pixels all differ, so flips and channel swaps show.
Bitmap asymmetric()
{
    Bitmap picture(3, 2);
    picture.setPixel(0, 0, makeRgb(255, 0, 0));
    picture.setPixel(1, 0, makeRgb(0, 255, 0));
    picture.setPixel(2, 0, makeRgb(0, 0, 255));
    picture.setPixel(0, 1, makeRgb(255, 128, 7));
    picture.setPixel(1, 1, makeRgb(8, 4, 252));
    picture.setPixel(2, 1, makeRgb(255, 255, 255));
    return picture;
}

std::uint32_t u32(const std::vector<std::uint8_t>& data, std::size_t at)
{
    // Little-endian readers for BMP fields. The top byte is cast to uint32 first because a byte of
    // 128 or more shifted by 24 would overflow an int.
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}
std::uint16_t u16(const std::vector<std::uint8_t>& data, std::size_t at) { return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8); }

struct WallpaperTest : ::testing::Test {
    std::filesystem::path root;
    FakeDesktop desktop;
    Document doc;

    void SetUp() override
    {
        // The process id and test name keep concurrent runs and separate tests out of each other's
        // folders; remove_all clears whatever an earlier run left.
        root = std::filesystem::temp_directory_path() /
               ("cpx_wallpaper_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        // The data folder lies two levels below the root and is not created here, so the command
        // has to make it.
        desktop.folder = (root / "share" / "Chromaplex").string();
        doc.work = asymmetric();
        doc.showWork();
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // The command writes to a fixed file name inside the data folder and returns that path.
    std::string expectedPath() const { return desktop.folder + "/Chromaplex.bmp"; }
};

} // namespace

TEST(Bmp16, Rgb555IsPlainBiRgbWithTopBitsOfEachChannel)
{
    std::vector<std::uint8_t> file = encodeBmp16(asymmetric(), Bmp16Layout::Rgb555);
    // A 3-wide row at 2 bytes per pixel is 6 bytes, padded to 8, so 2 rows add 16 bytes to the
    // 54-byte header.
    ASSERT_EQ(file.size(), 54u + 2 * 8);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    // The standard BMP header fields: 2 file size, 10 pixel data offset, 14 info header size, 18
    // width, 22 height, 26 planes, 28 bits per pixel, 30 compression, 34 image size.
    EXPECT_EQ(u32(file, 2), file.size());
    EXPECT_EQ(u32(file, 10), 54u);
    EXPECT_EQ(u32(file, 14), 40u);
    EXPECT_EQ(u32(file, 18), 3u);
    EXPECT_EQ(u32(file, 22), 2u);
    EXPECT_EQ(u16(file, 26), 1);
    EXPECT_EQ(u16(file, 28), 16);
    EXPECT_EQ(u32(file, 30), 0u); // BI_RGB
    EXPECT_EQ(u32(file, 34), 16u);
    // Bottom-up: the file's first row is the picture's last.
    EXPECT_EQ(u16(file, 54), (31 << 10) | (16 << 5) | 0); // 255,128,7
    // Each channel keeps its top 5 bits: 255, 128, 7 become 31, 16, 0, and 8, 4, 252 become 1, 0,
    // 31. White is 0x7FFF with the top bit clear.
    EXPECT_EQ(u16(file, 56), (1 << 10) | (0 << 5) | 31);  // 8,4,252
    EXPECT_EQ(u16(file, 58), 0x7FFF);
    EXPECT_EQ(u16(file, 60), 0); // padding to 4 bytes
    // The second file row is the picture's top row, red, green and blue, then 2 bytes of padding
    // again.
    EXPECT_EQ(u16(file, 62), 31 << 10);
    EXPECT_EQ(u16(file, 64), 31 << 5);
    EXPECT_EQ(u16(file, 66), 31);
    EXPECT_EQ(u16(file, 68), 0);
}

TEST(Bmp16, Rgb565IsBitfieldsWithItsMasks)
{
    std::vector<std::uint8_t> file = encodeBmp16(asymmetric(), Bmp16Layout::Rgb565);
    // Three 4-byte masks follow the 54-byte header, so pixels start at 66.
    ASSERT_EQ(file.size(), 66u + 2 * 8);
    EXPECT_EQ(u32(file, 2), file.size());
    EXPECT_EQ(u32(file, 10), 66u);
    EXPECT_EQ(u16(file, 28), 16);
    EXPECT_EQ(u32(file, 30), 3u); // BI_BITFIELDS
    EXPECT_EQ(u32(file, 54), 0xF800u);
    EXPECT_EQ(u32(file, 58), 0x07E0u);
    EXPECT_EQ(u32(file, 62), 0x001Fu);
    // Green keeps 6 bits, so 128 >> 2 = 32 and 4 >> 2 = 1; red and blue keep 5 as before.
    EXPECT_EQ(u16(file, 66), (31 << 11) | (32 << 5) | 0); // 255,128,7
    EXPECT_EQ(u16(file, 68), (1 << 11) | (1 << 5) | 31);  // 8,4,252
    EXPECT_EQ(u16(file, 70), 0xFFFF);
    EXPECT_EQ(u16(file, 72), 0);
    EXPECT_EQ(u16(file, 74), 0xF800);
    EXPECT_EQ(u16(file, 76), 0x07E0);
    EXPECT_EQ(u16(file, 78), 0x001F);
}

TEST(WallpaperLayout, FollowsTheDisplay)
{
    struct Case {
        DisplayFormat display;
        std::optional<Bmp16Layout> layout;
    };
    // 24 and 32 bits get no 16-bit layout. 16 bits picks 565 or 555 by the mask's green bits, 15
    // bits is 555, and 8 bits gets none either.
    const Case cases[] = {
        {{24, 0x00FF00}, std::nullopt},
        {{32, 0x00FF00}, std::nullopt},
        {{16, 0x07E0}, Bmp16Layout::Rgb565},
        {{16, 0x03E0}, Bmp16Layout::Rgb555},
        {{15, 0x03E0}, Bmp16Layout::Rgb555},
        {{8, 0}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wallpaperLayoutFor(c.display), c.layout) << "depth " << c.display.depth;
}

TEST(WindowSelection, VisibleTitledWindowsWithoutOwnerInTheSystemsOrder)
{
    // Untitled, owned, hidden and desktop-or-panel windows are dropped, the program's own window
    // stays, and the system's order is kept.
    const std::vector<TopLevelWindow> windows = {
        {1, "Terminal", false, true, WindowRole::Normal},
        {2, "", false, true, WindowRole::Normal},                 // untitled
        {3, "Chromaplex", false, true, WindowRole::Normal},       // the program itself
        {4, "Save As", true, true, WindowRole::Normal},           // owned dialog
        {5, "Hidden", false, false, WindowRole::Normal},          // hidden or minimised
        {6, "Desktop", false, true, WindowRole::DesktopOrPanel},  // the desktop window
        {7, "Mail", false, true, WindowRole::Normal},
    };
    std::vector<std::uint64_t> chosen;
    for (const TopLevelWindow& window : windowsToMinimise(windows))
        chosen.push_back(window.id);
    EXPECT_EQ(chosen, (std::vector<std::uint64_t>{1, 3, 7}));
}

TEST_F(WallpaperTest, DeepDisplayWritesTheWorkingPictureThenStoresShowsAndMinimises)
{
    desktop.display = {24, 0x00FF00};
    desktop.windows = {{10, "Editor", false, true, WindowRole::Normal},
                       {11, "", false, true, WindowRole::Normal},
                       {12, "Chromaplex", false, true, WindowRole::Normal}};
    // Replacing shown with a blank picture checks that a 24-bit display ignores it and writes the
    // working picture.
    doc.shown = Bitmap(3, 2); // what imSine shows does not matter on a deep display

    std::string path = testWallpaper(doc, desktop);

    EXPECT_EQ(path, expectedPath());
    // fileAtSetting holds the file as it was at store time, so the ordinary BMP of the working
    // picture was there before the setting.
    EXPECT_EQ(desktop.fileAtSetting, encodeBmp(doc.work));
    EXPECT_EQ(readPictureFile(path), doc.work);
    EXPECT_EQ(desktop.settingPicture, doc.work);
    // The deep-display path leaves the scratch picture empty.
    EXPECT_TRUE(doc.scratch.isEmpty());
    // Window 11 is untitled and is not minimised, and minimising comes only after store, show and
    // list.
    const std::vector<std::string> expected = {"dataFolder", "displayFormat", "store " + path, "show " + path,
                                               "list", "minimise 10", "minimise 12"};
    EXPECT_EQ(desktop.calls, expected);
}

TEST_F(WallpaperTest, SixteenBitDisplayWritesTheShownPictureThroughScratchInTheDisplaysLayout)
{
    Bitmap shown = asymmetric();
    shown.setPixel(1, 1, makeRgb(100, 200, 50)); // a stroke of a drawing tool not yet taken back
    doc.shown = shown;
    // Both runs share the document and desktop, so the second also replaces the file written in
    // the other layout.
    for (auto [display, layout] : {std::pair{DisplayFormat{16, 0x07E0}, Bmp16Layout::Rgb565},
                                   std::pair{DisplayFormat{15, 0x03E0}, Bmp16Layout::Rgb555}}) {
        desktop.display = display;
        std::string path = testWallpaper(doc, desktop);
        EXPECT_EQ(desktop.fileAtSetting, encodeBmp16(shown, layout));
        EXPECT_EQ(readWholeFile(path), encodeBmp16(shown, layout));
        // The shown picture, stroke included, goes through scratch, while the working picture
        // stays as it was.
        EXPECT_EQ(doc.scratch, shown);
        EXPECT_EQ(desktop.settingPicture, shown);
        EXPECT_EQ(doc.work, asymmetric());
    }
}

TEST_F(WallpaperTest, BlankPictureAreaOnSixteenBitDisplayWritesTheWorkingPicture)
{
    desktop.display = {16, 0x07E0};
    // With the picture area blank, the working picture is written, still in the display's 16-bit
    // layout.
    doc.blankShown();
    std::string path = testWallpaper(doc, desktop);
    EXPECT_EQ(readWholeFile(path), encodeBmp16(doc.work, Bmp16Layout::Rgb565));
}

TEST_F(WallpaperTest, SecondRunReplacesTheSameFile)
{
    std::string first = testWallpaper(doc, desktop);
    doc.work = Bitmap(5, 4);
    doc.work.fill(colors::red);
    doc.showWork();
    std::string second = testWallpaper(doc, desktop);
    EXPECT_EQ(first, second);
    EXPECT_EQ(readPictureFile(second), doc.work);
    // Every entry in the folder is counted; a leftover temporary file would make more than one.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(desktop.folder)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1); // no temporary file left behind
}

TEST_F(WallpaperTest, FileErrorStopsBeforeTheSetting)
{
    // The data folder cannot be made (a file is in the way), or the file's name is taken by a
    // folder: both stop the command with the file's error.
    std::ofstream(root / "share") << "x";
    // A plain file named share blocks making the data folder, so the command throws before it asks
    // for the display format.
    EXPECT_THROW(testWallpaper(doc, desktop), Error);
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"dataFolder"}));

    std::filesystem::remove(root / "share");
    // A folder at the file's own path lets the data folder exist but blocks the file; the error
    // must name that path, and no setting is stored.
    std::filesystem::create_directories(expectedPath());
    desktop.calls.clear();
    try {
        testWallpaper(doc, desktop);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find(expectedPath()), std::string::npos) << error.what();
    }
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"dataFolder", "displayFormat"}));
}

TEST_F(WallpaperTest, SettingThatCannotBeStoredStopsBeforeAnyWindowIsMinimised)
{
    // The reason a setting fails comes back from the desktop as text.
    desktop.setting = SettingResult::failure("gsettings set ... ended with status 1: The key is not writable");
    desktop.windows = {{10, "Editor", false, true, WindowRole::Normal}};
    try {
        testWallpaper(doc, desktop);
        FAIL() << "no error";
    } catch (const Error& error) {
        // The message stays as it is; the reason comes as its details.
        EXPECT_STREQ(error.what(), "Failed to set data for 'Wallpaper'");
        EXPECT_EQ(error.details(), "gsettings set ... ended with status 1: The key is not writable");
    }
    EXPECT_EQ(readPictureFile(expectedPath()), doc.work); // the file has been written
    // Storing failed, so nothing is shown, listed or minimised.
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"dataFolder", "displayFormat", "store " + expectedPath()}));
}

TEST_F(WallpaperTest, NoUserDataFolderIsAFileError)
{
    // An empty data folder path stops the command at once.
    desktop.folder.clear();
    EXPECT_THROW(testWallpaper(doc, desktop), Error);
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"dataFolder"}));
}

TEST(WallpaperSetting, DesktopIsChosenFromTheSessionsNames)
{
    struct Case {
        const char* current;
        const char* session;
        const char* desktopSession;
        DesktopKind kind;
    };
    // The cases show each name read as a colon-separated list whose parts match regardless of
    // case. An unknown current desktop falls back to the later names, and all empty gives Other.
    const Case cases[] = {
        {"GNOME", "", "", DesktopKind::Gnome},
        {"ubuntu:GNOME", "", "", DesktopKind::Gnome},
        {"Budgie:GNOME", "", "", DesktopKind::Gnome},
        {"GNOME-Classic:GNOME", "", "", DesktopKind::Gnome},
        {"X-Cinnamon", "", "", DesktopKind::Cinnamon},
        {"MATE", "", "", DesktopKind::Mate},
        {"KDE", "", "", DesktopKind::Plasma},
        {"XFCE", "", "", DesktopKind::Xfce},
        {"", "", "plasmawayland", DesktopKind::Plasma},
        {"", "xfce", "", DesktopKind::Xfce},
        {"Hyprland", "", "gnome", DesktopKind::Gnome},
        {"", "", "openbox", DesktopKind::Other},
        {"", "", "", DesktopKind::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktopKindOf(c.current, c.session, c.desktopSession), c.kind) << c.current << "|" << c.session << "|" << c.desktopSession;
}

TEST(WallpaperSetting, KeysOfEachGSettingsDesktop)
{
    // Each key is flattened to schema, key, value kind and whether it is optional, so whole lists
    // compare at once.
    auto names = [](DesktopKind kind) {
        std::vector<std::string> result;
        for (const GSettingsKey& key : wallpaperKeysOf(kind))
            result.push_back(std::string(key.schema) + " " + key.key + (key.value == SettingValue::Uri ? " uri" : " path") +
                             (key.required ? "" : " optional"));
        return result;
    };
    // GNOME also sets the dark variant, as an optional key. Plasma and other desktops have no
    // keys; Plasma is set through the script tested below.
    EXPECT_EQ(names(DesktopKind::Gnome), (std::vector<std::string>{"org.gnome.desktop.background picture-uri uri",
                                                                   "org.gnome.desktop.background picture-uri-dark uri optional"}));
    EXPECT_EQ(names(DesktopKind::Cinnamon), (std::vector<std::string>{"org.cinnamon.desktop.background picture-uri uri"}));
    EXPECT_EQ(names(DesktopKind::Mate), (std::vector<std::string>{"org.mate.background picture-filename path"}));
    EXPECT_TRUE(names(DesktopKind::Plasma).empty());
    EXPECT_TRUE(names(DesktopKind::Other).empty());
}

TEST(WallpaperSetting, FileUriEncodesEverythingButPlainCharacters)
{
    EXPECT_EQ(fileUri("/home/ann/.local/share/Chromaplex/Chromaplex.bmp"), "file:///home/ann/.local/share/Chromaplex/Chromaplex.bmp");
    // Letters, digits, '/', '.' and '~' stay. A quote, space, backslash, percent, hash and
    // question mark are percent-encoded, and each byte of a multibyte character is encoded on its
    // own.
    EXPECT_EQ(fileUri("/home/o'neil/my pics/\"x\"\\%#?\xC3\xA4~"), "file:///home/o%27neil/my%20pics/%22x%22%5C%25%23%3F%C3%A4~");
}

TEST(WallpaperSetting, GVariantStringQuotesAndEscapes)
{
    EXPECT_EQ(gvariantString("/home/ann/a.bmp"), "'/home/ann/a.bmp'");
    EXPECT_EQ(gvariantString("o'neil\\x\n\xC3\xA4"), "'o\\'neil\\\\x\\u000a\xC3\xA4'");
}

TEST(WallpaperSetting, GVariantStringsAsGSettingsPrintsThem)
{
    struct Case {
        const char* printed;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"'file:///home/ann/a.bmp'", "file:///home/ann/a.bmp"},
        {"''", ""},
        // A string holding a single quote is printed in double quotes.
        {"\"/home/o'neil/a \\\"b\\\".bmp\"", "/home/o'neil/a \"b\".bmp"},
        {"'a\\\\b\\'c'", "a\\b'c"},
        {"'\\a\\b\\f\\n\\r\\t\\v'", "\a\b\f\n\r\t\v"},
        {"'\\u001b\\u00e4\\U0001f600'", "\x1b\xC3\xA4\xF0\x9F\x98\x80"},
        {"'\xC3\xA4'", "\xC3\xA4"}, // printable characters stand as they are
        // What is no string.
        {"", std::nullopt},
        {"'", std::nullopt},
        {"@ms nothing", std::nullopt},
        {"'a'b'", std::nullopt},
        {"'a\"", std::nullopt},
        {"'a\\'", std::nullopt},
        {"'\\u12'", std::nullopt},
        {"'\\u12g4'", std::nullopt},
        {"'\\ud800'", std::nullopt},
        {"'\\U00110000'", std::nullopt},
    };
    // Each printed form must parse to its value or fail; the round trip below gives the length 4
    // so the embedded NUL stays in the string.
    for (const Case& c : cases)
        EXPECT_EQ(parseGVariantString(c.printed), c.value) << c.printed;
    // What this program writes reads back as it was.
    for (const std::string& text : {std::string("/home/o'neil\\x\n\xC3\xA4"), std::string("a\0b\x7f", 4)})
        EXPECT_EQ(parseGVariantString(gvariantString(text)), text);
}

TEST(WallpaperSetting, PlasmaScriptSetsTheImageOfEveryDesktop)
{
    // The script is checked by fragments: it walks every desktop, sets the image plugin and writes
    // the percent-encoded URI as the Image.
    std::string script = plasmaWallpaperScript(fileUri("/home/o'neil/Chromaplex.bmp"));
    EXPECT_NE(script.find("desktops()"), std::string::npos);
    EXPECT_NE(script.find("d.wallpaperPlugin = \"org.kde.image\";"), std::string::npos);
    EXPECT_NE(script.find("d.writeConfig(\"Image\", \"file:///home/o%27neil/Chromaplex.bmp\");"), std::string::npos);
}

TEST(WallpaperSetting, XfceBackdropImagePropertiesOfEveryMonitorAndWorkspace)
{
    // Only lines ending exactly in /last-image under /backdrop are kept, in order, with a trailing
    // carriage return removed. image-path, image-style, last-image-x and the desktop-icons entry
    // are dropped.
    const std::string listing = "/backdrop/screen0/monitor0/image-path\n"
                                "/backdrop/screen0/monitor0/workspace0/last-image\n"
                                "/backdrop/screen0/monitorHDMI-1/workspace1/last-image\n"
                                "/backdrop/screen0/monitoreDP-1/workspace0/image-style\n"
                                "/desktop-icons/last-image\n"
                                "/backdrop/screen0/monitoreDP-1/workspace0/last-image-x\n"
                                "/backdrop/screen0/monitoreDP-1/workspace0/last-image\r\n";
    EXPECT_EQ(xfceBackdropImageProperties(listing), (std::vector<std::string>{"/backdrop/screen0/monitor0/workspace0/last-image",
                                                                            "/backdrop/screen0/monitorHDMI-1/workspace1/last-image",
                                                                            "/backdrop/screen0/monitoreDP-1/workspace0/last-image"}));
    EXPECT_TRUE(xfceBackdropImageProperties("").empty());
}
