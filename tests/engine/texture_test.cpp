/*
 * Tests the Map Texture effect (menu id 213) by driving the editor fixture with scripted
 * texture-dialog answers. Each test sets a picture, queues one answer in `host.textureDialogs`,
 * stores a brightness in setting 213 and runs the effect from the menu. It then checks the work
 * picture, the undo picture, the busy calls, the editor's sine table and the texture state the
 * dialog shares between runs. Each run consumes one queued answer, so a run without one fails with
 * an unexpected-dialog error.
 */
#include "catalogue/texture_dialog.h"
#include "codecs/picture_file.h"
#include "editor/editor.h"
#include "editor_fixture.h"
#include "effects/size.h"
#include "effects/texture.h"
#include "error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace cpx;

namespace {

Rgb grey(int value)
{
    return makeRgb(value, value, value);
}

// Every helper only queues an answer. The dialog opens inside `runWithBrightness`, so an answer
// must be queued before that call.
struct TextureTest : test::EditorFixture {
    // The user in the dialog: `act` presses its buttons, then OK or Cancel.
    void answerDialog(std::function<void(TextureDialog&)> act, bool ok = true)
    {
        // `act` and `ok` are copied into the closure because it runs later, when the effect opens
        // the dialog. An empty `act` just closes the dialog with `ok`.
        host.textureDialogs.push_back([act, ok](TextureDialog& dialog) {
            if (act)
                act(dialog);
            return ok;
        });
    }
    // The user looks at the dialog's texture and confirms.
    void answerSeeing(Bitmap& seen, bool ok = true)
    {
        // `seen` is captured by reference and written only when the dialog opens, so it must
        // outlive the next run.
        answerDialog([&seen](TextureDialog& dialog) { seen = dialog.texture(); }, ok);
    }

    // The brightness is written into the effect's setting before the run, so the run takes it as
    // its Brightness value.
    void runWithBrightness(int brightness)
    {
        editor.settings().val(213) = brightness;
        editor.runFromMenu(213);
    }
};

} // namespace

TEST_F(TextureTest, BrightnessScalesEachChannelBySineOfTheTextureValue)
{
    // Columns: channel values; rows: texture values 0, 128, 255. Expected by brightness.
    const int channels[] = {1, 100, 101, 168, 169, 200, 255};
    const int textures[] = {0, 128, 255};
    struct Case {
        int brightness;
        int expected[3][7];
    };
    // The rows fit channel times the table entry for the texture, rounded and held at 255, where
    // the entry is sin(texture/255) times brightness/10. For brightness 18 and texture 255, 0.8415
    // × 1.8 ≈ 1.515, so channel 100 gives 151 and channel 1 gives 2.
    const Case cases[] = {
        {18, {{0, 0, 0, 0, 0, 0, 0}, {1, 87, 87, 145, 146, 173, 221}, {2, 151, 153, 254, 255, 255, 255}}},
        {30, {{0, 0, 0, 0, 0, 0, 0}, {1, 144, 146, 242, 244, 255, 255}, {3, 252, 255, 255, 255, 255, 255}}},
        {10, {{0, 0, 0, 0, 0, 0, 0}, {0, 48, 49, 81, 81, 96, 123}, {1, 84, 85, 141, 142, 168, 215}}},
    };
    // Each column holds one channel value and each row one texture value, so each case covers all
    // 21 pairs in a single run.
    Bitmap picture(7, 3), texture(7, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) {
            picture.setPixel(x, y, grey(channels[x]));
            texture.setPixel(x, y, grey(textures[y]));
        }
    // Each case sets the picture again, so the cases do not stack on one another's results.
    for (const Case& c : cases) {
        setPicture(picture);
        answerDialog([&texture](TextureDialog& dialog) { dialog.loadTexture(texture); });
        runWithBrightness(c.brightness);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(editor.doc().work.pixel(x, y), grey(c.expected[y][x]))
                    << "brightness " << c.brightness << ", channel " << channels[x] << ", texture " << textures[y];
    }
    // The last case is brightness 10, which makes the factor exactly 1, so table[255] is sin(1).
    EXPECT_EQ(editor.curEffect(), 213);
    EXPECT_EQ(editor.panel().lblEfct, "Map Texture");
    // The last run refilled the table with its factor 1.0.
    EXPECT_EQ(editor.textureSineTable()[255], 0.8414709568023682f);
}

// At factor 1 the largest table entry is sin(1) < 1, so no channel can grow. Red and blue run up
// the rows, green runs down them, and the texture runs along the columns.
TEST_F(TextureTest, BrightnessTenNeverBrightens)
{
    // Every channel value against every texture value.
    Bitmap picture(256, 256), texture(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            picture.setPixel(x, y, makeRgb(y, 255 - y, y));
            texture.setPixel(x, y, grey(x));
        }
    setPicture(picture);
    answerDialog([&texture](TextureDialog& dialog) { dialog.loadTexture(texture); });
    runWithBrightness(10);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const Rgb after = editor.doc().work.pixel(x, y);
            ASSERT_LE(redOf(after), y);
            ASSERT_LE(greenOf(after), 255 - y);
        }
    // At the corner the picture is (255, 0, 255) and the texture is 255. So red and blue give 255
    // × 0.8415 ≈ 214.6, which rounds to 215.
    EXPECT_EQ(editor.doc().work.pixel(255, 255), makeRgb(215, 0, 215));
}

TEST_F(TextureTest, EachChannelTakesTheSameChannelOfTheTexture)
{
    // A texture that is not grey (only possible through the effect itself) shows the channels
    // are matched one to one, and that the texture is read at the same place.
    Bitmap picture(3, 2), texture(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            picture.setPixel(x, y, makeRgb(100, 200, 50));
            texture.setPixel(x, y, x == 2 && y == 1 ? makeRgb(255, 128, 0) : grey(0));
        }
    std::array<float, 256> table{};
    for (int t = 0; t < 256; ++t)
        table[static_cast<std::size_t>(t)] = static_cast<float>(t) / 100.0f;
    effects::mapTexture(picture, texture, table);
    // Only the bottom-right texture pixel is non-zero. Red gives 100 × 2.55 = 255, green gives 200
    // × 1.28 = 256, held at 255, and blue gives 50 × 0 = 0.
    EXPECT_EQ(picture.pixel(2, 1), makeRgb(255, 255, 0)); // 255, 256 -> 255, 0
    EXPECT_EQ(picture.pixel(1, 1), grey(0));
    EXPECT_EQ(picture.pixel(2, 0), grey(0));
}

TEST_F(TextureTest, CancelChangesNothingButTheDialogsTexture)
{
    setPicture(test::filled(4, 4, grey(100)));
    // A marker undo picture, so the test can see whether the run took a snapshot.
    editor.doc().undo = test::filled(1, 1, colors::lime);
    const float before = editor.textureSineTable()[255];
    answerDialog([](TextureDialog& dialog) { dialog.loadTexture(test::filled(4, 4, colors::white)); }, false);
    runWithBrightness(30);
    EXPECT_EQ(editor.doc().work, test::filled(4, 4, grey(100)));
    EXPECT_EQ(editor.doc().undo, test::filled(1, 1, colors::lime));
    EXPECT_EQ(host.busyCalls, 0);
    EXPECT_EQ(editor.textureSineTable()[255], before);
    EXPECT_EQ(editor.curEffect(), 213);

    // The texture loaded then is there on the next run.
    Bitmap seen;
    // There is no loading this time: the dialog still holds the white texture from the cancelled
    // run. At brightness 18, grey 100 becomes 151.
    answerSeeing(seen);
    runWithBrightness(18);
    EXPECT_EQ(seen, test::filled(4, 4, colors::white));
    EXPECT_EQ(editor.doc().work.pixel(3, 3), grey(151));
    // One undo restores the picture from before the effect, so the run took its snapshot first.
    editor.undo();
    EXPECT_EQ(editor.doc().work, test::filled(4, 4, grey(100)));
}

TEST_F(TextureTest, TheFirstRunAfterTheBufferIsFilledOffersItInGrey)
{
    setPicture(test::filled(2, 1, grey(200)));
    // A texture loaded before the Buffer was filled...
    answerDialog([](TextureDialog& dialog) { dialog.loadTexture(test::filled(2, 1, grey(0))); }, false);
    runWithBrightness(18);

    Bitmap buffer(2, 1);
    buffer.setPixel(0, 0, makeRgb(0, 255, 0));
    buffer.setPixel(1, 0, makeRgb(200, 100, 40));
    editor.fillBuffer(buffer);
    // ...gives way to the Buffer, in grey.
    Bitmap seen;
    // The grey values follow the buffer's colours: pure green becomes 150 and (200, 100, 40)
    // becomes 123. The buffer itself stays in colour.
    answerSeeing(seen, false);
    runWithBrightness(18);
    Bitmap greyBuffer(2, 1);
    greyBuffer.setPixel(0, 0, grey(150));
    greyBuffer.setPixel(1, 0, grey(123));
    EXPECT_EQ(seen, greyBuffer);
    EXPECT_TRUE(editor.textureState().bufferTaken);
    EXPECT_EQ(editor.doc().buffer, buffer);

    // Later runs show what the dialog last held, even after a new Buffer.
    answerDialog([](TextureDialog& dialog) { dialog.loadTexture(test::filled(2, 1, grey(255))); }, false);
    // This run only loads a texture into the dialog, so the later run can check that the texture
    // persists.
    runWithBrightness(18);
    editor.fillBuffer(test::filled(2, 1, grey(7)));
    answerSeeing(seen, false);
    runWithBrightness(18);
    EXPECT_EQ(seen, test::filled(2, 1, grey(255)));
}

TEST_F(TextureTest, UseBufferAndLoadNewTexture)
{
    // The dialog as Map Texture opens it.
    auto openDialog = [this] { return TextureDialog(editor.doc(), editor.textureState(), editor.bufferFilled()); };
    // A dialog built directly, without running the effect. So `useBuffer` here does not set
    // `bufferTaken`.
    TextureDialog dialog = openDialog();
    dialog.useBuffer(); // the Buffer is empty: nothing
    EXPECT_TRUE(dialog.texture().isEmpty());

    Bitmap colours(3, 1);
    colours.setPixel(0, 0, makeRgb(0, 0, 255));
    colours.setPixel(1, 0, makeRgb(0, 255, 0));
    colours.setPixel(2, 0, makeRgb(200, 100, 40));
    // A file load turns the colours to grey, as the buffer does.
    dialog.loadTextureFile(writeBmp("colours.bmp", colours));
    Bitmap expected(3, 1);
    expected.setPixel(0, 0, grey(28));
    expected.setPixel(1, 0, grey(150));
    expected.setPixel(2, 0, grey(123));
    EXPECT_EQ(dialog.texture(), expected);

    // A file that cannot be read keeps the texture.
    try {
        // Whatever the file holds, its `.gif` extension is rejected, and the error leaves the
        // texture as it was.
        dialog.loadTextureFile(writeBmp("picture.gif", colours));
        ADD_FAILURE() << "no error for an unknown extension";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Unknown picture file extension (.gif)");
    }
    EXPECT_EQ(dialog.texture(), expected);

    editor.fillBuffer(test::filled(5, 5, makeRgb(0, 255, 0)));
    TextureDialog reopened = openDialog();
    reopened.useBuffer();
    EXPECT_EQ(reopened.texture(), test::filled(5, 5, grey(150)));
    EXPECT_FALSE(editor.textureState().bufferTaken); // only Map Texture's own first use sets it
}

// OK with no texture shows a message before any snapshot or busy state, so both the picture and
// the undo picture keep their values.
TEST_F(TextureTest, OkWithoutAnyTextureSaysWhyAndChangesNothing)
{
    setPicture(test::filled(3, 3, grey(90)));
    editor.doc().undo = test::filled(1, 1, colors::lime);
    answerDialog({});
    runWithBrightness(18);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "There is no texture to map.  Load a texture or use the Buffer as texture, then try again.");
    EXPECT_EQ(editor.doc().work, test::filled(3, 3, grey(90)));
    EXPECT_EQ(editor.doc().undo, test::filled(1, 1, colors::lime));
    EXPECT_EQ(host.busyCalls, 0);
}

TEST_F(TextureTest, ExecuteStoresTheBrightness)
{
    setPicture(test::filled(2, 2, grey(101)));
    answerDialog([](TextureDialog& dialog) { dialog.loadTexture(test::filled(2, 2, colors::white)); });
    // Choosing the effect in the tree shows its stored brightness, 18, which the test then edits
    // to 30.
    editor.selectFromTree(213, "Map Texture");
    EXPECT_EQ(editor.panel().amtMain.text, "18");
    EXPECT_EQ(editor.panel().lblMain.text, "Brightness");
    editor.panel().amtMain.text = "30";
    editor.execute();
    EXPECT_EQ(editor.settings().val(213), 30);
    // At brightness 30 a white texture gives 101 × 0.8415 × 3 ≈ 255, so every pixel becomes white.
    EXPECT_EQ(editor.doc().work, test::filled(2, 2, colors::white));
}

TEST_F(TextureTest, ATextureOfAnotherSizeIsResizedSmoothlyAndKeptAtItsOwn)
{
    Bitmap texture(3, 2);
    const int values[2][3] = {{0, 255, 40}, {128, 10, 200}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            texture.setPixel(x, y, grey(values[y][x]));
    setPicture(test::filled(7, 5, grey(180)));
    answerDialog([&texture](TextureDialog& dialog) { dialog.loadTexture(texture); });
    runWithBrightness(18);

    // The expectation is rebuilt with the same resize and the table the run left behind. So the
    // check is that the 3×2 texture was stretched to 7×5, not how its values are mixed.
    Bitmap resized = texture;
    effects::bilinearResize(resized, 7, 5);
    Bitmap expected = test::filled(7, 5, grey(180));
    effects::mapTexture(expected, resized, editor.textureSineTable());
    EXPECT_EQ(editor.doc().work, expected);
    // A smooth resize gives values between the texture's own: not just 0 and 255 and the rest.
    EXPECT_NE(resized.pixel(1, 0), texture.pixel(0, 0));
    EXPECT_NE(resized.pixel(1, 0), texture.pixel(1, 0));
    // The resized copy is used only for that run; the state keeps the texture at 3×2.
    EXPECT_EQ(editor.textureState().texture, texture);
}

TEST_F(TextureTest, AOnePixelTextureThatMustBeResizedStopsAfterTheSnapshot)
{
    setPicture(test::filled(4, 4, grey(60)));
    editor.doc().undo = test::filled(1, 1, colors::lime);
    answerDialog([](TextureDialog& dialog) { dialog.loadTexture(test::filled(1, 3, colors::white)); });
    // The 1×3 texture cannot be stretched to 4×4, so the run throws. By then the undo picture
    // already holds the snapshot, while the work picture is unchanged and busy is balanced back to
    // 0.
    EXPECT_THROW(runWithBrightness(18), Error);
    EXPECT_EQ(editor.doc().work, test::filled(4, 4, grey(60)));
    EXPECT_EQ(editor.doc().undo, test::filled(4, 4, grey(60)));
    EXPECT_EQ(host.busyDepth, 0);

    // A one-pixel texture of the picture's own size needs no resize.
    setPicture(test::filled(1, 3, grey(100)));
    // The dialog still holds the 1×3 white texture, which matches this picture's size, so the run
    // needs no resize and turns grey 100 into 151.
    answerDialog({});
    runWithBrightness(18);
    EXPECT_EQ(editor.doc().work, test::filled(1, 3, grey(151)));
}
