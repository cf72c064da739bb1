/*
 * Tests the paste commands: replacing the picture with the clipboard, transparent paste through an
 * options dialog, and floating paste. EditorFixture supplies the editor, a scripted host and
 * setPicture. A test puts a bitmap in host.clipboard, queues dialog answers in
 * host.transparentPastes or saveAnswers, then compares the work, shown, undo and orig bitmaps with
 * pictures built by test::pattern and test::filled. A floating paste is started, then grabbed,
 * then optionally moved. floatingPasteMouseMove commits it on the first move after the grab, draws
 * it into the picture, snapshots undo and reports true only then.
 */
#include "editor/editor.h"
#include "editor/paste_commands.h"
#include "image/canvas.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cpx;

namespace {

// Adds a helper that queues one answer for the Transparent Paste Options dialog.
struct PasteTest : test::EditorFixture {
    // The user answers Transparent Paste Options with OK after `change`.
    void answerTransparent(std::function<void(TransparentPasteOptions&)> change = {}, bool ok = true)
    {
        // Each queued callback answers one dialog. It may edit the options, receives the swatch
        // colour and returns true for OK.
        host.transparentPastes.push_back([change, ok](TransparentPasteOptions& options, Rgb) {
            if (change)
                change(options);
            return ok;
        });
    }
};

} // namespace

TEST_F(PasteTest, WithoutAClipboardPictureNothingHappens)
{
    setPicture(test::pattern(6, 5));
    // The lime undo marker shows that no command took a snapshot.
    editor.doc().undo = test::filled(2, 2, colors::lime);
    commands::replaceImage(editor);
    commands::transparentPaste(editor); // asks nothing: the host would fail the test
    commands::startFloatingPaste(editor);
    EXPECT_FALSE(editor.paste().floating.floating);
    EXPECT_EQ(editor.doc().work, test::pattern(6, 5));
    // orig still holds the 256×256 black reset picture, so no command replaced it.
    EXPECT_EQ(editor.doc().orig, test::filled(256, 256, colors::black));
    EXPECT_EQ(editor.doc().undo, test::filled(2, 2, colors::lime));
}

TEST_F(PasteTest, ReplaceImageTakesTheClipboardsSizeAndBecomesTheResetPicture)
{
    setPicture(test::pattern(10, 10));
    host.clipboard = test::pattern(300, 200, 5);
    // Replacing takes the clipboard's 300×200 size for the work and shown pictures, the panel and
    // the size labels.
    commands::replaceImage(editor);
    EXPECT_EQ(editor.doc().work, test::pattern(300, 200, 5));
    EXPECT_EQ(editor.doc().shown, test::pattern(300, 200, 5));
    EXPECT_EQ(editor.doc().panelSize, (Size{300, 200}));
    EXPECT_EQ(editor.doc().sizeLabels, (Size{300, 200}));

    editor.runFromMenu(301);
    // After Negative, reset goes back to the pasted picture, which has become the reset picture.
    editor.reset();
    EXPECT_EQ(editor.doc().work, test::pattern(300, 200, 5));
    host.clipboard = test::filled(3, 3, colors::red);
    commands::replaceImage(editor);
    // Undo after a second replace restores the previous pasted picture.
    editor.undo();
    EXPECT_EQ(editor.doc().work, test::pattern(300, 200, 5));
}

TEST_F(PasteTest, TransparentNormalLeavesOutTheLowerLeftColourExactly)
{
    // White with a near-white pixel and a red one; its lower-left pixel is white.
    Bitmap pasted = test::filled(4, 3, colors::white);
    // The near-white pixel is kept, so only an exact match with the corner colour is left out.
    pasted.setPixel(1, 1, makeRgb(254, 255, 255));
    pasted.setPixel(3, 0, colors::red);
    host.clipboard = pasted;
    setPicture(test::filled(4, 3, colors::black));
    Rgb swatch = 0;
    host.transparentPastes.push_back([&swatch](TransparentPasteOptions&, Rgb shown) {
        swatch = shown;
        return true;
    });
    commands::transparentPaste(editor);

    // The swatch given to the dialog is the lower-left pixel, (0, height-1).
    EXPECT_EQ(swatch, colors::white);
    EXPECT_EQ(editor.paste().cornerColor, colors::white);
    Bitmap expected = test::filled(4, 3, colors::black);
    expected.setPixel(1, 1, makeRgb(254, 255, 255));
    expected.setPixel(3, 0, colors::red);
    EXPECT_EQ(editor.doc().work, expected);
    EXPECT_EQ(editor.doc().shown, expected);
    editor.undo();
    EXPECT_EQ(editor.doc().work, test::filled(4, 3, colors::black));
}

TEST_F(PasteTest, TransparentResizeCoversThePictureOrOnlyTheCorner)
{
    // With resize on (the default), the 128×128 clipboard stretches over the 256×256 picture. Each
    // source pixel covers a 2×2 block, so (255,255) comes from (127,127). Corner-coloured pixels
    // leave the black underneath.
    const Bitmap pasted = test::pattern(128, 128, 1); // no pixel has the lower-left colour twice
    host.clipboard = pasted;
    const Rgb corner = pasted.pixel(0, 127);
    answerTransparent();
    commands::transparentPaste(editor);
    const Bitmap& work = editor.doc().work;
    ASSERT_EQ(work.width(), 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const Rgb source = pasted.pixel(x / 2, y / 2);
            ASSERT_EQ(work.pixel(x, y), source == corner ? colors::black : source) << x << "," << y;
        }

    // Resetting to black and showing it gives the second paste a clean base. work is a reference
    // and sees the new contents.
    editor.doc().work = test::filled(256, 256, colors::black);
    editor.doc().showWork();
    answerTransparent([](TransparentPasteOptions& options) { options.resize = false; });
    commands::transparentPaste(editor);
    // Without resize the paste is drawn 1:1 at the top left. Pixels beyond 127 keep the black, and
    // the corner pixel (0,127) is left out.
    EXPECT_EQ(work.pixel(127, 126), pasted.pixel(127, 126));
    EXPECT_EQ(work.pixel(128, 0), colors::black);
    EXPECT_EQ(work.pixel(0, 128), colors::black);
    EXPECT_EQ(work.pixel(0, 127), colors::black); // the corner colour itself
    EXPECT_EQ(work.width(), 256);

    // A larger picture is cut off; the picture keeps its size.
    setPicture(test::filled(5, 4, colors::black));
    host.clipboard = test::pattern(9, 9, 2);
    answerTransparent([](TransparentPasteOptions& options) { options.resize = false; });
    commands::transparentPaste(editor);
    EXPECT_EQ(editor.doc().work.width(), 5);
    EXPECT_EQ(editor.doc().work.pixel(4, 3), test::pattern(9, 9, 2).pixel(4, 3));
}

TEST_F(PasteTest, TransparentColourFollowsTheCheckedOption)
{
    // A single row makes (0,0) the lower-left pixel.
    Bitmap pasted(3, 1);
    pasted.setPixel(0, 0, colors::red);  // lower-left
    pasted.setPixel(1, 0, colors::blue); // the pen colour
    pasted.setPixel(2, 0, colors::lime);
    host.clipboard = pasted;

    struct Case {
        TransparentChoice choice;
        Rgb swatch;
        Bitmap expected;
    };
    auto picture = [](Rgb a, Rgb b, Rgb c) {
        Bitmap result(3, 1);
        result.setPixel(0, 0, a);
        result.setPixel(1, 0, b);
        result.setPixel(2, 0, c);
        return result;
    };
    const Rgb grey = makeRgb(9, 9, 9);
    // In each case the chosen transparent colour is left out, so grey shows through, and that
    // colour is also the swatch.
    const Case cases[] = {
        {TransparentChoice::Normal, colors::red, picture(grey, colors::blue, colors::lime)},
        {TransparentChoice::Pen, colors::blue, picture(colors::red, grey, colors::lime)},
        {TransparentChoice::Custom, colors::lime, picture(colors::red, colors::blue, grey)},
    };
    // The custom colour is set once and shared by all three cases.
    editor.paste().transparent.customColor = colors::lime;
    for (const Case& c : cases) {
        setPicture(test::filled(3, 1, grey));
        editor.paste().transparent.choice = c.choice;
        Rgb swatch = 0;
        // Each paste uses up one queued answer, so one is queued per case.
        host.transparentPastes.push_back([&swatch](TransparentPasteOptions&, Rgb shown) {
            swatch = shown;
            return true;
        });
        commands::transparentPaste(editor);
        EXPECT_EQ(swatch, c.swatch) << static_cast<int>(c.choice);
        EXPECT_EQ(editor.doc().work, c.expected) << static_cast<int>(c.choice);
    }
}

TEST_F(PasteTest, CancelledTransparentPasteKeepsOnlyTheCornerColourAndTheChoices)
{
    setPicture(test::pattern(4, 4));
    editor.doc().undo = test::filled(1, 1, colors::lime);
    Bitmap pasted = test::filled(4, 4, colors::red);
    pasted.setPixel(0, 3, colors::blue);
    host.clipboard = pasted;
    // The dialog changes the choices and then answers Cancel.
    answerTransparent(
        [](TransparentPasteOptions& options) {
            options.choice = TransparentChoice::Pen;
            options.resize = false;
        },
        false);
    commands::transparentPaste(editor);
    // The corner colour is recorded even on Cancel. The picture and undo stay untouched and the
    // host's busy indicator is never shown.
    EXPECT_EQ(editor.paste().cornerColor, colors::blue);
    EXPECT_EQ(editor.doc().work, test::pattern(4, 4));
    EXPECT_EQ(editor.doc().undo, test::filled(1, 1, colors::lime));
    EXPECT_EQ(host.busyCalls, 0);

    TransparentPasteOptions seen;
    // The next dialog opens with Pen and no resize, so choices made before a Cancel are kept.
    host.transparentPastes.push_back([&seen](TransparentPasteOptions& options, Rgb) {
        seen = options;
        return false;
    });
    commands::transparentPaste(editor);
    EXPECT_EQ(seen.choice, TransparentChoice::Pen);
    EXPECT_FALSE(seen.resize);
}

TEST_F(PasteTest, TheSwatchChoosesAColourOnlyForCustom)
{
    TransparentPasteOptions options;
    EXPECT_EQ(options.choice, TransparentChoice::Normal);
    EXPECT_TRUE(options.resize);
    EXPECT_EQ(options.customColor, colors::black);

    int opened = 0;
    // Builds a colour dialog that counts its openings, checks that it opens on the current custom
    // colour and returns answer, where nullopt means Cancel.
    auto dialog = [&opened](std::optional<Rgb> answer) {
        return [&opened, answer](Rgb initial) -> std::optional<Rgb> {
            ++opened;
            EXPECT_EQ(initial, colors::black);
            return answer;
        };
    };
    // For Normal and Pen a swatch click opens no dialog and changes nothing.
    for (TransparentChoice other : {TransparentChoice::Normal, TransparentChoice::Pen}) {
        options.choice = other;
        options.clickSwatch(dialog(colors::red));
    }
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(options.customColor, colors::black);

    options.choice = TransparentChoice::Custom;
    // A cancelled dialog keeps black. The next dialog's red is taken.
    options.clickSwatch(dialog(std::nullopt));
    EXPECT_EQ(options.customColor, colors::black);
    options.clickSwatch(dialog(colors::red));
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(options.customColor, colors::red);
    // With Custom chosen, the transparent colour is the custom one and both arguments are ignored.
    EXPECT_EQ(options.transparentColor(colors::white, colors::blue), colors::red);
}

TEST_F(PasteTest, FloatingPasteCommitsAtTheFirstMovementAfterTheGrab)
{
    setPicture(test::pattern(100, 80));
    editor.doc().undo = test::filled(1, 1, colors::lime);
    const Bitmap pasted = test::pattern(64, 64, 77);
    host.clipboard = pasted;
    commands::startFloatingPaste(editor);

    const FloatingPaste& floating = editor.paste().floating;
    EXPECT_TRUE(floating.floating);
    EXPECT_FALSE(floating.dragging);
    EXPECT_EQ(floating.offset, (Point{0, 0}));
    // The focus frame inverts every second pixel of the border.
    EXPECT_EQ(floating.picture.pixel(0, 0), pasted.pixel(0, 0) ^ 0xFFFFFF);
    // Only alternate border pixels are inverted: (1,0) and the interior (5,5) keep the pasted
    // colours.
    EXPECT_EQ(floating.picture.pixel(1, 0), pasted.pixel(1, 0));
    EXPECT_EQ(floating.picture.pixel(5, 5), pasted.pixel(5, 5));

    // Movement before the grab does nothing, and nothing is pasted or snapshotted yet.
    EXPECT_FALSE(commands::floatingPasteMouseMove(editor));
    EXPECT_EQ(editor.doc().work, test::pattern(100, 80));
    EXPECT_EQ(editor.doc().undo, test::filled(1, 1, colors::lime));

    // After the grab the first move commits the paste at its offset, updates shown, puts the
    // previous picture in undo and clears both flags. A later move returns false.
    commands::grabFloatingPaste(editor);
    EXPECT_TRUE(commands::floatingPasteMouseMove(editor));
    EXPECT_FALSE(floating.floating);
    EXPECT_FALSE(floating.dragging);
    Bitmap expected = test::pattern(100, 80);
    // The expected picture uses the clean clipboard bitmap, so the focus frame never reaches the
    // committed picture.
    Canvas(expected).draw(0, 0, pasted);
    EXPECT_EQ(editor.doc().work, expected);
    EXPECT_EQ(editor.doc().shown, expected);
    EXPECT_EQ(editor.doc().undo, test::pattern(100, 80));
    EXPECT_FALSE(commands::floatingPasteMouseMove(editor));
}

TEST_F(PasteTest, FloatingPasteDroppedHalfOutsidePastesTheOverlap)
{
    setPicture(test::filled(20, 10, colors::black));
    const Bitmap pasted = test::pattern(8, 6, 3);
    host.clipboard = pasted;
    commands::startFloatingPaste(editor);
    commands::grabFloatingPaste(editor);
    // At offset (16,-3) only columns 16–19 and rows 0–2 overlap. Picture (x,y) takes pasted (x-16,
    // y+3), so (16,0) comes from (0,3) and (19,2) from (3,5).
    commands::moveFloatingPaste(editor, {16, -3});
    ASSERT_TRUE(commands::floatingPasteMouseMove(editor));
    const Bitmap& work = editor.doc().work;
    ASSERT_EQ(work.width(), 20);
    ASSERT_EQ(work.height(), 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 16 && y < 3;
            EXPECT_EQ(work.pixel(x, y), inside ? pasted.pixel(x - 16, y + 3) : colors::black) << x << "," << y;
        }
    EXPECT_EQ(editor.doc().sizeLabels, (Size{256, 256})); // no size change to show
}

TEST_F(PasteTest, StartingAgainReplacesTheFloatingPaste)
{
    setPicture(test::filled(10, 10, colors::black));
    host.clipboard = test::filled(4, 4, colors::red);
    commands::startFloatingPaste(editor);
    commands::grabFloatingPaste(editor);
    commands::moveFloatingPaste(editor, {5, 5});
    host.clipboard = test::filled(2, 2, colors::lime);
    // Starting again resets the offset to (0,0) and takes the new 2×2 picture. The red paste moved
    // to (5,5) never lands, so (6,6) stays black.
    commands::startFloatingPaste(editor);
    EXPECT_EQ(editor.paste().floating.offset, (Point{0, 0}));
    EXPECT_EQ(editor.paste().floating.picture.width(), 2);
    // The new paste waits for its own grab.
    EXPECT_FALSE(commands::floatingPasteMouseMove(editor));
    commands::grabFloatingPaste(editor);
    EXPECT_TRUE(commands::floatingPasteMouseMove(editor));
    EXPECT_EQ(editor.doc().work.pixel(1, 1), colors::lime);
    EXPECT_EQ(editor.doc().work.pixel(3, 3), colors::black);
    EXPECT_EQ(editor.doc().work.pixel(6, 6), colors::black);
}

TEST_F(PasteTest, FloatingPasteOnTheBlankAreaLandsOnWhite)
{
    setPicture(test::filled(6, 6, colors::red));
    // newPicture asks whether to save first. The queued No answers it.
    host.saveAnswers.push_back(SaveAnswer::No);
    editor.newPicture();
    host.clipboard = test::filled(2, 2, colors::blue);
    commands::startFloatingPaste(editor);
    commands::grabFloatingPaste(editor);
    ASSERT_TRUE(commands::floatingPasteMouseMove(editor));
    EXPECT_EQ(editor.doc().work.width(), 6);
    EXPECT_EQ(editor.doc().work.pixel(0, 0), colors::blue);
    // The committed paste keeps the 6-pixel width, and pixels it does not cover are white.
    EXPECT_EQ(editor.doc().work.pixel(5, 5), colors::white);
}

TEST_F(PasteTest, CancellingAGrabbedPasteTouchesNothing)
{
    setPicture(test::filled(10, 10, colors::black));
    editor.doc().undo = test::filled(1, 1, colors::lime);
    host.clipboard = test::filled(4, 4, colors::red);
    commands::startFloatingPaste(editor);
    commands::grabFloatingPaste(editor);
    // Cancelling after the grab clears the floating state without drawing or taking an undo
    // snapshot.
    commands::cancelFloatingPaste(editor);
    EXPECT_FALSE(editor.paste().floating.floating);
    EXPECT_FALSE(commands::floatingPasteMouseMove(editor));
    EXPECT_EQ(editor.doc().work, test::filled(10, 10, colors::black));
    EXPECT_EQ(editor.doc().undo, test::filled(1, 1, colors::lime));
    // A new paste waits for its own grab.
    commands::startFloatingPaste(editor);
    EXPECT_FALSE(commands::floatingPasteMouseMove(editor));
}

TEST_F(PasteTest, CaptionShowsTheOffsetAndNothingElse)
{
    // The caption gives the offset as Left and Top, and negative values are printed with their
    // sign.
    EXPECT_EQ(commands::floatingPasteCaption({0, 0}), "Left: 0 Top: 0");
    EXPECT_EQ(commands::floatingPasteCaption({10, 5}), "Left: 10 Top: 5");
    EXPECT_EQ(commands::floatingPasteCaption({-3, -17}), "Left: -3 Top: -17");
}
