/*
 * End-to-end tests of the command-line program. Each test runs it as a child process, checks the
 * exit status and standard error, and reads the written picture back to compare it with the same
 * effects applied in-process. They cover a generated start picture, steps given by name or ID, PNG
 * in and out, usage errors (exit 2) against failures (exit 1), and the --list and --help output.
 */
#include "catalogue/catalogue.h"
#include "cli_runner.h"
#include "codecs/bmp.h"
#include "codecs/picture_file.h"
#include "effects/color.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace cpx;
using test::runCli;

namespace {

// The channels vary with x and y, so a flip or a rotation shows up. For example, pixel (3, 2) is
// (108, 120, 102) and pixel (6, 4) is (216, 240, 152), because 408 & 255 = 152.
Bitmap samplePicture()
{
    Bitmap picture(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            picture.setPixel(x, y, makeRgb(x * 36, y * 60, (x * y * 17) & 255));
    return picture;
}

} // namespace

TEST(Cli, NegativeOfTheStartPictureIsWhite)
{
    test::TempFolder folder;
    // "black:256x256" asks for a generated black start picture, whose negative should be white
    // everywhere.
    auto result = runCli({"black:256x256", folder.path("out.bmp"), "negative"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::uint8_t> bytes = readWholeFile(folder.path("out.bmp"));
    // A 256-pixel row takes 768 bytes, a multiple of 4, so no padding is added. The file is the
    // 54-byte header plus 196608 pixel bytes.
    ASSERT_EQ(bytes.size(), 54u + 256u * 256u * 3u);
    EXPECT_EQ(bytes[28], 24); // bits per pixel
    Bitmap picture = decodeBmp(bytes);
    // Samples rows 0, 51, ..., 255 and columns 0, 17, ..., 255, so both edges are included.
    for (int y = 0; y < 256; y += 51)
        for (int x = 0; x < 256; x += 17)
            EXPECT_EQ(picture.pixel(x, y), colors::white);
}

TEST(Cli, StepsRunInOrderByNameOrId)
{
    test::TempFolder folder;
    std::string input = folder.path("in.bmp");
    writePictureFile(input, samplePicture(), PictureFormat::Bmp);
    // Steps run left to right and may be given by name or ID. The expected picture applies
    // grayScale and then negative, so the test also pins ID 301 to negative. The upper-case
    // OUT.BMP checks that the extension matches without regard to case.
    auto result = runCli({input, folder.path("OUT.BMP"), "gray-scale", "301"});
    ASSERT_EQ(result.status, 0) << result.err;
    Bitmap expected = samplePicture();
    effects::grayScale(expected);
    effects::negative(expected);
    EXPECT_TRUE(readPictureFile(folder.path("OUT.BMP")) == expected);
}

TEST(Cli, PngInAndOut)
{
    test::TempFolder folder;
    const std::string input = folder.path("in.png");
    writePictureFile(input, samplePicture(), PictureFormat::Png);
    // One PNG file serves as buffer, texture and input, so the same file can be read for several
    // roles in one run.
    auto result = runCli({"--buffer", input, "--texture", input, input, folder.path("out.PNG"), "negative"});
    ASSERT_EQ(result.status, 0) << result.err;
    Bitmap expected = samplePicture();
    effects::negative(expected);
    const std::vector<std::uint8_t> written = readWholeFile(folder.path("out.PNG"));
    ASSERT_GT(written.size(), 8u);
    // Bytes 1 to 3 of a PNG signature spell "PNG".
    EXPECT_EQ(std::string(written.begin() + 1, written.begin() + 4), "PNG");
    EXPECT_EQ(readPictureFile(folder.path("out.PNG")), expected);
}

TEST(Cli, OptionsAndArgumentsReachTheEffects)
{
    test::TempFolder folder;
    // Exchange Color with tolerance 0 turns exactly the pen-coloured pixels into the brush colour.
    auto result = runCli({"--pen", "000000", "--brush", "FF8000", "black:4x3", folder.path("o.bmp"), "exchange-color=0"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The black start picture is all pen colour, so every pixel, including the far corner (3, 2),
    // takes the brush colour FF8000, that is (255, 128, 0).
    EXPECT_EQ(readPictureFile(folder.path("o.bmp")).pixel(3, 2), makeRgb(255, 128, 0));
    result = runCli({"black:4x3", folder.path("t.bmp"), "negative", "tint=FF8000"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The negative turns black to white first, and tinting white with FF8000 gives exactly FF8000.
    EXPECT_EQ(readPictureFile(folder.path("t.bmp")).pixel(0, 0), makeRgb(255, 128, 0));
}

TEST(Cli, UsageErrorsExitTwoAndWriteNothing)
{
    test::TempFolder folder;
    // Usage errors: an unknown effect, an argument for a step that takes none, a wrong count or
    // kind of arguments, an unsupported output extension, a missing OUTPUT, a bad option value, an
    // unknown option and a zero size.
    const std::vector<std::vector<std::string>> cases = {
        {"black:8x8", folder.path("o.bmp"), "no-such-effect"},
        {"black:8x8", folder.path("o.bmp"), "negative=1"},
        {"black:8x8", folder.path("o.bmp"), "twist=1,2"},
        {"black:8x8", folder.path("o.bmp"), "tint"},
        {"black:8x8", folder.path("o.bmp"), "scroll=5"},
        {"black:8x8", folder.path("o.bmp"), "edge-merge=3"},
        {"black:8x8", folder.path("o.gif")},
        {"black:8x8"},
        {"--pen", "blue", "black:8x8", folder.path("o.bmp")},
        {"--frobnicate", "black:8x8", folder.path("o.bmp")},
        {"black:0x8", folder.path("o.bmp")},
        {"black:8x8", folder.path("o.bmp"), "exchange-color=abc"},
    };
    for (const auto& args : cases) {
        auto result = runCli(args);
        EXPECT_EQ(result.status, 2) << args.back() << ": " << result.err;
        // Every case names the same o.bmp, so a case that wrongly wrote it would also fail every
        // later check.
        EXPECT_FALSE(std::filesystem::exists(folder.path("o.bmp")));
    }
    // The last case is run again to check the whole message: step number, the step as written, the
    // reason, then the hint line.
    auto result = runCli({"black:8x8", folder.path("o.bmp"), "exchange-color=abc"});
    EXPECT_EQ(result.err, "chromaplex-cli: step 1 (exchange-color=abc): 'abc' is not a valid integer value\n"
                          "Try 'chromaplex-cli --help' for more information.\n");
}

TEST(Cli, FailuresExitOneAndLeaveAnExistingOutputAlone)
{
    test::TempFolder folder;
    std::string output = folder.path("keep.bmp");
    writePictureFile(output, samplePicture(), PictureFormat::Bmp);
    auto before = readWholeFile(output);
    auto result = runCli({folder.path("missing.bmp"), output, "negative"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("missing.bmp"), std::string::npos);
    result = runCli({folder.path("in.gif"), output});
    EXPECT_EQ(result.status, 1);
    // in.gif does not exist, yet the error is about its extension, so the extension is checked
    // before the file is opened.
    EXPECT_EQ(result.err, "chromaplex-cli: " + folder.path("in.gif") + ": Unknown picture file extension (.gif)\n");
    // Neither failure touched the existing output file.
    EXPECT_EQ(readWholeFile(output), before);
    result = runCli({"black:8x8", folder.path("no-folder/out.bmp")});
    EXPECT_EQ(result.status, 1);
    // One pixel wider than the JPEG limit named in the message; the encoder refuses it, and no
    // partial file is left behind.
    result = runCli({"black:65501x1", folder.path("wide.jpg")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "chromaplex-cli: " + folder.path("wide.jpg") +
                              ": JPEG error #41: JPEG allows at most 65500 pixels a side, the picture is 65501 x 1\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path("wide.jpg")));
}

TEST(Cli, ListShowsEveryEffectAndCommand)
{
    auto result = runCli({"--list"});
    ASSERT_EQ(result.status, 0);
    // ID, name and ARGs with their start values, then the group and the ARGs' ranges.
    for (const char* line : {"100 soften-more  [Filters]\n", "106 classic-emboss Lightness=250  [Filters] Lightness: 1 - 510\n",
                             "113 gaussian-blur Blurriness=2  [Filters] Blurriness: 1 - 5\n",
                             "200 sinewave-u-d Peaks-or-Wavelength=3|32,Height=50  [Distortions] Height: 1 - Height\n",
                             "202 sinewave-both PeaksUD=3,HeightUD=50,PeaksLR=2,HeightLR=64  [Distortions]\n",
                             "204 fisheye Magnification=0.75  [Distortions] Magnification: 0.01 - 5.00\n",
                             "214 marble Graininess=700,Scale=2,Turbulence=120  [Distortions]\n", "304 tint RRGGBB  [Color]\n",
                             "407 scroll AMOUNT=64,up|down|left|right  [Size/Aspect] AMOUNT: 1 - 100\n",
                             "506 plasma-cloud Graininess=700  [Draw]\n", "- edge-merge 16|8|4  [Image > Seamless]\n",
                             "- 4-way-flip  [Image > Seamless]\n", "- offset-half  [Image > Seamless]\n",
                             "- make-tileable BAND=32,PATCH=48  [Image > Seamless] BAND: 4 - 256, PATCH: 8 - 512\n"})
        EXPECT_NE(result.out.find(line), std::string::npos) << line;
    // Exactly the catalogue, in its order, then the Seamless commands: one line each,
    // starting with the ID (- for a command) and the name.
    std::vector<std::string> expected, listed;
    // Expected "ID name" pairs come from the catalogue, followed by the Seamless commands. They
    // are compared with the first two words of each listed line, so an extra, missing or reordered
    // line fails.
    for (const EffectInfo& effect : effectCatalogue())
        expected.push_back(std::to_string(effect.id) + " " + effect.cliName);
    for (const EffectInfo& command : seamlessCommands())
        expected.push_back(std::string("- ") + command.cliName);
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string id, name;
        // For a Seamless command the first word is "-", which matches the expected "- name".
        words >> id >> name;
        listed.push_back(id + " " + name);
    }
    EXPECT_EQ(listed, expected);
}

TEST(Cli, HelpPrintsUsage)
{
    auto result = runCli({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("chromaplex-cli [OPTIONS] INPUT OUTPUT [STEP ...]"), std::string::npos);
}
