/*
 * Drives Editor through a ScriptedHost whose queued answers replace dialogs, and checks how each
 * command changes the document's working, original, undo and shown pictures. Answers are queued on
 * the host before the command that asks for them. The central rule is which commands take an undo
 * snapshot: each case starts from a red working picture over a lime snapshot and reads the
 * snapshot afterwards. Further tests cover Undo, Reset, New, Open, Save As, the close query and
 * the busy frame, including files that cannot be read or written.
 */
#include "codecs/bmp.h"
#include "codecs/picture_file.h"
#include "editor/editor.h"
#include "error.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace cpx;

namespace {

struct EditorTest : test::EditorFixture {
    // Paints the working picture one colour, as an edit that took no snapshot would.
    void paintWork(Rgb color)
    {
        // Changes the working and shown pictures but leaves the undo snapshot, so a later check
        // can tell whether a command took one.
        editor.doc().work.fill(color);
        editor.doc().showWork();
    }
};

} // namespace

TEST_F(EditorTest, StartsWithABlackPictureAndItsSnapshot)
{
    const Document& doc = editor.doc();
    // All four pictures start as the same 256 by 256 black picture.
    for (const Bitmap* picture : {&doc.work, &doc.orig, &doc.undo, &doc.shown}) {
        EXPECT_EQ(picture->width(), 256);
        EXPECT_EQ(picture->height(), 256);
        EXPECT_EQ(picture->pixel(128, 200), colors::black);
    }
    EXPECT_TRUE(doc.buffer.isEmpty());
    EXPECT_EQ(doc.panelSize, (Size{256, 256}));
    EXPECT_EQ(doc.sizeLabels, (Size{256, 256}));
    EXPECT_EQ(editor.curEffect(), 0);
    EXPECT_EQ(editor.penColor(), colors::blue);
    EXPECT_EQ(editor.brushColor(), colors::white);
    // The snapshot is the same black picture, so Undo on a fresh editor changes nothing visible.
    editor.undo();
    EXPECT_EQ(doc.shown.pixel(0, 0), colors::black);
    EXPECT_EQ(doc.shown.width(), 256);
}

TEST_F(EditorTest, SnapshotRules)
{
    // Each operation runs on a red picture whose snapshot is green; afterwards the snapshot
    // shows whether the operation took one.
    struct Case {
        const char* name;
        std::function<void(EditorTest&)> operation;
        bool takesSnapshot;
    };
    // New takes its snapshot even when the save question is answered Cancel. Cancelled Open, Tint
    // and Save As dialogs, Undo, selecting in the tree and Scroll take none.
    const Case cases[] = {
        {"colour effect", [](EditorTest& t) { t.editor.runFromMenu(305); }, true},
        {"Execute of a colour effect", [](EditorTest& t) { t.editor.selectFromTree(301, "Negative"); t.editor.execute(); }, true},
        {"Reset", [](EditorTest& t) { t.editor.reset(); }, true},
        {"New answered Cancel", [](EditorTest& t) { t.host.saveAnswers.push_back(SaveAnswer::Cancel); t.editor.newPicture(); }, true},
        {"New answered No", [](EditorTest& t) { t.host.saveAnswers.push_back(SaveAnswer::No); t.editor.newPicture(); }, true},
        {"Open cancelled", [](EditorTest& t) { t.host.openFiles.push_back(std::nullopt); t.editor.open(); }, false},
        {"Tint cancelled", [](EditorTest& t) { t.host.colors.push_back(std::nullopt); t.editor.runFromMenu(304); }, false},
        {"Undo", [](EditorTest& t) { t.editor.undo(); }, false},
        {"selecting in the tree", [](EditorTest& t) { t.editor.selectFromTree(203, "Twist"); }, false},
        {"Scroll from the menu", [](EditorTest& t) { t.editor.runFromMenu(407); }, false},
        {"Save As cancelled", [](EditorTest& t) { t.host.saveFiles.push_back(std::nullopt); t.editor.saveAs(); }, false},
    };
    for (const Case& c : cases) {
        // The snapshot is reset each round because the previous case may have replaced it with
        // red.
        editor.doc().undo = test::filled(256, 256, colors::lime);
        paintWork(colors::red);
        c.operation(*this);
        Rgb snapshot = editor.doc().undo.pixel(1, 1);
        EXPECT_EQ(snapshot, c.takesSnapshot ? colors::red : colors::lime) << c.name;
    }
}

TEST_F(EditorTest, UndoTwiceShowsTheSamePictureAndRestoresTheSize)
{
    editor.doc().undo = test::filled(40, 30, colors::lime);
    // Undo shows the 40 by 30 snapshot and also resizes the panel and size labels to it.
    editor.undo();
    EXPECT_EQ(editor.doc().shown.pixel(0, 0), colors::lime);
    EXPECT_EQ(editor.doc().panelSize, (Size{40, 30}));
    EXPECT_EQ(editor.doc().sizeLabels, (Size{40, 30}));
    paintWork(colors::red);
    // Undo copies the snapshot into the working picture and keeps it, so painting red and undoing
    // again returns lime.
    editor.undo();
    EXPECT_EQ(editor.doc().work.pixel(0, 0), colors::lime);
    EXPECT_EQ(editor.doc().shown.width(), 40);
}

TEST_F(EditorTest, ResetReturnsToTheStartPictureAndCanBeUndone)
{
    paintWork(colors::red);
    // Reset snapshots the red picture first and then restores the black start picture, which is
    // why Undo brings red back.
    editor.reset();
    EXPECT_EQ(editor.doc().work.pixel(9, 9), colors::black);
    EXPECT_EQ(editor.doc().shown.pixel(9, 9), colors::black);
    editor.undo();
    EXPECT_EQ(editor.doc().work.pixel(9, 9), colors::red);
}

TEST_F(EditorTest, NewAnsweredNoBlanksTheAreaAndKeepsTheResetPicture)
{
    editor.thumbnails().buffer = test::filled(4, 4, colors::red);
    editor.thumbnails().gradient = test::filled(4, 4, colors::red);
    editor.doc().buffer = test::filled(5, 5, colors::lime);
    editor.menus().pasteBufferToImage = true;
    paintWork(colors::red);
    host.saveAnswers.push_back(SaveAnswer::No);
    editor.newPicture();
    // New answered No empties the shown picture and both thumbnails. It keeps the shown size, the
    // black working picture, the paste buffer and the paste menu flag.
    EXPECT_TRUE(editor.doc().shown.isEmpty());
    EXPECT_TRUE(editor.thumbnails().buffer.isEmpty());
    EXPECT_TRUE(editor.thumbnails().gradient.isEmpty());
    EXPECT_EQ(editor.doc().shownSize, (Size{256, 256}));
    EXPECT_EQ(editor.doc().work.pixel(0, 0), colors::black);
    EXPECT_EQ(editor.doc().buffer.width(), 5);
    EXPECT_TRUE(editor.menus().pasteBufferToImage);
    // The next effect shows WorkBmp again.
    editor.runFromMenu(301);
    EXPECT_EQ(editor.doc().shown.pixel(0, 0), colors::white);
}

TEST_F(EditorTest, NewAnsweredYesSavesAndChangesNothingElse)
{
    paintWork(colors::red);
    std::string path = (folder / "saved.bmp").string();
    host.saveAnswers.push_back(SaveAnswer::Yes);
    host.saveFiles.push_back(path);
    editor.newPicture();
    // Answered Yes with a file name, New writes the shown red picture and leaves the display as it
    // was.
    EXPECT_EQ(editor.doc().shown.pixel(0, 0), colors::red);
    EXPECT_EQ(readPictureFile(path).pixel(0, 0), colors::red);
}

TEST_F(EditorTest, OpenReplacesTheResetPictureAndUndoReturns)
{
    std::string path = writeBmp("picture.bmp", test::filled(64, 48, colors::lime));
    paintWork(colors::red);
    host.openFiles.push_back(path);
    editor.open();
    EXPECT_EQ(editor.doc().work.width(), 64);
    EXPECT_EQ(editor.doc().panelSize, (Size{64, 48}));
    EXPECT_EQ(editor.doc().sizeLabels, (Size{64, 48}));
    EXPECT_EQ(editor.doc().shown.pixel(0, 0), colors::lime);
    editor.runFromMenu(301);
    // Reset after Open returns the opened lime picture, so Open replaced the start picture as well
    // as the working one.
    editor.reset();
    EXPECT_EQ(editor.doc().work.pixel(0, 0), colors::lime);
    host.openFiles.push_back(path);
    paintWork(colors::blue);
    editor.open();
    // Open snapshotted the blue picture before loading, so Undo brings blue back.
    editor.undo();
    EXPECT_EQ(editor.doc().work.pixel(0, 0), colors::blue);
}

TEST_F(EditorTest, OpenFailureKeepsThePictureButTakesTheSnapshot)
{
    std::string path = (folder / "broken.bmp").string();
    std::ofstream(path) << "not a bitmap";
    paintWork(colors::red);
    editor.doc().undo = test::filled(2, 2, colors::lime);
    host.openFiles.push_back(path);
    EXPECT_THROW(
        {
            try {
                editor.open();
            } catch (const Error& error) {
                EXPECT_STREQ(error.what(), "Bitmap image is not valid");
                // Rethrown so that EXPECT_THROW still sees the Error after its message has been
                // checked.
                throw;
            }
        },
        Error);
    EXPECT_EQ(editor.doc().shown.pixel(0, 0), colors::red);
    EXPECT_EQ(editor.doc().orig.pixel(0, 0), colors::black);
    // The shown picture and the start picture are unchanged, but the snapshot is red, so it was
    // taken before the read failed.
    EXPECT_EQ(editor.doc().undo.pixel(0, 0), colors::red);

    // No such file was written; the error still names the refused extension.
    host.openFiles.push_back((folder / "picture.gif").string());
    try {
        editor.open();
        FAIL() << "an unknown extension must be refused";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Unknown picture file extension (.gif)");
    }
}

TEST_F(EditorTest, SaveAsWritesTheShownPictureAndChangesNothing)
{
    paintWork(colors::red);
    Bitmap drawn = editor.doc().shown;
    drawn.setPixel(0, 0, colors::lime);
    // show replaces only the shown picture, so the file gets lime at (0,0) while the working
    // picture stays red.
    editor.doc().show(drawn);
    std::string path = (folder / "out").string();
    host.saveFiles.push_back(path + ".bmp");
    editor.saveAs();
    Bitmap saved = readPictureFile(path + ".bmp");
    EXPECT_EQ(saved.pixel(0, 0), colors::lime);
    EXPECT_EQ(saved.pixel(1, 0), colors::red);
    EXPECT_EQ(editor.doc().work.pixel(0, 0), colors::red);
}

TEST_F(EditorTest, SaveAsUnderAPngNameWritesPng)
{
    paintWork(colors::red);
    Bitmap drawn = editor.doc().shown;
    drawn.setPixel(2, 1, colors::lime);
    editor.doc().show(drawn);
    const std::string path = (folder / "tile.PNG").string();
    host.saveFiles.push_back(path);
    editor.saveAs();
    const std::vector<std::uint8_t> file = readWholeFile(path);
    ASSERT_GT(file.size(), 8u);
    // Bytes 1 to 3 of a PNG signature spell "PNG", so the upper-case extension still selected the
    // PNG format.
    EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 4), "PNG");
    EXPECT_EQ(readPictureFile(path), drawn);
}

TEST_F(EditorTest, SaveWhileBlankWritesTheWorkingPicture)
{
    host.saveAnswers.push_back(SaveAnswer::No);
    editor.newPicture();
    std::string path = (folder / "blank.bmp").string();
    host.saveFiles.push_back(path);
    // After New the shown picture is empty, so Save As writes the black 256 by 256 working picture
    // instead.
    editor.saveAs();
    Bitmap saved = readPictureFile(path);
    EXPECT_EQ(saved.width(), 256);
    EXPECT_EQ(saved.pixel(3, 3), colors::black);
}

TEST_F(EditorTest, CloseQueryAnswers)
{
    host.saveAnswers.push_back(SaveAnswer::Cancel);
    // Cancel keeps the window open and No closes it without saving.
    EXPECT_FALSE(editor.closeQuery());
    host.saveAnswers.push_back(SaveAnswer::No);
    EXPECT_TRUE(editor.closeQuery());
    // Yes, then cancelling the save dialog, still closes.
    host.saveAnswers.push_back(SaveAnswer::Yes);
    host.saveFiles.push_back(std::nullopt);
    EXPECT_TRUE(editor.closeQuery());
    // A save that fails shows the error and keeps the window open.
    host.saveAnswers.push_back(SaveAnswer::Yes);
    // The folder does not exist, so the write fails; the failure goes to host.errors as one entry
    // instead of escaping.
    host.saveFiles.push_back((folder / "missing-folder" / "x.bmp").string());
    EXPECT_FALSE(editor.closeQuery());
    ASSERT_EQ(host.errors.size(), 1u);
}

TEST_F(EditorTest, EffectFrameRestoresTheCursorWhenAnEffectFails)
{
    try {
        // The frame raises busyDepth for its lifetime, and unwinding from the thrown fault brings
        // it back to zero.
        EffectFrame frame(host, editor.doc());
        EXPECT_EQ(host.busyDepth, 1);
        failDivisionByZero();
    } catch (const Error&) {
    }
    EXPECT_EQ(host.busyDepth, 0);
}
