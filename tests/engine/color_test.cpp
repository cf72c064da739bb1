/*
 * Checks the per-pixel colour effects against exact expected values. Each rule gets one-pixel
 * cases, and rules meant for all inputs also get a row holding every channel value. Rotation,
 * negative, brighten, lighten, tint, grey scale and colour exchange are called directly. The
 * ColorEditorTest cases then run menu ids on a ScriptedHost. They check the work, shown and undo
 * pictures, the colour dialog's scripted answers and the busy count.
 */
#include "editor/editor.h"
#include "effects/color.h"
#include "numeric/numeric.h"
#include "test_host.h"

#include <gtest/gtest.h>

using namespace cpx;

namespace {

// Builds a 1 x 1 picture so one input colour can be traced through an effect.
Bitmap onePixel(int red, int green, int blue)
{
    Bitmap picture(1, 1);
    picture.setPixel(0, 0, makeRgb(red, green, blue));
    return picture;
}

// A picture with every channel value 0..255 once in each channel, in different orders, so a
// per-channel rule is checked on all inputs.
Bitmap allValues()
{
    Bitmap picture(256, 1);
    for (int i = 0; i < 256; ++i)
        picture.setPixel(i, 0, makeRgb(i, 255 - i, (i * 7) & 255));
    return picture;
}

} // namespace

TEST(ColorRotate, RotatesTheTwentyFourBitsLeft)
{
    struct Case {
        Rgb in, out;
    };
    // The cases fit red in the low byte. Its top bit moves into green's lowest (255, 0, 0 -> 254,
    // 1, 0), and blue's top bit wraps round to red's lowest (0, 0, 128 -> 1, 0, 0).
    const Case cases[] = {
        {makeRgb(255, 0, 0), makeRgb(254, 1, 0)},
        {makeRgb(0, 0, 128), makeRgb(1, 0, 0)},
        {makeRgb(0, 128, 0), makeRgb(0, 0, 1)},
        {makeRgb(1, 2, 3), makeRgb(2, 4, 6)},
        {colors::white, colors::white},
        {colors::black, colors::black},
    };
    for (const Case& c : cases) {
        Bitmap picture = onePixel(redOf(c.in), greenOf(c.in), blueOf(c.in));
        effects::colorRotate(picture);
        EXPECT_EQ(picture.pixel(0, 0), c.out) << std::hex << c.in;
    }
}

TEST(ColorRotate, TwentyFourRunsAreTheIdentity)
{
    Bitmap picture = allValues();
    Bitmap original = picture;
    // Rotating 24 bits 24 times is the identity; the test also demands that no earlier count
    // restores this picture.
    for (int i = 0; i < 24; ++i) {
        effects::colorRotate(picture);
        if (i < 23) {
            EXPECT_FALSE(picture == original) << "after " << i + 1;
        }
    }
    EXPECT_TRUE(picture == original);
}

TEST(Negative, InvertsEveryChannelAndTwiceRestores)
{
    Bitmap picture = onePixel(0, 100, 255);
    effects::negative(picture);
    EXPECT_EQ(picture.pixel(0, 0), makeRgb(255, 155, 0));
    Bitmap values = allValues();
    Bitmap original = values;
    effects::negative(values);
    effects::negative(values);
    EXPECT_TRUE(values == original);
}

TEST(Brighten, AddsThreePercentRoundedHalfToEven)
{
    const int inputs[] = {0, 16, 17, 50, 150, 247, 248, 255};
    // 150 * 1.03 = 154.5 rounds to the even 154, and 50 gives 51.5 -> 52. 16 gives 16.48 -> 16,
    // and 248 gives 255.44 -> 255.
    const int expected[] = {0, 16, 18, 52, 154, 254, 255, 255};
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
        Bitmap picture = onePixel(inputs[i], inputs[i], inputs[i]);
        effects::brighten(picture);
        EXPECT_EQ(picture.pixel(0, 0), makeRgb(expected[i], expected[i], expected[i])) << inputs[i];
    }
}

TEST(Lighten, TableMatchesItsSamples)
{
    auto table = effects::buildLightenTable();
    const int inputs[] = {0, 1, 2, 8, 16, 32, 64, 100, 128, 192, 250, 251, 252, 255};
    const int expected[] = {0, 2, 4, 13, 24, 44, 79, 115, 142, 200, 251, 252, 252, 255};
    for (std::size_t i = 0; i < std::size(inputs); ++i)
        EXPECT_EQ(table[static_cast<std::size_t>(inputs[i])], expected[i]) << inputs[i];
    // Besides the samples, the table must never fall and never lie below its index, so lightening
    // never darkens.
    for (std::size_t i = 1; i < 256; ++i) {
        EXPECT_GE(table[i], table[i - 1]);
        EXPECT_GE(table[i], i);
    }
    Bitmap picture = onePixel(1, 128, 252);
    effects::lighten(picture, table);
    // The table is applied to each channel separately: 1 -> 2, 128 -> 142, 252 -> 252.
    EXPECT_EQ(picture.pixel(0, 0), makeRgb(2, 142, 252));
}

TEST(Tint, DarkensTheTintByTheBrightestChannel)
{
    Bitmap picture(2, 1);
    picture.setPixel(0, 0, makeRgb(100, 50, 200));
    picture.setPixel(1, 0, makeRgb(255, 0, 0));
    effects::tintPixels(picture, 255, 128, 0);
    // Each tint channel is scaled by the brightest channel over 255: with 200 brightest, 128 * 200
    // / 255 = 100.4 gives 100.
    EXPECT_EQ(picture.pixel(0, 0), makeRgb(200, 100, 0));
    EXPECT_EQ(picture.pixel(1, 0), makeRgb(255, 128, 0));

    Bitmap values = allValues();
    Bitmap expected = values;
    // A white tint turns every pixel into the grey of its brightest channel.
    effects::tintPixels(values, 255, 255, 255);
    for (int x = 0; x < 256; ++x) {
        Rgb c = expected.pixel(x, 0);
        int m = std::max({redOf(c), greenOf(c), blueOf(c)});
        EXPECT_EQ(values.pixel(x, 0), makeRgb(m, m, m)) << x;
    }
}

TEST(GrayScale, WeighsTheChannelsAndRoundsHalvesToEven)
{
    struct Case {
        Rgb in;
        int grey;
    };
    const Case cases[] = {
        {colors::red, 76},          // 76.5 rounds to the even 76
        {makeRgb(0, 255, 0), 150},  // 150.45
        {colors::blue, 28},         // 28.05
        {colors::white, 255},
        {makeRgb(5, 0, 0), 2},      // 1.5 -> 2
        {makeRgb(15, 0, 0), 4},     // 4.5 -> 4
        {makeRgb(100, 100, 100), 100},
        {makeRgb(10, 20, 30), 18},  // 3 + 11.8 + 3.3 = 18.1
    };
    for (const Case& c : cases) {
        Bitmap picture = onePixel(redOf(c.in), greenOf(c.in), blueOf(c.in));
        effects::grayScale(picture);
        EXPECT_EQ(picture.pixel(0, 0), makeRgb(c.grey, c.grey, c.grey)) << std::hex << c.in;
    }
}

TEST(GrayScale, MatchesTheExtendedPrecisionFormulaOnManyColours)
{
    Bitmap picture(256, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            picture.setPixel(x, y, makeRgb(x, (y * 4 + x * 3) & 255, (x * 11 + y * 5) & 255));
    Bitmap source = picture;
    effects::grayScale(picture);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) {
            Rgb c = source.pixel(x, y);
            // The expected grey is 0.3 R + 0.59 G + 0.11 B in long double, rounded half to even.
            auto grey = static_cast<int>(roundHalfEven(0.3L * redOf(c) + 0.59L * greenOf(c) + 0.11L * blueOf(c)));
            ASSERT_EQ(picture.pixel(x, y), makeRgb(grey, grey, grey)) << x << "," << y;
        }
}

TEST(ExchangeColor, ReplacesPixelsWithinTheTolerance)
{
    const Rgb pen = makeRgb(250, 10, 10);
    const Rgb brush = makeRgb(1, 2, 3);
    struct Case {
        Rgb in;
        bool replaced;
    };
    // Tolerance 25 is inclusive per channel: (225, 0, 35) differs by 25, 10 and 25 and is
    // replaced, while 26 in any single channel is not.
    const Case cases[] = {
        {makeRgb(250, 10, 10), true},  {makeRgb(225, 0, 35), true},   {makeRgb(255, 35, 0), true},
        {makeRgb(224, 10, 10), false}, {makeRgb(250, 36, 10), false}, {makeRgb(250, 10, 36), false},
    };
    for (const Case& c : cases) {
        Bitmap picture = onePixel(redOf(c.in), greenOf(c.in), blueOf(c.in));
        effects::exchangeColor(picture, pen, brush, 25);
        EXPECT_EQ(picture.pixel(0, 0), c.replaced ? brush : c.in) << std::hex << c.in;
    }
}

TEST(ExchangeColor, ToleranceZeroIsExactAndLargeTolerancesReplaceAll)
{
    Bitmap values = allValues();
    Bitmap exact = values;
    // Pixel 17 is the only one with red 17, so at tolerance 0 nothing else matches.
    const Rgb pen = values.pixel(17, 0);
    effects::exchangeColor(exact, pen, colors::black, 0);
    for (int x = 0; x < 256; ++x)
        EXPECT_EQ(exact.pixel(x, 0), x == 17 ? colors::black : values.pixel(x, 0)) << x;
    // Any tolerance of at least 255 covers every channel difference, so every pixel matches white.
    for (std::uint16_t tolerance : {std::uint16_t{255}, std::uint16_t{1000}, std::uint16_t{65535}}) {
        Bitmap all = values;
        effects::exchangeColor(all, colors::white, colors::red, tolerance);
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(all.pixel(x, 0), colors::red) << tolerance;
    }
}

TEST(ExchangeColor, PenEqualToBrushChangesNothingOnlyAtToleranceZero)
{
    Bitmap picture(2, 1);
    picture.setPixel(0, 0, makeRgb(10, 10, 10));
    picture.setPixel(1, 0, makeRgb(12, 10, 10));
    Bitmap zero = picture;
    // Replacing the pen colour with itself at tolerance 0 only rewrites pixels with their own
    // colour.
    effects::exchangeColor(zero, makeRgb(10, 10, 10), makeRgb(10, 10, 10), 0);
    EXPECT_TRUE(zero == picture);
    effects::exchangeColor(picture, makeRgb(10, 10, 10), makeRgb(10, 10, 10), 5);
    // At tolerance 5 the neighbour (12, 10, 10) is within reach and takes the pen colour.
    EXPECT_EQ(picture.pixel(1, 0), makeRgb(10, 10, 10));
}

namespace {

// The editor is built on a scripted host whose queued colours answer the colour dialog and which
// counts busy calls.
struct ColorEditorTest : ::testing::Test {
    test::ScriptedHost host;
    Editor editor{host};
};

} // namespace

TEST_F(ColorEditorTest, TintCancelledChangesNothingAndKeepsTheSnapshot)
{
    editor.runFromMenu(301); // black -> white, snapshot black
    // An empty answer stands for a cancelled dialog.
    host.colors.push_back(std::nullopt);
    editor.runFromMenu(304);
    EXPECT_EQ(editor.doc().work.pixel(0, 0), colors::white);
    EXPECT_EQ(host.busyCalls, 0);
    // Undo still returns black, so the cancelled tint kept the snapshot made by 301.
    editor.undo();
    EXPECT_EQ(editor.doc().work.pixel(0, 0), colors::black);
}

TEST_F(ColorEditorTest, TintOpensTheDialogOnItsLastColour)
{
    editor.runFromMenu(301);
    host.colors.push_back(makeRgb(255, 128, 0));
    // Tinting the white picture, whose brightest channel is 255, shows the tint colour exactly.
    editor.runFromMenu(304);
    EXPECT_EQ(editor.doc().shown.pixel(5, 5), makeRgb(255, 128, 0));
    host.colors.push_back(std::nullopt);
    editor.runFromMenu(304);
    // The dialog opened twice, and the second time it started on the colour chosen the first time;
    // busy marks end balanced.
    ASSERT_EQ(host.colorDialogInitials.size(), 2u);
    EXPECT_EQ(host.colorDialogInitials[1], makeRgb(255, 128, 0));
    EXPECT_EQ(host.busyDepth, 0);
}

TEST_F(ColorEditorTest, ExchangeColorUsesTheSwatchesAndTheLow16BitsOfTheTolerance)
{
    editor.setPenColor(colors::black);
    editor.setBrushColor(colors::red);
    editor.settings().val(307) = -1; // acts as 65535
    editor.doc().work.setPixel(0, 0, colors::white);
    // With tolerance 65535 every pixel matches the black pen, even the white one, and takes the
    // red brush.
    editor.runFromMenu(307);
    EXPECT_EQ(editor.doc().work.pixel(0, 0), colors::red);
    EXPECT_EQ(editor.doc().work.pixel(10, 10), colors::red);
}

TEST_F(ColorEditorTest, EraseToBlackKeepsTheSizeAndUndoes)
{
    editor.runFromMenu(301);
    // 306 erases to black without changing the size; undo brings back the white left by 301.
    editor.runFromMenu(306);
    EXPECT_EQ(editor.doc().work.width(), 256);
    EXPECT_EQ(editor.doc().work.pixel(255, 255), colors::black);
    editor.undo();
    EXPECT_EQ(editor.doc().work.pixel(255, 255), colors::white);
}

TEST_F(ColorEditorTest, NegativeWorksOnWhatIsShown)
{
    // Something drawn on screen that WorkBmp does not hold yet is what Negative inverts.
    Bitmap drawn = editor.doc().shown;
    drawn.setPixel(3, 3, colors::red);
    editor.doc().show(drawn);
    editor.runFromMenu(301);
    // The red pixel that was only shown is inverted to (0, 255, 255) in both pictures.
    EXPECT_EQ(editor.doc().work.pixel(3, 3), makeRgb(0, 255, 255));
    EXPECT_EQ(editor.doc().shown.pixel(3, 3), makeRgb(0, 255, 255));
    editor.undo();
    // Undo brings back black, not red, so the snapshot held the work picture rather than what was
    // shown.
    EXPECT_EQ(editor.doc().work.pixel(3, 3), colors::black);
}
