/*
 * Checks recipes, text files holding one step per line and run with --recipe. A recipe must give
 * exactly what the same steps give as command-line arguments: file names in it are read beside the
 * recipe, comments, blank lines, indentation, CRLF endings and a leading byte-order mark are
 * ignored, and a NUL byte is refused. With --output-dir one recipe runs over many INPUTs. Errors
 * name the recipe file and line, and the commandLine output must run through a shell unchanged.
 * The helpers at the top build the fixed test pictures and the recipe that plainSteps mirrors.
 */
#include "cli_runner.h"
#include "codecs/picture_file.h"
#include "recipe/recipe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace cpx;
using namespace std::string_literals;
using test::runCli;

namespace {

// The seed offsets every channel, so pictures with different seeds differ and the same arguments
// always give the same pixels.
Bitmap pattern(int width, int height, int seed)
{
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, makeRgb(x * 9 + seed, y * 13 + seed, (x * y + seed) & 0xFF));
    return picture;
}

void writeText(const std::string& path, const std::string& text)
{
    // Binary mode writes the CRLF endings and NUL bytes of the test recipes exactly as given; the
    // std::string keeps bytes past a NUL.
    std::ofstream(path, std::ios::binary) << text;
}

const std::string tryHelp = "Try 'chromaplex-cli --help' for more information.\n";

// The steps of the recipe below, as plain STEP arguments with the pasted file's full path.
std::vector<std::string> plainSteps(const std::string& clip)
{
    // These steps must match recipeText step for step; only paste-selection differs, naming the
    // clip by full path where the recipe says clip.bmp.
    return {"seed=11",
            "plasma-cloud=4",
            "pen=FF2000",
            "pen-size=3",
            "pen-mode=xorpen",
            "free-hand=left,1,1,20,9,33,30",
            "pen-mode=normal",
            "fill-shape=off",
            "ellipse=left,4,4,30,20",
            "text=2,3,Liberation Sans,14,bold-italic,00FF80,A, #b",
            "text=1,18,MS Sans Serif,8,regular,FFFFFF,  Chromaplex",
            "paste-selection=" + clip + ",20,-2",
            "select=2,2,38,30,buffer",
            "twist=3",
            "gradient=Radial1,FF0000,0000FF,30",
            "merge-gradient=30",
            "paste-buffer",
            "scroll=7,left",
            "tint=80A0FF"};
}

// A hand-written recipe: comments, blank lines, indented steps, a FILE beside it.
std::string recipeText()
{
    // The lines test the parser: only lines whose first non-blank character is '#' are comments,
    // so " #b" inside the text step is text; CRLF and the spaces around the ellipse step are
    // dropped, yet the two spaces before Chromaplex stay.
    return "# a look\n"
           "\n"
           "seed=11\n"
           "plasma-cloud=4\n"
           "   # the pen\n"
           "pen=FF2000\n"
           "pen-size=3\n"
           "pen-mode=xorpen\n"
           "free-hand=left,1,1,20,9,33,30\n"
           "pen-mode=normal\r\n"
           "fill-shape=off\n"
           "  ellipse=left,4,4,30,20  \n"
           "text=2,3,Liberation Sans,14,bold-italic,00FF80,A, #b\n"
           "text=1,18,MS Sans Serif,8,regular,FFFFFF,  Chromaplex\n"
           "paste-selection=clip.bmp,20,-2\n"
           "select=2,2,38,30,buffer\n"
           "twist=3\n"
           "gradient=Radial1,FF0000,0000FF,30\n"
           "merge-gradient=30\n"
           "paste-buffer\n"
           "scroll=7,left\n"
           "tint=80A0FF\n";
}

} // namespace

// A recipe gives what its steps give as arguments, reading its files beside itself, from any
// working folder, without a display.
TEST(CliRecipe, ARecipeRunsAsItsStepsWould)
{
    test::TempFolder folder;
    std::filesystem::create_directories(folder.path("looks"));
    // The clip lives in looks/, beside the recipe, which names it only as clip.bmp.
    const std::string clip = folder.path("looks/clip.bmp");
    writePictureFile(clip, pattern(9, 7, 30), PictureFormat::Bmp);
    writeText(folder.path("looks/look.txt"), recipeText());
    writePictureFile(folder.path("in.png"), pattern(40, 32, 0), PictureFormat::Png);

    std::vector<std::string> plain{folder.path("in.png"), folder.path("plain.bmp")};
    for (const std::string& step : plainSteps(clip))
        plain.push_back(step);
    auto result = runCli(plain);
    ASSERT_EQ(result.status, 0) << result.err;

    // Run from the temporary folder with relative names and no display reachable; the recipe's
    // clip.bmp must be found next to looks/look.txt, and the text steps must draw without a
    // display.
    result = test::runCliBehind({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb"},
                                {"--recipe", "looks/look.txt", "in.png", "recipe.bmp"}, {}, folder.path(""));
    ASSERT_EQ(result.status, 0) << result.err;
    // A recipe run prints nothing on standard error, not even a warning.
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readWholeFile(folder.path("recipe.bmp")), readWholeFile(folder.path("plain.bmp")));

    // The text steps drew: without them the picture differs.
    std::vector<std::string> withoutText;
    // Drops every argument starting with "text=" and renames the output to no-text.bmp; the
    // remaining steps are unchanged.
    for (const std::string& arg : plain)
        if (arg.rfind("text=", 0) != 0)
            withoutText.push_back(arg == folder.path("plain.bmp") ? folder.path("no-text.bmp") : arg);
    ASSERT_EQ(runCli(withoutText).status, 0);
    EXPECT_NE(readPictureFile(folder.path("no-text.bmp")), readPictureFile(folder.path("plain.bmp")));
}

// Each INPUT gives DIR/NAME.EXT, exactly what a run on it alone writes.
TEST(CliRecipe, OutputFolderRunsTheRecipeOnEveryInput)
{
    test::TempFolder folder;
    // seed=5 comes first so the spray is the same in the batch run and in each single run compared
    // below.
    writeText(folder.path("look.txt"), "seed=5\nspray=4\nline=left,0,0,30,20\nmosaic=3\n");
    // The expected names keep everything before the last extension ("c.photo" gives c.photo.png),
    // and the generated INPUT black:21x13 becomes black-21x13.
    std::vector<std::string> inputs{folder.path("a.bmp"), folder.path("b.png"), folder.path("c.photo.bmp"), "black:21x13"};
    writePictureFile(inputs[0], pattern(30, 20, 1), PictureFormat::Bmp);
    writePictureFile(inputs[1], pattern(25, 31, 2), PictureFormat::Png);
    writePictureFile(inputs[2], pattern(17, 9, 3), PictureFormat::Bmp);

    std::vector<std::string> args{"--pen", "00FF00", "--recipe", folder.path("look.txt"), "--format=png", "--jobs", "2",
                                  "--output-dir", folder.path("out")};
    args.insert(args.end(), inputs.begin(), inputs.end());
    auto result = runCli(args);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> names{"a.png", "b.png", "c.photo.png", "black-21x13.png"};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string single = folder.path("single-" + names[i]);
        // The single run passes the same --pen and recipe but no --format; its .png name chooses
        // PNG to match --format=png.
        auto alone = runCli({"--pen", "00FF00", "--recipe", folder.path("look.txt"), inputs[i], single});
        ASSERT_EQ(alone.status, 0) << alone.err;
        EXPECT_EQ(readWholeFile(folder.path("out/" + names[i])), readWholeFile(single)) << names[i];
    }
    // Exactly four entries: one per INPUT and nothing else left behind in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path("out")), {}), 4);
}

// A failing INPUT is named and gives the worst status; the others are still written.
TEST(CliRecipe, OutputFolderNamesTheInputThatFailed)
{
    test::TempFolder folder;
    writeText(folder.path("look.txt"), "negative\n");
    writePictureFile(folder.path("good.bmp"), pattern(4, 4, 0), PictureFormat::Bmp);
    writeText(folder.path("bad.bmp"), "not a picture");
    // bad.bmp comes first, so the run must go on to good.bmp after the failure and still exit with
    // status 1.
    auto result = runCli({"--recipe", folder.path("look.txt"), "--output-dir", folder.path("out"), folder.path("bad.bmp"), folder.path("good.bmp")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind("chromaplex-cli: " + folder.path("bad.bmp") + ": ", 0), 0u) << result.err;
    EXPECT_TRUE(std::filesystem::exists(folder.path("out/good.bmp")));
    EXPECT_FALSE(std::filesystem::exists(folder.path("out/bad.bmp")));

    // Two inputs that would write one file: nothing runs.
    result = runCli({"--recipe", folder.path("look.txt"), "--output-dir", folder.path("two"), folder.path("good.bmp"), "good.png"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "chromaplex-cli: INPUTs " + folder.path("good.bmp") + " and good.png would both write " + folder.path("two/good.bmp") +
                              "\n" + tryHelp);
    EXPECT_FALSE(std::filesystem::exists(folder.path("two")));
}

TEST(CliRecipe, ErrorsNameTheRecipeLineAndWriteNothing)
{
    test::TempFolder folder;
    const std::string out = folder.path("out.bmp");
    struct Case {
        std::string recipe;
        int status;
        std::string err;
    };
    const std::string recipe = folder.path("r.txt");
    // Line numbers count comments and blank lines. Status 2 marks errors found while reading the
    // recipe; a missing paste file or font is found while running and gives 1 with no hint line.
    // missing.png is looked for beside the recipe.
    const Case cases[] = {
        {"negative\n# fine\ntwst=3\n", 2, "chromaplex-cli: " + recipe + ":3: unknown effect 'twst' (did you mean 'twist'?)\n" + tryHelp},
        {"line=left,1,2,3\n", 2, "chromaplex-cli: " + recipe + ":1: line=BUTTON,X1,Y1,X2,Y2: 4 ARGs given\n" + tryHelp},
        {"negative\ntwist=abc\n", 2, "chromaplex-cli: " + recipe + ":2: 'abc' is not a valid integer value\n" + tryHelp},
        {"paste=missing.png\n", 1, "chromaplex-cli: " + recipe + ":1: Cannot open file " + folder.path("missing.png") + ": No such file or directory\n"},
        {"negative\n\ntext=1,1,No Such Font,10,bold,FFFFFF,hello\n", 1,
         "chromaplex-cli: " + recipe + ":3: the font 'No Such Font' is not installed on this machine\n"},
        // A NUL would cut the name short: a.bmp would be read.
        {"negative\nbuffer=a.bmp\0zz.bmp\n"s, 2,
         "chromaplex-cli: " + recipe + ":2: the line holds a NUL byte; a recipe is plain text\n" + tryHelp},
        {"# \0\n"s, 2, "chromaplex-cli: " + recipe + ":1: the line holds a NUL byte; a recipe is plain text\n" + tryHelp},
    };
    // a.bmp exists so a name cut short at the NUL would be read and the run would succeed; the
    // expected refusal shows the whole line is checked.
    writePictureFile(folder.path("a.bmp"), pattern(3, 3, 0), PictureFormat::Bmp);
    for (const Case& c : cases) {
        writeText(recipe, c.recipe);
        auto result = runCli({"--recipe", recipe, "black:8x8", out});
        EXPECT_EQ(result.status, c.status) << c.recipe;
        EXPECT_EQ(result.err, c.err);
        // No failing case may leave the output file behind.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.recipe;
    }

    // A recipe that cannot be opened is a run failure (status 1), with no hint line.
    auto result = runCli({"--recipe", folder.path("none.txt"), "black:8x8", out});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "chromaplex-cli: Cannot open file " + folder.path("none.txt") + ": No such file or directory\n");
    // A step kind as a plain STEP argument is checked the same way.
    result = runCli({"black:8x8", out, "negative", "fill=left,1"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "chromaplex-cli: fill=BUTTON,X,Y: 2 ARGs given\n" + tryHelp);
    // STEP arguments cannot be given together with a recipe, and --output-dir without --recipe is
    // a usage error too.
    result = runCli({"--recipe", recipe, "black:8x8", out, "negative"});
    EXPECT_EQ(result.status, 2);
    result = runCli({"--output-dir", folder.path("d"), "black:8x8"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "chromaplex-cli: --output-dir runs a recipe: give --recipe FILE\n" + tryHelp);
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Editors on other systems start a UTF-8 file with a byte-order mark.
TEST(CliRecipe, AByteOrderMarkIsNoPartOfTheFirstStep)
{
    test::TempFolder folder;
    // The byte-order mark and the CRLF endings must both be dropped, so the result matches the
    // plain steps byte for byte.
    writeText(folder.path("marked.txt"), "\xEF\xBB\xBFnegative\r\nmosaic=2\r\n");
    auto result = runCli({"--recipe", folder.path("marked.txt"), "black:6x4", folder.path("marked.bmp")});
    ASSERT_EQ(result.status, 0) << result.err;
    result = runCli({"black:6x4", folder.path("plain.bmp"), "negative", "mosaic=2"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readWholeFile(folder.path("marked.bmp")), readWholeFile(folder.path("plain.bmp")));
}

// The command line a shell reads back word for word, whatever the names and texts hold.
TEST(CliRecipe, CommandLineComesThroughTheShellExactly)
{
    test::TempFolder folder;
    // The name holds quotes, $HOME, backticks, a newline, ';' and '&', each of which a shell would
    // act on unless quoted.
    const std::string input = folder.path("it's a \"$HOME\" `x`\nname;&.png");
    writePictureFile(input, pattern(30, 20, 5), PictureFormat::Png);
    const std::string clip = folder.path("-clip $1.bmp");
    writePictureFile(clip, pattern(6, 5, 9), PictureFormat::Bmp);
    Recipe recipe{input,
                  {"pen=FFFF00", "text=1,2,Liberation Sans,10,bold,FF00FF,don't $HOME \"q\" `id` \\ ; & *", "paste-selection=" + clip + ",3,4",
                   "line=left,0,19,29,0"},
                  {}};
    std::vector<std::string> args{input, "direct.bmp"};
    args.insert(args.end(), recipe.steps.begin(), recipe.steps.end());
    auto direct = runCli(args, {}, folder.path(""));
    ASSERT_EQ(direct.status, 0) << direct.err;

    const std::string cliFolder = std::filesystem::path(CHROMAPLEX_CLI).parent_path().string();
    // commandLine names the program bare, as the expected line below shows, so its build folder
    // goes first on PATH.
    const std::string path = cliFolder + ":" + std::getenv("PATH");
    auto viaShell = test::runCommand({"env", "PATH=" + path, "/bin/sh", "-c", commandLine(recipe, "out.bmp")}, {}, folder.path(""));
    // On failure the command line itself is printed, to show how it was quoted.
    ASSERT_EQ(viaShell.status, 0) << viaShell.err << commandLine(recipe, "out.bmp");
    EXPECT_EQ(readWholeFile(folder.path("out.bmp")), readWholeFile(folder.path("direct.bmp")));

    // An INPUT that starts with '-' is no option; the recipe's form runs the same.
    std::filesystem::copy_file(input, folder.path("-in.png"));
    // The recipe file is written from the steps alone; the dashed Recipe gives the INPUT, and
    // commandLine names the recipe file.
    writeText(folder.path("r.txt"), recipeText(Recipe{"", recipe.steps, {}}));
    Recipe dashed{"-in.png", recipe.steps, {}};
    // A name with a space is single-quoted, and "--" comes before the INPUT so -in.png is not read
    // as an option.
    EXPECT_EQ(commandLine(dashed, "o.bmp", "r t.txt"), "chromaplex-cli --recipe 'r t.txt' -- -in.png o.bmp");
    viaShell = test::runCommand({"env", "PATH=" + path, "/bin/sh", "-c", commandLine(dashed, "recipe.bmp", "r.txt")}, {}, folder.path(""));
    ASSERT_EQ(viaShell.status, 0) << viaShell.err;
    EXPECT_EQ(readWholeFile(folder.path("recipe.bmp")), readWholeFile(folder.path("direct.bmp")));
}

// tiled=on makes the strokes after it go round the picture's edges, as in the tiled view;
// tiled=off ends that.
TEST(CliRecipe, TiledStrokesGoRoundTheEdges)
{
    test::TempFolder folder;
    const std::string out = folder.path("out.bmp");
    // On a 10x8 picture the tiled line from x = -3 wraps -3, -2 and -1 to 7, 8 and 9; the untiled
    // one drops them. On both rows x = 4 stays black, so the end point is not drawn.
    auto result = runCli({"black:10x8", out, "pen=FFFFFF", "pen-size=1", "tiled=on", "line=left,-3,2,4,2", "tiled=off", "line=left,-3,5,4,5"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Bitmap drawn = readPictureFile(out);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(drawn.pixel(x, 2), x <= 3 || x >= 7 ? colors::white : colors::black) << x;
        EXPECT_EQ(drawn.pixel(x, 5), x <= 3 ? colors::white : colors::black) << x;
    }
    // Only on and off are accepted: status 2, and only the first line of the message is compared,
    // leaving out the hint line.
    result = runCli({"black:10x8", out, "tiled=maybe"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "chromaplex-cli: tiled=on|off: 'maybe' is not on or off");
}
