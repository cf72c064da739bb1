/*
 * Checks --info, which prints a picture's size, bit depth and seam score on standard output, one
 * key per line, for a file given as a separate or joined option value, a generated picture, or
 * bytes read from standard input. The ramp helper gives a picture whose seam score is known in
 * advance, and an 8-bit palette file shows that the depth comes from the file. A second test
 * covers the misuse and failure messages and their exit statuses, and a third checks that --help
 * mentions the option.
 */
#include "cli_runner.h"
#include "codecs/picture_file.h"

#include "../support/bmp_builder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace cpx;
using test::runCli;

namespace {

// Channel values 8x from left to right: inside, steps of 8 across and none down; across the
// column seam 8 (w - 1), so it scores (8 (w - 1) - 8) / 8 = w - 2.
Bitmap horizontalRamp(int side)
{
    Bitmap picture(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            picture.setPixel(x, y, makeRgb(8 * x, 8 * x, 8 * x));
    return picture;
}

} // namespace

TEST(CliInfo, PrintsSizeDepthAndSeamScoreOneKeyALine)
{
    test::TempFolder folder;
    const std::string ramp = folder.path("ramp.bmp");
    writePictureFile(ramp, horizontalRamp(16), PictureFormat::Bmp);
    // An 8-bit file of two columns, black and white: the depth is the file's.
    const std::string indexed = folder.path("indexed.bmp");
    // The layout describes two pixels on one row, palette index 0 black and index 1 white, stored
    // one byte per pixel, so --info must report 2x1 and depth 8.
    cpx::testing::BmpLayout layout;
    layout.width = 2;
    layout.bitCount = 8;
    layout.palette = {{0, 0, 0}, {255, 255, 255}};
    layout.pixels = cpx::testing::packRows({{0, 1}}, 8);
    const std::vector<std::uint8_t> indexedBytes = cpx::testing::assembleBmp(layout);
    // The assembled bytes are written to disk unchanged, so the file read is exactly this 8-bit
    // layout.
    std::ofstream(indexed, std::ios::binary).write(reinterpret_cast<const char*>(indexedBytes.data()), static_cast<std::streamsize>(indexedBytes.size()));
    struct Case {
        std::vector<std::string> args;
        std::string out;
        // Only the "-" case feeds bytes on standard input; the others pass nothing.
        std::string input = {};
    };
    // The same 16x16 ramp as ramp.bmp, encoded in memory, so reading it from "-" must print the
    // same three lines.
    const std::vector<std::uint8_t> rampBytes = encodePicture(horizontalRamp(16), PictureFormat::Bmp);
    const Case cases[] = {
        {{"--info", ramp}, "size: 16x16\ndepth: 24\nseam-score: 14.0000\n"},
        {{"--info=" + ramp}, "size: 16x16\ndepth: 24\nseam-score: 14.0000\n"},
        {{"--info", "black:40x30"}, "size: 40x30\ndepth: 24\nseam-score: 0.0000\n"},
        // The seam between the two columns is the same step as the one inside.
        {{"--info", indexed}, "size: 2x1\ndepth: 8\nseam-score: 0.0000\n"},
        {{"--info", "-"}, "size: 16x16\ndepth: 24\nseam-score: 14.0000\n", std::string(rampBytes.begin(), rampBytes.end())},
    };
    for (const Case& c : cases) {
        const test::CliResult result = runCli(c.args, c.input);
        // Every case must succeed with nothing on standard error and exactly the expected lines on
        // standard output.
        EXPECT_EQ(result.status, 0) << c.args[0] << "\n" << result.err;
        EXPECT_EQ(result.out, c.out) << c.args.back();
        EXPECT_EQ(result.err, "");
    }
}

TEST(CliInfo, FailuresAndMisuse)
{
    test::TempFolder folder;
    const std::string tryHelp = "Try 'chromaplex-cli --help' for more information.\n";
    const std::string missing = folder.path("missing.bmp");
    // Anything after the single FILE is a usage error (status 2) that quotes the extra argument.
    const test::CliResult extra = runCli({"--info", "black:8x8", "out.bmp"});
    EXPECT_EQ(extra.status, 2);
    EXPECT_EQ(extra.err, "chromaplex-cli: --info takes one FILE and nothing else: 'out.bmp'\n" + tryHelp);
    const test::CliResult noFile = runCli({"--info"});
    EXPECT_EQ(noFile.status, 2);
    EXPECT_EQ(noFile.err, "chromaplex-cli: option '--info' needs a value\n" + tryHelp);
    // A missing file is a run failure (status 1), not a usage error; only the presence of the path
    // in the message is checked, and nothing may reach standard output.
    const test::CliResult absent = runCli({"--info", missing});
    EXPECT_EQ(absent.status, 1);
    EXPECT_NE(absent.err.find(missing), std::string::npos) << absent.err;
    EXPECT_EQ(absent.out, "");
}

TEST(CliInfo, HelpDescribesIt)
{
    // The help text must name the option with its argument and hold the percentile wording.
    const test::CliResult help = runCli({"--help"});
    EXPECT_NE(help.out.find("--info FILE"), std::string::npos);
    EXPECT_NE(help.out.find("5th to 95th percentile"), std::string::npos);
}
