/*
 * Checks that recipe steps, parsed from text and run by a StepRunner on one editor, leave the same
 * document and settings as the equivalent clicks, moves and dialog answers on a second editor.
 * Sessions puts both editors on one 24 x 18 pattern; each case runs its steps first, then its
 * by-hand lambda, and expectSame compares the pictures, undo, orig, Buffer and settings.
 * expectSame also requires the step editor's picture to have moved away from the pattern. Further
 * tests check that settings steps round-trip, the exact syntax messages, unknown names versus bad
 * arguments, refusals and missing files, and that effect numbers are converted only when the
 * effect runs.
 */
#include "catalogue/catalogue.h"
#include "codecs/picture_file.h"
#include "editor/buffer_commands.h"
#include "editor/paste_commands.h"
#include "editor_fixture.h"
#include "numeric/random.h"
#include "recipe/recipe_runner.h"

#include <gtest/gtest.h>

#include <functional>

namespace cpx {
namespace {

using test::pattern;
using test::ScriptedHost;

// A step host that draws text in the scripted host's block font.
class BlockFontStepHost : public StepHost {
public:
    // Every text passed to warn is kept in order, so a test can compare the whole list against the
    // messages it expects.
    std::vector<std::string> warnings;
    void warn(const std::string& text) override { warnings.push_back(text); }
    // Measuring and drawing both go to m_font, so the step editor lays out text with the same
    // block font the scripted host gives the window editor; the text case relies on this to match
    // pixel for pixel.
    Size textExtent(const TextStyle& style, const std::string& text) override { return m_font.textExtent(style, text); }
    void drawText(Bitmap& target, int x, int y, const TextStyle& style, const std::string& text) override
    {
        m_font.drawText(target, x, y, style, text);
    }

private:
    // Only the font of this ScriptedHost is used; nothing is queued on it.
    ScriptedHost m_font;
};

// Two editors on the same picture: one runs steps, the other is worked as the window works
// it, by the user's clicks and answers.
struct Sessions {
    // Directory that file names in steps, such as clip.bmp, are looked up in; it is handed to
    // every runner.run call.
    std::string folder;
    ScriptedHost host;
    // The window editor asks its dialogs through host, so each by-hand lambda must queue its
    // answers on host before the action that opens the dialog.
    Editor editor{host};
    BlockFontStepHost stepHost;
    Editor stepEditor{stepHost};
    // Members are built in declaration order, so stepEditor and stepHost already exist when the
    // runner is made from them; moving this line above them would hand it unbuilt objects.
    StepRunner runner{stepEditor, stepHost};

    explicit Sessions(std::string files) : folder(std::move(files))
    {
        // Both editors start from the identical pattern, so any difference left afterwards comes
        // from the steps versus the hand actions.
        for (Editor* each : {&editor, &stepEditor})
            test::loadInto(*each, pattern(24, 18));
    }

    // splitStep and parseStep turn the text into a ParsedStep first, so a syntax error throws
    // before anything is run.
    void run(const std::string& step) { runner.run(parseStep(splitStep(step)), folder); }

    // What the user and the steps made is the same: the pictures, the Buffer and the settings.
    void expectSame(const std::string& what)
    {
        const Document& a = editor.doc();
        const Document& b = stepEditor.doc();
        EXPECT_EQ(a.work, b.work) << what;
        EXPECT_EQ(a.onScreen(), b.onScreen()) << what;
        EXPECT_EQ(a.undo, b.undo) << what;
        EXPECT_EQ(a.orig, b.orig) << what;
        EXPECT_EQ(a.buffer, b.buffer) << what;
        EXPECT_EQ(editor.bufferFilled(), stepEditor.bufferFilled()) << what;
        EXPECT_EQ(settingsOf(editor), settingsOf(stepEditor)) << what;
        // Stops a case from passing trivially when neither the steps nor the hand actions changed
        // the picture.
        EXPECT_NE(b.work, pattern(24, 18)) << what << ": the case changes nothing";
    }
};

struct RecipeRunnerTest : test::EditorFixture {
    // SetUp replaces this object once EditorFixture::SetUp has run, so the tests work with the
    // Sessions made after the fixture is set up.
    std::unique_ptr<Sessions> sessions = std::make_unique<Sessions>(folder.string());
    void SetUp() override
    {
        EditorFixture::SetUp();
        sessions = std::make_unique<Sessions>(folder.string());
    }
    void run(const std::string& step) { sessions->run(step); }
};

// Settings steps that differ from the defaults, run on a fresh editor, give those settings.
TEST_F(RecipeRunnerTest, SettingStepsGiveTheSettingsTheyWereMadeFrom)
{
    // Every field is set away from cliDefaultSettings, so settingSteps has a step to produce for
    // each one.
    RecipeSettings settings;
    settings.pen = makeRgb(1, 2, 3);
    settings.brush = makeRgb(4, 5, 6);
    settings.penModeIndex = 10;
    // The pen size stays as text; the later equality requires the step editor to keep " 7" with
    // its leading space exactly.
    settings.penSizeText = " 7";
    settings.fillShape = false;
    settings.peaks = false;
    settings.wrap = false;
    settings.gradient = {GradientStyle::Radial1, makeRgb(9, 8, 7), makeRgb(6, 5, 4), 30};
    settings.gradientSize = Size{10, 12};
    const Editor& stepEditor = sessions->stepEditor;
    // settingSteps(from, to) gives the steps that lead from one set of settings to the other; the
    // second loop goes back, so both directions are checked.
    for (const std::string& step : settingSteps(cliDefaultSettings, settings))
        run(step);
    EXPECT_EQ(settingsOf(stepEditor), settings);
    EXPECT_TRUE(stepEditor.menus().pasteGradientToImage) << "the gradient step closes the designer with OK";
    // The thumbnail width follows gradientSize.width, 10, set above.
    EXPECT_EQ(stepEditor.thumbnails().gradient.width(), 10);
    for (const std::string& step : settingSteps(settings, cliDefaultSettings))
        run(step);
    EXPECT_EQ(settingsOf(stepEditor), cliDefaultSettings);
}

// One scenario: a name for failure messages, the step texts, and the same work done by hand.
struct StepCase {
    const char* name;
    std::vector<std::string> steps;
    // The same done in the window: the user's clicks, moves and answers.
    std::function<void(Editor&, ScriptedHost&)> byHand;
};

TEST_F(RecipeRunnerTest, EachStepDoesWhatTheWindowDoes)
{
    // writeBmp returns the file's path; the lambdas capture it by reference, while the steps name
    // the file relative to folder.
    const std::string clip = writeBmp("clip.bmp", pattern(9, 7, 40));
    const std::string texture = writeBmp("texture.bmp", pattern(16, 16, 90));
    using namespace tools;
    const std::vector<StepCase> cases = {
        {"effect with values", {"twist=7"}, [](Editor& e, ScriptedHost&) { e.run(*findEffectByName("twist"), {std::int32_t{7}}); }},
        {"random effects with their seeds",
         {"seed=7", "plasma-cloud=3", "seed=4000000000", "color-noise=40", "seed=12", "spray=5"},
         [](Editor& e, ScriptedHost&) {
             // The last argument is the seed each seed= step set just before; 4000000000 does not
             // fit a signed 32-bit integer but fits the unsigned seed range up to 4294967295.
             e.run(*findEffectByName("plasma-cloud"), {std::int32_t{3}}, 7);
             e.run(*findEffectByName("color-noise"), {std::int32_t{40}}, 4000000000u);
             e.run(*findEffectByName("spray"), {std::int32_t{5}}, 12);
         }},
        {"scroll and resize",
         {"scroll=5,left", "resize-smooth=13,11"},
         [](Editor& e, ScriptedHost& h) {
             // Execute on scroll only stores the amount, so the 5 is typed into amtMain and the
             // scroll itself is done by scroll(Left).
             e.selectFromTree(findEffectByName("scroll")->id, "Scroll");
             e.panel().amtMain.text = "5";
             e.scroll(ScrollDirection::Left);
             // The size answer is queued before the menu run so the resize dialog receives 13 x
             // 11.
             h.sizes.push_back(Size{13, 11});
             e.runFromMenu(findEffectByName("resize-smooth")->id);
         }},
        {"free hand in xor with a wide pen",
         {"pen-mode=xorpen", "pen-size=3", "pen=FF8000", "free-hand=left,2,2,9,4,9,4,20,15"},
         [](Editor& e, ScriptedHost&) {
             // Index 11 is xorpen's place in the list given by the pen-mode error message,
             // counting normal as 0; maskpen in the next case is 2.
             e.tools().penModeIndex = 11;
             e.tools().penSizeText = "3";
             e.setPenColor(makeRgb(0xFF, 0x80, 0));
             selectTool(e, DrawTool::FreeHand);
             // This move comes before the button is pressed and has no counterpart in the step, so
             // it must leave no mark for the two editors to match.
             mouseMove(e, {1, 1});
             mouseDown(e, MouseButton::Left, {2, 2});
             // The repeated point 9,4 mirrors the repeated pair in the step.
             for (Point p : {Point{9, 4}, Point{9, 4}, Point{20, 15}})
                 mouseMove(e, p);
             mouseUp(e, MouseButton::Left, {20, 15});
         }},
        {"line in maskpen, dragged about on the way",
         {"pen-mode=maskpen", "line=left,-3,17,22,1"},
         [](Editor& e, ScriptedHost&) {
             e.tools().penModeIndex = 2;
             selectTool(e, DrawTool::Line);
             // The start lies outside the picture; the wandering moves in between must not count,
             // since the step gives only the press and release points.
             mouseDown(e, MouseButton::Left, {-3, 17});
             for (Point p : {Point{5, 5}, Point{30, -4}, Point{22, 1}})
                 mouseMove(e, p);
             mouseUp(e, MouseButton::Left, {22, 1});
         }},
        {"filled rectangle released away from the last move",
         {"brush=00FF00", "rectangle=left,3,3,15,12"},
         [](Editor& e, ScriptedHost&) {
             e.setBrushColor(makeRgb(0, 0xFF, 0));
             selectTool(e, DrawTool::Rectangle);
             mouseDown(e, MouseButton::Left, {3, 3});
             mouseMove(e, {8, 8});
             // The release at 15,12, not the last move at 8,8, must give the corner, as the step's
             // 15,12 says.
             mouseUp(e, MouseButton::Left, {15, 12});
         }},
        {"outlined ellipse",
         {"fill-shape=off", "ellipse=left,20,2,1,16"},
         [](Editor& e, ScriptedHost&) {
             e.tools().fillShape = false;
             selectTool(e, DrawTool::Ellipse);
             mouseDown(e, MouseButton::Left, {20, 2});
             mouseMove(e, {1, 16});
             mouseUp(e, MouseButton::Left, {1, 16});
         }},
        {"eyedropper, then a fill with the right button",
         {"eyedropper=left,4,5", "fill=right,10,10"},
         [](Editor& e, ScriptedHost&) {
             selectTool(e, DrawTool::EyeDropper);
             mouseDown(e, MouseButton::Left, {4, 5});
             mouseUp(e, MouseButton::Left, {4, 5});
             selectTool(e, DrawTool::FloodFill);
             // The right button, matching the step's 'right'.
             mouseDown(e, MouseButton::Right, {10, 10});
             mouseUp(e, MouseButton::Right, {10, 10});
         }},
        {"text placed, moved and stamped",
         {"text=-2,6,Block,5,bold,FFFF00,a, b#"},
         [](Editor& e, ScriptedHost& h) {
             // This answer is taken by the text dialog that the click at 12,12 opens.
             h.textDesigns.push_back(TextDesign{"a, b#", {"Block", 5, true, false, makeRgb(0xFF, 0xFF, 0)}});
             selectTool(e, DrawTool::Text);
             mouseDown(e, MouseButton::Left, {12, 12});
             mouseUp(e, MouseButton::Left, {12, 12});
             mouseMove(e, {3, 3});
             // The overlay is 20 x 5: its top-left corner lies half of that from the pointer.
             mouseMove(e, {8, 8});
             // With the pointer at 8,8 the corner is 8 - 10 = -2 and 8 - 2 = 6, the step's -2,6;
             // the click there stamps the text.
             mouseDown(e, MouseButton::Left, {8, 8});
             mouseUp(e, MouseButton::Left, {8, 8});
         }},
        {"selection cropped, dragged beyond the picture",
         {"select=30,-5,6,4,crop"},
         [](Editor& e, ScriptedHost& h) {
             // Queued before the drag so the choice shown on release is answered with Crop.
             h.selectionActions.push_back(SelectionAction::Crop);
             selectTool(e, DrawTool::Selection);
             // Corners given in reverse order and partly outside the picture; the step receives
             // the same two corners.
             mouseDown(e, MouseButton::Left, {30, -5});
             mouseMove(e, {10, 10});
             mouseMove(e, {6, 4});
             mouseUp(e, MouseButton::Left, {6, 4});
         }},
        {"selection to the Buffer, pasted after an effect",
         {"select=2,3,12,9,buffer", "negative", "paste-buffer"},
         [](Editor& e, ScriptedHost& h) {
             h.selectionActions.push_back(SelectionAction::CopyToBuffer);
             selectTool(e, DrawTool::Selection);
             mouseDown(e, MouseButton::Left, {2, 3});
             mouseUp(e, MouseButton::Left, {12, 9});
             e.runFromMenu(findEffectByName("negative")->id);
             commands::pasteBufferToImage(e);
         }},
        {"Buffer from a file and from the picture, merged",
         {"buffer=clip.bmp", "merge-buffer=30", "copy-image-to-buffer", "mirror-l-r", "merge-buffer=60"},
         [&](Editor& e, ScriptedHost&) {
             // The by-hand path loads the full path; the step names the same file within folder.
             commands::loadBufferFromFile(e, clip);
             e.run(*findEffectByName("merge-buffer"), {std::int32_t{30}});
             commands::copyImageToBuffer(e);
             e.run(*findEffectByName("mirror-l-r"), {});
             e.run(*findEffectByName("merge-buffer"), {std::int32_t{60}});
         }},
        {"clipboard picture replacing the picture, then reset",
         {"negative", "paste=clip.bmp", "mirror-u-d", "reset"},
         [&](Editor& e, ScriptedHost& h) {
             e.run(*findEffectByName("negative"), {});
             // The clipboard holds the picture the paste step reads from clip.bmp.
             h.clipboard = readPictureFile(clip);
             commands::replaceImage(e);
             e.run(*findEffectByName("mirror-u-d"), {});
             e.reset();
         }},
        {"transparent paste leaving out the pen colour, not stretched",
         {"pen=2B4B38", "paste-transparent=clip.bmp,pen,off"},
         [&](Editor& e, ScriptedHost& h) {
             e.setPenColor(makeRgb(0x2B, 0x4B, 0x38));
             h.clipboard = readPictureFile(clip);
             // This answer to the transparent paste dialog chooses the pen colour and no resize,
             // the step's "pen,off".
             h.transparentPastes.push_back([](TransparentPasteOptions& options, Rgb) {
                 options.choice = TransparentChoice::Pen;
                 options.resize = false;
                 return true;
             });
             commands::transparentPaste(e);
         }},
        {"transparent paste stretched, leaving out its corner",
         {"paste-transparent=clip.bmp"},
         [&](Editor& e, ScriptedHost& h) {
             h.clipboard = readPictureFile(clip);
             // The options are left untouched, so the dialog's own choices stand, as in a step
             // that gives none.
             h.transparentPastes.push_back([](TransparentPasteOptions&, Rgb) { return true; });
             commands::transparentPaste(e);
         }},
        {"paste as selection dropped partly outside",
         {"paste-selection=clip.bmp,18,-3"},
         [&](Editor& e, ScriptedHost& h) {
             h.clipboard = readPictureFile(clip);
             // The floating paste is moved twice and grabbed at 18,-3, the position the step
             // names.
             commands::startFloatingPaste(e);
             commands::moveFloatingPaste(e, {5, 5});
             commands::moveFloatingPaste(e, {18, -3});
             commands::grabFloatingPaste(e);
             commands::floatingPasteMouseMove(e);
         }},
        {"texture from a file",
         {"texture=texture.bmp", "map-texture=120"},
         [&](Editor& e, ScriptedHost& h) {
             // The texture dialog loads the same file the texture step names before map-texture
             // runs.
             h.textureDialogs.push_back([&](TextureDialog& dialog) {
                 dialog.loadTextureFile(texture);
                 return true;
             });
             e.run(*findEffectByName("map-texture"), {std::int32_t{120}});
         }},
        {"gradient designed at its own size, merged after a resize, pasted",
         {"gradient=Elliptic,FF0000,0000FF,0,30,20", "resize-fast=12,9", "merge-gradient=40", "twist=3", "paste-gradient"},
         [](Editor& e, ScriptedHost& h) {
             h.gradientDesigns.push_back([](GradientRenderer& gradient) {
                 gradient.setGradientStyle(GradientStyle::Elliptic);
                 gradient.setBeginColor(makeRgb(0xFF, 0, 0));
                 gradient.setEndColor(makeRgb(0, 0, 0xFF));
                 gradient.setStartAngle(0);
                 // The size matches the step's optional WIDTH,HEIGHT of 30,20.
                 gradient.setSize(30, 20);
                 return true;
             });
             e.designGradient();
             e.run(*findEffectByName("resize-fast"), {std::int32_t{12}, std::int32_t{9}});
             e.run(*findEffectByName("merge-gradient"), {std::int32_t{40}});
             e.run(*findEffectByName("twist"), {std::int32_t{3}});
             e.pasteGradientToImage();
         }},
        {"the gradient effect after a design",
         {"gradient=Radial2,00FF00,FF00FF,90", "gradient"},
         [](Editor& e, ScriptedHost& h) {
             auto design = [](GradientRenderer& gradient) {
                 gradient.setGradientStyle(GradientStyle::Radial2);
                 gradient.setBeginColor(makeRgb(0, 0xFF, 0));
                 gradient.setEndColor(makeRgb(0xFF, 0, 0xFF));
                 gradient.setStartAngle(90);
                 return true;
             };
             h.gradientDesigns.push_back(design);
             // A second answer is queued because running the gradient effect opens the designer
             // again; this one accepts it unchanged.
             h.gradientDesigns.push_back([](GradientRenderer&) { return true; });
             e.designGradient();
             e.runFromMenu(findEffectByName("gradient")->id);
         }},
        {"undo after a stroke and an effect",
         {"line=left,0,0,20,17", "color-rotate", "undo"},
         [](Editor& e, ScriptedHost&) {
             selectTool(e, DrawTool::Line);
             mouseDown(e, MouseButton::Left, {0, 0});
             mouseUp(e, MouseButton::Left, {20, 17});
             e.runFromMenu(findEffectByName("color-rotate")->id);
             e.undo();
         }},
        {"drawing on the blank area after New",
         {"negative", "new", "rectangle=left,2,2,10,10"},
         [](Editor& e, ScriptedHost& h) {
             e.runFromMenu(findEffectByName("negative")->id);
             // Answers No to the save question that New asks after the negative changed the
             // picture.
             h.saveAnswers.push_back(SaveAnswer::No);
             e.newPicture();
             selectTool(e, DrawTool::Rectangle);
             mouseDown(e, MouseButton::Left, {2, 2});
             mouseUp(e, MouseButton::Left, {10, 10});
         }},
    };
    for (const StepCase& c : cases) {
        // Each case gets fresh editors, so no case can change what another starts from.
        Sessions pair(folder.string());
        for (const std::string& step : c.steps)
            pair.run(step);
        c.byHand(pair.editor, pair.host);
        pair.expectSame(c.name);
    }
}

TEST_F(RecipeRunnerTest, SyntaxErrorsNameTheStepsForm)
{
    // Each message starts with the step's form with its placeholders, then says what is wrong.
    const std::pair<std::string, std::string> cases[] = {
        {"line=left,1,2,3", "line=BUTTON,X1,Y1,X2,Y2: 4 ARGs given"},
        {"line=up,1,2,3,4", "line=BUTTON,X1,Y1,X2,Y2: 'up' is not a button: left or right"},
        {"fill=left,1,x", "fill=BUTTON,X,Y: 'x' is not a whole number"},
        {"fill=left,1,99999999", "fill=BUTTON,X,Y: '99999999' is not from -1048576 to 1048576"},
        {"free-hand=left,1,2,3", "free-hand=BUTTON,X,Y[,X,Y...]: 4 ARGs given"},
        {"pen=12345", "pen=RRGGBB: '12345' is not a colour RRGGBB"},
        {"pen-mode=xor", "pen-mode=NAME: 'xor' is not a pen mode: normal, masknotpen, maskpen, maskpennot, mergenotpen, mergepen, "
                         "mergepennot, notcopypen, notmaskpen, notmergepen, notxorpen or xorpen"},
        {"wrap=yes", "wrap=on|off: 'yes' is not on or off"},
        {"seed=-1", "seed=N: '-1' is not from 0 to 4294967295"},
        {"gradient=Diagonal,000000,FFFFFF,0", "gradient=STYLE,RRGGBB,RRGGBB,ANGLE[,WIDTH,HEIGHT]: 'Diagonal,000000,FFFFFF,0' is not a style, "
                                              "two colours RRGGBB and an angle"},
        {"gradient=Vertical,000000,FFFFFF,0,5", "gradient=STYLE,RRGGBB,RRGGBB,ANGLE[,WIDTH,HEIGHT]: a WIDTH needs its HEIGHT"},
        {"text=1,2,Sans,8,heavy,000000,x", "text=X,Y,FONT,SIZE,STYLE,RRGGBB,TEXT: 'heavy' is not a style: regular, bold, italic or bold-italic"},
        {"text=1,2,,8,bold,000000,x", "text=X,Y,FONT,SIZE,STYLE,RRGGBB,TEXT: the FONT is missing"},
        {"select=1,2,3,4,copy", "select=X1,Y1,X2,Y2,crop|buffer: 'copy' is not crop or buffer"},
        {"paste=", "paste=FILE: the FILE is missing"},
        {"paste-transparent=a.bmp,pen,maybe", "paste-transparent=FILE[,normal|pen|RRGGBB[,on|off]]: 'maybe' is not on or off"},
        {"undo=1", "undo takes no ARG"},
        {"twist=1,2", "twist takes 1 ARG, not 2"},
        {"nothing", "unknown effect 'nothing'"},
    };
    for (const auto& [step, message] : cases) {
        try {
            parseStep(splitStep(step));
            ADD_FAILURE() << step << " passed";
        } catch (const StepSyntaxError& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
    // A gradient step without arguments and a free-hand step with a single point are both
    // accepted.
    EXPECT_NO_THROW(parseStep(splitStep("gradient")));
    EXPECT_NO_THROW(parseStep(splitStep("free-hand=right,1,2")));
    // Only a name that is none is unknown; the command line looks for what was meant then.
    EXPECT_THROW(parseStep(splitStep("nothing=1")), UnknownStepError);
    // These names are known but given bad arguments, so each must raise StepSyntaxError and not
    // UnknownStepError.
    for (const char* known : {"undo=1", "twist=1,2", "pen=x", "gradient=x"}) {
        try {
            parseStep(splitStep(known));
            ADD_FAILURE() << known << " passed";
        } catch (const UnknownStepError&) {
            ADD_FAILURE() << known << " is known";
        } catch (const StepSyntaxError&) {
        }
    }
}

TEST_F(RecipeRunnerTest, RefusalsAndMissingFilesStopTheStep)
{
    // A file that cannot be read stops the step with a FileError.
    EXPECT_THROW(run("paste=missing.bmp"), FileError);
    try {
        // A zero width is refused with an error whose message is not empty, rather than producing
        // a picture without pixels.
        run("resize-fast=0,5");
        ADD_FAILURE() << "a picture without pixels was made";
    } catch (const Error& error) {
        EXPECT_FALSE(std::string(error.what()).empty());
    }
    // With the Buffer never filled, merge-buffer only warns and does not throw.
    run("merge-buffer=50");
    EXPECT_EQ(sessions->stepHost.warnings, std::vector<std::string>{"merge-buffer without --buffer leaves the picture as it is"});
}

// An effect's numbers are converted when it runs, as Execute converts them: the parsed step
// keeps their texts, and a text that is no number fails the run, not the parse.
TEST_F(RecipeRunnerTest, EffectNumbersAreConvertedWhenTheEffectRuns)
{
    // "many" is not a number, yet parsing succeeds because effect arguments are kept as text.
    const ParsedStep parsed = parseStep(splitStep("twist=many"));
    EXPECT_EQ(parsed.effect, findEffectByName("twist"));
    // kind stays null for an effect step, which is identified by effect instead.
    EXPECT_EQ(parsed.kind, nullptr);
    EXPECT_EQ(parsed.effectArgs, std::vector<std::string>{"many"});
    const Bitmap before = sessions->stepEditor.doc().work;
    // The conversion fails at run time, and the picture must be unchanged afterwards.
    EXPECT_THROW(sessions->runner.run(parsed, sessions->folder), ConversionError);
    EXPECT_EQ(sessions->stepEditor.doc().work, before);
}

} // namespace
} // namespace cpx
