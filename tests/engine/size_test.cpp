/*
 * Tests the resizing, turning and mirroring effects and the editor routines behind menu ids 400 to
 * 406. bilinearResize and rotateAngle are compared pixel for pixel with reference versions that
 * multiply and add in long double and round to float after each step, so the effects must round
 * the same way. rotateBitmap90, the mirrors and stretchFast only move whole pixels and are checked
 * on coordinate-coded pictures, while the seamless rotation is rebuilt from seamlessLayout,
 * seamlessTiling, rotateAngle and copyWindow. The SizeRoutines fixture runs each routine in an
 * Editor over a ScriptedHost and checks pictures, sizes, snapshot and busy calls.
 */
#include "editor/editor.h"
#include "image/resample.h"
#include "effects/size.h"
#include "error.h"
#include "numeric/numeric.h"
#include "test_host.h"

#include "run_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

using namespace cpx;
using cpx::test::runEffect;

namespace {

// A picture of pseudo-random pixels, the same for every run.
Bitmap noisePicture(int width, int height, std::uint32_t seed = 7)
{
    // Each pixel advances a linear congruential step whose unsigned arithmetic wraps modulo 2^32;
    // the top 24 bits become the colour, so the same seed and size give the same picture.
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            picture.setPixel(x, y, static_cast<Rgb>(seed >> 8));
        }
    return picture;
}

// Pixel (x, y) holds red x, green y and blue 7, so every pixel tells where it came from.
Bitmap coordinatePicture(int width, int height)
{
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, makeRgb(x, y, 7));
    return picture;
}

// Column x is the gray level values[x] in every row, a horizontal gradient for the resize tests.
Bitmap grayRow(const std::vector<int>& values, int height)
{
    Bitmap picture(static_cast<int>(values.size()), height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, makeRgb(values[x], values[x], values[x]));
    return picture;
}

// A row holds three bytes per pixel, so byte c of pixel x sits at 3x + c.
int channel(const Bitmap& picture, int x, int y, int c)
{
    return picture.row(y)[3 * x + c];
}

// Returns the message of an Error thrown by action, or an empty string when it completes.
std::string errorOf(void (*action)(Bitmap&, int, int), Bitmap& picture, int a, int b)
{
    try {
        action(picture, a, b);
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

// The rules written out directly in extended precision, one pixel and one channel at a time,
// to hold the fast implementations to them.
float weightTimes(float a, float b) { return static_cast<float>(static_cast<long double>(a) * b); }

// The four taps are added in a fixed order: each weight product is rounded to float, each
// channel-times-weight is formed in long double and the float sum is rounded after every addition.
// A different order or precision can move a sum across a half and change roundHalfEven's result.
int blendReference(const Bitmap& source, int c, int x0, int x1, int y0, int y1, float wx0, float wx1, float wy0, float wy1)
{
    float sum = 0;
    sum = static_cast<float>(sum + channel(source, x0, y0, c) * static_cast<long double>(weightTimes(wx0, wy0)));
    sum = static_cast<float>(sum + channel(source, x0, y1, c) * static_cast<long double>(weightTimes(wx0, wy1)));
    sum = static_cast<float>(sum + channel(source, x1, y0, c) * static_cast<long double>(weightTimes(wx1, wy0)));
    sum = static_cast<float>(sum + channel(source, x1, y1, c) * static_cast<long double>(weightTimes(wx1, wy1)));
    return static_cast<int>(roundHalfEven(sum));
}

// The scale is target / (source − 1), so output column x reads source x · (width − 1) / toWidth,
// below the last column: 2 to 4 gives scale 4, and column 3 reads 0.75, blending 0.25 of column 0
// with 0.75 of column 1. A source one pixel wide or high makes the scale divide by zero.
Bitmap bilinearReference(const Bitmap& source, int toWidth, int toHeight)
{
    const float xScale = static_cast<float>(static_cast<long double>(toWidth) / (source.width() - 1));
    const float yScale = static_cast<float>(static_cast<long double>(toHeight) / (source.height() - 1));
    Bitmap result(toWidth, toHeight);
    for (int y = 0; y < toHeight; ++y) {
        const float sy = static_cast<float>(y / static_cast<long double>(yScale));
        const int y0 = static_cast<int>(truncToward0(sy));
        const float fy = static_cast<float>(sy - y0);
        const float wy0 = static_cast<float>(1 - static_cast<long double>(fy));
        for (int x = 0; x < toWidth; ++x) {
            const float sx = static_cast<float>(x / static_cast<long double>(xScale));
            const int x0 = static_cast<int>(truncToward0(sx));
            const float fx = static_cast<float>(sx - x0);
            const float wx0 = static_cast<float>(1 - static_cast<long double>(fx));
            for (int c = 0; c < 3; ++c)
                result.row(y)[3 * x + c] = static_cast<std::uint8_t>(blendReference(source, c, x0, x0 + 1, y0, y0 + 1, wx0, fx, wy0, fy));
        }
    }
    return result;
}

struct AxisTaps {
    int first;
    int second;
    float w0;
    float w1;
};

// For s ≥ 0 truncation gives the lower tap and the fraction is the upper weight. Negative s
// truncates upward, so the lower tap is t − 1 with weight t − s: s = −0.25 gives first −1, w0
// 0.25, w1 0.75. Taps are then wrapped onto 0 … n − 1, so −1 becomes n − 1 with 0 as neighbour, as
// in an endless tiling.
AxisTaps axisReference(float s, int n)
{
    const long double t = truncToward0(s);
    AxisTaps taps;
    long double first;
    if (s >= 0) {
        taps.w1 = static_cast<float>(s - t);
        taps.w0 = static_cast<float>(1 - static_cast<long double>(taps.w1));
        first = t;
    } else {
        taps.w0 = static_cast<float>(t - s);
        taps.w1 = static_cast<float>(1 - static_cast<long double>(taps.w0));
        first = t - 1;
    }
    // The double fmod keeps negative values in range: −1 with n = 16 becomes fmod(−1 + 16, 16) =
    // 15.
    taps.first = static_cast<int>(std::fmod(std::fmod(first, static_cast<long double>(n)) + n, static_cast<long double>(n)));
    taps.second = taps.first == n - 1 ? 0 : taps.first + 1;
    return taps;
}

// Each output pixel turns its offset from the centre (width / 2, height / 2) through −degrees and
// reads the wrapped taps there. With the centre at half the size, 180 degrees maps x to width − x,
// which wrapping makes (width − x) % width.
Bitmap rotateReference(const Bitmap& source, int degrees)
{
    const int width = source.width();
    const int height = source.height();
    // The angle, its sine and its cosine are each rounded to float, and every coordinate is formed
    // in long double from those floats and rounded once.
    const float theta = static_cast<float>(-degrees * std::numbers::pi_v<long double> * (1.0L / 180.0L));
    const float sn = static_cast<float>(std::sin(static_cast<long double>(theta)));
    const float cs = static_cast<float>(std::cos(static_cast<long double>(theta)));
    const float cx = static_cast<float>(width * 0.5L);
    const float cy = static_cast<float>(height * 0.5L);
    Bitmap result(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float sx = static_cast<float>(((x - static_cast<long double>(cx)) * cs + cx) - (y - static_cast<long double>(cy)) * sn);
            const float sy = static_cast<float>(((x - static_cast<long double>(cx)) * sn + cy) + (y - static_cast<long double>(cy)) * cs);
            const AxisTaps col = axisReference(sx, width);
            const AxisTaps row = axisReference(sy, height);
            for (int c = 0; c < 3; ++c)
                result.row(y)[3 * x + c] = static_cast<std::uint8_t>(
                    blendReference(source, c, col.first, col.second, row.first, row.second, col.w0, col.w1, row.w0, row.w1));
        }
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The four-tap blend

TEST(BlendTaps, ASumJustBelowAHalfWayPointRoundsDownAsInExtendedPrecision)
{
    // 201 + (0.5 - 2^-16) is the single just below 201.5. Adding 77 * 13944699 * 2^-47, which
    // is 2^-17 - 2^-47, lands just below the half-way point between that single and 201.5:
    // extended precision keeps the difference and stays below 201.5, so Round gives 201. In
    // double the sum rounds onto the half-way point itself, whose tie would go to 201.5 and
    // Round to 202.
    const float w01 = 0.5f - std::ldexp(1.0f, -16);
    const float w10 = std::ldexp(13944699.0f, -47);
    // Each channel takes a different pair of taps: channel 0 uses p01 and p10, channel 1 only p01
    // and channel 2 only p10; p11 gets weight 0.
    const std::uint8_t p00[3] = {201, 201, 201}, p01[3] = {1, 1, 0}, p10[3] = {77, 0, 77}, p11[3] = {0, 0, 0};
    std::uint8_t out[3] = {};
    blendTaps(out, p00, p01, p10, p11, 1.0f, w01, w10, 0.0f);
    EXPECT_EQ(out[0], 201);
    EXPECT_EQ(out[1], 201); // 201.49998..., no half-way point involved
    EXPECT_EQ(out[2], 201); // 201.0000076...
}

// ---------------------------------------------------------------------------------------------
// BilinearResize

TEST(BilinearResize, BlackToWhiteRowInterpolatesWithHalvesToEven)
{
    Bitmap picture = grayRow({0, 255}, 2);
    // Scale 4 / (2 − 1) = 4 puts output columns at source 0, 0.25, 0.5 and 0.75; both source rows
    // are equal, so the vertical blend changes nothing.
    effects::bilinearResize(picture, 4, 4);
    ASSERT_EQ(picture.width(), 4);
    ASSERT_EQ(picture.height(), 4);
    const int expected[] = {0, 64, 128, 191}; // 63.75, 127.5 and 191.25 rounded
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(picture.pixel(x, y), makeRgb(expected[x], expected[x], expected[x])) << x << "," << y;
}

// With scale 2 / 1 the right column reads source 0.5, not 1, so 127.5 rounds to even 128 instead
// of staying 255.
TEST(BilinearResize, SameSizeIsNotAnIdentity)
{
    Bitmap picture = grayRow({0, 255}, 2);
    effects::bilinearResize(picture, 2, 2);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(picture.pixel(0, y), makeRgb(0, 0, 0));
        EXPECT_EQ(picture.pixel(1, y), makeRgb(128, 128, 128));
    }
}

// The cases shrink, keep the size, stretch one axis while shrinking the other, and target a single
// column or row.
TEST(BilinearResize, MatchesTheExtendedPrecisionRuleForManySizes)
{
    struct Case {
        int width, height, toWidth, toHeight;
    };
    const Case cases[] = {{5, 4, 13, 7}, {7, 9, 3, 2}, {16, 16, 16, 16}, {2, 3, 9, 1}, {64, 48, 37, 101}, {33, 2, 1, 5}, {3, 200, 250, 17}};
    for (const Case& c : cases) {
        const Bitmap source = noisePicture(c.width, c.height, static_cast<std::uint32_t>(c.width * 31 + c.toHeight));
        Bitmap picture = source;
        effects::bilinearResize(picture, c.toWidth, c.toHeight);
        EXPECT_EQ(picture, bilinearReference(source, c.toWidth, c.toHeight))
            << c.width << "x" << c.height << " -> " << c.toWidth << "x" << c.toHeight;
    }
}

// The scales are divided out before the target size is checked: a one-pixel-wide source with
// target width 0 reports 0 / 0 rather than a size below one.
TEST(BilinearResize, OnePixelWideOrHighSourceFailsBeforeAnyChange)
{
    struct Case {
        int width, height, toWidth, toHeight;
        const char* message;
    };
    const Case cases[] = {
        {1, 5, 4, 4, messages::divisionByZero},
        {5, 1, 4, 4, messages::divisionByZero},
        {1, 5, 0, 4, messages::invalidOperation},
        {5, 1, 4, 0, messages::invalidOperation},
        {1, 1, 3, 3, messages::divisionByZero},
    };
    for (const Case& c : cases) {
        const Bitmap source = noisePicture(c.width, c.height);
        Bitmap picture = source;
        EXPECT_EQ(errorOf(effects::bilinearResize, picture, c.toWidth, c.toHeight), c.message) << c.width << "x" << c.height;
        EXPECT_EQ(picture, source);
    }
}

TEST(BilinearResize, RefusesASizeWithoutPixelsOrBeyondTheLimit)
{
    const Bitmap source = noisePicture(4, 4);
    Bitmap picture = source;
    EXPECT_EQ(errorOf(effects::bilinearResize, picture, 0, 4), messages::pictureSizeBelowOne);
    EXPECT_EQ(errorOf(effects::bilinearResize, picture, 4, -2), messages::pictureSizeBelowOne);
    EXPECT_EQ(errorOf(effects::bilinearResize, picture, 70000, 4), messages::pictureSizeTooLarge);
    EXPECT_EQ(picture, source);
}

// ---------------------------------------------------------------------------------------------
// Quarter turn, mirrors, fast stretch

TEST(RotateBitmap90, TopRowBecomesTheRightColumn)
{
    // 3 x 2:  a b c      turned:  d a
    //         d e f               e b
    //                             f c
    Bitmap picture = coordinatePicture(3, 2);
    // A clockwise quarter turn: new pixel (x, y) takes old (y, h − 1 − x).
    effects::rotateBitmap90(picture);
    ASSERT_EQ(picture.width(), 2);
    ASSERT_EQ(picture.height(), 3);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(picture.pixel(0, y), makeRgb(y, 1, 7));
        EXPECT_EQ(picture.pixel(1, y), makeRgb(y, 0, 7));
    }
}

TEST(RotateBitmap90, FourTurnsGiveThePictureBack)
{
    // 1 × 1 and shapes whose width and height swap on every turn.
    for (auto [w, h] : {std::pair{1, 1}, {37, 70}, {64, 33}}) {
        const Bitmap source = noisePicture(w, h);
        Bitmap picture = source;
        for (int i = 0; i < 4; ++i)
            effects::rotateBitmap90(picture);
        EXPECT_EQ(picture, source) << w << "x" << h;
    }
}

TEST(Mirror, SwapsColumnsOrRowsAndTwiceIsTheIdentity)
{
    const Bitmap source = coordinatePicture(5, 3);
    Bitmap leftRight = source;
    effects::mirrorLeftRight(leftRight);
    Bitmap upDown = source;
    effects::mirrorUpDown(upDown);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(leftRight.pixel(x, y), makeRgb(4 - x, y, 7));
            EXPECT_EQ(upDown.pixel(x, y), makeRgb(x, 2 - y, 7));
        }
    effects::mirrorLeftRight(leftRight);
    effects::mirrorUpDown(upDown);
    EXPECT_EQ(leftRight, source);
    EXPECT_EQ(upDown, source);
}

// Target (x, y) takes source (x / 2, y / 2) in integer division.
TEST(StretchFast, DoublingRepeatsEveryPixelAsABlock)
{
    const Bitmap source = coordinatePicture(2, 2);
    const Bitmap stretched = effects::stretchFast(source, 4, 4);
    ASSERT_EQ(stretched.width(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(stretched.pixel(x, y), makeRgb(x / 2, y / 2, 7));
}

TEST(StretchFast, TakesWholeRowsAndColumnsAndKeepsTheCorners)
{
    const Bitmap source = coordinatePicture(7, 5);
    // The far corners are checked only where the target has more than one column or row.
    for (auto [w, h] : {std::pair{3, 2}, {11, 13}, {7, 1}, {1, 9}}) {
        const Bitmap stretched = effects::stretchFast(source, w, h);
        ASSERT_EQ(stretched.width(), w);
        ASSERT_EQ(stretched.height(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Every pixel of a column comes from one source column, every pixel of a row
                // from one source row, and no colour is blended.
                EXPECT_EQ(redOf(stretched.pixel(x, y)), redOf(stretched.pixel(x, 0)));
                EXPECT_EQ(greenOf(stretched.pixel(x, y)), greenOf(stretched.pixel(0, y)));
                EXPECT_EQ(blueOf(stretched.pixel(x, y)), 7);
            }
        EXPECT_EQ(stretched.pixel(0, 0), source.pixel(0, 0));
        if (w > 1) {
            EXPECT_EQ(redOf(stretched.pixel(w - 1, 0)), 6) << w << "x" << h;
        }
        if (h > 1) {
            EXPECT_EQ(greenOf(stretched.pixel(0, h - 1)), 4) << w << "x" << h;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Rotate Angle

TEST(RotateAngle, WholeTurnsGiveThePictureBack)
{
    const Bitmap source = noisePicture(23, 17);
    for (int degrees : {0, 360, -360, 720}) {
        Bitmap picture = source;
        effects::rotateAngle(picture, degrees);
        EXPECT_EQ(picture, source) << degrees;
    }
}

// Column 0 reads column 0 and row 0 reads row 0 while the rest reverse: on a width of 8, x = 1
// reads 7 and x = 4 reads 4.
TEST(RotateAngle, HalfTurnIsAboutTheCentrePoint)
{
    for (auto [w, h] : {std::pair{23, 17}, {256, 256}, {8, 5}}) {
        const Bitmap source = noisePicture(w, h);
        Bitmap picture = source;
        effects::rotateAngle(picture, 180);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(picture.pixel(x, y), source.pixel((w - x) % w, (h - y) % h)) << w << "x" << h << " at " << x << "," << y;
    }
}

// At 90 degrees pixel (x, y) reads source (y, (n − x) mod n), while rotateBitmap90 reads (y, n − 1
// − x): the same turn shifted one column right, its last column wrapping round to column 0.
TEST(RotateAngle, QuarterTurnIsRotate90MovedOnePixelRight)
{
    const int n = 16;
    const Bitmap source = noisePicture(n, n);
    Bitmap picture = source;
    effects::rotateAngle(picture, 90);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            ASSERT_EQ(picture.pixel(x, y), source.pixel(y, (n - x) % n)) << x << "," << y;
}

// The reference turns angles past one turn and negative angles into radians without reducing them
// first.
TEST(RotateAngle, MatchesTheExtendedPrecisionRule)
{
    const Bitmap wide = noisePicture(13, 9, 3);
    const Bitmap square = noisePicture(16, 16, 5);
    for (int degrees : {1, 17, 30, 45, -45, 135, 200, 271, 359, 1000, -7777}) {
        for (const Bitmap* source : {&wide, &square}) {
            Bitmap picture = *source;
            effects::rotateAngle(picture, degrees);
            EXPECT_EQ(picture, rotateReference(*source, degrees)) << degrees << " on " << source->width() << "x" << source->height();
        }
    }
}

TEST(RotateAngle, MatchesTheExtendedPrecisionRuleOnAWidePicture)
{
    // Wide enough for the column sums to need many bits; sines of 0 and 180 degrees are tiny
    // and keep the extended sums, the others are exact in double precision as well.
    const Bitmap source = noisePicture(1031, 67, 9);
    for (int degrees : {0, 1, 45, 89, 90, 180, 271, -3}) {
        Bitmap picture = source;
        effects::rotateAngle(picture, degrees);
        EXPECT_EQ(picture, rotateReference(source, degrees)) << degrees;
    }
}

// Channels span 100 … 139, 171 … 200 and 100 … 200, and blends of such values stay within 100 …
// 200.
TEST(RotateAngle, CornersComeFromTheNeighbouringTilesNotABackground)
{
    // Every channel of the tile lies in 100 ... 200, so a blank corner would show as 0.
    Bitmap source(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            source.setPixel(x, y, makeRgb(100 + x, 200 - y, 100 + (x * y) % 101));
    for (int degrees : {30, 45, 100}) {
        Bitmap picture = source;
        effects::rotateAngle(picture, degrees);
        ASSERT_EQ(picture.width(), 40);
        ASSERT_EQ(picture.height(), 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                for (int c = 0; c < 3; ++c) {
                    ASSERT_GE(channel(picture, x, y, c), 100) << degrees << " at " << x << "," << y;
                    ASSERT_LE(channel(picture, x, y, c), 200);
                }
    }
}

// ---------------------------------------------------------------------------------------------
// Rotate Seamless

TEST(RotateSeamless, LayoutOf256Square)
{
    // The tiled square is twice the tile, 362, and the 256 crop starts at (362 − 256) / 2 = 53,
    // centring it.
    const effects::SeamlessLayout layout = effects::seamlessLayout(256, 256);
    EXPECT_EQ(layout.tileWidth, 181);
    EXPECT_EQ(layout.tileHeight, 181);
    EXPECT_EQ(layout.windowX, 53);
    EXPECT_EQ(layout.windowY, 53);
}

// seamlessTiling resizes the source to the tile, repeats it and cuts a square twice the tile, 14
// for 7, starting half a tile, 3 pixels, in.
TEST(RotateSeamless, TilingIsTheHalfShiftedWindowOfAThreeByThreeTiling)
{
    const Bitmap source = noisePicture(10, 10);
    const effects::SeamlessLayout layout = effects::seamlessLayout(10, 10);
    ASSERT_EQ(layout.tileWidth, 7);
    Bitmap tile = source;
    effects::bilinearResize(tile, 7, 7);
    Bitmap nine(21, 21);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            nine.setPixel(x, y, tile.pixel(x % 7, y % 7));
    EXPECT_EQ(effects::seamlessTiling(source, layout), effects::copyWindow(nine, 3, 3, 14, 14));
}

TEST(RotateSeamless, IsTheTurnedTilingCutToTheOriginalSize)
{
    const Bitmap source = noisePicture(256, 256);
    const effects::SeamlessLayout layout = effects::seamlessLayout(256, 256);
    // rotateSeamless rebuilt from its parts: tiling, a 45-degree turn, then the centred window of
    // the original size.
    Bitmap tiled = effects::seamlessTiling(source, layout);
    ASSERT_EQ(tiled.width(), 362);
    ASSERT_EQ(tiled.height(), 362);
    effects::rotateAngle(tiled, 45);
    Bitmap picture = source;
    effects::rotateSeamless(picture);
    EXPECT_EQ(picture, effects::copyWindow(tiled, 53, 53, 256, 256));
}

TEST(RotateSeamless, SmallSquaresWork)
{
    for (int n : {2, 3, 5}) {
        Bitmap picture = noisePicture(n, n);
        effects::rotateSeamless(picture);
        EXPECT_EQ(picture.width(), n);
        EXPECT_EQ(picture.height(), n);
    }
    Bitmap single = noisePicture(1, 1);
    EXPECT_THROW(effects::rotateSeamless(single), Error); // the resize to 1 x 1 divides by zero
}

// ---------------------------------------------------------------------------------------------
// The routines in the editor

namespace {

// load gives undo a distinct 3 × 3 picture, so a test can tell a routine that took a snapshot
// (undo becomes the source) from one that did not (undo stays earlier).
class SizeRoutines : public ::testing::Test {
protected:
    cpx::test::ScriptedHost host;
    Editor editor{host};

    // Puts a picture into the editor as if it had been opened, with an older snapshot.
    void load(const Bitmap& picture)
    {
        editor.loadPicture(picture);
        editor.doc().undo = earlier;
    }

    const Bitmap earlier = noisePicture(3, 3, 99);
};

} // namespace

// The host's size queue answers the dialog with 4 × 4; panel and size labels follow the new size,
// and undo brings back the 2 × 2 picture with its sizes.
TEST_F(SizeRoutines, ReSizeSmoothTakesTheDialogSizeAndUndoBringsTheOldSizeBack)
{
    const Bitmap source = grayRow({0, 255}, 2);
    load(source);
    host.sizes.push_back(Size{4, 4});
    editor.runFromMenu(401);
    EXPECT_EQ(editor.doc().work, bilinearReference(source, 4, 4));
    EXPECT_EQ(editor.doc().shown, editor.doc().work);
    EXPECT_EQ(editor.doc().panelSize, (Size{4, 4}));
    EXPECT_EQ(editor.doc().sizeLabels, (Size{4, 4}));
    EXPECT_EQ(editor.doc().undo, source);
    EXPECT_EQ(host.busyCalls, 1);
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_EQ(editor.curEffect(), 401);

    editor.undo();
    EXPECT_EQ(editor.doc().work, source);
    EXPECT_EQ(editor.doc().panelSize, (Size{2, 2}));
    EXPECT_EQ(editor.doc().sizeLabels, (Size{2, 2}));
}

// ReSize fast updates the same sizes and snapshot but opens no busy section.
TEST_F(SizeRoutines, ReSizeFastStretchesTheShownPictureWithoutTheHourglass)
{
    const Bitmap source = coordinatePicture(2, 2);
    load(source);
    host.sizes.push_back(Size{4, 6});
    editor.runFromMenu(400);
    EXPECT_EQ(editor.doc().work, effects::stretchFast(source, 4, 6));
    EXPECT_EQ(editor.doc().shown, editor.doc().work);
    EXPECT_EQ(editor.doc().panelSize, (Size{4, 6}));
    EXPECT_EQ(editor.doc().sizeLabels, (Size{4, 6}));
    EXPECT_EQ(editor.doc().undo, source);
    EXPECT_EQ(host.busyCalls, 0);
}

// This host records each size question and cancels; both routines ask with 256 × 256 because
// nothing was loaded into this separate editor.
TEST_F(SizeRoutines, TheDialogIsAskedAboutTheShownSize)
{
    struct RecordingHost : cpx::test::ScriptedHost {
        std::vector<Size> asked;
        std::optional<Size> askPictureSize(Size current) override
        {
            asked.push_back(current);
            return std::nullopt;
        }
    } recorder;
    Editor own(recorder);
    own.runFromMenu(401);
    own.runFromMenu(400);
    EXPECT_EQ(recorder.asked, (std::vector<Size>{{256, 256}, {256, 256}}));
}

// A cancel changes nothing; zero, negative or 100000-pixel sizes throw Error, and neither touches
// the document, snapshot, labels or busy count.
TEST_F(SizeRoutines, CancelledOrRefusedSizesChangeNothingAndTakeNoSnapshot)
{
    const Bitmap source = noisePicture(6, 5);
    load(source);
    for (int id : {400, 401}) {
        host.sizes.push_back(std::nullopt);
        editor.runFromMenu(id);
        for (Size refused : {Size{0, 5}, Size{5, 0}, Size{0, 0}, Size{-3, 4}, Size{100000, 5}}) {
            host.sizes.push_back(refused);
            EXPECT_THROW(editor.runFromMenu(id), Error);
        }
        EXPECT_EQ(editor.doc().work, source);
        EXPECT_EQ(editor.doc().shown, source);
        EXPECT_EQ(editor.doc().undo, earlier);
        EXPECT_EQ(editor.doc().sizeLabels, (Size{6, 5}));
        EXPECT_EQ(host.busyCalls, 0);
    }
}

// The snapshot is taken before the resize, so undo holds the source while the division by zero
// leaves work and sizes untouched.
TEST_F(SizeRoutines, ReSizeSmoothOfAOnePixelWidePictureStopsAfterTheSnapshot)
{
    const Bitmap source = noisePicture(1, 8);
    load(source);
    host.sizes.push_back(Size{4, 4});
    try {
        editor.runFromMenu(401);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Floating point division by zero");
    }
    EXPECT_EQ(editor.doc().work, source);
    EXPECT_EQ(editor.doc().undo, source);
    EXPECT_EQ(editor.doc().panelSize, (Size{1, 8}));
    EXPECT_EQ(editor.doc().sizeLabels, (Size{1, 8}));
    EXPECT_EQ(host.busyDepth, 0);
}

TEST_F(SizeRoutines, Rotate90TurnsThePictureAndTheSizeDisplay)
{
    const Bitmap source = coordinatePicture(5, 3);
    load(source);
    editor.runFromMenu(402);
    Bitmap expected = source;
    effects::rotateBitmap90(expected);
    EXPECT_EQ(editor.doc().work, expected);
    EXPECT_EQ(editor.doc().panelSize, (Size{3, 5}));
    EXPECT_EQ(editor.doc().sizeLabels, (Size{3, 5}));
    EXPECT_EQ(editor.doc().undo, source);
    for (int i = 0; i < 3; ++i)
        runEffect(editor, "rotate-90-clockwise");
    EXPECT_EQ(editor.doc().work, source);
    EXPECT_EQ(editor.doc().sizeLabels, (Size{5, 3}));
    EXPECT_EQ(host.busyDepth, 0);
}

// Each mirror takes its own snapshot, so one undo reverses only the up-down mirror.
TEST_F(SizeRoutines, MirrorsTakeASnapshotWithoutTheHourglass)
{
    const Bitmap source = coordinatePicture(5, 3);
    load(source);
    editor.runFromMenu(403);
    EXPECT_EQ(editor.doc().work.pixel(0, 1), makeRgb(4, 1, 7));
    EXPECT_EQ(editor.doc().undo, source);
    editor.runFromMenu(404);
    EXPECT_EQ(editor.doc().work.pixel(0, 0), makeRgb(4, 2, 7));
    EXPECT_EQ(editor.doc().shown, editor.doc().work);
    editor.undo();
    EXPECT_EQ(editor.doc().work.pixel(0, 0), makeRgb(4, 0, 7));
    EXPECT_EQ(host.busyCalls, 0);
}

// The menu runs with the remembered angle; execute stores the typed −30 and turns the already
// turned work picture.
TEST_F(SizeRoutines, RotateAngleFromTheMenuAndFromExecute)
{
    const Bitmap source = noisePicture(12, 10);
    load(source);
    editor.runFromMenu(405); // the remembered 45 degrees
    EXPECT_EQ(editor.doc().work, rotateReference(source, 45));
    EXPECT_EQ(editor.doc().undo, source);
    EXPECT_EQ(editor.panel().amtMain.text, "45");

    editor.panel().amtMain.text = "-30";
    editor.execute();
    EXPECT_EQ(editor.settings().val(405), -30);
    EXPECT_EQ(editor.doc().work, rotateReference(rotateReference(source, 45), -30));
    EXPECT_EQ(host.busyDepth, 0);
}

TEST_F(SizeRoutines, RotateSeamlessUndoesToThePictureBeforeIt)
{
    const Bitmap source = noisePicture(256, 256);
    load(source);
    editor.runFromMenu(406);
    Bitmap expected = source;
    effects::rotateSeamless(expected);
    EXPECT_EQ(editor.doc().work, expected);
    EXPECT_EQ(editor.doc().shown, expected);
    EXPECT_EQ(editor.doc().undo, source);
    EXPECT_EQ(editor.doc().sizeLabels, (Size{256, 256}));
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_TRUE(host.messages.empty());

    editor.undo();
    EXPECT_EQ(editor.doc().work, source);
}

// A non-square picture gets only the host message: no snapshot, no change.
TEST_F(SizeRoutines, RotateSeamlessRefusesAPictureThatIsNotSquare)
{
    const Bitmap source = noisePicture(30, 20);
    load(source);
    runEffect(editor, "rotate-seamless");
    EXPECT_EQ(host.messages, std::vector<std::string>{"Image must be square.  ReSize and try again."});
    EXPECT_EQ(editor.doc().work, source);
    EXPECT_EQ(editor.doc().undo, earlier);
    EXPECT_EQ(host.busyDepth, 0);
}

// Unlike ReSize smooth, this failure comes before the snapshot, so undo still holds earlier.
TEST_F(SizeRoutines, RotateSeamlessOfOnePixelFailsWithoutTouchingTheDocument)
{
    const Bitmap source = noisePicture(1, 1);
    load(source);
    EXPECT_THROW(runEffect(editor, "rotate-seamless"), Error);
    EXPECT_EQ(editor.doc().work, source);
    EXPECT_EQ(editor.doc().undo, earlier);
    EXPECT_EQ(host.busyDepth, 0);
}
