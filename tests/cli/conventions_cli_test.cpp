/*
 * Tests of the program's command-line conventions. Errors are one line with exit 2 for usage and
 * exit 1 for failures, and help, version and list answer on standard output. The tests also cover
 * --opt=value, names after --, "-" for standard input and output, and JPEG quality. The
 * standard-input tests also check, through a shared file offset, that the program reads no more
 * than the picture needs.
 */
#include "cli_runner.h"
#include "codecs/bmp.h"
#include "codecs/jpeg.h"
#include "codecs/limits.h"
#include "codecs/png.h"
#include "codecs/picture_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace cpx;
using test::runCli;

namespace {

// Usage errors end with this hint line; failures end without it.
const std::string tryHelp = "Try 'chromaplex-cli --help' for more information.\n";

Bitmap filled(int width, int height, Rgb color)
{
    Bitmap picture(width, height);
    picture.fill(color);
    return picture;
}

// Turns encoded bytes into a string, so they can be passed as standard input or compared with
// captured output.
std::string text(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(CliConventions, ErrorsAreOneLineNamingWhatFailed)
{
    test::TempFolder folder;
    const std::string out = folder.path("out.bmp");
    const std::string missing = folder.path("missing.bmp");
    const std::string damaged = folder.path("damaged.bmp");
    // The text starts like a BMP but does not decode as one.
    std::ofstream(damaged, std::ios::binary) << "BM not really";

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
        // Standard input for the run; empty unless a case gives it.
        std::string input = {};
    };
    const Case cases[] = {
        // Usage: one line, then where to look.
        {{"black:8x8", out, "twst"}, 2, "chromaplex-cli: unknown effect 'twst' (did you mean 'twist'?)\n" + tryHelp},
        {{"black:8x8", out, "negatvie"}, 2, "chromaplex-cli: unknown effect 'negatvie' (did you mean 'negative'?)\n" + tryHelp},
        {{"black:8x8", out, "EDGE-MERG=8"}, 2, "chromaplex-cli: unknown effect 'edge-merg' (did you mean 'edge-merge'?)\n" + tryHelp},
        // The start of a name or of a word in it; all the names it starts.
        {{"black:8x8", out, "plasma=3"}, 2, "chromaplex-cli: unknown effect 'plasma' (did you mean 'plasma-cloud'?)\n" + tryHelp},
        {{"black:8x8", out, "gray"}, 2, "chromaplex-cli: unknown effect 'gray' (did you mean 'gray-scale'?)\n" + tryHelp},
        {{"black:8x8", out, "gaussian"}, 2,
         "chromaplex-cli: unknown effect 'gaussian' (did you mean 'gaussian-soft' or 'gaussian-blur'?)\n" + tryHelp},
        {{"black:8x8", out, "rotate"}, 2,
         "chromaplex-cli: unknown effect 'rotate' (did you mean 'rotate-90-clockwise', 'rotate-angle' or 'rotate-seamless'?)\n" + tryHelp},
        {{"black:8x8", out, "mirror"}, 2, "chromaplex-cli: unknown effect 'mirror' (did you mean 'mirror-l-r' or 'mirror-u-d'?)\n" + tryHelp},
        {{"black:8x8", out, "sinewave"}, 2,
         "chromaplex-cli: unknown effect 'sinewave' (did you mean 'sinewave-u-d', 'sinewave-l-r' or 'sinewave-both'?)\n" + tryHelp},
        {{"black:8x8", out, "emboss"}, 2,
         "chromaplex-cli: unknown effect 'emboss' (did you mean 'edge-emboss-more', 'edge-emboss-less' or 'classic-emboss'?)\n" + tryHelp},
        {{"black:8x8", out, "noise"}, 2, "chromaplex-cli: unknown effect 'noise' (did you mean 'color-noise'?)\n" + tryHelp},
        {{"--rec", "r.txt", "black:8x8", out}, 2, "chromaplex-cli: unknown option '--rec' (did you mean '--recipe'?)\n" + tryHelp},
        {{"black:8x8", out, "no-such-effect"}, 2, "chromaplex-cli: unknown effect 'no-such-effect'\n" + tryHelp},
        {{"black:8x8", out, "999"}, 2, "chromaplex-cli: unknown effect '999'\n" + tryHelp},
        {{"--sed", "4", "black:8x8", out}, 2, "chromaplex-cli: unknown option '--sed' (did you mean '--seed'?)\n" + tryHelp},
        {{"--frobnicate", "black:8x8", out}, 2, "chromaplex-cli: unknown option '--frobnicate'\n" + tryHelp},
        {{"-x", "black:8x8", out}, 2, "chromaplex-cli: unknown option '-x'\n" + tryHelp},
        {{"black:8x8", out, "--seed"}, 2, "chromaplex-cli: option '--seed' needs a value\n" + tryHelp},
        {{"--list=all"}, 2, "chromaplex-cli: option '--list' takes no value\n" + tryHelp},
        {{"--quality", "0", "black:8x8", out}, 2, "chromaplex-cli: --quality needs a whole number from 1 to 100, not '0'\n" + tryHelp},
        {{"--quality=101", "black:8x8", out}, 2, "chromaplex-cli: --quality needs a whole number from 1 to 100, not '101'\n" + tryHelp},
        {{"--format=gif", "black:8x8", "-"}, 2, "chromaplex-cli: --format takes bmp, jpeg or png, not 'gif'\n" + tryHelp},
        {{"black:8x8", "-"}, 2, "chromaplex-cli: OUTPUT - (standard output) needs --format bmp|jpeg|png\n" + tryHelp},
        {{"--format", "jpeg", "black:8x8", out}, 2, "chromaplex-cli: --format jpeg does not match the OUTPUT name " + out + "\n" + tryHelp},
        {{"--buffer", "-", "black:8x8", out}, 2, "chromaplex-cli: only INPUT can be - (standard input), not --buffer\n" + tryHelp},
        {{"black:8x8"}, 2, "chromaplex-cli: INPUT and OUTPUT are required\n" + tryHelp},
        {{"black:8x8", out, "exchange-color=abc"}, 2,
         "chromaplex-cli: step 1 (exchange-color=abc): 'abc' is not a valid integer value\n" + tryHelp},
        {{"black:8x8", out, "tint"}, 2, "chromaplex-cli: tint needs one ARG: a colour RRGGBB\n" + tryHelp},
        {{"black:8x8", out, "tint=blue"}, 2, "chromaplex-cli: tint needs one ARG: a colour RRGGBB\n" + tryHelp},
        {{"black:8x8", out, "edge-merge=3"}, 2, "chromaplex-cli: edge-merge needs one ARG: 16, 8 or 4\n" + tryHelp},
        {{"black:8x8", out, "scroll=5"}, 2, "chromaplex-cli: scroll needs two ARGs: AMOUNT,up|down|left|right\n" + tryHelp},
        {{"black:8x8", out, "scroll=5,upward"}, 2, "chromaplex-cli: scroll needs two ARGs: AMOUNT,up|down|left|right\n" + tryHelp},
        // Failures: the program, then the step or the file, then the editor's own message.
        {{"black:8x8", out, "twist=0"}, 1, "chromaplex-cli: step 1 (twist=0): Floating point division by zero\n"},
        {{"black:8x8", out, "negative", "twist=0"}, 1, "chromaplex-cli: step 2 (twist=0): Floating point division by zero\n"},
        {{"black:8x4", out, "rotate-seamless"}, 1, "chromaplex-cli: step 1 (rotate-seamless): Image must be square.  ReSize and try again.\n"},
        {{missing, out}, 1, "chromaplex-cli: Cannot open file " + missing + ": No such file or directory\n"},
        {{damaged, out}, 1, "chromaplex-cli: " + damaged + ": Bitmap image is not valid\n"},
        {{"--texture", damaged, "black:8x8", out, "map-texture"}, 1, "chromaplex-cli: " + damaged + ": Bitmap image is not valid\n"},
        {{"-", out}, 1, "chromaplex-cli: standard input: Not a BMP, JPEG or PNG picture\n", "GIF89a"},
        {{"-", out}, 1, "chromaplex-cli: standard input: Bitmap image is not valid\n", "BM not really"},
        {{"--format", "bmp", "black:8x8", "-", "gradient-bars=0"}, 1,
         "chromaplex-cli: step 1 (gradient-bars=0): Floating point division by zero\n"},
    };
    for (const Case& c : cases) {
        // Besides its own status and message, every case must leave standard output empty.
        auto result = runCli(c.args, c.input);
        EXPECT_EQ(result.status, c.status) << c.err;
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "") << c.err;
        // out.bmp is shared by all the cases, so a case that wrongly wrote it would also fail
        // every later one.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.err;
    }
}

TEST(CliConventions, HelpVersionAndListAnswerOnStandardOutput)
{
    // --help answers even after a positional argument: exit 0 and nothing on standard error.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"-h"}, {"black:8x8", "--help"}}) {
        auto result = runCli(args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        // rfind with position 0 equals 0 only when the output starts with the usage line.
        EXPECT_EQ(result.out.rfind("usage: chromaplex-cli [OPTIONS] INPUT OUTPUT [STEP ...]\n", 0), 0u);
    }
    auto result = runCli({"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "chromaplex-cli " CHROMAPLEX_VERSION "\n");
    // After -- nothing is an option.
    result = runCli({"--", "--version", "out.bmp"});
    EXPECT_EQ(result.status, 1);
    // Here --version is taken as the INPUT path, and its missing extension is what fails.
    EXPECT_EQ(result.err.rfind("chromaplex-cli: --version: Unknown picture file extension (.)", 0), 0u) << result.err;
}

// Whatever goes to standard output fails the run when it cannot be written, as a file would.
TEST(CliConventions, AStandardOutputThatCannotBeWrittenFailsTheRun)
{
    const std::vector<std::vector<std::string>> runs = {
        {"--help"}, {"--version"}, {"--list"}, {"--info", "black:8x8"}, {"--format", "png", "black:8x8", "-"},
    };
    for (const std::vector<std::string>& args : runs) {
        // The shell sends the program's standard output to /dev/full, where every write fails with
        // "No space left on device". exec replaces the shell, so the exit status is the program's
        // own; $0 is the program and "$@" its arguments.
        std::vector<std::string> command{"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full", CHROMAPLEX_CLI};
        command.insert(command.end(), args.begin(), args.end());
        const auto result = test::runCommand(command);
        EXPECT_EQ(result.status, 1) << args[0];
        EXPECT_EQ(result.err, "chromaplex-cli: Cannot write file standard output: No space left on device\n") << args[0];
    }
}

TEST(CliConventions, OptionValuesAfterAnEqualsSignAndNamesAfterTheEndOfOptions)
{
    test::TempFolder folder;
    // Both runs use the folder as their working directory, so the relative output names land
    // there. The second spells the same options with equals signs and puts its names after --, so
    // "-dash.bmp" is a file name, not an option. The same seed should give identical bytes.
    auto spaced = runCli({"--seed", "5", "--pen", "FF0000", "black:16x8", "a.bmp", "plasma-cloud", "color-noise"}, {}, folder.path(""));
    ASSERT_EQ(spaced.status, 0) << spaced.err;
    auto joined = runCli({"--seed=5", "--pen=FF0000", "--", "black:16x8", "-dash.bmp", "plasma-cloud", "color-noise"}, {}, folder.path(""));
    ASSERT_EQ(joined.status, 0) << joined.err;
    EXPECT_EQ(readWholeFile(folder.path("-dash.bmp")), readWholeFile(folder.path("a.bmp")));
}

TEST(CliConventions, StandardInputIsRecognisedByItsContent)
{
    Bitmap picture(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y, makeRgb(x * 50, y * 100, 77));
    test::TempFolder folder;
    // "-" has no extension, so the BMP bytes on standard input must be recognised by their
    // content. mirror-l-r maps column x to 4 - x.
    auto result = runCli({"-", folder.path("from-bmp.bmp"), "mirror-l-r"}, text(encodeBmp(picture)));
    ASSERT_EQ(result.status, 0) << result.err;
    Bitmap mirrored = readPictureFile(folder.path("from-bmp.bmp"));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(mirrored.pixel(x, y), picture.pixel(4 - x, y));

    const std::vector<std::uint8_t> jpeg = encodeJpeg(picture);
    result = runCli({"-", folder.path("from-jpeg.bmp")}, text(jpeg));
    ASSERT_EQ(result.status, 0) << result.err;
    // JPEG is lossy, so the result is compared with an in-process decode of the same bytes rather
    // than with the original picture.
    EXPECT_TRUE(readPictureFile(folder.path("from-jpeg.bmp")) == decodeJpeg(jpeg));
}

// Standard input is read no further than its first bytes when they start no picture, and no
// further than the picture its headers claim can need when it goes on for ever (a file of
// zeros 4 GiB long stands for /dev/zero: it ends, and shows by its offset how much was read).
TEST(CliConventions, StandardInputIsReadOnlyAsFarAsThePictureNeeds)
{
    test::TempFolder folder;
    const std::string out = folder.path("out.bmp");
    const Bitmap picture = filled(4, 3, makeRgb(10, 200, 30));
    const std::vector<std::uint8_t> bmp = encodeBmp(picture);
    std::vector<std::uint8_t> tooLarge = bmp; // 65535 x 65535, past the pixel limit
    for (std::size_t at : {18, 19, 22, 23})
        tooLarge[at] = 0xFF;
    // The most a valid 4 x 3 picture may cost to read: pictureFileRoom plus 8 * 4 * 3 = 96 bytes.
    const std::uint64_t mostForAPicture = pictureFileRoom + 8 * 4 * 3;
    struct Case {
        std::vector<std::uint8_t> start;
        std::vector<std::string> args;
        int status;
        std::string err;
        std::uint64_t mostRead;
    };
    const Case cases[] = {
        {{}, {"-", out}, 1, "chromaplex-cli: standard input: Not a BMP, JPEG or PNG picture\n", 8},
        {{}, {"--info", "-"}, 1, "chromaplex-cli: standard input: Not a BMP, JPEG or PNG picture\n", 8},
        {tooLarge, {"-", out}, 1, "chromaplex-cli: standard input: Bitmap image is not valid\n", bmpHeadBytes},
        {bmp, {"-", out}, 0, "", mostForAPicture},
        {encodePng(picture), {"--info", "-"}, 0, "", mostForAPicture},
        {encodeJpeg(picture), {"-", out}, 0, "", mostForAPicture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + std::to_string(c.start.size()));
        const std::string endless = folder.path("endless");
        // The start bytes are written first; resize_file then extends the file with zeros to 4 <<
        // 30 bytes, that is 4 GiB.
        writeFileAtomically(endless, c.start);
        std::filesystem::resize_file(endless, std::uint64_t{4} << 30);
        const int input = ::open(endless.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(input, 0);
        const auto result = test::runCliReading(input, c.args);
        // The child shared this descriptor's offset, so its position now is how far the program
        // read.
        const off_t read = ::lseek(input, 0, SEEK_CUR);
        ::close(input);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
        EXPECT_LE(static_cast<std::uint64_t>(read), c.mostRead);
        // At least the start bytes must have been read, which catches a reader that gives up on a
        // valid picture early.
        EXPECT_GE(static_cast<std::uint64_t>(read), c.start.size());
    }
    // The JPEG case ran last and wrote out.bmp, which matches an in-process decode of the same
    // encoding.
    EXPECT_EQ(readPictureFile(out), decodeJpeg(encodeJpeg(picture)));
}

TEST(CliConventions, StandardOutputAndJpegQuality)
{
    const Bitmap white = filled(8, 6, colors::white);
    struct Case {
        std::vector<std::string> args;
        std::vector<std::uint8_t> expected;
    };
    // Each output sent to standard output must equal the in-process encoder's bytes. JPEG quality
    // is 90 unless --quality gives another value.
    const Case cases[] = {
        {{"--format", "bmp", "black:8x6", "-", "negative"}, encodeBmp(white)},
        {{"--format=jpeg", "black:8x6", "-", "negative"}, encodeJpeg(white, 90)},
        {{"--format=jpeg", "--quality=35", "black:8x6", "-", "negative"}, encodeJpeg(white, 35)},
        {{"--format=png", "black:8x6", "-", "negative"}, encodePng(white)},
    };
    for (const Case& c : cases) {
        auto result = runCli(c.args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, text(c.expected)) << c.args[1];
    }
    test::TempFolder folder;
    // Quality applies to file outputs too. An empty quality string adds no option, and the
    // upper-case ".JPEG" is still written as JPEG.
    for (const auto& [quality, name] : {std::pair{"", "q90.jpg"}, std::pair{"12", "q12.JPEG"}}) {
        std::vector<std::string> args{"black:8x6", folder.path(name), "negative"};
        if (*quality)
            args.insert(args.begin(), {"--quality", quality});
        auto result = runCli(args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(readWholeFile(folder.path(name)), encodeJpeg(white, *quality ? 12 : 90)) << name;
    }
    // A JPEG through standard output reads back in through standard input.
    auto piped = runCli({"-", "--format", "bmp", "-"}, runCli({"--format", "jpeg", "black:8x6", "-", "negative"}).out);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, text(encodeBmp(decodeJpeg(encodeJpeg(white)))));
    // And a PNG, exactly.
    piped = runCli({"-", "--format", "bmp", "-"}, runCli({"--format", "png", "black:8x6", "-", "negative"}).out);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, text(encodeBmp(white)));
}

TEST(CliConventions, WarningsNameTheStepAndTheRunGoesOn)
{
    test::TempFolder folder;
    // The warning names step 2, yet the run still exits 0 and writes its output.
    auto result = runCli({"black:10x10", folder.path("o.bmp"), "negative", "circular"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err.rfind("chromaplex-cli: warning: step 2 (circular): ", 0), 0u) << result.err;
    EXPECT_TRUE(std::filesystem::exists(folder.path("o.bmp")));
}
