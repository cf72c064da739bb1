/*
 * Tests the fade component and the colour routines it uses: lightening, darkening and mixing
 * colours, tinting shading maps, weighted pixel blends, and a FadePlayer run through a Recorder
 * that captures each immediate repaint, each pause and each size request. The FadeTest fixture
 * pins the random generator's clock to 12345 before each test and clears it afterwards, so
 * dissolve orders repeat from run to run. The helpers build pictures whose pixels and channels all
 * differ, and solid fills. They also count pixels of one colour, so a dissolve step can be
 * measured as the number of pixels that turned black.
 */
#include "components/fade.h"
#include "components/shade_colors.h"
#include "error.h"
#include "numeric/random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cpx;

namespace {

// A picture whose every pixel differs from its neighbours and whose channels differ, so that a
// swap, a shift or a lost padding byte shows.
Bitmap asymmetric(int width, int height, int salt = 0)
{
    // Red rises 40 per column, green 50 per row and blue falls 20 per column and 30 per row, each
    // shifted by salt; at (1,1) with salt 0 the pixel is 50,150,200.
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, makeRgb(10 + 40 * x + salt, 100 + 50 * y + salt, 250 - 20 * x - 30 * y - salt));
    return picture;
}

Bitmap filledWith(int width, int height, Rgb color)
{
    Bitmap picture(width, height);
    picture.fill(color);
    return picture;
}

// Records what a fade shows: the picture at every immediate repaint, and every pause.
struct Recorder {
    // Each repaintNow stores a copy of fade.fromBitmap(), so frames holds exactly what the control
    // showed, in order, from the first immediate repaint to the last.
    std::vector<Bitmap> frames;
    std::vector<int> pauses;
    int repaintsLater = 0;
    int sizeTaken = 0;

    // Both lambdas capture this and fade by reference, so the Recorder and the FadePlayer must
    // outlive every blend that uses this display. Only four callbacks are set here;
    // processMessages is left unset.
    void attach(FadePlayer& fade)
    {
        FadeDisplay display;
        display.repaintNow = [this, &fade] { frames.push_back(fade.fromBitmap()); };
        display.repaintLater = [this] { ++repaintsLater; };
        display.pause = [this](int seconds) { pauses.push_back(seconds); };
        display.takeSize = [this](int, int) { ++sizeTaken; };
        fade.setDisplay(display);
    }
};

// The dissolve tests count black pixels frame by frame to learn how many pixels each step copied.
int countPixelsOf(const Bitmap& picture, Rgb color)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += picture.pixel(x, y) == color;
    return count;
}

class FadeTest : public ::testing::Test {
protected:
    // Fixing the clock fixes the seed that buildDissolveOrder draws from. TearDown clears it so
    // the fixed value does not reach tests outside this fixture.
    void SetUp() override { randomGenerator().setFixedClock(12345); }
    void TearDown() override { randomGenerator().setFixedClock(std::nullopt); }
};

} // namespace

// --- colour routines -------------------------------------------------------------------------

TEST(ShadeColors, LightenAndDarkenStopAtTheEnds)
{
    // Each channel moves by the amount and stops at 0 or 255: 250 + 10 gives 255 and 5 - 10 gives
    // 0, and 256 moves any channel all the way.
    EXPECT_EQ(lightenColor(makeRgb(10, 250, 128), 10), makeRgb(20, 255, 138));
    EXPECT_EQ(darkenColor(makeRgb(5, 200, 0), 10), makeRgb(0, 190, 0));
    EXPECT_EQ(lightenColor(colors::black, 256), colors::white);
    EXPECT_EQ(darkenColor(colors::white, 256), colors::black);
}

TEST(ShadeColors, MixColorsRoundsHalvesToEvenWithASinglePrecisionFraction)
{
    struct Case {
        Rgb color, target;
        int percent;
        Rgb expected;
    };
    // The last two limit cases expect a percent above 100 to give the target and a negative
    // percent to leave the colour as it was.
    const Case cases[] = {
        {colors::white, colors::black, 50, makeRgb(127, 127, 127)},  // 255 - Round(127.5)
        {colors::black, colors::white, 50, makeRgb(128, 128, 128)},  // 0 + Round(127.5)
        {makeRgb(1, 3, 5), colors::black, 50, makeRgb(1, 1, 3)},     // Round(0.5) = 0, Round(1.5) = 2, Round(2.5) = 2
        // 0.7 held in single precision is just below 0.7, so 5 x p is just below 3.5; with the
        // exact fraction the middle channel would round up to 4.
        {colors::black, makeRgb(10, 5, 0), 70, makeRgb(7, 3, 0)},
        {makeRgb(200, 100, 0), makeRgb(0, 0, 200), 150, makeRgb(0, 0, 200)}, // limited to 100
        {makeRgb(200, 100, 0), makeRgb(0, 0, 200), -20, makeRgb(200, 100, 0)},
        {makeRgb(9, 9, 9), makeRgb(9, 9, 9), 50, makeRgb(9, 9, 9)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mixColors(c.color, c.target, c.percent), c.expected)
            << std::hex << c.color << " -> " << c.target << " at " << std::dec << c.percent;
}

TEST(ShadeColors, ColorizeShadingFollowsShadeAndBackShare)
{
    struct Case {
        Rgb mapPixel; // red = shade, blue = back share
        Rgb tint, back;
        Rgb expected;
    };
    const Rgb tint = makeRgb(100, 150, 200);
    // From these cases, a shade of 128 gives the tint and each step away from 128 lightens or
    // darkens by two: 192 lightens 100,150,200 by 128 to 228,255,255, and 0 darkens by 256 to
    // black. The blue share then mixes toward back by blue out of 255, so 51 is 20 % and 255 gives
    // the back colour itself.
    const Case cases[] = {
        {makeRgb(128, 128, 0), colors::white, colors::black, colors::white},
        {makeRgb(0, 0, 0), colors::white, colors::black, colors::black},
        {makeRgb(128, 128, 255), colors::white, colors::black, colors::black},
        {makeRgb(128, 128, 128), colors::white, colors::black, makeRgb(127, 127, 127)},
        {makeRgb(255, 255, 0), tint, colors::black, colors::white},
        {makeRgb(0, 0, 0), tint, colors::white, colors::black},
        {makeRgb(128, 128, 0), tint, colors::black, tint},
        {makeRgb(192, 192, 0), tint, colors::black, makeRgb(228, 255, 255)}, // lightened by 128
        {makeRgb(96, 96, 0), tint, colors::black, makeRgb(36, 86, 136)},     // darkened by 64
        {makeRgb(0, 0, 51), tint, colors::white, makeRgb(51, 51, 51)},       // black, 20 % toward white
        {makeRgb(128, 128, 255), tint, makeRgb(1, 2, 3), makeRgb(1, 2, 3)},
    };
    // A one-pixel map per case; colorizeShading writes into its second argument, which starts as a
    // copy of the map.
    for (const Case& c : cases) {
        Bitmap map(1, 1);
        map.setPixel(0, 0, c.mapPixel);
        Bitmap copy = map;
        colorizeShading(map, copy, c.tint, c.back);
        EXPECT_EQ(copy.pixel(0, 0), c.expected) << "map pixel " << std::hex << c.mapPixel;
    }
}

TEST(ShadeColors, ColorizeShadingLeavesPixelsWhoseRedAndGreenDiffer)
{
    Bitmap map(3, 1);
    map.setPixel(0, 0, makeRgb(128, 128, 0));
    // Red 128 and green 127 differ, so the expected output keeps the 1,2,3 already placed in copy
    // at that pixel.
    map.setPixel(1, 0, makeRgb(128, 127, 0));
    map.setPixel(2, 0, makeRgb(0, 0, 0));
    Bitmap copy = map;
    copy.setPixel(1, 0, makeRgb(1, 2, 3));
    colorizeShading(map, copy, colors::red, colors::blue);
    EXPECT_EQ(copy.pixel(0, 0), colors::red);
    EXPECT_EQ(copy.pixel(1, 0), makeRgb(1, 2, 3));
    EXPECT_EQ(copy.pixel(2, 0), colors::black);
}

TEST(ShadeColors, LabelMapsShadeFromADarkEdgeIntoTheBackColour)
{
    const ShadingMaps& maps = fadeLabelShadingMaps();
    ASSERT_EQ(maps.top.width(), 256);
    ASSERT_EQ(maps.top.height(), 2);
    EXPECT_EQ(maps.edge.width(), 2);
    EXPECT_EQ(maps.edge.height(), 4);
    EXPECT_EQ(maps.bodySolid.width(), 4);
    EXPECT_EQ(maps.bodySolid.height(), 4);
    EXPECT_EQ(maps.bodyFade.width(), 256);
    EXPECT_EQ(maps.bodyFade.height(), 5);

    // Tinted white over black, as the About box's credit label is.
    Bitmap top, edge, solid, fade;
    // top, edge, solid and fade start empty, so these calls rely on colorizeShading giving each
    // output its map's size.
    colorizeShading(maps.top, top, colors::white, colors::black);
    colorizeShading(maps.edge, edge, colors::white, colors::black);
    colorizeShading(maps.bodySolid, solid, colors::white, colors::black);
    colorizeShading(maps.bodyFade, fade, colors::white, colors::black);
    EXPECT_EQ(top.pixel(0, 0), colors::black);
    EXPECT_EQ(top.pixel(0, 1), colors::white);
    EXPECT_EQ(top.pixel(255, 1), colors::black);
    EXPECT_EQ(edge.pixel(0, 3), colors::black);
    EXPECT_EQ(edge.pixel(1, 3), colors::white);
    EXPECT_EQ(countPixelsOf(solid, colors::white), 16);
    // On every body row the fade runs from white at column 0 through 127 grey at column 128 to
    // black at 255, and the loop below checks that red never rises from left to right.
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(fade.pixel(0, y), colors::white);
        EXPECT_EQ(fade.pixel(128, y), makeRgb(127, 127, 127));
        EXPECT_EQ(fade.pixel(255, y), colors::black);
    }
    for (int x = 1; x < 256; ++x)
        EXPECT_LE(redOf(fade.pixel(x, 0)), redOf(fade.pixel(x - 1, 0))) << x;
}

// --- blending pixels -------------------------------------------------------------------------

TEST(BlendPixels, WeighsWorkAgainstTargetAndRoundsDown)
{
    struct Case {
        int a, b, alpha, expected;
    };
    // Every case fits (a * (32 - alpha) + b * alpha) / 32 rounded down: 254 and 3 at 5 give (6858
    // + 15) / 32 = 214.78, so 214; 200 and 100 at 8 give 5600 / 32 = 175.
    const Case cases[] = {
        {255, 0, 16, 127}, {0, 255, 16, 127}, {255, 255, 31, 255}, {1, 0, 31, 0},
        {200, 100, 8, 175}, {0, 255, 1, 7}, {17, 99, 32, 99}, {254, 3, 5, 214},
    };
    for (const Case& c : cases) {
        Bitmap from = filledWith(1, 1, makeRgb(c.a, c.a, c.a));
        const Bitmap work = from;
        const Bitmap to = filledWith(1, 1, makeRgb(c.b, c.b, c.b));
        // from receives the result while work supplies the starting weights; here the two hold the
        // same picture.
        blendPixels(from, work, to, c.alpha);
        EXPECT_EQ(from.pixel(0, 0), makeRgb(c.expected, c.expected, c.expected)) << c.a << " " << c.b << " " << c.alpha;
    }
}

TEST(BlendPixels, CoversEveryByteOfPaddedRowsAndKeepsThePaddingZero)
{
    // Widths 1 to 5 give rows of 3 to 15 colour bytes, so the padding after them differs in length
    // from width to width; bytes from width * 3 up to the stride must stay zero.
    for (int width = 1; width <= 5; ++width) {
        Bitmap from = asymmetric(width, 3);
        const Bitmap work = from;
        const Bitmap to = asymmetric(width, 3, 5);
        blendPixels(from, work, to, 16);
        for (int y = 0; y < 3; ++y) {
            for (int i = 0; i < width * 3; ++i)
                EXPECT_EQ(from.row(y)[i], (work.row(y)[i] * 16 + to.row(y)[i] * 16) / 32) << "width " << width << " row " << y;
            for (int i = width * 3; i < from.stride(); ++i)
                EXPECT_EQ(from.row(y)[i], 0) << "padding of width " << width;
        }
    }
}

TEST(BlendPixels, WeightZeroWritesNothing)
{
    Bitmap from = asymmetric(3, 2);
    const Bitmap before = from;
    // With weight 0 the result must equal the picture before the call, although work and to both
    // differ from it.
    blendPixels(from, asymmetric(3, 2, 7), asymmetric(3, 2, 9), 0);
    EXPECT_EQ(from, before);
}

// --- blend -------------------------------------------------------------------------------------

TEST_F(FadeTest, BlendRate200ReachesFullWeightOnlyAtTheLastFrame)
{
    FadePlayer fade;
    Recorder recorder;
    recorder.attach(fade);
    fade.setSize(1, 1);
    fade.setColorFrom(colors::black);
    // Blending from black toward 32, a pixel becomes (0 * (32 - w) + 32 * w) / 32 = w.
    fade.setColorTo(makeRgb(32, 32, 32)); // a byte of 32 shows the weight itself
    fade.setBlendRate(200);
    fade.blend();

    // One frame for each step from 0 to 200, so rate + 1 frames in all.
    ASSERT_EQ(recorder.frames.size(), 201u);
    std::vector<int> weights;
    for (const Bitmap& frame : recorder.frames)
        weights.push_back(redOf(frame.pixel(0, 0)));
    EXPECT_EQ(std::vector<int>(weights.begin(), weights.begin() + 8), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(weights[100], 16);
    EXPECT_EQ(weights[199], 31);
    EXPECT_EQ(weights[200], 32);
    for (int i = 0; i <= 200; ++i)
        EXPECT_EQ(weights[static_cast<std::size_t>(i)], i * 32 / 200) << i;
}

TEST_F(FadeTest, BlendStartsOnTheStartingPictureAndEndsOnTheTargetExactly)
{
    FadePlayer fade;
    Recorder recorder;
    recorder.attach(fade);
    fade.setSize(5, 3);
    fade.setPicFrom(asymmetric(5, 3));
    fade.setPicTo(asymmetric(5, 3, 3));
    int begun = 0, ended = 0;
    fade.setOnBegin([&] { ++begun; });
    fade.setOnEnd([&] { ++ended; });
    fade.blend();

    // Without AutoReverse no pause is expected, and onBegin and onEnd run exactly once each.
    ASSERT_EQ(recorder.frames.size(), 33u); // BlendRate 32 by default
    EXPECT_EQ(recorder.frames.front(), asymmetric(5, 3));
    EXPECT_EQ(recorder.frames.back(), asymmetric(5, 3, 3));
    EXPECT_EQ(fade.fromBitmap(), asymmetric(5, 3, 3)); // no way back without AutoReverse
    EXPECT_TRUE(recorder.pauses.empty());
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
}

TEST_F(FadeTest, DissolveBackCopiesEqualStepsThenTheRemainder)
{
    struct Case {
        int width, height, rate;
        std::vector<int> expectedSteps;
    };
    // The cases fit a dissolve of rate equal steps of pixel count / rate, then one step with the
    // remainder even when it is zero. 256 x 185 = 47360 gives 40 steps of 1184 and a step of 0;
    // 257 x 185 = 47545 gives 50 steps of 950 and a step of 45.
    std::vector<int> hf2(40, 1184);
    hf2.push_back(0);
    std::vector<int> chromaFade1(50, 950);
    chromaFade1.push_back(45);
    const Case cases[] = {{256, 185, 40, hf2}, {257, 185, 50, chromaFade1}};

    for (const Case& c : cases) {
        FadePlayer fade;
        Recorder recorder;
        recorder.attach(fade);
        fade.setSize(c.width, c.height);
        fade.setColorFrom(colors::black);
        fade.setColorTo(colors::white);
        fade.setDisolvRate(c.rate);
        fade.setBlendRate(200);
        fade.setAutoReverse(true);
        fade.blend();

        // 201 blend frames at BlendRate 200, one pause of the default SwapDelay 1, then one frame
        // per dissolve step.
        ASSERT_EQ(recorder.frames.size(), 201u + c.expectedSteps.size());
        EXPECT_EQ(recorder.pauses, std::vector<int>{1});
        std::vector<int> copied;
        // Frame 200 is the last blend frame and fully white, so the count starts at zero and each
        // later frame's gain in black is that step's copy.
        int blackBefore = countPixelsOf(recorder.frames[200], colors::black);
        EXPECT_EQ(blackBefore, 0);
        for (std::size_t i = 201; i < recorder.frames.size(); ++i) {
            const int black = countPixelsOf(recorder.frames[i], colors::black);
            copied.push_back(black - blackBefore);
            blackBefore = black;
        }
        EXPECT_EQ(copied, c.expectedSteps) << c.width << " x " << c.height;
        EXPECT_EQ(fade.fromBitmap(), filledWith(c.width, c.height, colors::black));
        EXPECT_EQ(fade.colorFrom(), colors::black);
        EXPECT_EQ(fade.colorTo(), colors::white);
    }
}

TEST_F(FadeTest, DissolveOrderSwapsEachPlaceWithAnyPlaceAfterReseeding)
{
    // Seed 12345 draws 2, 1, 0, 3, 3, 2 over six places; the fifth draw reaches back to an
    // earlier place, which a shuffle over the unvisited rest alone would never do.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 1}, {1, 2}, {1, 1}, {1, 0}, {0, 2}};
    // The order is built once with no draws before it and once after seven extra draws. Both runs
    // must give the same order, so building it reseeds rather than continuing the generator.
    for (int drawsBefore : {0, 7}) {
        for (int i = 0; i < drawsBefore; ++i)
            randomBelow(100);
        // Swapping place i with draw i, starting from the row-major places 0 to 5, gives 2,1,0
        // then 0,1,2 then 0,1,2,4,3,5 and finally 0,1,5,4,3,2; read at width 3, that is the
        // expected list of row and column pairs.
        std::vector<std::pair<int, int>> order;
        for (const PixelPosition& p : buildDissolveOrder(3, 2))
            order.emplace_back(p.row, p.column);
        EXPECT_EQ(order, expected) << "after " << drawsBefore << " draws";
    }
}

TEST_F(FadeTest, DissolveOrderVisitsEveryPixelOnce)
{
    const std::vector<PixelPosition> order = buildDissolveOrder(17, 9);
    ASSERT_EQ(order.size(), 17u * 9u);
    std::vector<int> seen(17 * 9, 0);
    for (const PixelPosition& p : order) {
        // Every position must lie inside the 17 x 9 picture, and the count below must reach
        // exactly one for each place.
        ASSERT_TRUE(p.row >= 0 && p.row < 9 && p.column >= 0 && p.column < 17);
        ++seen[static_cast<std::size_t>(p.row * 17 + p.column)];
    }
    EXPECT_EQ(seen, std::vector<int>(17 * 9, 1));
}

TEST_F(FadeTest, BlendBackRunsTheBlendOnceMoreTowardTheStart)
{
    FadePlayer fade;
    Recorder recorder;
    recorder.attach(fade);
    fade.setSize(4, 2);
    fade.setPicFrom(asymmetric(4, 2));
    fade.setPicTo(asymmetric(4, 2, 4));
    fade.setBlendRate(8);
    fade.setAutoReverse(true);
    fade.setSwapOnReverse(false);
    fade.setSwapDelay(3);
    fade.blend();

    // Rate 8 gives 9 frames forward, a pause of 3, then 9 frames back: frame 9 is still the target
    // and frame 13, four steps back, is the blend at 16 out of 32.
    ASSERT_EQ(recorder.frames.size(), 18u);
    EXPECT_EQ(recorder.pauses, std::vector<int>{3});
    EXPECT_EQ(recorder.frames[8], asymmetric(4, 2, 4));
    EXPECT_EQ(recorder.frames[9], asymmetric(4, 2, 4));
    Bitmap halfway = asymmetric(4, 2, 4);
    blendPixels(halfway, asymmetric(4, 2, 4), asymmetric(4, 2), 16);
    EXPECT_EQ(recorder.frames[13], halfway);
    EXPECT_EQ(recorder.frames[17], asymmetric(4, 2));
    // With SwapOnReverse off, picFrom and picTo keep the pictures they were given.
    EXPECT_EQ(fade.picFrom(), asymmetric(4, 2));
    EXPECT_EQ(fade.picTo(), asymmetric(4, 2, 4));
}

TEST_F(FadeTest, WayBackStretchesAndThenRestoresTheUnstretchedLayout)
{
    FadePlayer fade;
    Recorder recorder;
    recorder.attach(fade);
    fade.setStretchToFit(false);
    // The target is set first, then the starting picture, so the expected 4 x 2 size is the
    // starting picture's.
    fade.setPicTo(asymmetric(2, 1));
    fade.setPicFrom(asymmetric(4, 2));
    fade.setAutoReverse(true);
    fade.blend();

    // After the blend, StretchToFit must be off again and the control must be back at the starting
    // picture's size and content.
    EXPECT_FALSE(fade.stretchToFit());
    EXPECT_EQ(fade.width(), 4);
    EXPECT_EQ(fade.height(), 2);
    EXPECT_EQ(fade.fromBitmap(), asymmetric(4, 2));
    EXPECT_EQ(recorder.frames.back(), asymmetric(4, 2));
}

// --- preparing the pictures -----------------------------------------------------------------

TEST_F(FadeTest, StretchToFitStretchesPicturesAndFillsMissingOnes)
{
    FadePlayer fade;
    int resets = 0;
    fade.setOnReset([&] { ++resets; });
    fade.setSize(4, 2);
    Bitmap picture(2, 1);
    picture.setPixel(0, 0, colors::red);
    picture.setPixel(1, 0, colors::blue);
    fade.setPicFrom(picture);
    fade.setColorTo(colors::lime);

    // The 2 x 1 picture stretched to 4 x 2 repeats each pixel twice across and once more down.
    const Rgb expected[2][4] = {{colors::red, colors::red, colors::blue, colors::blue},
                                {colors::red, colors::red, colors::blue, colors::blue}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(fade.fromBitmap().pixel(x, y), expected[y][x]) << x << "," << y;
    EXPECT_EQ(fade.toBitmap(), filledWith(4, 2, colors::lime));
    // Three resets are expected after the three calls to setSize, setPicFrom and setColorTo that
    // follow setOnReset.
    EXPECT_EQ(resets, 3);
}

TEST_F(FadeTest, WithoutStretchingTheControlTakesAPicturesSize)
{
    struct Case {
        bool withFrom, withTo;
        int expectedWidth, expectedHeight;
    };
    // Without stretching, the expected size is the starting picture's, or else the target's, or
    // else the 6 x 6 already set; takeSize is expected once whenever a picture is given.
    const Case cases[] = {{false, true, 2, 3}, {true, false, 5, 1}, {true, true, 5, 1}, {false, false, 6, 6}};
    const Bitmap from = asymmetric(5, 1), to = asymmetric(2, 3, 2);
    for (const Case& c : cases) {
        FadePlayer fade;
        Recorder recorder;
        recorder.attach(fade);
        fade.setSize(6, 6);
        fade.setColorFrom(colors::red);
        fade.setColorTo(colors::blue);
        fade.setStretchToFit(false);
        if (c.withFrom)
            fade.setPicFrom(from);
        if (c.withTo)
            fade.setPicTo(to);
        SCOPED_TRACE(std::to_string(c.withFrom) + std::to_string(c.withTo));
        EXPECT_EQ(fade.width(), c.expectedWidth);
        EXPECT_EQ(fade.height(), c.expectedHeight);
        EXPECT_EQ(recorder.sizeTaken, c.withFrom || c.withTo ? 1 : 0);
        EXPECT_EQ(fade.fromBitmap(), c.withFrom ? from : filledWith(c.expectedWidth, c.expectedHeight, colors::red));
        if (c.withFrom && c.withTo) {
            // The target is stretched over the starting picture's size.
            EXPECT_EQ(fade.toBitmap().width(), 5);
            // Stretching the 2-column target to 5 columns puts its column 0 at column 0 and its
            // column 1 at column 4.
            EXPECT_EQ(fade.toBitmap().pixel(4, 0), to.pixel(1, 0));
            EXPECT_EQ(fade.toBitmap().pixel(0, 0), to.pixel(0, 0));
        } else {
            EXPECT_EQ(fade.toBitmap(), c.withTo ? to : filledWith(c.expectedWidth, c.expectedHeight, colors::blue));
        }
    }
}

// --- properties ------------------------------------------------------------------------------

TEST_F(FadeTest, PropertiesStartAtTheirDefaults)
{
    FadePlayer fade;
    EXPECT_EQ(fade.width(), 75);
    EXPECT_EQ(fade.height(), 75);
    EXPECT_EQ(fade.colorFrom(), colors::black);
    EXPECT_EQ(fade.colorTo(), colors::white);
    EXPECT_EQ(fade.disolvRate(), 125);
    EXPECT_EQ(fade.blendRate(), 32);
    EXPECT_TRUE(fade.stretchToFit());
    EXPECT_FALSE(fade.processMsgs());
    EXPECT_FALSE(fade.autoReverse());
    EXPECT_TRUE(fade.swapOnReverse());
    EXPECT_EQ(fade.swapDelay(), 1);
    EXPECT_EQ(fade.fromBitmap(), filledWith(75, 75, colors::black));
}

TEST_F(FadeTest, RatesAreHeldToTheirLimits)
{
    struct Case {
        int given, disolv, blend;
    };
    // DisolvRate is expected to stay between 1 and 100, and BlendRate at 1 or more with no upper
    // limit among these values.
    const Case cases[] = {{-5, 1, 1}, {0, 1, 1}, {1, 1, 1}, {50, 50, 50}, {100, 100, 100}, {101, 100, 101}, {100000, 100, 100000}};
    FadePlayer fade;
    fade.setSize(10, 10);
    for (const Case& c : cases) {
        fade.setDisolvRate(c.given);
        fade.setBlendRate(c.given);
        EXPECT_EQ(fade.disolvRate(), c.disolv) << c.given;
        EXPECT_EQ(fade.blendRate(), c.blend) << c.given;
    }
}

TEST(FadeErrors, BlendRateBelowOneIsRefused)
{
    // A refused rate must throw Error with exactly this text, while 1 and 1000 pass.
    for (int rate : {0, -1}) {
        try {
            checkBlendRate(rate);
            ADD_FAILURE() << "no error for " << rate;
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()), "BlendRate must be between 0 and 256");
        }
    }
    EXPECT_NO_THROW(checkBlendRate(1));
    EXPECT_NO_THROW(checkBlendRate(1000));
}

TEST_F(FadeTest, SettersRepaintOnlyOnARealChange)
{
    FadePlayer fade;
    Recorder recorder;
    recorder.attach(fade);
    // Each of these setters gets the value the control already holds, so no delayed repaint is
    // expected until colorFrom really changes.
    fade.setColorFrom(colors::black);
    fade.setColorTo(colors::white);
    fade.setStretchToFit(true);
    fade.setSize(75, 75);
    EXPECT_EQ(recorder.repaintsLater, 0);
    fade.setColorFrom(colors::red);
    EXPECT_GE(recorder.repaintsLater, 1);
    EXPECT_EQ(fade.fromBitmap(), filledWith(75, 75, colors::red));
}

TEST_F(FadeTest, DissolveRateAboveTheShrunkenPixelCountStillCopiesAPixelPerStep)
{
    FadePlayer fade;
    Recorder recorder;
    recorder.attach(fade);
    fade.setSize(10, 10);
    fade.setDisolvRate(100);
    // The rate of 100 was accepted at 100 pixels, but the picture now has 25. The frame count
    // expects 2 blend frames, 25 dissolve steps of one pixel and one final step.
    fade.setSize(5, 5);
    fade.setBlendRate(1);
    fade.setAutoReverse(true);
    fade.blend();

    ASSERT_EQ(recorder.frames.size(), 2u + 25u + 1u);
    EXPECT_EQ(countPixelsOf(recorder.frames[2], colors::black), 1);
    EXPECT_EQ(fade.fromBitmap(), filledWith(5, 5, colors::black));
}

TEST_F(FadeTest, EmptyControlBlendsWithoutPixels)
{
    FadePlayer fade;
    Recorder recorder;
    recorder.attach(fade);
    fade.setSize(0, 0);
    fade.setDisolvRate(10);
    fade.setAutoReverse(true);
    fade.blend();
    // An empty picture is expected to give 33 blend frames at the default rate and a single
    // dissolve frame.
    EXPECT_EQ(recorder.frames.size(), 33u + 1u);
    EXPECT_TRUE(fade.fromBitmap().isEmpty());
}

TEST_F(FadeTest, ABlendStartedWhileOneRunsIsIgnored)
{
    FadePlayer fade;
    Recorder recorder;
    recorder.attach(fade);
    fade.setSize(3, 3);
    fade.setProcessMsgs(true);
    fade.setBlendRate(4);
    int nestedCalls = 0;
    // This display replaces the Recorder's, so frames are stored here directly and processMessages
    // tries to start a nested blend.
    FadeDisplay display;
    display.repaintNow = [&] { recorder.frames.push_back(fade.fromBitmap()); };
    display.processMessages = [&] {
        ++nestedCalls;
        fade.blend();
    };
    fade.setDisplay(display);
    fade.blend();
    // Rate 4 gives 5 frames with one message pass each; every nested blend is ignored, so no
    // frames are added and the player is not running when it returns.
    EXPECT_EQ(nestedCalls, 5);
    EXPECT_EQ(recorder.frames.size(), 5u);
    EXPECT_FALSE(fade.isRunning());
}

TEST_F(FadeTest, ResizeWhileGoingBackEndsTheDissolveOnTheNewPictures)
{
    FadePlayer fade;
    fade.setSize(8, 8);
    fade.setDisolvRate(16);
    fade.setAutoReverse(true);
    fade.setProcessMsgs(true);
    int steps = 0;
    FadeDisplay display;
    display.pause = [](int) {};
    // Steps are only counted while the picture is still 8 wide, so the resize to 3 x 2 happens
    // exactly once, at the 40th pass.
    display.processMessages = [&] {
        if (fade.fromBitmap().width() == 8 && ++steps == 40)
            fade.setSize(3, 2);
    };
    fade.setDisplay(display);
    fade.blend();
    // The dissolve is expected to end with the new 3 x 2 picture all in the starting colour.
    EXPECT_EQ(fade.fromBitmap(), filledWith(3, 2, colors::black));
    EXPECT_EQ(fade.colorFrom(), colors::black);
}
