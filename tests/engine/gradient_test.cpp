/*
 * Tests the gradient component from its arithmetic up to the editor. Step colours come from
 * scaleTrunc and stepColor. Each GradientStyle is rendered at small sizes with black-to-red
 * properties, so stepAt can recover from the red byte which step a pixel shows, and stepGrid can
 * print a picture as rows of hex digits. Further groups pin the six-byte-real geometry of
 * rectangles and ellipse boxes, radial points, the sunken frame, GradientRenderer's change
 * tracking and render count, the designer's field handlers, and the option-text parser. Last comes
 * the editor's Gradient menu with effects 502 and 503, whose results depend on whether the
 * designer was confirmed.
 */
#include "catalogue/catalogue.h"
#include "catalogue/gradient_state.h"
#include "components/gradient.h"
#include "editor/editor.h"
#include "error.h"
#include "test_host.h"

#include "run_effect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cpx;
using cpx::test::runEffect;

namespace {

// navy and aqua are the default begin and end colours of GradientProperties, as
// VerticalDefaultsRunNavyToAquaRowByRow shows; purple is GradientState's begin colour.
constexpr Rgb navy = makeRgb(0, 0, 128);
constexpr Rgb aqua = makeRgb(0, 255, 255);
constexpr Rgb purple = makeRgb(128, 0, 128);

GradientProperties styled(GradientStyle style, std::int32_t steps = 255)
{
    // Every other field keeps its GradientProperties default.
    GradientProperties properties;
    properties.style = style;
    properties.steps = steps;
    return properties;
}

Bitmap rendered(int width, int height, const GradientProperties& properties)
{
    Bitmap picture;
    // renderGradient sizes the bitmap itself, so an empty one is passed in.
    renderGradient(picture, width, height, properties);
    return picture;
}

// Black to red with n steps: the red byte tells the step apart for n up to 255.
GradientProperties redSteps(GradientStyle style, std::int32_t steps)
{
    GradientProperties properties = styled(style, steps);
    properties.beginColor = colors::black;
    properties.endColor = makeRgb(255, 0, 0);
    return properties;
}

// The step whose colour a pixel has, for the red steps above.
int stepAt(const Bitmap& picture, int x, int y, std::int32_t n)
{
    const Rgb color = picture.pixel(x, y);
    // Linear search that returns the first matching step, or -1 when the pixel matches none, such
    // as a frame pixel.
    for (int k = 0; k <= n; ++k)
        if (stepColor(colors::black, makeRgb(255, 0, 0), k, n) == color)
            return k;
    return -1;
}

// The picture's steps as rows of hex digits.
std::vector<std::string> stepGrid(const Bitmap& picture, std::int32_t n)
{
    std::vector<std::string> grid;
    for (int y = 0; y < picture.height(); ++y) {
        std::string line;
        for (int x = 0; x < picture.width(); ++x)
            line += "0123456789ABCDEF"[stepAt(picture, x, y, n) & 15];
        grid.push_back(line);
    }
    return grid;
}

bool rowIsUniform(const Bitmap& picture, int y)
{
    // Compares against the first pixel, so a width of 0 or 1 counts as uniform.
    for (int x = 1; x < picture.width(); ++x)
        if (picture.pixel(x, y) != picture.pixel(0, y))
            return false;
    return true;
}

bool everyPixelIs(const Bitmap& picture, Rgb color)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != color)
                return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Steps and colours

TEST(GradientSteps, ScaleTruncCutsTowardZero)
{
    struct Case { std::int32_t a, b, c, expected; };
    // Truncation toward zero: -7 / 2 = -3.5 gives -3 and -200 / 3 = -66.7 gives -66; 65536 * 65536
    // is 2^32, beyond 32 bits, yet the result comes back exact.
    for (Case t : {Case{-7, 1, 2, -3}, Case{7, 1, 2, 3}, Case{1, -200, 3, -66}, Case{2, -200, 3, -133},
                   Case{100, 127, 255, 49}, Case{65536, 65536, 65536, 65536}}) {
        EXPECT_EQ(scaleTrunc(t.a, t.b, t.c), t.expected) << t.a << " * " << t.b << " / " << t.c;
    }
}

TEST(GradientSteps, FallingChannelIsCutTowardTheBeginValue)
{
    const Rgb begin = makeRgb(200, 10, 0);
    const Rgb end = makeRgb(0, 10, 255);
    // The values match begin + scaleTrunc(k, end - begin, 3): red is 200 - 66 = 134 and 200 - 133
    // = 67, so a falling channel is cut toward the begin value.
    const int reds[] = {200, 134, 67, 0};
    const int blues[] = {0, 85, 170, 255};
    for (int k = 0; k <= 3; ++k) {
        EXPECT_EQ(redOf(stepColor(begin, end, k, 3)), reds[k]) << k;
        EXPECT_EQ(greenOf(stepColor(begin, end, k, 3)), 10) << k;
        EXPECT_EQ(blueOf(stepColor(begin, end, k, 3)), blues[k]) << k;
    }
}

TEST(GradientSteps, NoRangeGivesTheBeginColour)
{
    // A range of 0 gives the begin colour for any step, with no division by the zero range.
    EXPECT_EQ(stepColor(navy, aqua, 0, 0), navy);
    EXPECT_EQ(stepColor(navy, aqua, 5, 0), navy);
}

// ---------------------------------------------------------------------------------------------
// The band styles

TEST(GradientBands, VerticalDefaultsRunNavyToAquaRowByRow)
{
    const Bitmap picture = rendered(256, 256, GradientProperties{});
    ASSERT_EQ(picture.width(), 256);
    ASSERT_EQ(picture.height(), 256);
    EXPECT_EQ(picture.pixel(0, 0), navy);
    EXPECT_EQ(picture.pixel(255, 255), aqua);
    // On row 100, blue is 128 + scaleTrunc(100, 127, 255) = 128 + 49 = 177 and green is 0 + 100 =
    // 100.
    EXPECT_EQ(picture.pixel(17, 100), makeRgb(0, 100, 177));
    for (int y = 0; y < 256; ++y) {
        EXPECT_TRUE(rowIsUniform(picture, y)) << y;
        EXPECT_EQ(picture.pixel(0, y), stepColor(navy, aqua, y, 255)) << y;
    }
}

TEST(GradientBands, ShortVerticalLeavesOutTheFirstSteps)
{
    // Step k's band starts at row trunc(k * 75 / 256), 256 being the step count plus one: steps 0
    // to 3 all start on row 0 and step 3 is the last of them, 6 * 75 / 256 = 1.76 makes step 6 the
    // last on row 1, and step 255 starts on row 74.
    const Bitmap picture = rendered(3, 75, redSteps(GradientStyle::Vertical, 255));
    EXPECT_EQ(stepAt(picture, 0, 0, 255), 3);
    EXPECT_EQ(stepAt(picture, 2, 74, 255), 255);
    for (int y = 0; y < 75; ++y) {
        EXPECT_TRUE(rowIsUniform(picture, y));
        EXPECT_GT(stepAt(picture, 0, y, 255), 2) << y;
    }
    // Each row shows the last step whose band starts at or before it.
    EXPECT_EQ(stepAt(picture, 0, 1, 255), 6);
    EXPECT_EQ(stepAt(picture, 0, 37, 255), 129);
}

TEST(GradientBands, HorizontalRunsLeftToRight)
{
    const Bitmap wide = rendered(256, 3, redSteps(GradientStyle::Horizontal, 255));
    // With 256 columns and 256 bands, column x shows step x exactly.
    for (int x = 0; x < 256; ++x)
        EXPECT_EQ(stepAt(wide, x, 2, 255), x) << x;

    // Fewer steps than columns: step k covers [k * 10 / 4, (k + 1) * 10 / 4).
    const Bitmap few = rendered(10, 2, redSteps(GradientStyle::Horizontal, 3));
    // Band starts are truncated, so step 1 starts at column 2 and step 3 at column 7.
    EXPECT_EQ(stepGrid(few, 3), (std::vector<std::string>{"0011122333", "0011122333"}));
}

TEST(GradientBands, VertCenterMirrorsTheUpperHalfShiftedByOneRow)
{
    // Read against a range of 128: rows 0 to 128 show step y, row 128 being the end colour, and
    // each row below shows step 256 - y, so row 129 shows 127 and row 255 shows 1.
    const Bitmap picture = rendered(2, 256, redSteps(GradientStyle::VertCenter, 255));
    EXPECT_EQ(stepAt(picture, 0, 0, 128), 0);
    EXPECT_EQ(stepAt(picture, 0, 127, 128), 127);
    EXPECT_EQ(stepAt(picture, 0, 128, 128), 128);
    EXPECT_EQ(picture.pixel(1, 128), makeRgb(255, 0, 0)); // the end colour
    EXPECT_EQ(stepAt(picture, 0, 129, 128), 127);
    EXPECT_EQ(stepAt(picture, 1, 255, 128), 1);

    const Bitmap odd = rendered(1, 7, redSteps(GradientStyle::VertCenter, 255));
    // Seven rows are read against a range of 3; the middle rows 3 and 4 both show the end step.
    EXPECT_EQ(stepGrid(odd, 3), (std::vector<std::string>{"0", "1", "2", "3", "3", "2", "1"}));
}

TEST(GradientBands, HorizCenterDoesTheSameWithColumns)
{
    const Bitmap picture = rendered(7, 2, redSteps(GradientStyle::HorizCenter, 255));
    EXPECT_EQ(stepGrid(picture, 3), (std::vector<std::string>{"0123321", "0123321"}));
    const Bitmap even = rendered(6, 1, redSteps(GradientStyle::HorizCenter, 255));
    EXPECT_EQ(stepGrid(even, 3), (std::vector<std::string>{"012321"}));
}

TEST(GradientBands, RectangleNestsBandsTowardTheCentre)
{
    // dx = 13 / 6 and dy = 1.5: the first rectangle already starts inside the picture, the
    // last one is empty, and the strips outside every rectangle keep the begin colour.
    const Bitmap picture = rendered(13, 9, redSteps(GradientStyle::Rectangle, 3));
    EXPECT_EQ(stepGrid(picture, 3), (std::vector<std::string>{
                                         "0000000000000",
                                         "0000000000000",
                                         "0000000000000",
                                         "0000111111000",
                                         "0000112211000",
                                         "0000112211000",
                                         "0000111111000",
                                         "0000111111000",
                                         "0000000000000",
                                     }));
    const Bitmap wide = rendered(23, 5, redSteps(GradientStyle::Rectangle, 4));
    EXPECT_EQ(stepGrid(wide, 4), (std::vector<std::string>{
                                      "00000000000000000000000",
                                      "00000111222222221110000",
                                      "00000111222332221110000",
                                      "00000111222332221110000",
                                      "00000111222222221110000",
                                  }));
}

TEST(GradientBands, RectangleEdgesAreKeptAsSixByteReals)
{
    // At step 6 the left edge is 6 * (50 / 7) + 50 / 7: 49.99999999999999 in extended
    // precision but exactly 50 once every sum is rounded to 40 bits, so column 49 keeps step 5.
    const Bitmap picture = rendered(100, 75, redSteps(GradientStyle::Rectangle, 7));
    EXPECT_EQ(stepAt(picture, 49, 37, 7), 5);
    EXPECT_EQ(stepAt(picture, 50, 37, 7), 6);
    EXPECT_EQ(stepAt(picture, 51, 37, 7), 6);
    EXPECT_EQ(stepAt(picture, 52, 37, 7), 5);

    // 640 x 480 with 255 steps: rectangle 101 starts at column 128 and row 96, where doubles
    // would give 127 and 95; rectangle 102 starts on row 96 too.
    const Bitmap large = rendered(640, 480, redSteps(GradientStyle::Rectangle, 255));
    EXPECT_EQ(stepAt(large, 127, 240, 255), 100);
    EXPECT_EQ(stepAt(large, 128, 240, 255), 101);
    EXPECT_EQ(stepAt(large, 320, 95, 255), 100);
    EXPECT_EQ(stepAt(large, 320, 96, 255), 102);
}

TEST(GradientBands, DegenerateSizesAndStepsFillWithTheBeginColour)
{
    struct Case { const char* name; GradientStyle style; std::int32_t steps; int width, height; };
    // Zero or negative steps, a single row for VertCenter, a single column for HorizCenter and the
    // out-of-range style value 9 must neither throw nor leave any pixel other than the begin
    // colour, and the width must still be the one asked for.
    for (Case t : {Case{"VertCenter one row", GradientStyle::VertCenter, 255, 4, 1},
                   Case{"HorizCenter one column", GradientStyle::HorizCenter, 255, 1, 4},
                   Case{"Rectangle no steps", GradientStyle::Rectangle, 0, 9, 7},
                   Case{"Horizontal no steps", GradientStyle::Horizontal, 0, 9, 7},
                   Case{"Vertical no steps", GradientStyle::Vertical, 0, 9, 7},
                   Case{"Vertical negative steps", GradientStyle::Vertical, -1, 9, 7},
                   Case{"Horizontal negative steps", GradientStyle::Horizontal, -5, 9, 7},
                   Case{"Rectangle negative steps", GradientStyle::Rectangle, -1, 9, 7},
                   Case{"unknown style", static_cast<GradientStyle>(9), 255, 9, 7}}) {
        GradientProperties properties = styled(t.style, t.steps);
        properties.beginColor = purple;
        Bitmap picture;
        ASSERT_NO_THROW(renderGradient(picture, t.width, t.height, properties)) << t.name;
        EXPECT_EQ(picture.width(), t.width) << t.name;
        EXPECT_TRUE(everyPixelIs(picture, purple)) << t.name;
    }
}

TEST(GradientBands, FarMoreStepsThanPixels)
{
    // Every column shows the last step that reaches it, found without visiting every step.
    const std::int32_t steps = 2147483646;
    const Bitmap horizontal = rendered(4, 1, redSteps(GradientStyle::Horizontal, steps));
    const Bitmap vertical = rendered(1, 4, redSteps(GradientStyle::Vertical, steps));
    // Steps 536870911, 1073741823, 1610612735 and 2147483646.
    const int reds[] = {63, 127, 191, 255};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(horizontal.pixel(i, 0), makeRgb(reds[i], 0, 0)) << i;
        EXPECT_EQ(vertical.pixel(0, i), makeRgb(reds[i], 0, 0)) << i;
    }
}

TEST(GradientGeometry, EllipticBoxesAreKeptAsSixByteReals)
{
    // 156 boxes for a 640 x 480 picture; the first reaches beyond every edge of the picture.
    const std::array<Rect, 156> boxes = ellipticBoxes(640, 480);
    EXPECT_EQ(boxes[0], (Rect{-156, -117, 800, 601}));
    // Where doubles or plain extended values would move an edge by one pixel.
    EXPECT_EQ(boxes[30], (Rect{-64, -47, 708, 532}));
    // Box 92 starts at column 128, the column where ellipse 92 starts in
    // EllipticBandsFollowTheSixByteBoxes.
    EXPECT_EQ(boxes[92], (Rect{128, 96, 516, 388}));
    EXPECT_EQ(boxes[154], (Rect{319, 239, 324, 243}));
    // The last box's corners have crossed.
    EXPECT_EQ(boxes[155], (Rect{323, 242, 320, 241}));
}

TEST(GradientGeometry, RadialPointsGoClockwiseFromTwelve)
{
    EXPECT_EQ(radialPoint(256, 256, 0), (Point{128, 0}));
    EXPECT_EQ(radialPoint(256, 256, 90), (Point{256, 128}));
    EXPECT_EQ(radialPoint(256, 256, 180), (Point{128, 256}));
    EXPECT_EQ(radialPoint(256, 256, 270), (Point{0, 128}));
    // Points round to nearest: 128 + 90.51 = 218.51 gives 219 and 128 - 90.51 = 37.49 gives 37; an
    // angle of 405 acts as 45.
    EXPECT_EQ(radialPoint(256, 256, 360 + 45), (Point{219, 37})); // 128 sin 45 = 90.51
    // r is half the larger side; the centre is (W div 2, H div 2).
    EXPECT_EQ(radialPoint(101, 51, 90), (Point{100, 25}));
    EXPECT_EQ(radialPoint(101, 51, -90), (Point{0, 25}));
}

TEST(GradientShapes, EllipticRunsFromTheEdgesToTheEndColourInTheCentre)
{
    const Bitmap picture = rendered(256, 256, redSteps(GradientStyle::Elliptic, 255));
    // The last box is one pixel wide, which a fill without outline leaves empty; the one
    // before it, (128, 128)-(131, 131), fills the 2 x 2 pixels in the middle.
    for (int y = 127; y <= 130; ++y)
        for (int x = 127; x <= 130; ++x)
            EXPECT_EQ(stepAt(picture, x, y, 155), x >= 128 && x <= 129 && y >= 128 && y <= 129 ? 154 : 153) << x << "," << y;
    // Later, smaller ellipses lie further in: the steps rise toward the middle.
    for (int i = 1; i <= 128; ++i) {
        EXPECT_LE(stepAt(picture, i - 1, 128, 155), stepAt(picture, i, 128, 155)) << i;
        EXPECT_LE(stepAt(picture, 128, i - 1, 155), stepAt(picture, 128, i, 155)) << i;
    }
    // The corners are near the begin colour: only the first few ellipses reach them.
    EXPECT_LE(stepAt(picture, 0, 0, 155), 20);
    EXPECT_LE(stepAt(picture, 255, 255, 155), 20);
}

TEST(GradientShapes, EllipticBandsFollowTheSixByteBoxes)
{
    // Ellipse 92 of a 640 x 480 picture starts at column 128 (127 with doubles), so on its
    // middle row column 127 still shows ellipse 91.
    const Bitmap picture = rendered(640, 480, redSteps(GradientStyle::Elliptic, 255));
    EXPECT_EQ(stepAt(picture, 127, 241, 155), 91);
    EXPECT_EQ(stepAt(picture, 128, 241, 155), 92);
}

TEST(GradientShapes, TinyPicturesKeepTheBeginColourOutsideTheShapes)
{
    // Every shape style, at sizes down to 1 x 2, renders without throwing and keeps the width
    // asked for.
    for (GradientStyle style : {GradientStyle::Elliptic, GradientStyle::Radial1, GradientStyle::Radial2}) {
        for (int size : {1, 2, 3, 5}) {
            GradientProperties properties = styled(style);
            Bitmap picture;
            ASSERT_NO_THROW(renderGradient(picture, size, size + 1, properties));
            EXPECT_EQ(picture.width(), size);
        }
    }
    // A 3 x 3 Elliptic picture: the first ellipse misses the corners, which keep the begin colour.
    const Bitmap small = rendered(3, 3, redSteps(GradientStyle::Elliptic, 255));
    EXPECT_EQ(small.pixel(0, 0), colors::black);
}

TEST(GradientShapes, Radial1TurnsClockwiseFromTheStartAngle)
{
    // Radial1 is read against a range of 180.
    GradientProperties properties = redSteps(GradientStyle::Radial1, 255);
    const Bitmap picture = rendered(256, 256, properties);
    // Straight above the centre, either side of the 12 o'clock ray: the begin colour.
    EXPECT_EQ(stepAt(picture, 128, 50, 180), 0);
    EXPECT_EQ(stepAt(picture, 127, 50, 180), 0);
    EXPECT_EQ(stepAt(picture, 128, 1, 180), 0);
    // Straight below: step 179 of 180, either side of the ray.
    EXPECT_EQ(stepAt(picture, 128, 200, 180), 179);
    EXPECT_EQ(stepAt(picture, 127, 200, 180), 179);
    // Just clockwise of the 3 o'clock ray: step 90; just before it: step 89.
    EXPECT_EQ(stepAt(picture, 227, 128, 180), 90);
    EXPECT_EQ(stepAt(picture, 227, 127, 180), 89);
    // The end colour itself is never drawn.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_NE(picture.pixel(x, y), makeRgb(255, 0, 0)) << x << "," << y;

    // A start angle of 90 turns the whole pattern a quarter clockwise.
    properties.startAngle = 90;
    const Bitmap turned = rendered(256, 256, properties);
    // After a quarter turn the begin colour lies right of the centre and the last step lies left
    // of it.
    EXPECT_EQ(stepAt(turned, 200, 128, 180), 0);
    EXPECT_EQ(stepAt(turned, 50, 127, 180), 179);
}

TEST(GradientShapes, Radial2RunsTwoCycles)
{
    // Radial2 is read against a range of 90, half of Radial1's 180.
    const Bitmap picture = rendered(256, 256, redSteps(GradientStyle::Radial2, 255));
    EXPECT_EQ(stepAt(picture, 128, 50, 90), 0);   // 12 o'clock
    EXPECT_EQ(stepAt(picture, 128, 200, 90), 0);  // 6 o'clock
    EXPECT_EQ(stepAt(picture, 227, 128, 90), 89); // just after 3 o'clock
    EXPECT_EQ(stepAt(picture, 30, 127, 90), 89);  // just after 9 o'clock
    EXPECT_EQ(stepAt(picture, 200, 55, 90), 45);  // 45 degrees
}

TEST(GradientShapes, SunkenFrameOverTheGradient)
{
    GradientProperties properties = styled(GradientStyle::Horizontal);
    properties.ctl3D = true;
    const Bitmap picture = rendered(20, 10, properties);
    const Rgb gray = makeRgb(128, 128, 128);
    const Rgb silver = makeRgb(192, 192, 192);
    // The frame is two pixels deep: the outer ring is gray on top and left and white on bottom and
    // right, white also taking the top-right and bottom-left corners; the inner ring is black and
    // silver in the same way.
    EXPECT_EQ(picture.pixel(0, 0), gray);
    EXPECT_EQ(picture.pixel(18, 0), gray);
    EXPECT_EQ(picture.pixel(19, 0), colors::white);
    EXPECT_EQ(picture.pixel(0, 9), colors::white);
    EXPECT_EQ(picture.pixel(19, 9), colors::white);
    EXPECT_EQ(picture.pixel(1, 1), colors::black);
    EXPECT_EQ(picture.pixel(17, 1), colors::black);
    EXPECT_EQ(picture.pixel(18, 1), silver);
    EXPECT_EQ(picture.pixel(18, 8), silver);
    EXPECT_EQ(picture.pixel(1, 8), silver);
    // Inside the frame the gradient is untouched.
    EXPECT_EQ(picture.pixel(2, 2), rendered(20, 10, styled(GradientStyle::Horizontal)).pixel(2, 2));
    EXPECT_EQ(picture.pixel(17, 7), rendered(20, 10, styled(GradientStyle::Horizontal)).pixel(17, 7));
}

// ---------------------------------------------------------------------------------------------
// The renderer's bookkeeping

TEST(GradientRendering, RendersOnlyAfterARealChange)
{
    GradientRenderer gradient;
    // A fresh renderer is 75 wide, holds no picture and needs a first render.
    EXPECT_EQ(gradient.width(), 75);
    EXPECT_TRUE(gradient.bitmap().isEmpty());
    EXPECT_TRUE(gradient.needsRender());
    gradient.render();
    EXPECT_EQ(gradient.renderCount(), 1u);
    EXPECT_EQ(gradient.bitmap().width(), 75);

    // Writing the values already held changes nothing.
    EXPECT_FALSE(gradient.setBeginColor(navy));
    EXPECT_FALSE(gradient.setEndColor(aqua));
    EXPECT_FALSE(gradient.setGradientStyle(GradientStyle::Vertical));
    EXPECT_FALSE(gradient.setCtl3D(false));
    EXPECT_FALSE(gradient.setSteps(255));
    EXPECT_FALSE(gradient.setStartAngle(0));
    EXPECT_FALSE(gradient.setSize(75, 75));
    EXPECT_FALSE(gradient.needsRender());
    gradient.render();
    EXPECT_EQ(gradient.renderCount(), 1u);

    EXPECT_TRUE(gradient.setStartAngle(10));
    EXPECT_TRUE(gradient.needsRender());
    gradient.render();
    EXPECT_EQ(gradient.renderCount(), 2u);

    // A size change counts too, and going back to the rendered size before a render undoes it.
    EXPECT_TRUE(gradient.setWidth(30));
    EXPECT_TRUE(gradient.needsRender());
    // setWidth(75) reports a change from 30, yet needsRender is false because 75 is the width last
    // rendered.
    EXPECT_TRUE(gradient.setWidth(75));
    EXPECT_FALSE(gradient.needsRender());
    gradient.setSize(30, 20);
    const Bitmap& picture = gradient.render();
    EXPECT_EQ(picture.width(), 30);
    EXPECT_EQ(picture.height(), 20);
    EXPECT_EQ(gradient.renderCount(), 3u);
}

TEST(GradientRendering, EarlierPicturesKeepTheirPixels)
{
    GradientRenderer gradient;
    gradient.setSize(4, 4);
    gradient.setSteps(3);
    // first and copy are both copies of the render result; rendering again must leave both as they
    // were and change only the renderer's own bitmap.
    const Bitmap first = gradient.render();
    const Bitmap copy = first;
    gradient.setBeginColor(colors::red);
    gradient.render();
    EXPECT_EQ(first, copy);
    EXPECT_EQ(first.pixel(0, 0), navy);
    EXPECT_EQ(gradient.bitmap().pixel(0, 0), colors::red);
}

TEST(GradientRendering, ZeroWidthRendersNothingOnce)
{
    GradientRenderer gradient;
    gradient.setSize(0, 40);
    // A zero-width render yields an empty bitmap but still counts, so a second render does
    // nothing.
    gradient.render();
    EXPECT_TRUE(gradient.bitmap().isEmpty());
    EXPECT_FALSE(gradient.needsRender());
    gradient.render();
    EXPECT_EQ(gradient.renderCount(), 1u);
    EXPECT_FALSE(gradient.setSize(-3, 40)); // negative counts as 0
}

// ---------------------------------------------------------------------------------------------
// The designer's handlers and the command-line option

TEST(GradientDesignerFields, FieldsResizeTheGradientByTheirRules)
{
    GradientState state;
    GradientRenderer& gradient = state.gradient;
    EXPECT_EQ(gradient.width(), 256);
    EXPECT_EQ(gradient.gradientStyle(), GradientStyle::VertCenter);
    EXPECT_EQ(gradient.startAngle(), 45);
    EXPECT_EQ(state.beginColor(), purple);
    EXPECT_EQ(state.endColor(), aqua);

    designer::widthChanged(gradient, "100");
    // A height of 1 or 0 is ignored while 2 is taken, and a width of 0 is taken; blank or empty
    // width text neither throws nor moves the width off 0.
    designer::heightChanged(gradient, "1");
    EXPECT_EQ(gradient.width(), 100);
    EXPECT_EQ(gradient.height(), 256);
    designer::heightChanged(gradient, "0");
    EXPECT_EQ(gradient.height(), 256);
    designer::heightChanged(gradient, "2");
    EXPECT_EQ(gradient.height(), 2);
    designer::widthChanged(gradient, "0");
    EXPECT_EQ(gradient.width(), 0);
    designer::widthChanged(gradient, "    ");
    designer::widthChanged(gradient, "");
    EXPECT_EQ(gradient.width(), 0);
    // The angle is stored as typed, with no reduction to a single turn.
    designer::angleChanged(gradient, "9999");
    EXPECT_EQ(gradient.startAngle(), 9999);

    try {
        designer::angleChanged(gradient, "2 5");
        ADD_FAILURE() << "a gap between digits must not convert";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "'2 5' is not a valid integer value");
    }
    EXPECT_EQ(gradient.startAngle(), 9999);
}

TEST(GradientDesignerFields, StyleListHasItsOwnOrder)
{
    struct Case { int index; GradientStyle style; const char* name; };
    GradientRenderer gradient;
    for (Case t : {Case{0, GradientStyle::Vertical, "Vertical"}, Case{1, GradientStyle::VertCenter, "VertCenter"},
                   Case{2, GradientStyle::Horizontal, "Horizontal"}, Case{3, GradientStyle::HorizCenter, "HorizCenter"},
                   Case{4, GradientStyle::Rectangle, "Rectangle"}, Case{5, GradientStyle::Elliptic, "Elliptic"},
                   Case{6, GradientStyle::Radial1, "Radial1"}, Case{7, GradientStyle::Radial2, "Radial2"}}) {
        designer::styleChosen(gradient, t.index);
        EXPECT_EQ(gradient.gradientStyle(), t.style) << t.index;
        EXPECT_STREQ(gradientStyleItems()[static_cast<std::size_t>(t.index)].name, t.name);
        EXPECT_STREQ(gradientStyleName(t.style), t.name);
    }
    // An index of -1 leaves the style as it was.
    designer::styleChosen(gradient, -1);
    EXPECT_EQ(gradient.gradientStyle(), GradientStyle::Radial2);
}

TEST(GradientOptionText, ParsesStyleColoursAndAngle)
{
    struct Case { const char* text; std::optional<GradientOption> expected; };
    const GradientOption standard;
    // The text is a style, two colours and an optional signed angle; a style alone keeps the
    // default colours and angle 45, and style names and hex digits ignore case. A missing colour,
    // five hex digits, a non-hex digit, an empty, non-numeric or too large angle, or an extra
    // field each give nullopt.
    const Case cases[] = {
        {"VertCenter,800080,00FFFF,45", standard},
        {"radial2", GradientOption{GradientStyle::Radial2, standard.beginColor, standard.endColor, 45}},
        {"Elliptic,ff0000,0000Ff", GradientOption{GradientStyle::Elliptic, colors::red, colors::blue, 45}},
        {"Radial1,000000,FFFFFF,-30", GradientOption{GradientStyle::Radial1, colors::black, colors::white, -30}},
        {"", std::nullopt},
        {"Diagonal", std::nullopt},
        {"Vertical,FF0000", std::nullopt},
        {"Vertical,FF000,00FF00", std::nullopt},
        {"Vertical,GG0000,00FF00", std::nullopt},
        {"Vertical,FF0000,00FF00,", std::nullopt},
        {"Vertical,FF0000,00FF00,4x", std::nullopt},
        {"Vertical,FF0000,00FF00,99999999999", std::nullopt},
        {"Vertical,FF0000,00FF00,1,2", std::nullopt},
    };
    for (const Case& t : cases)
        EXPECT_EQ(parseGradientOption(t.text), t.expected) << t.text;
    EXPECT_EQ(parseGradientOption(defaultGradientOption), standard);
}

// ---------------------------------------------------------------------------------------------
// The Gradient menu and the effects 502 and 503

namespace {

class GradientEditorTest : public ::testing::Test {
protected:
    cpx::test::ScriptedHost host;
    Editor editor{host};

    void usePicture(const Bitmap& picture)
    {
        editor.loadPicture(picture);
        editor.doc().snapshot();
    }

    // The user sets both colours in the designer and closes it as `confirmed` says.
    void designFlat(Rgb color, bool confirmed = true)
    {
        // Queued on the scripted host, the lambda plays the user when designGradient opens the
        // designer: it receives the renderer, and its return value is OK (true) or cancel (false).
        host.gradientDesigns.push_back([=](GradientRenderer& gradient) {
            gradient.setBeginColor(color);
            gradient.setEndColor(color);
            return confirmed;
        });
        editor.designGradient();
    }
};

Bitmap flat(int width, int height, Rgb color)
{
    Bitmap picture(width, height);
    picture.fill(color);
    return picture;
}

} // namespace

TEST_F(GradientEditorTest, DesignerOpensAtThePictureSizeAndOkConfirms)
{
    usePicture(flat(640, 480, colors::red));
    EXPECT_FALSE(editor.menus().pasteGradientToImage);
    EXPECT_FALSE(editor.thumbnails().gradientVisible);

    // The scripted design sees the renderer already at the picture's 640 x 480 and narrows it to
    // 100.
    host.gradientDesigns.push_back([](GradientRenderer& gradient) {
        EXPECT_EQ(gradient.width(), 640);
        EXPECT_EQ(gradient.height(), 480);
        designer::widthChanged(gradient, "100");
        return true;
    });
    editor.designGradient();
    ASSERT_EQ(host.gradientDesignSizes.size(), 1u);
    EXPECT_EQ(host.gradientDesignSizes[0], (Size{640, 480}));
    EXPECT_EQ(editor.gradient().bitmap().width(), 100);
    EXPECT_EQ(editor.gradient().bitmap().height(), 480);
    // Confirming enables both Gradient menu items and shows the gradient thumbnail.
    EXPECT_TRUE(editor.menus().pasteGradientToImage);
    EXPECT_TRUE(editor.menus().mergeGradientWithImage);
    EXPECT_TRUE(editor.thumbnails().gradientVisible);
    EXPECT_EQ(editor.thumbnails().gradient, editor.gradient().bitmap());

    // Pasting replaces the work picture with the 100 x 480 gradient, resizes the panel and the
    // size labels, and snapshots the red picture into undo.
    editor.pasteGradientToImage();
    const Document& doc = editor.doc();
    EXPECT_EQ(doc.work.width(), 100);
    EXPECT_EQ(doc.work.height(), 480);
    EXPECT_EQ(doc.work, editor.gradient().bitmap());
    EXPECT_EQ(doc.shown, doc.work);
    EXPECT_EQ(doc.panelSize, (Size{100, 480}));
    EXPECT_EQ(doc.sizeLabels, (Size{100, 480}));
    EXPECT_EQ(doc.undo, flat(640, 480, colors::red));
    // The top row is VertCenter's begin colour.
    EXPECT_EQ(doc.work.pixel(50, 0), purple);

    // The gradient is now the reset picture.
    editor.runFromMenu(301); // Negative
    editor.reset();
    EXPECT_EQ(editor.doc().work, editor.gradient().bitmap());
    EXPECT_EQ(editor.doc().sizeLabels, (Size{100, 480}));
}

TEST_F(GradientEditorTest, CancelledDesignKeepsTheMenusButLeavesTheGradientRendered)
{
    usePicture(flat(8, 6, colors::black));
    designFlat(colors::white, false);
    EXPECT_FALSE(editor.menus().pasteGradientToImage);
    EXPECT_FALSE(editor.menus().mergeGradientWithImage);
    EXPECT_FALSE(editor.thumbnails().gradientVisible);
    EXPECT_TRUE(editor.thumbnails().gradient.isEmpty());
    // Cancelling still leaves the renderer's picture rendered, and the Draw menu's merge uses it.
    EXPECT_TRUE(editor.gradient().rendered());

    // Gradient > Merge with Image is gated by the confirmed state and does nothing...
    editor.mergeGradientWithImage();
    EXPECT_EQ(editor.doc().work, flat(8, 6, colors::black));
    EXPECT_EQ(editor.curEffect(), 0);

    // ...while Draw > Merge Gradient merges what the designer showed.
    editor.runFromMenu(503);
    EXPECT_EQ(editor.doc().work, flat(8, 6, makeRgb(128, 128, 128)));
    EXPECT_EQ(editor.curEffect(), 503);
}

TEST_F(GradientEditorTest, MergeBeforeAnyGradientDoesNothingButSelects)
{
    usePicture(flat(8, 6, colors::blue));
    editor.doc().undo = flat(3, 3, colors::red);
    // With no gradient ever rendered, 503 selects the effect and fills the panel but takes no
    // snapshot and never enters the busy state.
    editor.runFromMenu(503);
    EXPECT_EQ(editor.doc().work, flat(8, 6, colors::blue));
    EXPECT_EQ(editor.doc().undo, flat(3, 3, colors::red));
    EXPECT_EQ(host.busyCalls, 0);
    EXPECT_EQ(editor.curEffect(), 503);
    EXPECT_EQ(editor.effectName(), "Merge Gradient");
    EXPECT_EQ(editor.panel().lblHelp.text, "Range: 1 - 99");
    EXPECT_EQ(editor.panel().lblMain.text, "% of Gradient");

    // Execute takes the same road.
    editor.panel().amtMain.text = "30";
    editor.execute();
    // Execute stores the amount yet still leaves undo alone.
    EXPECT_EQ(editor.settings().val(503), 30);
    EXPECT_EQ(editor.doc().undo, flat(3, 3, colors::red));
}

TEST_F(GradientEditorTest, MergeWithImageMergesAndSelectsOnceConfirmed)
{
    usePicture(flat(4, 4, colors::black));
    designFlat(colors::white);
    editor.mergeGradientWithImage();
    EXPECT_EQ(editor.doc().work, flat(4, 4, makeRgb(128, 128, 128))); // 127.5 rounds to 128
    EXPECT_EQ(editor.doc().undo, flat(4, 4, colors::black));
    EXPECT_EQ(editor.curEffect(), 503);
    EXPECT_EQ(editor.effectName(), "Merge Gradient");
    EXPECT_EQ(host.busyDepth, 0);
}

TEST_F(GradientEditorTest, MergeUsesSinglePrecisionShares)
{
    // Gradient (255, 0, 255) over picture (0, 255, 0) at 30 %: 255 * 0.3000000119 = 76.50000304
    // gives 77, and 255 * 0.6999999881 = 178.4999970 gives 178.
    usePicture(flat(3, 2, makeRgb(0, 255, 0)));
    designFlat(makeRgb(255, 0, 255));
    runEffect(editor, "merge-gradient", {30});
    EXPECT_EQ(editor.doc().work, flat(3, 2, makeRgb(77, 178, 77)));
}

TEST_F(GradientEditorTest, MergeOutsideZeroToHundredKeepsTheLowByte)
{
    struct Case { int percent; Rgb gradient, picture, expected; };
    // The merged value keeps its low byte: 382 - 256 = 126, and -128 leaves 128; at 100 % only the
    // gradient remains and at 0 % only the picture.
    for (Case t : {Case{150, makeRgb(255, 0, 0), colors::black, makeRgb(126, 0, 0)},   // 382.5 -> 382
                   Case{-100, makeRgb(128, 0, 0), colors::black, makeRgb(128, 0, 0)},  // -128
                   Case{100, makeRgb(1, 2, 3), colors::white, makeRgb(1, 2, 3)},
                   Case{0, makeRgb(1, 2, 3), makeRgb(9, 8, 7), makeRgb(9, 8, 7)}}) {
        usePicture(flat(2, 2, t.picture));
        designFlat(t.gradient);
        runEffect(editor, "merge-gradient", {t.percent});
        EXPECT_EQ(editor.doc().work.pixel(1, 1), t.expected) << t.percent;
    }
}

TEST_F(GradientEditorTest, MergeStretchesAGradientOfAnotherSize)
{
    usePicture(flat(4, 2, colors::black));
    host.gradientDesigns.push_back([](GradientRenderer& gradient) {
        gradient.setGradientStyle(GradientStyle::Horizontal);
        gradient.setBeginColor(colors::black);
        gradient.setEndColor(makeRgb(255, 0, 0));
        gradient.setSteps(3);
        return true;
    });
    editor.designGradient();
    // The gradient stays 4 x 2 while the picture becomes 8 x 3, so the merge has to scale it.
    usePicture(flat(8, 3, colors::white));
    runEffect(editor, "merge-gradient", {100});
    const Bitmap& work = editor.doc().work;
    ASSERT_EQ(work.width(), 8);
    ASSERT_EQ(work.height(), 3);
    // Each gradient column stands twice, every row alike; first and last columns are kept.
    const int reds[] = {0, 0, 85, 85, 170, 170, 255, 255};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(work.pixel(x, y), makeRgb(reds[x], 0, 0)) << x << "," << y;

    // Shrinking keeps the first and last columns.
    usePicture(flat(3, 1, colors::white));
    runEffect(editor, "merge-gradient", {100});
    EXPECT_EQ(editor.doc().work.width(), 3);
    EXPECT_EQ(editor.doc().work.pixel(0, 0), colors::black);
    EXPECT_EQ(editor.doc().work.pixel(2, 0), makeRgb(255, 0, 0));
}

TEST_F(GradientEditorTest, DrawGradientPastesEvenWhenTheDesignerIsClosed)
{
    usePicture(flat(5, 4, colors::black));
    host.gradientDesigns.push_back([](GradientRenderer& gradient) {
        gradient.setBeginColor(colors::lime);
        gradient.setEndColor(colors::lime);
        return false;
    });
    // Effect 502 opens the designer and pastes its picture even on cancel, making it the original
    // as well; the Gradient menu items stay off because nothing was confirmed.
    editor.runFromMenu(502);
    EXPECT_EQ(editor.doc().undo, flat(5, 4, colors::black));
    EXPECT_EQ(editor.doc().work, flat(5, 4, colors::lime));
    EXPECT_EQ(editor.doc().orig, flat(5, 4, colors::lime));
    EXPECT_EQ(editor.curEffect(), 502);
    EXPECT_EQ(editor.effectName(), "Draw Gradient");
    EXPECT_FALSE(editor.menus().pasteGradientToImage);
    EXPECT_FALSE(editor.thumbnails().gradientVisible);
}
