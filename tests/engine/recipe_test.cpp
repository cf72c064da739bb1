/*
 * Tests how recipe steps become text and come back: each builder's text, its split into a name and
 * ARGs, parsing back to typed arguments, and effect values read back the way the command line
 * reads them. It also checks that recipe files drop comments, blank lines and a leading byte order
 * mark while keeping line numbers. Settings differences become steps in a fixed order, an editor's
 * state reads as settings, and a recipe becomes a shell command line quoted only where needed.
 * Only the RecipeSettingsOf cases share state, through the editor fixture.
 */
#include "catalogue/catalogue.h"
#include "editor_fixture.h"
#include "error.h"
#include "recipe/recipe.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cpx {
namespace {

using test::EditorFixture;

// findEffectByName gives null for an unknown name (runEffect checks for that), so every name
// passed here must be in the catalogue.
const EffectInfo& effectNamed(std::string_view name)
{
    return *findEffectByName(name);
}

// Each step kind's text, and how it splits back into its name and ARGs.
TEST(RecipeStepText, EveryKindFormatsAndSplitsBack)
{
    // Negative coordinates check that the minus sign survives; three points make a free-hand
    // stroke.
    const Point stroke[] = {{3, 4}, {-2, 7}, {10, 0}};
    // Two points: the start and end of a drag, used by the line, rectangle and ellipse cases.
    const Point drag[] = {{1, 2}, {30, 40}};
    const Point click[] = {{5, 6}};
    // The text holds commas, a '#' and a trailing space; as the last argument it is written as is
    // and splits back whole.
    TextDesign design{"Hi, there, #1 ", {"DejaVu Sans", 12, true, true, makeRgb(0x12, 0x34, 0x56)}};
    // A custom colour with the switch off, against the default options (the next line), which
    // write "normal" and "on".
    TransparentPasteOptions custom{TransparentChoice::Custom, false, makeRgb(0xAB, 0xCD, 0xEF)};
    TransparentPasteOptions normal{};
    // step is what the builder made, text what it must equal, split what splitStep must return for
    // it.
    struct Case {
        std::string step;
        std::string text;
        StepText split;
    };
    // Some values are stored as numbers but written as names: scroll direction 9,left; pen modes
    // 11 and 1. The default gradient writes VertCenter,800080,00FFFF,45, and a size adds two more
    // ARGs.
    const Case cases[] = {
        {recipe::effectStep(effectNamed("twist"), {std::int32_t{12}}), "twist=12", {"twist", {"12"}}},
        {recipe::effectStep(effectNamed("negative"), {}), "negative", {"negative", {}}},
        {recipe::effectStep(effectNamed("tint"), {makeRgb(0xFF, 0x80, 0x00)}), "tint=FF8000", {"tint", {"FF8000"}}},
        {recipe::effectStep(effectNamed("marble"), {std::int32_t{3}, 0.25f, std::int32_t{15}}), "marble=3,0.25,15", {"marble", {"3", "0.25", "15"}}},
        {recipe::effectStep(effectNamed("scroll"), {std::int32_t{9}, std::int32_t{static_cast<int>(ScrollDirection::Left)}}),
         "scroll=9,left",
         {"scroll", {"9", "left"}}},
        {recipe::effectStep(effectNamed("resize-fast"), {std::int32_t{40}, std::int32_t{30}}), "resize-fast=40,30", {"resize-fast", {"40", "30"}}},
        {recipe::effectStep(edgeMergeCommand(), {std::int32_t{8}}), "edge-merge=8", {"edge-merge", {"8"}}},
        {recipe::seedStep(4294967295u), "seed=4294967295", {"seed", {"4294967295"}}},
        {recipe::penStep(makeRgb(0x01, 0x02, 0x03)), "pen=010203", {"pen", {"010203"}}},
        {recipe::brushStep(colors::white), "brush=FFFFFF", {"brush", {"FFFFFF"}}},
        {recipe::penModeStep(11), "pen-mode=xorpen", {"pen-mode", {"xorpen"}}},
        {recipe::penModeStep(1), "pen-mode=masknotpen", {"pen-mode", {"masknotpen"}}},
        {recipe::penSizeStep(" 1,5"), "pen-size= 1,5", {"pen-size", {" 1,5"}}},
        {recipe::fillShapeStep(false), "fill-shape=off", {"fill-shape", {"off"}}},
        {recipe::peaksStep(true), "peaks=on", {"peaks", {"on"}}},
        {recipe::wrapStep(false), "wrap=off", {"wrap", {"off"}}},
        {recipe::gradientStep({GradientStyle::Radial2, makeRgb(1, 2, 3), makeRgb(4, 5, 6), -30}), "gradient=Radial2,010203,040506,-30",
         {"gradient", {"Radial2", "010203", "040506", "-30"}}},
        {recipe::gradientStep({}, Size{64, 32}), "gradient=VertCenter,800080,00FFFF,45,64,32",
         {"gradient", {"VertCenter", "800080", "00FFFF", "45", "64", "32"}}},
        {recipe::strokeStep(DrawTool::FreeHand, MouseButton::Left, stroke), "free-hand=left,3,4,-2,7,10,0",
         {"free-hand", {"left", "3", "4", "-2", "7", "10", "0"}}},
        {recipe::strokeStep(DrawTool::Line, MouseButton::Left, drag), "line=left,1,2,30,40", {"line", {"left", "1", "2", "30", "40"}}},
        {recipe::strokeStep(DrawTool::Rectangle, MouseButton::Right, drag), "rectangle=right,1,2,30,40", {"rectangle", {"right", "1", "2", "30", "40"}}},
        {recipe::strokeStep(DrawTool::Ellipse, MouseButton::Left, drag), "ellipse=left,1,2,30,40", {"ellipse", {"left", "1", "2", "30", "40"}}},
        {recipe::strokeStep(DrawTool::FloodFill, MouseButton::Right, click), "fill=right,5,6", {"fill", {"right", "5", "6"}}},
        {recipe::strokeStep(DrawTool::EyeDropper, MouseButton::Left, click), "eyedropper=left,5,6", {"eyedropper", {"left", "5", "6"}}},
        {recipe::textStep({-4, 9}, design), "text=-4,9,DejaVu Sans,12,bold-italic,123456,Hi, there, #1 ",
         {"text", {"-4", "9", "DejaVu Sans", "12", "bold-italic", "123456", "Hi, there, #1 "}}},
        {recipe::selectStep({5, 6}, {1, 2}, SelectionAction::Crop), "select=5,6,1,2,crop", {"select", {"5", "6", "1", "2", "crop"}}},
        {recipe::selectStep({0, 0}, {8, 8}, SelectionAction::CopyToBuffer), "select=0,0,8,8,buffer", {"select", {"0", "0", "8", "8", "buffer"}}},
        {recipe::bufferStep("b.png"), "buffer=b.png", {"buffer", {"b.png"}}},
        {recipe::copyImageToBufferStep(), "copy-image-to-buffer", {"copy-image-to-buffer", {}}},
        {recipe::pasteBufferStep(), "paste-buffer", {"paste-buffer", {}}},
        {recipe::pasteGradientStep(), "paste-gradient", {"paste-gradient", {}}},
        {recipe::pasteStep("clip 1.png"), "paste=clip 1.png", {"paste", {"clip 1.png"}}},
        {recipe::pasteTransparentStep("c.bmp", custom), "paste-transparent=c.bmp,ABCDEF,off", {"paste-transparent", {"c.bmp", "ABCDEF", "off"}}},
        {recipe::pasteTransparentStep("c.bmp", normal), "paste-transparent=c.bmp,normal,on", {"paste-transparent", {"c.bmp", "normal", "on"}}},
        {recipe::pasteSelectionStep("s.png", {-3, 12}), "paste-selection=s.png,-3,12", {"paste-selection", {"s.png", "-3", "12"}}},
        {recipe::textureStep("t.png"), "texture=t.png", {"texture", {"t.png"}}},
        {recipe::undoStep(), "undo", {"undo", {}}},
        {recipe::resetStep(), "reset", {"reset", {}}},
        {recipe::newStep(), "new", {"new", {}}},
    };
    // Each case checks both directions: the builder's text, then splitting that text.
    for (const Case& c : cases) {
        EXPECT_EQ(c.step, c.text);
        EXPECT_EQ(splitStep(c.step), c.split) << c.step;
    }
}

// An effect's step gives its values back as the command line reads them, corrections and all.
TEST(RecipeStepText, EffectStepsReadBackTheirValues)
{
    // Values come from startValue with peaks on and a 256x256 picture, falling back to
    // field.start, so they are already what the reader would produce, and reading them back must
    // give them unchanged.
    for (const EffectInfo& effect : effectCatalogue()) {
        Values values;
        for (const EffectField& field : effect.fields)
            values.push_back(startValue(field, true, {256, 256}).value_or(field.start));
        StepText split = splitStep(recipe::effectStep(effect, values));
        EXPECT_EQ(split.name, effect.cliName);
        EXPECT_EQ(valuesFromArguments(effect, split.args, true, {256, 256}), values) << effect.cliName;
    }
}

// Every kind's text, as its row writes it, parses back to the ARGs it was written from.
TEST(RecipeStepText, EveryKindParsesBackWhatItWrote)
{
    TextDesign design{"Hi, there, #1 ", {"DejaVu Sans", 12, true, false, makeRgb(0x12, 0x34, 0x56)}};
    // One case per non-effect kind; the check below fails as soon as a kind is added to
    // stepKinds() without a case here.
    const std::pair<StepKind, StepArgs> cases[] = {
        {StepKind::Seed, SeedArgs{4294967295u}},
        {StepKind::Pen, ColorArgs{makeRgb(0x01, 0x02, 0x03)}},
        {StepKind::Brush, ColorArgs{colors::white}},
        {StepKind::PenMode, PenModeArgs{11}},
        {StepKind::PenSize, PenSizeArgs{" 1,5"}},
        {StepKind::FillShape, SwitchArgs{false}},
        {StepKind::Peaks, SwitchArgs{true}},
        {StepKind::Wrap, SwitchArgs{false}},
        {StepKind::Gradient, GradientArgs{{GradientStyle::Radial2, makeRgb(1, 2, 3), makeRgb(4, 5, 6), -30}, Size{64, 32}}},
        {StepKind::FreeHand, StrokeArgs{MouseButton::Right, {{3, 4}, {-2, 7}, {10, 0}}}},
        {StepKind::Line, StrokeArgs{MouseButton::Left, {{1, 2}, {30, 40}}}},
        {StepKind::Rectangle, StrokeArgs{MouseButton::Right, {{-1048576, 2}, {30, 1048576}}}},
        {StepKind::Ellipse, StrokeArgs{MouseButton::Left, {{1, 2}, {-30, -40}}}},
        {StepKind::Fill, StrokeArgs{MouseButton::Right, {{5, 6}}}},
        {StepKind::EyeDropper, StrokeArgs{MouseButton::Left, {{0, 0}}}},
        {StepKind::Text, TextArgs{{-4, 9}, design}},
        {StepKind::Select, SelectArgs{{5, 6}, {1, 2}, SelectionAction::CopyToBuffer}},
        {StepKind::Buffer, FileArgs{"b.png"}},
        {StepKind::CopyImageToBuffer, NoArgs{}},
        {StepKind::PasteBuffer, NoArgs{}},
        {StepKind::PasteGradient, NoArgs{}},
        {StepKind::Paste, FileArgs{"clip 1.png"}},
        {StepKind::PasteTransparent, TransparentPasteArgs{"c.bmp", {TransparentChoice::Custom, false, makeRgb(0xAB, 0xCD, 0xEF)}}},
        {StepKind::PasteSelection, PasteSelectionArgs{"s.png", {-3, 12}}},
        {StepKind::Texture, FileArgs{"t.png"}},
        {StepKind::Undo, NoArgs{}},
        {StepKind::Reset, NoArgs{}},
        {StepKind::New, NoArgs{}},
        {StepKind::Tiled, SwitchArgs{true}},
    };
    // Every row in stepKinds() must appear among the cases, reported by name if not.
    for (const StepKindInfo& row : stepKinds())
        EXPECT_TRUE(std::ranges::any_of(cases, [&](const auto& c) { return c.first == row.kind; })) << row.name << " has no case";
    for (const auto& [kind, args] : cases) {
        const std::string text = stepText(kind, args);
        const ParsedStep parsed = parseStep(splitStep(text));
        // Compared by address, so parseStep must point into the same table that stepKind returns.
        ASSERT_EQ(parsed.kind, &stepKind(kind)) << text;
        // Only effect steps carry an effect; every kind here is a plain step.
        EXPECT_EQ(parsed.effect, nullptr) << text;
        EXPECT_TRUE(parsed.args == args) << text;
    }
}

// The help and the manual page list every kind by its name.
TEST(RecipeStepText, TheListsOfStepsNameEveryKind)
{
    // A name counts as listed in the help when a space precedes it and '=', a space or a line end
    // follows it.
    const std::string help = stepHelpText();
    const std::string manual = stepManualText();
    for (const StepKindInfo& row : stepKinds()) {
        const std::string name = row.name;
        const bool inHelp = std::ranges::any_of(std::vector<std::string>{" " + name + "=", " " + name + " ", " " + name + "\n"},
                                                [&](const std::string& word) { return help.find(word) != std::string::npos; });
        EXPECT_TRUE(inHelp) << name;
        // In the manual page a name appears either as a ".BR name " line or as " name =".
        const bool inManual = manual.find(".BR " + name + " ") != std::string::npos || manual.find(" " + name + " =") != std::string::npos;
        EXPECT_TRUE(inManual) << name;
    }
}

// The Text tool and CopyToClipboard have no step form, so their builders throw std::logic_error
// instead of writing text.
TEST(RecipeStepText, StrokesOfTheTextAndSelectionToolsAreNoStrokeSteps)
{
    const Point point[] = {{1, 1}};
    EXPECT_THROW(recipe::strokeStep(DrawTool::Text, MouseButton::Left, point), std::logic_error);
    EXPECT_THROW(recipe::selectStep({0, 0}, {1, 1}, SelectionAction::CopyToClipboard), std::logic_error);
}

// Line numbers count every line from 1, comments and blank lines included, and a last line without
// a line break still counts.
TEST(RecipeLines, CommentsAndBlankLinesAreLeftOutAndLinesNumbered)
{
    // The "negative" line loses its surrounding spaces and the \r, and the tab-indented '#' line
    // is still a comment. In the text step, '#' starts no comment and its trailing spaces stay.
    const std::string text = "# a recipe\n"
                             "\n"
                             "  negative  \r\n"
                             "\t# indented comment\n"
                             "text=1,2,Sans,8,regular,000000,a # b  \n"
                             "twist=3";
    const std::vector<RecipeLine> lines = recipeLines(text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].number, 3);
    EXPECT_EQ(lines[0].step, "negative");
    EXPECT_EQ(lines[1].number, 5);
    EXPECT_EQ(lines[1].step, "text=1,2,Sans,8,regular,000000,a # b  ");
    EXPECT_EQ(lines[2].number, 6);
    EXPECT_EQ(lines[2].step, "twist=3");
}

// Both lines begin with the same three bytes; only the first copy, at the very start of the text,
// is removed.
TEST(RecipeLines, AByteOrderMarkAtTheStartIsLeftOut)
{
    const std::vector<RecipeLine> lines = recipeLines("\xEF\xBB\xBFnegative\n\xEF\xBB\xBFtwist=3\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, 1);
    EXPECT_EQ(lines[0].step, "negative");
    // Only at the start: elsewhere it is part of the line.
    EXPECT_EQ(lines[1].step, "\xEF\xBB\xBFtwist=3");
}

// The source name holds a line break, yet recipeText must keep the heading that names it as a
// comment, so exactly the three steps read back.
TEST(RecipeLines, RecipeTextReadsBackAsItsSteps)
{
    // A file name may hold a line break; the heading naming it stays one comment line.
    Recipe recipe{"/tmp/new\nphoto.jpg", {"negative", "text=0,0,Sans,8,bold,FFFFFF,x y ", "twist=2"}, {}};
    const std::vector<RecipeLine> lines = recipeLines(recipeText(recipe));
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].step, recipe.steps[i]);
    // A step with a line break could not read back as one line, so recipeText throws Error
    // instead.
    recipe.steps.push_back("text=0,0,Sans,8,bold,FFFFFF,two\nlines");
    EXPECT_THROW(recipeText(recipe), Error);
}

// From defaults to defaults gives no steps. Each differing setting gives one step, in the order
// pen, brush, pen mode, pen size, fill shape, peaks, wrap, gradient.
TEST(RecipeSettingsSteps, OnlyWhatDiffersInAFixedOrder)
{
    EXPECT_TRUE(settingSteps(cliDefaultSettings, cliDefaultSettings).empty());
    RecipeSettings to;
    to.pen = colors::red;
    to.brush = colors::black;
    to.penModeIndex = 7;
    to.penSizeText = "5";
    to.fillShape = false;
    to.peaks = false;
    to.wrap = false;
    to.gradient.style = GradientStyle::Horizontal;
    // Pen-mode index 7 writes as notcopypen. The gradient step repeats the unchanged default
    // colours and angle, since one step sets the whole gradient.
    const std::vector<std::string> expected{"pen=FF0000",   "brush=000000", "pen-mode=notcopypen", "pen-size=5",
                                            "fill-shape=off", "peaks=off",  "wrap=off",            "gradient=Horizontal,800080,00FFFF,45"};
    EXPECT_EQ(settingSteps(cliDefaultSettings, to), expected);
    RecipeSettings sized;
    sized.gradientSize = Size{10, 20};
    // The size is written only when the target holds one; going back to no size writes the
    // gradient without it.
    EXPECT_EQ(settingSteps(cliDefaultSettings, sized), std::vector<std::string>{"gradient=VertCenter,800080,00FFFF,45,10,20"});
    EXPECT_EQ(settingSteps(sized, cliDefaultSettings), std::vector<std::string>{"gradient=VertCenter,800080,00FFFF,45"});
}

using RecipeSettingsOf = EditorFixture;

// A fresh editor stands where the command line starts.
TEST_F(RecipeSettingsOf, AFreshEditorHasTheCommandLinesDefaults)
{
    // settingsOf on an editor with nothing changed must equal the command line's starting
    // settings.
    EXPECT_EQ(settingsOf(editor), cliDefaultSettings);
}

TEST_F(RecipeSettingsOf, ReadsTheSwatchesToolBarCheckBoxesAndGradient)
{
    editor.setPenColor(colors::red);
    editor.setBrushColor(colors::black);
    editor.tools().penModeIndex = 3;
    editor.tools().penSizeText = "7";
    editor.tools().fillShape = false;
    editor.setUsePeaks(false);
    editor.panel().ckbxWrap.checked = false;
    // The scripted host answers the gradient dialog: it sets style and angle, and returning true
    // accepts the design.
    host.gradientDesigns.push_back([](GradientRenderer& gradient) {
        gradient.setGradientStyle(GradientStyle::Elliptic);
        gradient.setStartAngle(90);
        return true;
    });
    editor.designGradient();
    // The gradient colours are still the defaults, since the dialog changed only style and angle.
    // gradientSize stays empty while the picture still has the size the gradient was designed at.
    RecipeSettings expected{colors::red, colors::black, 3, "7", false, false, false, {GradientStyle::Elliptic, makeRgb(0x80, 0, 0x80), makeRgb(0, 0xFF, 0xFF), 90}, {}};
    EXPECT_EQ(settingsOf(editor), expected);

    // Once the picture has another size, the gradient keeps the one it was designed at.
    load(Bitmap(40, 30));
    // After loading a 40x30 picture the gradient keeps the 256x256 it was designed at, so
    // settingsOf now reports that size.
    expected.gradientSize = Size{256, 256};
    EXPECT_EQ(settingsOf(editor), expected);
}

} // namespace
} // namespace cpx

namespace cpx {
namespace {

// Words made only of letters, digits and characters such as = / - _ . stay bare. An empty word
// becomes ''. A quote closes the quoting, is written escaped and reopens it. $ and line breaks
// stay inside single quotes.
TEST(RecipeCommandLine, WordsAreQuotedOnlyWhereAShellWouldReadThemOtherwise)
{
    EXPECT_EQ(shellWord("twist=3"), "twist=3");
    EXPECT_EQ(shellWord("/tmp/a-b_c.png"), "/tmp/a-b_c.png");
    EXPECT_EQ(shellWord(""), "''");
    EXPECT_EQ(shellWord("a b"), "'a b'");
    EXPECT_EQ(shellWord("it's"), "'it'\\''s'");
    EXPECT_EQ(shellWord("$HOME\n*"), "'$HOME\n*'");
    // The line is the program name, the recipe's source, the output file, then each step passed
    // through shellWord.
    EXPECT_EQ(commandLine(Recipe{"black:256x256", {"negative", "text=1,2,Sans,8,bold,000000,a b"}, {}}, "out.bmp"),
              "chromaplex-cli black:256x256 out.bmp negative 'text=1,2,Sans,8,bold,000000,a b'");
}

} // namespace
} // namespace cpx
