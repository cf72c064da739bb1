/*
 * Tests of the steps that take a second picture. merge-buffer blends the picture given with
 * --buffer into the current one, and map-texture takes the --texture picture, or else the buffer.
 * Each test writes small fixed pictures, runs the program and compares pixels with values worked
 * out by hand.
 */
#include "cli_runner.h"
#include "codecs/picture_file.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace cpx;
using test::runCli;

namespace {

Bitmap filled(int width, int height, Rgb color)
{
    Bitmap picture(width, height);
    picture.fill(color);
    return picture;
}

Rgb grey(int value)
{
    return makeRgb(value, value, value);
}

// Every pixel differs in some channel. For 2 x 2 the pixels are (10,20,200) and (50,20,170) in row
// 0, and (10,70,200) and (50,70,170) in row 1.
Bitmap pattern(int width, int height)
{
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, makeRgb(x * 40 + 10, y * 50 + 20, 200 - x * 30));
    return picture;
}

} // namespace

TEST(CliCompose, MergeBufferStretchesTheBufferOverThePicture)
{
    test::TempFolder folder;
    std::string buffer = folder.path("buffer.bmp");
    writePictureFile(buffer, pattern(2, 2), PictureFormat::Bmp);
    // At 100 % the 2 x 2 buffer is stretched over 4 x 4, so each buffer pixel covers a 2 x 2
    // block; for example, (3, 1) takes buffer pixel (1, 0).
    auto result = runCli({"--buffer", buffer, "black:4x4", folder.path("out.bmp"), "merge-buffer=100"});
    ASSERT_EQ(result.status, 0) << result.err;
    Bitmap out = readPictureFile(folder.path("out.bmp"));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(out.pixel(x, y), pattern(2, 2).pixel(x / 2, y / 2)) << x << "," << y;

    // The start value is 50 %: halves round to even.
    writePictureFile(buffer, filled(1, 1, makeRgb(3, 5, 200)), PictureFormat::Bmp);
    result = runCli({"--buffer", buffer, "black:1x1", folder.path("half.bmp"), "merge-buffer"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Half of (3, 5, 200) over black gives 1.5, 2.5 and 100. Both halves round to the even 2,
    // which gives (2, 2, 100).
    EXPECT_EQ(readPictureFile(folder.path("half.bmp")).pixel(0, 0), makeRgb(2, 2, 100));
}

TEST(CliCompose, MergeBufferWithoutABufferLeavesThePictureAndSaysSo)
{
    test::TempFolder folder;
    // With no buffer, the merge leaves the negative's white picture as it is: exit 0, with only a
    // note on standard error.
    auto result = runCli({"black:3x2", folder.path("out.bmp"), "negative", "merge-buffer=100"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readPictureFile(folder.path("out.bmp")), filled(3, 2, colors::white));
    EXPECT_NE(result.err.find("merge-buffer without --buffer"), std::string::npos) << result.err;
}

TEST(CliCompose, MapTextureTakesTheTextureFileOrTheBuffer)
{
    test::TempFolder folder;
    std::string picture = folder.path("picture.bmp");
    writePictureFile(picture, filled(2, 2, grey(101)), PictureFormat::Bmp);
    std::string white = folder.path("white.bmp");
    writePictureFile(white, filled(2, 2, colors::white), PictureFormat::Bmp);
    std::string black = folder.path("black.bmp");
    writePictureFile(black, filled(2, 2, colors::black), PictureFormat::Bmp);

    struct Case {
        std::vector<std::string> options;
        Rgb expected;
    };
    const Case cases[] = {
        {{"--texture", white}, colors::white},                 // 101 x sin 1 x 3 = 255
        {{"--buffer", white}, colors::white},                  // the Buffer, taken at its first use
        {{"--buffer", black, "--texture", white}, colors::white}, // the texture chosen in the dialog wins
        {{"--buffer", white, "--texture", black}, colors::black},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        std::string out = folder.path("out" + std::to_string(index++) + ".bmp");
        // Every case maps the same grey-101 picture with map-texture=30; only the source of the
        // texture differs.
        args.insert(args.end(), {picture, out, "map-texture=30"});
        auto result = runCli(args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(readPictureFile(out), filled(2, 2, c.expected)) << args[0] << " " << args[1];
    }
}

TEST(CliCompose, MapTextureWithoutATextureFailsClearly)
{
    test::TempFolder folder;
    // With neither --texture nor --buffer the step fails with exit 1 before anything is written.
    auto result = runCli({"black:4x4", folder.path("out.bmp"), "map-texture"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("map-texture needs a texture"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path("out.bmp")));

    // A texture file that does not exist also fails without writing the output.
    result = runCli({"--texture", folder.path("missing.bmp"), "black:4x4", folder.path("out.bmp"), "map-texture"});
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(std::filesystem::exists(folder.path("out.bmp")));
}

TEST(CliCompose, MapTextureResizesATextureOfAnotherSize)
{
    test::TempFolder folder;
    std::string texture = folder.path("texture.bmp");
    writePictureFile(texture, filled(3, 2, colors::white), PictureFormat::Bmp);
    // The 3 x 2 texture meets an 8 x 6 picture, so it must be resized. The negative first turns
    // the black start picture white.
    auto result = runCli({"--texture", texture, "black:8x6", folder.path("out.bmp"), "negative", "map-texture=10"});
    ASSERT_EQ(result.status, 0) << result.err;
    // White resized is white everywhere: 255 x sin 1 = 214.6.
    EXPECT_EQ(readPictureFile(folder.path("out.bmp")), filled(8, 6, grey(215)));
}
