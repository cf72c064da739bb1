/*
 * Checks how the command line chooses the format it writes: from OUTPUT's extension in any letter
 * case, from --format when the two agree, or from --format alone for standard output, and that
 * names choosing no format are usage errors. The second test covers --output-dir, where each
 * output is named after its INPUT with the extension of the chosen format. Each case runs the
 * program, then compares its exit status, its standard error word for word and the format found in
 * the written bytes.
 */
#include "cli_runner.h"
#include "codecs/picture_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace cpx;
using test::runCli;

namespace {

// Every usage error below ends with this hint line and exits with status 2.
const std::string tryHelp = "Try 'chromaplex-cli --help' for more information.\n";

} // namespace

// OUTPUT's extension in any case chooses the format; a name that is only an extension names no
// file and is refused, though an INPUT of that name is read by its extension.
TEST(CliFormats, OutputNamesChooseTheFormat)
{
    test::TempFolder folder;
    // A case with an empty `written` expects a usage error; otherwise the file it names must hold
    // `format`.
    struct Case {
        std::vector<std::string> args;
        std::string written; // in the folder; empty for a usage error
        std::optional<PictureFormat> format;
        std::string error;
    };
    // Extensions match in any case ("OUT.PNG", "o.Jpeg", "o.bMp"), and both .jpg and .jpeg give
    // JPEG, yet --format takes only the lowercase names bmp, jpeg and png, so 'jpg' and 'PNG' are
    // refused there.
    const std::vector<Case> cases = {
        {{"black:3x2", "OUT.PNG"}, "OUT.PNG", PictureFormat::Png, ""},
        {{"black:3x2", "o.Jpeg"}, "o.Jpeg", PictureFormat::Jpeg, ""},
        {{"black:3x2", "o.jpg"}, "o.jpg", PictureFormat::Jpeg, ""},
        {{"--format=bmp", "black:3x2", "o.bMp"}, "o.bMp", PictureFormat::Bmp, ""},
        {{"black:3x2", "sub/.png"}, "sub/.png", PictureFormat::Png, ""},
        {{"black:3x2", ".png"}, "", std::nullopt, "chromaplex-cli: OUTPUT must end in .bmp, .jpg, .jpeg or .png: .png\n" + tryHelp},
        {{"black:3x2", ".JPEG"}, "", std::nullopt, "chromaplex-cli: OUTPUT must end in .bmp, .jpg, .jpeg or .png: .JPEG\n" + tryHelp},
        {{"black:3x2", "o.gif"}, "", std::nullopt, "chromaplex-cli: OUTPUT must end in .bmp, .jpg, .jpeg or .png: o.gif\n" + tryHelp},
        {{"black:3x2", "-"}, "", std::nullopt, "chromaplex-cli: OUTPUT - (standard output) needs --format bmp|jpeg|png\n" + tryHelp},
        {{"--format", "png", "black:3x2", "o.jpg"}, "", std::nullopt, "chromaplex-cli: --format png does not match the OUTPUT name o.jpg\n" + tryHelp},
        {{"--format", "jpg", "black:3x2", "o.jpg"}, "", std::nullopt, "chromaplex-cli: --format takes bmp, jpeg or png, not 'jpg'\n" + tryHelp},
        {{"--format", "PNG", "black:3x2", "o.png"}, "", std::nullopt, "chromaplex-cli: --format takes bmp, jpeg or png, not 'PNG'\n" + tryHelp},
    };
    // The case writing sub/.png needs this folder to exist before the loop runs.
    std::filesystem::create_directories(folder.path("sub"));
    for (const Case& c : cases) {
        // The working folder is the temporary one, so relative OUTPUT names such as OUT.PNG land
        // in it.
        const auto result = runCli(c.args, {}, folder.path(""));
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(result.err, c.error);
        // No case here expects status 1: each is either a usage error (2) or a write (0).
        EXPECT_EQ(result.status, c.written.empty() ? 2 : 0);
        if (!c.written.empty()) {
            // The format is read from the file's bytes, not its name, so this shows the contents
            // agree with the extension.
            EXPECT_EQ(pictureFormatOf(readWholeFile(folder.path(c.written))), c.format);
        }
    }
    // The picture written as ".png" in a folder is read back as an INPUT named ".png".
    const auto result = runCli({".png", "back.bmp"}, {}, folder.path("sub"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readPictureFile(folder.path("sub/back.bmp")).width(), 3);
}

// --output-dir names each output after its INPUT with the written extension of the format.
TEST(CliFormats, BatchOutputsTakeTheFormatsExtension)
{
    test::TempFolder folder;
    const std::string recipe = folder.path("look.txt");
    runCli({"black:2x2", folder.path("in.PNG")});
    std::FILE* file = std::fopen(recipe.c_str(), "w");
    std::fputs("negative\n", file);
    std::fclose(file);
    for (const auto& [format, name] : {std::pair{"", "in.bmp"}, std::pair{"bmp", "in.bmp"}, std::pair{"jpeg", "in.jpg"}, std::pair{"png", "in.png"}}) {
        // Each format writes to a folder of its own, so a file left by one run cannot satisfy the
        // next run's checks.
        const std::string out = folder.path(std::string("out-") + (*format ? format : "default"));
        std::vector<std::string> args = {"--recipe", recipe, "--output-dir", out, folder.path("in.PNG"), "black:1x1"};
        if (*format)
            args.insert(args.begin(), std::string("--format=") + format);
        const auto result = runCli(args);
        EXPECT_EQ(result.status, 0) << result.err;
        // The INPUT in.PNG gives a lowercase extension, and with jpeg it is .jpg, never .jpeg; the
        // generated INPUT black:1x1 must get the same extension, under the name black-1x1.
        const std::string extension = std::filesystem::path(name).extension().string();
        EXPECT_TRUE(std::filesystem::exists(out + "/" + name)) << format;
        EXPECT_TRUE(std::filesystem::exists(out + "/black-1x1" + extension)) << format;
    }
}
