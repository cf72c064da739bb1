/*
 * Checks the pattern and seamless-tile steps through the command line. plasma-cloud must give
 * byte-identical files for the same --seed, and gradient-bars must take its colours from
 * --gradient. 4-way-flip and offset-half must give the sizes and pixel positions traced below.
 * Steps that fail while running exit with status 1, name the step by its position and text, and
 * leave no output file.
 */
#include "cli_runner.h"
#include "codecs/picture_file.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace cpx;
using test::runCli;

TEST(CliPatterns, PlasmaWithASeedGivesTheSameFileTwice)
{
    test::TempFolder folder;
    for (const char* name : {"a.bmp", "b.bmp"}) {
        // The same seed and the same arguments must give the same bytes in both files.
        auto result = runCli({"--seed", "31337", "black:64x48", folder.path(name), "plasma-cloud"});
        ASSERT_EQ(result.status, 0) << result.err;
    }
    EXPECT_EQ(readWholeFile(folder.path("a.bmp")), readWholeFile(folder.path("b.bmp")));
    // Both the seed and the step's argument change here, and the file must differ from a.bmp.
    auto result = runCli({"--seed", "31338", "black:64x48", folder.path("c.bmp"), "plasma-cloud=700"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(readWholeFile(folder.path("a.bmp")), readWholeFile(folder.path("c.bmp")));
}

TEST(CliPatterns, GradientBarsWithNoBarsFails)
{
    test::TempFolder folder;
    // Zero bars fail while the step runs: status 1, the step numbered from 1 with its text, and no
    // file written.
    auto result = runCli({"black:32x32", folder.path("o.bmp"), "gradient-bars=0"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "chromaplex-cli: step 1 (gradient-bars=0): Floating point division by zero\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path("o.bmp")));
}

TEST(CliPatterns, SeamlessCommandsAndMarbleErrors)
{
    test::TempFolder folder;
    // 4-way-flip doubles both sides, 30x20 to 60x40, and the mirrored copy puts the same pixel at
    // (59, 0) as at (0, 0).
    auto result = runCli({"black:30x20", folder.path("flip.bmp"), "buttonize=3", "4-way-flip", "edge-merge=4"});
    ASSERT_EQ(result.status, 0) << result.err;
    Bitmap picture = readPictureFile(folder.path("flip.bmp"));
    EXPECT_EQ(picture.width(), 60);
    EXPECT_EQ(picture.height(), 40);
    EXPECT_EQ(picture.pixel(59, 0), picture.pixel(0, 0));

    // Offset Half brings the corner of the flipped picture to the middle; twice, back again.
    result = runCli({folder.path("flip.bmp"), folder.path("half.bmp"), "offset-half"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Bitmap half = readPictureFile(folder.path("half.bmp"));
    // The shift is half of each side, (30, 20) and wrapping, so (59, 39) moves to ((59 + 30) mod
    // 60, (39 + 20) mod 40) = (29, 19).
    EXPECT_EQ(half.pixel(30, 20), picture.pixel(0, 0));
    EXPECT_EQ(half.pixel(29, 19), picture.pixel(59, 39));
    result = runCli({folder.path("half.bmp"), folder.path("back.bmp"), "offset-half"});
    ASSERT_EQ(result.status, 0) << result.err;
    // With even sides two half shifts add up to a full turn, so every pixel returns to where it
    // was.
    EXPECT_EQ(readPictureFile(folder.path("back.bmp")), picture);

    // marble fails while running with these arguments: status 1, the step named, and no file.
    result = runCli({"black:30x20", folder.path("m.bmp"), "marble=700,2,0"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "chromaplex-cli: step 1 (marble=700,2,0): Invalid floating point operation\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path("m.bmp")));
}

TEST(CliPatterns, GradientBarsTakeTheGradientOptionsColours)
{
    test::TempFolder folder;
    // Without --gradient the bars use default colours; the test checks the left edge and column 20
    // of the 40.
    auto result = runCli({"black:40x4", folder.path("default.bmp"), "gradient-bars=1"});
    ASSERT_EQ(result.status, 0) << result.err;
    Bitmap picture = readPictureFile(folder.path("default.bmp"));
    EXPECT_EQ(picture.pixel(0, 0), makeRgb(0x80, 0x00, 0x80));
    EXPECT_EQ(picture.pixel(20, 3), makeRgb(0x00, 0xFF, 0xFF));

    // With --gradient the same two points take the option's end colours, pure red and pure blue.
    result = runCli({"--gradient", "Horizontal,FF0000,0000FF", "black:40x4", folder.path("red.bmp"), "gradient-bars=1"});
    ASSERT_EQ(result.status, 0) << result.err;
    picture = readPictureFile(folder.path("red.bmp"));
    EXPECT_EQ(picture.pixel(0, 0), makeRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(20, 3), makeRgb(0, 0, 255));

    // An unknown gradient kind is refused as a usage error, with status 2, before any file is
    // written.
    result = runCli({"--gradient", "Sideways", "black:40x4", folder.path("bad.bmp"), "gradient-bars=1"});
    EXPECT_EQ(result.status, 2);
    EXPECT_FALSE(std::filesystem::exists(folder.path("bad.bmp")));
}
