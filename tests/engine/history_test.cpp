/*
 * Tests the editor's history of actions. Each action should add one entry with a readable line and
 * the recipe steps that repeat it. Stepping back and forth should restore the exact pictures, pen
 * and gradient, and Undo should name what it took back. A byte budget drops the oldest pictures
 * first. `Session` gives each table case its own editor, and the `HistoryTest` fixture does the
 * same for single tests; both keep history before opening a file, so the first entries are the
 * start and the Open. `replayed` writes the current recipe to disk, reads it back and runs it in a
 * fresh editor, so a test can compare a replay with what the editor shows.
 */
#include "catalogue/catalogue.h"
#include "catalogue/texture_dialog.h"
#include "editor/buffer_commands.h"
#include "editor/paste_commands.h"
#include "editor/tools.h"
#include "editor_fixture.h"
#include "effects/color.h"
#include "recipe/history.h"
#include "recipe/recipe_export.h"
#include "recipe/recipe_runner.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace cpx;
using test::pattern;

namespace {

void runMenu(Editor& editor, const char* name)
{
    // The name must be one `findEffectByName` knows, since its result is used without a check.
    editor.runFromMenu(findEffectByName(name)->id);
}

// A press at the first point, moves through the others, the release at the last.
void drag(Editor& editor, DrawTool tool, std::initializer_list<Point> points, MouseButton button = MouseButton::Left)
{
    // Select the tool before pressing, so the press goes to that tool.
    tools::selectTool(editor, tool);
    // `points` must hold at least one point. With one point, the press and the release are both at
    // it. With two, there are no moves. For {a, b, c, d} the loop moves through b and c only,
    // because it stops one short of the end.
    auto it = points.begin();
    tools::mouseDown(editor, button, *it);
    for (++it; it + 1 < points.end(); ++it)
        tools::mouseMove(editor, *it);
    tools::mouseUp(editor, button, *(points.end() - 1));
}

// An editor keeping a history from its start, with a file opened.
struct Session {
    // Answers the editor's dialogs and questions from the values a case pushes into its lists
    // before acting.
    test::ScriptedHost host;
    // Declared after `host` because the editor takes the host at construction and members are
    // built in declaration order.
    Editor editor{host};

    explicit Session(const std::string& file)
    {
        // History is kept before the file opens, so entry 0 is the black start picture and entry 1
        // is the Open, and every case sees at least three entries.
        editor.keepHistory();
        editor.openFile(file);
    }
    History& history() { return *editor.history(); }
    void runMenu(const char* name) { ::runMenu(editor, name); }
    void drag(DrawTool tool, std::initializer_list<Point> points, MouseButton button = MouseButton::Left) { ::drag(editor, tool, points, button); }
    void setPicture(const Bitmap& picture)
    {
        // Sets the working picture directly, without going through an action.
        editor.doc().work = picture;
        editor.doc().showWork();
    }
};

// The picture the current entry's recipe makes when written to `folder` and run as the
// command line runs it.
Bitmap replayed(const History& history, const std::filesystem::path& folder)
{
    // The recipe is written to disk and read back as text, so the replay also covers the written
    // form, not just the in-memory recipe.
    const std::string path = (folder / "replay.txt").string();
    writeRecipe(history.recipe(), path);
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    // A fresh editor with a `StepHost`, so nothing from the tested editor, such as its pen, buffer
    // or gradient, leaks into the replay.
    StepHost host;
    Editor editor(host);
    // The gradient starts from a default `GradientOption`, so any other gradient must come from a
    // step in the recipe.
    useGradientOption(editor.gradient(), GradientOption{});
    test::loadInto(editor, readPictureFile(history.recipe().input));
    StepRunner runner(editor, host);
    for (const RecipeLine& line : recipeLines(text.str()))
        runner.run(parseStep(splitStep(line.step)), folder.string());
    // What a replay shows is compared with the tested editor's `onScreen()`, not its work picture.
    return editor.doc().onScreen();
}

// `host`, `editor`, `folder` and `writeBmp` come from `EditorFixture`.
struct HistoryTest : test::EditorFixture {
    std::string startFile;

    void SetUp() override
    {
        EditorFixture::SetUp();
        editor.keepHistory();
        // A 24 × 16 pattern; every coordinate the tests use lies inside it.
        startFile = writeBmp("start.bmp", pattern(24, 16));
        editor.openFile(startFile);
    }

    History& history() { return *editor.history(); }
    // Never empty here, because `SetUp` leaves the start and Open entries.
    const HistoryEntry& last() { return history().entries().back(); }
    void runMenu(const char* name) { ::runMenu(editor, name); }
    void drag(DrawTool tool, std::initializer_list<Point> points, MouseButton button = MouseButton::Left) { ::drag(editor, tool, points, button); }
};

// One table row: a label for the trace, the action, and the line and steps the last entry must
// have.
struct ActionCase {
    const char* what;
    std::function<void(Session&)> act;
    std::string line;
    std::vector<std::string> steps;
};

TEST_F(HistoryTest, EachActionGivesItsLineAndSteps)
{
    // Each row runs in its own `Session`, so no row sees another's entries, pen, buffer or dialog
    // answers.
    const std::vector<ActionCase> cases{
        {"effect from the menu", [](Session& t) { t.runMenu("negative"); }, "Negative", {"negative"}},
        {"effect with a field", [](Session& t) { t.runMenu("twist"); }, "Twist: Looseness 100", {"twist=100"}},
        {"random effect with its seed",
         [](Session& t) {
             const EffectInfo& plasma = *findEffectByName("plasma-cloud");
             // The seed 42 is passed explicitly, so the entry records it as a `seed=` step before
             // the effect's own step, and a replay draws the same noise.
             t.editor.run(plasma, valuesFromArguments(plasma, {}, true, {24, 16}), 42);
         },
         "Plasma Cloud: Graininess 700, seed 42", {"seed=42", "plasma-cloud=700"}},
        {"Seamless command", [](Session& t) { t.editor.run(edgeMergeCommand(), {8}); }, "Edge Merge 1/8", {"edge-merge=8"}},
        {"random Seamless command with its seed", [](Session& t) { t.editor.run(makeTileableCommand(), {32, 48}, 9); },
         "Make Tileable: Band 32, Patch 48, seed 9", {"seed=9", "make-tileable=32,48"}},
        {"colour dialog",
         [](Session& t) {
             // The tint dialog answers with this colour, which the line and step write as hex,
             // FF8000.
             t.host.colors.push_back(makeRgb(0xFF, 0x80, 0x00));
             t.runMenu("tint");
         },
         "Tint: FF8000", {"tint=FF8000"}},
        {"size dialog",
         [](Session& t) {
             // The size dialog answers 12 × 30, which appears as the effect's width and height.
             t.host.sizes.push_back(Size{12, 30});
             t.runMenu("resize-fast");
         },
         "ReSize Fast: width 12, height 30", {"resize-fast=12,30"}},
        {"scroll arrow",
         [](Session& t) {
             // Selecting the effect alone records nothing; the arrow press runs it and makes the
             // entry, with its amount and direction.
             t.editor.selectFromMenu(findEffectByName("scroll")->id);
             t.editor.scroll(ScrollDirection::Left);
         }, "Scroll: Scroll Amt 64, direction left", {"scroll=64,left"}},
        {"Reset",
         [](Session& t) {
             t.runMenu("negative");
             // Reset after an effect is its own entry, with a bare `reset` step and no file.
             t.editor.reset();
         },
         "Reset", {"reset"}},
        {"New",
         [](Session& t) {
             // New first asks whether to save. No lets it go on, while Cancel stops it, as a later
             // test checks.
             t.host.saveAnswers.push_back(SaveAnswer::No);
             t.editor.newPicture();
         },
         "New", {"new"}},
        {"Paste Buffer to Image",
         [](Session& t) {
             // Only the paste's entry is checked; its step names no file.
             t.editor.fillBuffer(pattern(5, 6, 9));
             commands::pasteBufferToImage(t.editor);
         },
         "Paste Buffer to Image", {"paste-buffer"}},
        {"Load Buffer from File", [file = startFile](Session& t) { commands::loadBufferFromFile(t.editor, file); }, "Load Buffer from start.bmp",
         {"buffer=buffer-1.png"}},
        {"Replace Image",
         [](Session& t) {
             // The clipboard picture is stored as a file, so its step is `paste=paste-1.png`.
             t.host.clipboard = pattern(5, 4, 2);
             commands::replaceImage(t.editor);
         },
         "Paste: Replace Image (5 × 4)", {"paste=paste-1.png"}},
        {"Gradient > Paste to Image",
         [](Session& t) {
             // The designer is closed with OK and nothing changed, so only the paste records a
             // step.
             t.host.gradientDesigns.push_back([](GradientRenderer&) { return true; });
             t.editor.designGradient();
             t.editor.pasteGradientToImage();
         },
         "Gradient: Paste to Image", {"paste-gradient"}},
        {"Copy Image to Buffer", [](Session& t) { commands::copyImageToBuffer(t.editor); }, "Copy Image to Buffer", {"copy-image-to-buffer"}},
        {"Draw Gradient at a size typed in the designer",
         [](Session& t) {
             // A size typed in the designer is written into the gradient step (…,12,30), followed
             // by the plain `gradient` step that draws it.
             t.host.gradientDesigns.push_back([](GradientRenderer& gradient) {
                 gradient.setSize(12, 30);
                 return true;
             });
             t.runMenu("gradient");
         },
         "Gradient", {"gradient=VertCenter,800080,00FFFF,45,12,30", "gradient"}},
        {"free hand with another pen",
         [](Session& t) {
             // This pen differs from the 0000FF the other strokes record, so the entry starts with
             // a `pen=` step.
             t.editor.setPenColor(makeRgb(0x12, 0x34, 0x56));
             // Free hand records the press, every move and the release. The line tool, in the next
             // row, records only press and release, dropping the (4, 4) it moved through.
             t.drag(DrawTool::FreeHand, {{1, 2}, {5, 6}, {9, 3}, {10, 10}});
         },
         "Free Hand: 4 points from (1, 2), Normal, width 2, pen 123456", {"pen=123456", "free-hand=left,1,2,5,6,9,3,10,10"}},
        {"line", [](Session& t) { t.drag(DrawTool::Line, {{0, 0}, {4, 4}, {20, 3}}); }, "Line (0, 0)–(20, 3), Normal, width 2, pen 0000FF",
         {"line=left,0,0,20,3"}},
        {"rectangle", [](Session& t) { t.drag(DrawTool::Rectangle, {{2, 2}, {8, 9}}); }, "Rectangle (2, 2)–(8, 9), width 2, pen 0000FF, filled with FFFFFF",
         {"rectangle=left,2,2,8,9"}},
        {"flood fill with the right button",
         [](Session& t) {
             // A blank 24 × 16 picture, so the fill at (3, 4) spreads over one even area.
             t.setPicture(Bitmap(24, 16));
             // The same point twice: a press and a release at (3, 4) with no moves in between.
             t.drag(DrawTool::FloodFill, {{3, 4}, {3, 4}}, MouseButton::Right);
         },
         "Flood Fill at (3, 4), FFFFFF", {"fill=right,3,4"}},
        {"eyedropper on the blank area after New",
         [](Session& t) {
             t.host.saveAnswers.push_back(SaveAnswer::No);
             t.editor.newPicture();
             // After New the picture is blank, so the eyedropper picks FFFFFF.
             t.drag(DrawTool::EyeDropper, {{3, 3}});
         },
         "Eyedropper at (3, 3): pen FFFFFF", {"eyedropper=left,3,3"}},
        {"selection cancelled on the blank area after New",
         [](Session& t) {
             t.host.saveAnswers.push_back(SaveAnswer::No);
             t.editor.newPicture();
             // A cancelled selection on the blank area is recorded as a right-button free-hand
             // press at (1, 1). On a loaded picture, the same cancel records nothing.
             t.host.selectionActions.push_back(SelectionAction::Cancel);
             t.drag(DrawTool::Selection, {{1, 1}, {5, 5}});
         },
         "Press at (1, 1) on the blank area: white", {"free-hand=right,1,1"}},
        {"selection cropped",
         [](Session& t) {
             t.host.selectionActions.push_back(SelectionAction::Crop);
             // The selection step keeps both corners and the chosen action, `crop`.
             t.drag(DrawTool::Selection, {{2, 3}, {10, 12}});
         },
         "Selection (2, 3)–(10, 12): Crop", {"select=2,3,10,12,crop"}},
        {"selection to the Buffer",
         [](Session& t) {
             t.host.selectionActions.push_back(SelectionAction::CopyToBuffer);
             // The corners are kept in the order dragged, (10, 12) then (2, 3), not sorted.
             t.drag(DrawTool::Selection, {{10, 12}, {2, 3}});
         },
         "Selection (10, 12)–(2, 3): Copy to Buffer", {"select=10,12,2,3,buffer"}},
        {"text",
         [](Session& t) {
             // A bold 5-point Sans text in colour 010203, with a '#' in its string that the step
             // keeps as it is, at the end.
             t.host.textDesigns.push_back(TextDesign{"Hi #1", TextStyle{"Sans", 5, true, false, makeRgb(1, 2, 3)}});
             t.drag(DrawTool::Text, {{4, 4}});
             // Following to (9, 7) moves the text before stamping, so the line gives (-1, 5)
             // rather than the press point (4, 4).
             tools::textFollow(t.editor, {9, 7});
             tools::stampText(t.editor);
         },
         "Text \"Hi #1\" at (-1, 5), Sans 5 bold, 010203", {"text=-1,5,Sans,5,bold,010203,Hi #1"}},
        {"text in a font drawn through a substitute",
         [](Session& t) {
             // Arial is drawn through Liberation Sans, and the line and step name the font
             // actually drawn, so a replay draws the same glyphs.
             t.host.substitutes["Arial"] = "Liberation Sans";
             t.host.textDesigns.push_back(TextDesign{"Hi", TextStyle{"Arial", 5, false, true, makeRgb(1, 2, 3)}});
             t.drag(DrawTool::Text, {{4, 4}});
             tools::stampText(t.editor);
         },
         "Text \"Hi\" at (4, 4), Liberation Sans 5 italic, 010203", {"text=4,4,Liberation Sans,5,italic,010203,Hi"}},
        {"eyedropper picking another colour",
         [](Session& t) { t.drag(DrawTool::EyeDropper, {{3, 3}}); },
         "Eyedropper at (3, 3): pen " + hexFromColor(pattern(24, 16).pixel(3, 3)), {"eyedropper=left,3,3"}},
        {"Gradient > Design... with another style",
         [](Session& t) {
             t.host.gradientDesigns.push_back([](GradientRenderer& gradient) {
                 // Changing only the style records a gradient step with no size.
                 gradient.setGradientStyle(GradientStyle::Radial1);
                 return true;
             });
             t.editor.designGradient();
         },
         "Gradient: Design Radial1, 800080–00FFFF, angle 45", {"gradient=Radial1,800080,00FFFF,45"}},
        {"Gradient > Design... at another size, closed without OK",
         [](Session& t) {
             t.host.gradientDesigns.push_back([](GradientRenderer& gradient) {
                 gradient.setSize(12, 30);
                 // Closed without OK, yet the size was changed, so the design is still an entry,
                 // and its step carries 12 × 30.
                 return false;
             });
             t.editor.designGradient();
         },
         "Gradient: Design VertCenter, 800080–00FFFF, angle 45, 12 × 30", {"gradient=VertCenter,800080,00FFFF,45,12,30"}},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.what);
        Session t(startFile);
        c.act(t);
        // At least the start, the Open and the action's entry.
        ASSERT_GE(t.history().entries().size(), 3u);
        EXPECT_EQ(t.history().entries().back().line, c.line);
        EXPECT_EQ(t.history().entries().back().steps, c.steps);
        // The new entry becomes the current one.
        EXPECT_EQ(t.history().current(), t.history().entries().size() - 1);
        // No row opens another file, so the recipe still starts at start.bmp.
        EXPECT_EQ(t.history().recipe().input, startFile);
    }
}

// A negative PenSize draws with the canvas's last width, which a selection drag sets to 1 and
// a step back leaves as the later strokes made it.
TEST_F(HistoryTest, AStrokeWithANegativePenSizeNamesTheWidthItDrew)
{
    struct Case {
        const char* what;
        std::function<void(HistoryTest&)> before;
        std::string width;
    };
    const std::vector<Case> cases{
        {"after a selection drag",
         [](HistoryTest& t) {
             // `penSizeText` is the text of the pen width; "5" draws a width-5 line before the
             // selection drag.
             t.editor.tools().penSizeText = "5";
             t.drag(DrawTool::Line, {{0, 0}, {20, 10}});
             t.host.selectionActions.push_back(SelectionAction::Cancel);
             t.drag(DrawTool::Selection, {{1, 1}, {5, 5}});
         },
         "1"},
        {"after a step back",
         [](HistoryTest& t) {
             t.editor.tools().penSizeText = "9";
             t.drag(DrawTool::Line, {{0, 0}, {20, 10}});
             t.editor.tools().penSizeText = "3";
             t.drag(DrawTool::Line, {{0, 15}, {20, 2}});
             // Back over the width-3 line to the width-9 one; the canvas width stays 3.
             ASSERT_TRUE(t.history().stepBack(t.editor));
         },
         "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reopening start.bmp first makes the recipe start here, so the other case's strokes
        // aren't part of it.
        editor.openFile(startFile);
        c.before(*this);
        editor.tools().penSizeText = "-4";
        drag(DrawTool::Line, {{2, 14}, {20, 3}});
        EXPECT_EQ(last().line, "Line (2, 14)–(20, 3), Normal, width " + c.width + ", pen 0000FF");
        // The width actually used is recorded as a `pen-size=` step, so a replay draws the same
        // width, not -4.
        EXPECT_EQ(last().steps, (std::vector<std::string>{"pen-size=" + c.width, "line=left,2,14,20,3"}));
        // The replay must match the screen, which shows that the recorded width was the one drawn.
        EXPECT_EQ(replayed(history(), folder), editor.doc().onScreen());
    }
}

TEST_F(HistoryTest, ActionsThatChangeNothingOrFailRecordNothing)
{
    const std::size_t before = history().entries().size();
    // `nullopt` stands for a cancelled colour dialog.
    host.colors.push_back(std::nullopt);
    runMenu("tint"); // cancelled
    // The text dialog is cancelled too, so the text tool stamps nothing.
    host.textDesigns.push_back(std::nullopt);
    drag(DrawTool::Text, {{1, 1}});
    // The pen is set to the colour at (3, 3), so the eyedropper picks what the pen already has.
    editor.setPenColor(editor.doc().work.pixel(3, 3));
    drag(DrawTool::EyeDropper, {{3, 3}}); // the pen's own colour
    host.gradientDesigns.push_back([](GradientRenderer&) { return true; });
    editor.designGradient(); // at the picture's size, as it was
    // Cancelling a selection on a loaded picture records nothing.
    host.selectionActions.push_back(SelectionAction::Cancel);
    drag(DrawTool::Selection, {{1, 1}, {5, 5}});
    // Cancel at the save question stops New.
    host.saveAnswers.push_back(SaveAnswer::Cancel);
    editor.newPicture();
    // Opening a missing file throws `Error` and adds no entry.
    EXPECT_THROW(editor.openFile((folder / "missing.bmp").string()), Error);
    editor.mergeBufferWithImage(); // the Buffer is empty
    EXPECT_EQ(history().entries().size(), before);
}

TEST_F(HistoryTest, OpeningAFileStartsTheRecipe)
{
    // Before any file, the start picture is black 256 × 256.
    EXPECT_EQ(history().entries()[0].line, "Start: black 256 × 256");
    EXPECT_EQ(history().entries()[1].line, "Open start.bmp");
    runMenu("negative");
    const std::string path = writeBmp("second.bmp", pattern(8, 8, 3));
    editor.openFile(path);
    runMenu("mirror-l-r");
    // Entries so far: start, Open start.bmp, Negative, Open second.bmp, Mirror. The recipe starts
    // at the last file opened, with only the steps after it.
    Recipe recipe = history().recipe();
    EXPECT_EQ(recipe.input, path);
    EXPECT_EQ(recipe.steps, std::vector<std::string>{"mirror-l-r"});

    // Stepped back before the second file, the recipe starts from the first again; before
    // that, from the black start picture.
    ASSERT_TRUE(history().show(editor, 2));
    recipe = history().recipe();
    EXPECT_EQ(recipe.input, startFile);
    EXPECT_EQ(recipe.steps, std::vector<std::string>{"negative"});
    // Entry 0 is the start picture, written as the input `black:256x256`.
    ASSERT_TRUE(history().show(editor, 0));
    EXPECT_EQ(history().recipe().input, "black:256x256");
    EXPECT_EQ(editor.doc().work, Bitmap(256, 256));

    // A file opened by a relative name is named by its absolute one.
    editor.openFile(std::filesystem::relative(path).string());
    const std::filesystem::path input = history().recipe().input;
    EXPECT_TRUE(input.is_absolute()) << input;
    EXPECT_TRUE(std::filesystem::equivalent(input, path)) << input;
}

TEST_F(HistoryTest, ARecipeStartingAtAFileCarriesTheBufferFilledBefore)
{
    const Bitmap buffer = pattern(5, 4, 2);
    // The buffer is filled before the file opens, so no step after the Open fills it.
    editor.fillBuffer(buffer);
    editor.openFile(writeBmp("second.bmp", pattern(8, 8, 3)));
    editor.mergeBufferWithImage();
    const Recipe recipe = history().recipe();
    ASSERT_EQ(recipe.steps.size(), 2u);
    // The recipe carries the buffer as a file step, so a replay starting at second.bmp has the
    // buffer the merge used.
    EXPECT_EQ(recipe.steps[0], "buffer=buffer-1.png");
    EXPECT_TRUE(recipe.steps[1].starts_with("merge-buffer"));
    ASSERT_EQ(recipe.files.size(), 1u);
    EXPECT_EQ(recipe.files[0].picture, buffer);
}

TEST_F(HistoryTest, MapTextureCarriesItsTextureWhereAReplayWouldMapAnother)
{
    const Bitmap loaded = pattern(6, 5, 4);
    Bitmap grey = loaded;
    // `map-texture` stores its texture in greyscale, so the carried file is expected to equal
    // `grey`, not `loaded`.
    effects::grayScale(grey);
    // Makes the next texture dialog load `texture` and close with OK.
    auto load = [this](const Bitmap& texture) {
        host.textureDialogs.push_back([texture](TextureDialog& dialog) {
            dialog.loadTexture(texture);
            return true;
        });
    };
    // Makes the next texture dialog close with OK and no change.
    auto keep = [this] { host.textureDialogs.push_back([](TextureDialog&) { return true; }); };
    // The last entry's steps, the effect's by its name alone.
    auto steps = [this] {
        std::vector<std::string> steps = last().steps;
        for (std::string& step : steps)
            if (step.starts_with("map-texture="))
                step = "map-texture";
        return steps;
    };
    const std::string mapTexture = "map-texture";

    load(loaded);
    runMenu("map-texture");
    // The first run carries its texture as a file step before the effect.
    EXPECT_EQ(steps(), (std::vector<std::string>{"texture=texture-1.png", mapTexture}));
    EXPECT_EQ(last().files.at(0).picture, grey);
    EXPECT_TRUE(last().line.ends_with(", texture (6 × 5)")) << last().line;
    // The same texture again: the replay still has it.
    keep();
    // The texture is unchanged since the last carried one, so no file step is needed.
    runMenu("map-texture");
    EXPECT_EQ(steps(), std::vector<std::string>{mapTexture});
    // Loaded in a dialog that was cancelled, it is the texture of the next run.
    host.textureDialogs.push_back([](TextureDialog& dialog) {
        dialog.loadTexture(pattern(3, 3, 9));
        return false;
    });
    // The dialog is cancelled, but the texture it loaded is the one the next OK'd run maps.
    runMenu("map-texture");
    keep();
    runMenu("map-texture");
    EXPECT_EQ(steps(), (std::vector<std::string>{"texture=texture-2.png", mapTexture}));
    // The Buffer taken on its own at its first run with one, where the replay would map the
    // last texture step's.
    editor.fillBuffer(loaded);
    keep();
    runMenu("map-texture");
    // A file step again, with the greyscale of the buffer's picture.
    EXPECT_EQ(steps(), (std::vector<std::string>{"texture=texture-3.png", mapTexture}));
    EXPECT_EQ(last().files.at(0).picture, grey);
    // A replay starting at an opened file has no texture.
    editor.openFile(startFile);
    keep();
    runMenu("map-texture");
    // After the Open, the recipe starts at start.bmp, so the texture must be carried again.
    EXPECT_EQ(steps(), (std::vector<std::string>{"texture=texture-5.png", mapTexture}));
}

TEST_F(HistoryTest, StepsBackAndForthThroughTheExactPictures)
{
    // Entry 0's picture is the black 256 × 256 start, and entry 1's is the opened file.
    std::vector<Bitmap> pictures{Bitmap(256, 256), editor.doc().work};
    for (const char* name : {"negative", "mirror-l-r", "twist", "rotate-90-clockwise", "soften-more"}) {
        runMenu(name);
        pictures.push_back(editor.doc().work);
        // Detached before the next effect runs on the work picture.
        pictures.back().detach();
    }
    ASSERT_EQ(history().entries().size(), pictures.size());
    // `i-- > 0` counts down from size-2 to 0. With 7 pictures, i runs 5…0, one step back each.
    for (std::size_t i = pictures.size() - 1; i-- > 0;) {
        ASSERT_TRUE(history().stepBack(editor));
        EXPECT_EQ(editor.doc().work, pictures[i]);
        EXPECT_EQ(editor.doc().shown, pictures[i]);
        // The size labels follow the picture stepped to.
        EXPECT_EQ(editor.doc().sizeLabels, (Size{pictures[i].width(), pictures[i].height()}));
    }
    // At entry 0 there is nothing earlier.
    EXPECT_FALSE(history().stepBack(editor));
    for (std::size_t i = 1; i < pictures.size(); ++i) {
        ASSERT_TRUE(history().stepForward(editor));
        EXPECT_EQ(editor.doc().work, pictures[i]);
    }
    EXPECT_FALSE(history().stepForward(editor));
}

TEST_F(HistoryTest, AnActionAfterSteppingBackDropsTheLaterEntries)
{
    runMenu("negative");
    runMenu("mirror-l-r");
    runMenu("mirror-u-d");
    history().stepBack(editor);
    // Back two from Mirror U/D, to Negative at entry 2.
    history().stepBack(editor);
    runMenu("twist");
    // Twist replaces the two later entries: start, Open, Negative, Twist.
    ASSERT_EQ(history().entries().size(), 4u);
    EXPECT_EQ(history().entries()[2].line, "Negative");
    EXPECT_EQ(history().entries()[3].line, "Twist: Looseness 100");
    EXPECT_FALSE(history().canStepForward());
}

TEST_F(HistoryTest, UndoAfterSteppingBackTakesThePictureBeforeThatEntry)
{
    runMenu("negative");
    const Bitmap negative = editor.doc().work;
    runMenu("mirror-l-r");
    runMenu("twist");
    // From Twist back to the mirror entry; Undo then takes the picture before the mirror, the
    // negative, and is a new entry.
    history().stepBack(editor); // to the mirror
    editor.undo();
    EXPECT_EQ(editor.doc().work, negative);
    EXPECT_EQ(last().line, "Undo Mirror L/R");
    EXPECT_EQ(last().steps, std::vector<std::string>{"undo"});
}

// The action that took the undo snapshot, also when later ones took none.
TEST_F(HistoryTest, UndoNamesTheActionItTookBack)
{
    struct Case {
        const char* what;
        std::function<void(HistoryTest&)> act;
        std::string line;
    };
    const std::vector<Case> cases{
        {"effect with values", [](HistoryTest& t) { t.runMenu("twist"); }, "Undo Twist"},
        {"Seamless command", [](HistoryTest& t) { t.editor.run(edgeMergeCommand(), {8}); }, "Undo Edge Merge 1/8"},
        {"Offset Half", [](HistoryTest& t) { t.editor.run(offsetHalfCommand(), {}); }, "Undo Offset Half"},
        {"line", [](HistoryTest& t) { t.drag(DrawTool::Line, {{0, 0}, {20, 3}}); }, "Undo Line"},
        {"selection cropped",
         [](HistoryTest& t) {
             t.host.selectionActions.push_back(SelectionAction::Crop);
             t.drag(DrawTool::Selection, {{2, 3}, {10, 12}});
         },
         "Undo Selection: Crop"},
        {"clipboard picture pasted",
         [](HistoryTest& t) {
             t.host.clipboard = pattern(5, 4, 2);
             commands::replaceImage(t.editor);
         },
         "Undo Paste: Replace Image"},
        {"file opened", [](HistoryTest& t) { t.editor.openFile(t.writeBmp("second.bmp", pattern(8, 8, 3))); }, "Undo Open second.bmp"},
        {"negative, then the Buffer filled and a gradient designed, which take no snapshot",
         [](HistoryTest& t) {
             t.runMenu("negative");
             commands::copyImageToBuffer(t.editor);
             t.host.gradientDesigns.push_back([](GradientRenderer& gradient) {
                 gradient.setStartAngle(10);
                 return true;
             });
             t.editor.designGradient();
         },
         "Undo Negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reopens the file and runs a mirror first, so there is an earlier snapshot
        // before the case's action.
        editor.openFile(startFile);
        runMenu("mirror-u-d");
        c.act(*this);
        editor.undo();
        EXPECT_EQ(last().line, c.line);
    }
}

// A line that changes no picture changes the pen or the gradient: stepping over it puts them
// back as a replay up to the line stepped to has them.
TEST_F(HistoryTest, SteppingOverAnEyedropperOrGradientLinePutsThePenOrGradientBack)
{
    // The pen and gradient before either change, to check that stepping back restores them.
    const Rgb pen = editor.penColor();
    const GradientOption gradient = settingsOf(editor).gradient;
    drag(DrawTool::EyeDropper, {{3, 3}});
    const Rgb picked = editor.penColor();
    ASSERT_NE(picked, pen);
    host.gradientDesigns.push_back([](GradientRenderer& designed) {
        designed.setGradientStyle(GradientStyle::Elliptic);
        designed.setBeginColor(colors::white);
        return true;
    });
    editor.designGradient();
    const Bitmap designed = editor.gradient().bitmap();
    // Entries: start, Open, Eyedropper, Gradient.
    ASSERT_EQ(history().entries().size(), 4u);
    EXPECT_TRUE(last().changesSettings);

    // Back over the gradient line: the gradient returns, and the picked pen stays.
    ASSERT_TRUE(history().stepBack(editor));
    EXPECT_EQ(settingsOf(editor).gradient, gradient);
    EXPECT_EQ(editor.penColor(), picked);
    // Back over the eyedropper too: the original pen returns.
    ASSERT_TRUE(history().stepBack(editor));
    EXPECT_EQ(editor.penColor(), pen);
    // Forward again to entry 3: both the pen and the gradient bitmap are back, and so is the
    // thumbnail.
    ASSERT_TRUE(history().show(editor, 3));
    EXPECT_EQ(editor.penColor(), picked);
    EXPECT_EQ(editor.gradient().bitmap(), designed);
    EXPECT_EQ(editor.thumbnails().gradient, designed);

    // Stepped back over both, a stroke draws with the pen the recipe has there, and a paste of
    // the gradient pastes the gradient it has.
    ASSERT_TRUE(history().show(editor, 1));
    drag(DrawTool::Line, {{0, 0}, {20, 10}});
    host.gradientDesigns.push_back([](GradientRenderer&) { return true; });
    editor.designGradient();
    editor.pasteGradientToImage();
    EXPECT_EQ(replayed(history(), folder), editor.doc().onScreen());
    EXPECT_EQ(settingsOf(editor).gradient, gradient);
}

TEST_F(HistoryTest, UndoWhoseSnapshotARecipeCannotHaveComesThroughTheBuffer)
{
    // Undo right after opening a file goes back to the picture before it, which a recipe
    // starting at the file never had.
    const Bitmap before = editor.doc().work;
    const Bitmap buffer = pattern(3, 3, 5);
    editor.fillBuffer(buffer);
    editor.openFile(writeBmp("second.bmp", pattern(8, 8, 3)));
    // The picture before the Open isn't in a recipe that starts at second.bmp. The steps load it
    // as a buffer file (undo-2.png) and paste it, then put the earlier buffer back.
    editor.undo();
    EXPECT_EQ(editor.doc().work, before);
    ASSERT_EQ(last().steps, (std::vector<std::string>{"buffer=undo-2.png", "paste-buffer", "buffer=buffer-3.png"}));
    ASSERT_EQ(last().files.size(), 2u);
    EXPECT_EQ(last().files[0].picture, before);
    EXPECT_EQ(last().files[1].picture, buffer);

    // An eyedropper click takes a snapshot of the picture as it is: Undo then changes
    // nothing and is no line.
    runMenu("negative");
    // The eyedropper's snapshot equals the current picture, so the Undo that follows changes
    // nothing and adds no line.
    drag(DrawTool::EyeDropper, {{1, 1}});
    const std::size_t entries = history().entries().size();
    editor.undo();
    EXPECT_EQ(history().entries().size(), entries);
}

// A click that changes nothing still takes the undo snapshot, and no step repeats it; an
// action that takes no snapshot of its own then leaves the editor's undo snapshot another
// than a replay's.
TEST_F(HistoryTest, UndoAfterAClickThatChangedNothingGoesWhereTheEditorWent)
{
    struct Case {
        const char* what;
        std::function<void(HistoryTest&)> act;
    };
    const std::vector<Case> cases{
        {"scroll", [](HistoryTest& t) { t.editor.run(scrollArrowsEffect(), {5, static_cast<std::int32_t>(ScrollDirection::Right)}); }},
        {"Copy Image to Buffer, then a scroll",
         [](HistoryTest& t) {
             commands::copyImageToBuffer(t.editor);
             t.editor.run(scrollArrowsEffect(), {3, static_cast<std::int32_t>(ScrollDirection::Down)});
         }},
        {"Load Buffer from File, then a scroll",
         [](HistoryTest& t) {
             commands::loadBufferFromFile(t.editor, t.startFile);
             t.editor.run(scrollArrowsEffect(), {4, static_cast<std::int32_t>(ScrollDirection::Up)});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor.openFile(startFile);
        runMenu("negative");
        // The cancelled selection takes an undo snapshot and changes nothing.
        host.selectionActions.push_back(SelectionAction::Cancel);
        drag(DrawTool::Selection, {{1, 1}, {5, 5}});
        // Each case ends with a scroll, the action that Undo then takes back.
        c.act(*this);
        const Bitmap before = editor.doc().work;
        editor.undo();
        // Undo must change the picture, so the comparison with the replay below is not trivial.
        ASSERT_NE(editor.doc().work, before);
        EXPECT_EQ(replayed(history(), folder), editor.doc().onScreen());
    }
}

TEST_F(HistoryTest, TheBudgetDropsTheOldestPicturesFirst)
{
    // The size of one 24 × 16 picture; the budget holds four of them.
    const std::size_t picture = editor.doc().work.byteCount();
    history().setBudget(4 * picture);
    std::vector<Bitmap> pictures;
    for (int i = 0; i < 8; ++i) {
        // Effects alternate, so every entry's picture differs from the one before it.
        runMenu(i % 2 ? "negative" : "mirror-l-r");
        pictures.push_back(editor.doc().work);
    }
    EXPECT_LE(history().bytes(), 4 * picture);
    EXPECT_TRUE(history().droppedOlder());
    const std::vector<HistoryEntry>& entries = history().entries();
    // Every line since the file stays for the recipe, the oldest without their pictures.
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_EQ(entries.front().line, "Open start.bmp");
    std::size_t firstShown = 0;
    // `state` is absent for entries whose picture was dropped; the first one present is where
    // stepping back stops.
    while (!entries[firstShown].state)
        ++firstShown;
    EXPECT_GT(firstShown, 0u);
    for (std::size_t i = firstShown; i < entries.size(); ++i)
        EXPECT_TRUE(entries[i].state) << i;
    EXPECT_EQ(history().recipe().steps.size(), 8u);
    while (history().stepBack(editor))
        ;
    EXPECT_EQ(history().current(), firstShown);
    // Entry i (i ≥ 1) is effect i, whose picture is `pictures[i - 1]`.
    EXPECT_EQ(editor.doc().work, pictures[firstShown - 1]);
}

TEST_F(HistoryTest, EntriesBeforeTheFileOfTheOldestPictureGo)
{
    const std::size_t picture = editor.doc().work.byteCount();
    runMenu("negative");
    editor.openFile(writeBmp("second.bmp", pattern(24, 16, 3)));
    // The budget is set after the second Open, so it only counts later pictures.
    history().setBudget(3 * picture);
    for (int i = 0; i < 6; ++i)
        runMenu("negative");
    // Once the pictures before second.bmp are dropped, the entries before its Open go too, because
    // the recipe starts there.
    EXPECT_EQ(history().entries().front().line, "Open second.bmp");
    EXPECT_EQ(history().recipe().steps.size(), 6u);
}

TEST_F(HistoryTest, AnActionCostsNoPictureCopyOfItsOwn)
{
    // Negative first, so the picture before the mirror already has its own entry.
    runMenu("negative");
    const std::size_t picture = editor.doc().work.byteCount();
    const std::size_t before = history().bytes();
    runMenu("mirror-l-r");
    // The new picture; the one before is the undo snapshot's too.
    EXPECT_EQ(history().bytes() - before, picture);
}

} // namespace
