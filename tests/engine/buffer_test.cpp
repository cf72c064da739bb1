/*
 * Exercises the editor's Buffer, a second picture kept beside the document. The tests fill it by
 * copying the picture, loading a file or pasting the clipboard, then paste it back, copy it out,
 * and merge it over the picture as effect 504. They drive the editor through the commands
 * namespace and Editor methods, then inspect doc(), thumbnails() and menus(). The fixture's host
 * object answers dialogs and holds the clipboard through its queued openFiles, its saveAnswers and
 * its clipboard optional. Where no setPicture call is made, the work picture is the 256 x 256
 * black start picture, which is also what Reset and undo return to below.
 */
#include "codecs/picture_file.h"
#include "editor/buffer_commands.h"
#include "editor/editor.h"
#include "error.h"
#include "editor_fixture.h"

#include "run_effect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace cpx;
using cpx::test::runEffect;

namespace {

// Adds one helper to the shared editor fixture.
struct BufferTest : test::EditorFixture {
    // True only when all three Buffer-dependent menu entries are enabled; tests use it to show
    // that filling enables them and that later fillings, pastes and undo leave them on.
    bool filledEntries() const
    {
        const MenuStates& menus = editor.menus();
        return menus.pasteBufferToImage && menus.mergeBufferWithImage && menus.copyBufferToClipboard;
    }
};

} // namespace

TEST_F(BufferTest, EveryFillingTakesACopyShowsItAndEnablesTheEntriesForGood)
{
    // Before any filling, none of the three entries is enabled.
    EXPECT_FALSE(editor.menus().pasteBufferToImage || editor.menus().mergeBufferWithImage || editor.menus().copyBufferToClipboard);
    setPicture(test::pattern(6, 4));
    // Taken so the check below can show that the menu run replaced the undo picture.
    const Bitmap undo = editor.doc().undo;
    // Running 301 from the menu changes the undo picture, while selectFromTree(203) only selects,
    // so curEffect ends as 203 and is checked as untouched by the copy.
    editor.runFromMenu(301);
    editor.selectFromTree(203, "Twist");

    commands::copyImageToBuffer(editor);
    EXPECT_EQ(editor.doc().buffer, editor.doc().shown);
    EXPECT_EQ(editor.thumbnails().buffer, editor.doc().buffer);
    EXPECT_TRUE(filledEntries());
    // Nothing else changes: not the picture, the snapshot or the selection.
    EXPECT_EQ(editor.curEffect(), 203);
    EXPECT_NE(editor.doc().undo, undo); // from the Negative before
    // Taken after the copy to Buffer; the file load and clipboard paste below must leave it as it
    // is, showing that filling the Buffer never writes the undo picture.
    const Bitmap snapshot = editor.doc().undo;

    // The queued entry is what the next open dialog answers with; BMP keeps exact pixels, so the
    // Buffer must equal the pattern itself.
    host.openFiles.push_back(writeBmp("file.bmp", test::pattern(3, 5, 40)));
    commands::loadBufferFromFile(editor);
    EXPECT_EQ(editor.doc().buffer, test::pattern(3, 5, 40));
    EXPECT_EQ(editor.thumbnails().buffer, test::pattern(3, 5, 40));

    host.clipboard = test::pattern(2, 2, 90);
    commands::pasteClipboardToBuffer(editor);
    EXPECT_EQ(editor.doc().buffer, test::pattern(2, 2, 90));
    EXPECT_EQ(editor.thumbnails().buffer, test::pattern(2, 2, 90));

    // After three fillings, the undo picture and the 6-pixel-wide work picture are unchanged.
    EXPECT_EQ(editor.doc().undo, snapshot);
    EXPECT_EQ(editor.doc().work.width(), 6);
    EXPECT_TRUE(filledEntries());
}

TEST_F(BufferTest, CancelledOrFailedLoadsAndAnEmptyClipboardChangeNothing)
{
    // Gives the Buffer a known content that the failing cases below must keep.
    commands::copyImageToBuffer(editor);
    const Bitmap buffer = editor.doc().buffer;

    // A queued nullopt is a cancelled open dialog, which leaves the Buffer as it was.
    host.openFiles.push_back(std::nullopt);
    commands::loadBufferFromFile(editor);
    EXPECT_EQ(editor.doc().buffer, buffer);

    // A BMP file saved under a .gif name: the load throws an Error naming the extension, and both
    // the Buffer and its thumbnail must still hold the earlier content afterwards.
    host.openFiles.push_back(writeBmp("picture.gif", test::pattern(3, 3)));
    try {
        commands::loadBufferFromFile(editor);
        ADD_FAILURE() << "no error for an unknown extension";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Unknown picture file extension (.gif)");
    }
    EXPECT_EQ(editor.doc().buffer, buffer);
    EXPECT_EQ(editor.thumbnails().buffer, buffer);

    // With no clipboard content the paste leaves the Buffer unchanged.
    host.clipboard.reset();
    commands::pasteClipboardToBuffer(editor);
    EXPECT_EQ(editor.doc().buffer, buffer);
}

TEST_F(BufferTest, PasteBufferToImageThenUndoAndReset)
{
    setPicture(test::pattern(8, 8));
    commands::copyImageToBuffer(editor);
    // Negative makes the work picture differ from the Buffer, so the paste is visible and undo has
    // something to return to.
    editor.runFromMenu(301);
    const Bitmap negative = editor.doc().work;

    // The paste replaces both work and shown and is one undo step: undo brings back the negative.
    commands::pasteBufferToImage(editor);
    EXPECT_EQ(editor.doc().work, test::pattern(8, 8));
    EXPECT_EQ(editor.doc().shown, test::pattern(8, 8));
    editor.undo();
    EXPECT_EQ(editor.doc().work, negative);

    // A 100 x 50 JPEG file gives a 100 x 50 picture; Reset goes back to the start picture,
    // not to the Buffer's.
    const std::string jpeg = (folder / "wide.jpg").string();
    // JPEG loses detail, so the expected picture is the file read back through readPictureFile
    // rather than the pattern that was written.
    writePictureFile(jpeg, test::pattern(100, 50), PictureFormat::Jpeg);
    const Bitmap decoded = readPictureFile(jpeg);
    host.openFiles.push_back(jpeg);
    commands::loadBufferFromFile(editor);
    // A Buffer of another size resizes the document: panelSize and sizeLabels both follow the 100
    // x 50 picture.
    commands::pasteBufferToImage(editor);
    EXPECT_EQ(editor.doc().work, decoded);
    EXPECT_EQ(editor.doc().panelSize, (Size{100, 50}));
    EXPECT_EQ(editor.doc().sizeLabels, (Size{100, 50}));
    EXPECT_EQ(editor.doc().buffer, decoded);
    editor.reset();
    EXPECT_EQ(editor.doc().work, test::filled(256, 256, colors::black));
    EXPECT_EQ(editor.doc().sizeLabels, (Size{256, 256}));

    // A PNG file fills it with its exact pixels.
    const std::string png = (folder / "tile.png").string();
    writePictureFile(png, test::pattern(7, 9), PictureFormat::Png);
    host.openFiles.push_back(png);
    commands::loadBufferFromFile(editor);
    EXPECT_EQ(editor.doc().buffer, test::pattern(7, 9));
}

TEST_F(BufferTest, PasteBufferToImageBeforeAnyFillingDoesNothing)
{
    setPicture(test::pattern(5, 5));
    const Bitmap undo = editor.doc().undo;
    // With the Buffer never filled, both commands do nothing: no new undo picture and no clipboard
    // content.
    commands::pasteBufferToImage(editor);
    commands::copyBufferToClipboard(editor);
    EXPECT_EQ(editor.doc().work, test::pattern(5, 5));
    EXPECT_EQ(editor.doc().undo, undo);
    EXPECT_FALSE(host.clipboard.has_value());
}

TEST_F(BufferTest, TheBlankAreaAfterNewStandsForThePictureItWillShow)
{
    setPicture(test::pattern(9, 7));
    // A No is queued for any save question newPicture asks, so the pattern is dropped unsaved.
    host.saveAnswers.push_back(SaveAnswer::No);
    editor.newPicture();
    // After New, shown is empty while work holds the picture the blank area stands for.
    ASSERT_TRUE(editor.doc().shown.isEmpty());

    // Both copies take work, so neither the clipboard nor the Buffer receives the empty shown
    // bitmap.
    commands::copyImage(editor);
    ASSERT_TRUE(host.clipboard.has_value());
    EXPECT_EQ(*host.clipboard, editor.doc().work);
    commands::copyImageToBuffer(editor);
    EXPECT_EQ(editor.doc().buffer, editor.doc().work);
    EXPECT_FALSE(editor.doc().buffer.isEmpty());

    // Paste Buffer to Image from the blank area keeps an undo picture with pixels.
    host.openFiles.push_back(writeBmp("b.bmp", test::pattern(4, 3)));
    commands::loadBufferFromFile(editor);
    // Undo after pasting from the blank area returns the 256 x 256 black picture, so the undo
    // picture was taken from work, not from the empty shown.
    commands::pasteBufferToImage(editor);
    editor.undo();
    EXPECT_EQ(editor.doc().work, test::filled(256, 256, colors::black));
}

TEST_F(BufferTest, ClipboardCopiesOfThePictureAndTheBuffer)
{
    setPicture(test::pattern(5, 3));
    commands::copyImage(editor);
    ASSERT_TRUE(host.clipboard.has_value());
    EXPECT_EQ(*host.clipboard, test::pattern(5, 3));

    const std::string jpeg = (folder / "b.jpg").string();
    writePictureFile(jpeg, test::pattern(7, 2, 9), PictureFormat::Jpeg);
    const Bitmap decoded = readPictureFile(jpeg);
    host.openFiles.push_back(jpeg);
    commands::loadBufferFromFile(editor);
    // The clipboard gets the decoded JPEG. The copy to Buffer then overwrites the Buffer, and
    // pasting the clipboard restores the decoded picture, so the clipboard copy did not change
    // with the Buffer.
    commands::copyBufferToClipboard(editor);
    EXPECT_EQ(*host.clipboard, decoded);
    EXPECT_EQ(editor.thumbnails().buffer, decoded);
    commands::copyImageToBuffer(editor);
    commands::pasteClipboardToBuffer(editor);
    EXPECT_EQ(editor.doc().buffer, decoded);
}

TEST_F(BufferTest, MergeBeforeTheBufferIsFilledDoesNothingButStillSelects)
{
    setPicture(test::pattern(4, 4));
    const Bitmap undo = editor.doc().undo;
    // With an empty Buffer, running 504 from the menu selects Merge Buffer and fills the panel
    // with its labels and default 50. It leaves the picture and the undo picture alone and makes
    // no busy calls.
    editor.runFromMenu(504);
    EXPECT_EQ(editor.doc().work, test::pattern(4, 4));
    EXPECT_EQ(editor.doc().undo, undo);
    EXPECT_EQ(host.busyCalls, 0);
    EXPECT_EQ(editor.curEffect(), 504);
    EXPECT_EQ(editor.panel().lblEfct, "Merge Buffer");
    EXPECT_EQ(editor.panel().lblMain.text, "% of Buffer");
    EXPECT_EQ(editor.panel().lblHelp.text, "Range: 1 - 99");
    EXPECT_EQ(editor.panel().amtMain.text, "50");

    // The Buffer menu's entry does not even select while the Buffer is empty.
    editor.selectFromTree(301, "Negative");
    // Through mergeBufferWithImage an empty Buffer does not even select, so curEffect stays at the
    // 301 just selected.
    editor.mergeBufferWithImage();
    EXPECT_EQ(editor.curEffect(), 301);
    EXPECT_EQ(editor.doc().undo, undo);
}

TEST_F(BufferTest, MergeAtOneHundredPercentStretchesEachBufferPixelToTwoByTwo)
{
    // Sets the Buffer directly over the 256 x 256 black start picture.
    editor.fillBuffer(test::pattern(128, 128));
    // mergeBufferWithImage takes its percentage from the stored setting of effect 504, and it also
    // selects that effect.
    editor.settings().val(504) = 100;
    editor.mergeBufferWithImage();
    EXPECT_EQ(editor.curEffect(), 504);
    EXPECT_EQ(editor.panel().lblEfct, "Merge Buffer");
    const Bitmap& work = editor.doc().work;
    ASSERT_EQ(work.width(), 256);
    ASSERT_EQ(work.height(), 256);
    const Bitmap source = test::pattern(128, 128);
    // A 128 x 128 Buffer over a 256 x 256 picture is stretched, so target pixel (x, y) takes
    // source pixel (x / 2, y / 2); at 100 % nothing of the black picture remains.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(work.pixel(x, y), source.pixel(x / 2, y / 2)) << x << "," << y;
    EXPECT_EQ(editor.doc().shown, work);
    // A busy depth back at 0 means every busy start during the merge was matched by an end.
    EXPECT_EQ(host.busyDepth, 0);
    editor.undo();
    // The merge is one undo step back to the black start picture.
    EXPECT_EQ(editor.doc().work, test::filled(256, 256, colors::black));
}

TEST_F(BufferTest, MergeShrinksTheBufferKeepingItsFirstAndLastRowsAndColumns)
{
    // A 5 x 4 Buffer over a 3 x 2 picture at 100 %.
    setPicture(test::filled(3, 2, colors::black));
    editor.fillBuffer(test::pattern(5, 4));
    // runEffect applies the effect named "merge-buffer" with the parameter list {100}.
    runEffect(editor, "merge-buffer", {100});
    const Bitmap source = test::pattern(5, 4);
    const Bitmap& work = editor.doc().work;
    ASSERT_EQ(work.width(), 3);
    // Shrinking 5 columns to 3 takes columns 0, 2 and 4, and 4 rows to 2 takes rows 0 and 3, so
    // the corners come from the source corners and (1, 1) from (2, 3).
    EXPECT_EQ(work.pixel(0, 0), source.pixel(0, 0));
    EXPECT_EQ(work.pixel(2, 0), source.pixel(4, 0));
    EXPECT_EQ(work.pixel(0, 1), source.pixel(0, 3));
    EXPECT_EQ(work.pixel(2, 1), source.pixel(4, 3));
    EXPECT_EQ(work.pixel(1, 1), source.pixel(2, 3));
}

TEST_F(BufferTest, MergeRoundsHalvesToEvenAndKeepsTheLowEightBits)
{
    // percent of the Buffer, grey level of the Buffer and of the picture, and the expected grey
    // level of the result.
    struct Case {
        int percent;
        int buffer;
        int picture;
        int expected;
    };
    // Each result is buffer * p + picture * (1 - p) with p = percent / 100, rounded half to even
    // and cut to its low eight bits. For example, 50 % of 200 over 100 gives 100 + 50 = 150, and
    // 150 % of 255 over 1 gives 382.5 - 0.5.
    const Case cases[] = {
        {50, 200, 100, 150},
        {50, 1, 0, 0},   // 0.5 rounds to 0
        {50, 3, 0, 2},   // 1.5 rounds to 2
        {50, 5, 0, 2},   // 2.5 rounds to 2
        {0, 77, 12, 12},
        {100, 77, 12, 77},
        {150, 255, 1, 126},  // 382.5 - 0.5 = 382, low 8 bits 126
        {-100, 128, 0, 128}, // -128, low 8 bits 128
        {25, 255, 0, 64},    // 63.75
        {1, 255, 0, 3},      // 0.01 in single precision: 2.55...
    };
    for (const Case& c : cases) {
        // A new Editor per case, sharing the fixture's host, so no Buffer, setting or undo state
        // carries from one case to the next.
        Editor fresh(host);
        // Two pixels per picture check that every pixel gets the same merge, not just the first.
        fresh.doc().work = test::filled(2, 1, makeRgb(c.picture, c.picture, c.picture));
        fresh.fillBuffer(test::filled(2, 1, makeRgb(c.buffer, c.buffer, c.buffer)));
        runEffect(fresh, "merge-buffer", {c.percent});
        const Rgb expected = makeRgb(c.expected, c.expected, c.expected);
        EXPECT_EQ(fresh.doc().work.pixel(0, 0), expected) << c.percent << "% of " << c.buffer << " over " << c.picture;
        EXPECT_EQ(fresh.doc().work.pixel(1, 0), expected);
    }
}

TEST_F(BufferTest, ExecuteStoresThePercentAndMerges)
{
    setPicture(test::filled(2, 2, makeRgb(100, 100, 100)));
    editor.fillBuffer(test::filled(2, 2, makeRgb(200, 0, 50)));
    editor.selectFromTree(504, "Merge Buffer");
    // execute reads the percentage from the panel's amount field, stores it as the setting of 504,
    // then merges.
    editor.panel().amtMain.text = "75";
    editor.execute();
    EXPECT_EQ(editor.settings().val(504), 75);
    // At 75 %: red 150 + 25 = 175, green 0 + 25 = 25, and blue 37.5 + 25 = 62.5, which rounds to
    // the even 62.
    EXPECT_EQ(editor.doc().work.pixel(1, 1), makeRgb(175, 25, 62)); // 62.5 rounds to 62
}

TEST_F(BufferTest, TheBufferIsIndependentOfUndo)
{
    // A menu effect and its undo neither clear the Buffer nor disable its menu entries.
    editor.fillBuffer(test::pattern(3, 3));
    editor.runFromMenu(301);
    editor.undo();
    EXPECT_EQ(editor.doc().buffer, test::pattern(3, 3));
    EXPECT_TRUE(filledEntries());
}
