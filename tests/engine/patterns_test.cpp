/*
 * Tests three picture effects, the cycloid mosaic, gradient bars and buttonize, first directly on
 * bitmaps and then through the editor's routines. Most effect tests run the effect in place on a
 * copy of a seeded random picture and compare it with an expected picture built by a small model,
 * so pixels the effect must leave alone are checked as well. Edge-case tests feed tiny sizes and
 * extreme parameters and require either no change or a thrown Error that leaves the picture
 * untouched. The editor tests check the undo snapshot, the shown picture and the host's busy
 * counters around each run.
 */
#include "editor/editor.h"
#include "effects/patterns.h"
#include "error.h"
#include "numeric/numeric.h"
#include "pattern_test_support.h"

#include "run_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace cpx;
using cpx::test::runEffect;
using test::randomPicture;

namespace {

Rgb gray(int value) { return makeRgb(value, value, value); }

Bitmap flatPicture(int width, int height, Rgb color)
{
    Bitmap picture(width, height);
    picture.fill(color);
    return picture;
}

// ASSERT_EQ returns only from this helper, not from the calling test; it stops the size mismatch
// before the indexing below could run past rows, while each pixel mismatch is reported with its
// coordinates and checking carries on.
void expectGray(const Bitmap& picture, const std::vector<std::vector<int>>& rows)
{
    ASSERT_EQ(picture.height(), static_cast<int>(rows.size()));
    for (int y = 0; y < picture.height(); ++y) {
        ASSERT_EQ(picture.width(), static_cast<int>(rows[static_cast<std::size_t>(y)].size()));
        for (int x = 0; x < picture.width(); ++x)
            EXPECT_EQ(picture.pixel(x, y), gray(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])) << "x " << x << " y " << y;
    }
}

// Compares every row with row 0, so a picture one row high always passes; the gradient-bar tests
// use it because bars vary only with x.
bool allRowsEqual(const Bitmap& picture)
{
    for (int y = 1; y < picture.height(); ++y)
        if (!test::sameRow(picture, y, picture, 0))
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Cycloid Mosaic

TEST(CycloidMosaic, SquaresAlongTheEpicyclesInCounterColours)
{
    // A plain model: square n of scale i at angle j (radians) covers 2 * half - 1 pixels from
    // its corner (x - half, y - half), in colour F08000 + 16n; later squares cover earlier ones.
    const int width = 36, height = 30, half = 2;
    // The random background stays wherever no square lands, so the final equality also covers
    // every pixel the effect must not touch.
    Bitmap expected = randomPicture(width, height, 31);
    Bitmap picture = expected;
    // One counter runs across all scales, 16 per angle; three scales of 361 angles add 17328, far
    // from 2^24, so no masking is needed here.
    std::uint32_t color = 0xF08000;
    // Three scales because the other model draws width / 2 / 6 of them: 36 / 2 / 6 = 3.
    for (int i = 1; i <= 3; ++i) {
        // j is in radians, so angles 0 to 360 wind round the curve many times rather than once.
        for (int j = 0; j <= 360; ++j, color += 16) {
            // width / 2 and height / 2 are integer divisions, putting the curve's centre at (18,
            // 15).
            const double fx = 7.0 * i * std::cos(j) - i * std::cos(7.0 * j) + width / 2;
            const double fy = 7.0 * i * std::sin(j) - i * std::sin(7.0 * j) + height / 2;
            // lround sends halves away from zero while the effect may settle them differently, so
            // each coordinate is required to lie more than 1e-9 from a half, where both roundings
            // agree.
            ASSERT_GT(std::fabs(std::fabs(fx - std::floor(fx)) - 0.5), 1e-9); // no ties to decide
            ASSERT_GT(std::fabs(std::fabs(fy - std::floor(fy)) - 0.5), 1e-9);
            const int x = static_cast<int>(std::lround(fx)), y = static_cast<int>(std::lround(fy));
            // With half 2 and a point at (20, 15), columns 18 to 20 and rows 13 to 15 are painted;
            // contains drops the parts past the picture's edges.
            for (int py = y - half; py <= y + half - 2; ++py)
                for (int px = x - half; px <= x + half - 2; ++px)
                    if (expected.contains(px, py))
                        expected.setPixel(px, py, color);
        }
    }
    effects::cycloidMosaic(picture, half);
    EXPECT_TRUE(picture == expected);
}

TEST(CycloidMosaic, TheLastSquareHasTheLastCounterColourAndThe24BitCounterWraps)
{
    // Squares wider than the picture: the last one drawn covers everything.
    struct Case {
        int width;
        Rgb last;
    };
    // One scale: 361 squares, the last F08000 + 360 * 16; two scales: F08000 + 721 * 16.
    // At 2112 pixels 176 scales draw
    // 63 536 squares and the counter has passed 24 bits: (F08000 + 63 535 * 16) mod 2^24. At
    // 16384 pixels 492 765 squares each cover the whole row: 8 billion pixels, one by one.
    for (const Case& c : {Case{12, 0xF09680}, Case{23, 0xF09680}, Case{24, 0xF0AD10}, Case{2112, 0x0002F0}, Case{16384, 0x68CDC0}}) {
        // One row with half 1000000 makes every square cover the whole row, so only the last
        // square's colour remains; widths 12 and 23 give one scale (12 / 2 / 6 = 23 / 2 / 6 = 1)
        // and 24 gives two.
        Bitmap picture(c.width, 1);
        effects::cycloidMosaic(picture, 1000000);
        EXPECT_TRUE(picture == flatPicture(c.width, 1, c.last)) << c.width;
    }
}

TEST(CycloidMosaic, EachPixelHasItsLastSquaresColourWhateverTheSquaresSize)
{
    // Painting every square in turn, as the plain model does, against the effect on shapes
    // where squares reach past the picture on one side, both or neither.
    auto paintEverySquare = [](Bitmap& picture, int half) {
        const int width = picture.width(), height = picture.height();
        std::uint32_t color = 0xF08000;
        // Integer division: width 13 gives one scale, 200 gives 16, and any width under 12 gives
        // none.
        for (int i = 1; i <= width / 2 / 6; ++i) {
            // Masking after each add keeps the colour a 24-bit value, which is the wrap the
            // previous test expects at 2112 pixels.
            for (int j = 0; j <= 360; ++j, color = (color + 16) & 0xFFFFFF) {
                const long double a = j;
                const auto x = roundHalfEven(7.0L * i * std::cos(a) - i * std::cos(7 * a) + width / 2);
                const auto y = roundHalfEven(7.0L * i * std::sin(a) - i * std::sin(7 * a) + height / 2);
                // The span y - half to y + half - 2 is clamped to rows 0 to height - 1 in 64-bit
                // arithmetic, so half 1000000 still loops only over the picture.
                for (auto py = std::max<std::int64_t>(y - half, 0); py <= std::min<std::int64_t>(y + half - 2, height - 1); ++py)
                    for (auto px = std::max<std::int64_t>(x - half, 0); px <= std::min<std::int64_t>(x + half - 2, width - 1); ++px)
                        picture.setPixel(static_cast<int>(px), static_cast<int>(py), color);
            }
        }
    };
    // 13 x 1 has one scale on a single row, 200 x 7 has 16 scales on seven rows, and 30 x 90 is
    // three times taller than wide.
    const std::vector<std::pair<int, int>> sizes = {{36, 30}, {64, 48}, {30, 90}, {200, 7}, {13, 1}, {97, 61}};
    for (const auto& [width, height] : sizes) {
        // Half 1 paints one pixel per square (2 * 1 - 1); half 1000000 makes every square cover
        // the whole picture.
        for (int half : {1, 2, 3, 5, 8, 17, 40, 100, 1000000}) {
            const Bitmap source = randomPicture(width, height, 34);
            Bitmap expected = source;
            paintEverySquare(expected, half);
            Bitmap picture = source;
            effects::cycloidMosaic(picture, half);
            EXPECT_TRUE(picture == expected) << width << " x " << height << ", half " << half;
        }
    }
}

TEST(CycloidMosaic, PaintsNothingOnNarrowPicturesOrWithoutAPositiveHalf)
{
    // Widths 11 and 1 give 11 / 2 / 6 = 0 scales; half 0 gives the empty span x to x - 2, and
    // negative halves shorter still, so no square paints on the 64-wide picture either.
    for (auto [w, half] : std::vector<std::pair<int, int>>{{11, 3}, {1, 3}, {64, 0}, {64, -1}, {64, -1000}}) {
        const Bitmap source = randomPicture(w, 20, 32);
        Bitmap picture = source;
        effects::cycloidMosaic(picture, half);
        EXPECT_TRUE(picture == source) << w << " " << half;
    }
}

// ---------------------------------------------------------------------------------------------
// Gradient Bars

TEST(GradientBars, OneBarShadesToTheEndColourInTheMiddle)
{
    const Rgb begin = makeRgb(200, 10, 0), end = makeRgb(0, 250, 255);
    // 256 wide with one bar puts the bar's middle at x = 128; all three rows must come out alike.
    Bitmap picture = randomPicture(256, 3, 33);
    effects::gradientBars(picture, 1, begin, end);
    EXPECT_TRUE(allRowsEqual(picture));
    // At x = 0 the sine is 0, so k = 0 and the begin colour is kept exactly.
    EXPECT_EQ(picture.pixel(0, 0), begin);
    EXPECT_EQ(picture.pixel(128, 0), end); // sin(pi / 2) = 1, k = 255
    // x = 64: k = Trunc(255 sin(pi / 4)) = 180; the falling red 200 - 200 * 180 / 255 cuts
    // toward the begin value (141.18 -> 141).
    EXPECT_EQ(picture.pixel(64, 0), makeRgb(200 - 141, 10 + 240 * 180 / 255, 255 * 180 / 255));
    // x = 255: k = Trunc(255 sin(255 pi / 256)) = 3, back near the begin colour.
    EXPECT_EQ(picture.pixel(255, 0), makeRgb(200 - 2, 10 + 2, 3));
}

TEST(GradientBars, BarsRepeatAndTheirSignDoesNotMatter)
{
    const Rgb begin = makeRgb(0, 0, 0), end = makeRgb(255, 255, 255);
    // Both copies start from the same random picture, so equality after the runs shows that only
    // the sign differed.
    Bitmap three = randomPicture(300, 4, 34), minusThree = three;
    effects::gradientBars(three, 3, begin, end);
    effects::gradientBars(minusThree, -3, begin, end);
    EXPECT_TRUE(three == minusThree);
    // Three bars over 300 pixels are each 100 wide: their starts 0, 100 and 200 hold the begin
    // colour and their middles 50, 150 and 250 the end colour.
    for (int x : {0, 100, 200})
        EXPECT_EQ(three.pixel(x, 2), begin) << x;
    for (int x : {50, 150, 250})
        EXPECT_EQ(three.pixel(x, 2), end) << x;
    EXPECT_TRUE(allRowsEqual(three));
}

TEST(GradientBars, EqualColoursGiveAFlatPicture)
{
    const Rgb color = makeRgb(12, 34, 56);
    Bitmap picture = randomPicture(77, 5, 35);
    // With begin equal to end every blend adds nothing, so all 77 x 5 pixels take that colour
    // whatever k is.
    effects::gradientBars(picture, 7, color, color);
    EXPECT_TRUE(picture == flatPicture(77, 5, color));
}

TEST(GradientBars, NoBarsFailBeforeAnyPixelChanges)
{
    // The untouched source is kept so the check after the catch shows the throw came before any
    // pixel was written.
    const Bitmap source = randomPicture(16, 9, 36);
    Bitmap picture = source;
    try {
        // Zero bars would divide by zero; the effect reports it as an Error with the shared
        // message.
        effects::gradientBars(picture, 0, colors::red, colors::blue);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), messages::divisionByZero);
    }
    EXPECT_TRUE(picture == source);
}

// ---------------------------------------------------------------------------------------------
// Buttonize

TEST(Buttonize, EdgesFadeAndMeetInMitres)
{
    // Grey 120 with shadow 40 and highlight 250, edge 3 (ramp divisor 2). Right and left
    // columns: 120, 80, 40 and 250, 185, 120. The bottom and top strips then leave the corner
    // pixels nearer the side than the strip row (top) or at most as near (bottom).
    Bitmap picture = flatPicture(8, 6, gray(120));
    effects::buttonize(picture, 3, gray(40), gray(250));
    // The 217 at (1, 1) lies between the top ramp's 250 and the left ramp's 185, and row 0 is the
    // highlight even in its right-hand corner, where the right column would be shadow.
    expectGray(picture, {{250, 250, 250, 250, 250, 250, 250, 250},
                         {250, 217, 185, 185, 185, 185, 165, 40},
                         {250, 185, 120, 120, 120, 120, 80, 40},
                         {250, 185, 120, 120, 120, 120, 80, 40},
                         {250, 185, 80, 80, 80, 80, 80, 40},
                         {250, 40, 40, 40, 40, 40, 40, 40}});
}

TEST(Buttonize, EdgeTwentyOnASquarePicture)
{
    const Bitmap source = randomPicture(256, 256, 37);
    const Rgb shadow = makeRgb(10, 20, 30), highlight = makeRgb(240, 200, 160);
    Bitmap picture = source;
    // Edge 20 on 256 pixels gives strips at 0 to 19 and 236 to 255; the pixel 19 in from each side
    // ends its ramp on the source colour, so it equals the source exactly.
    effects::buttonize(picture, 20, shadow, highlight);
    EXPECT_EQ(picture.pixel(0, 128), highlight);
    EXPECT_EQ(picture.pixel(255, 128), shadow);
    EXPECT_EQ(picture.pixel(19, 128), source.pixel(19, 128));
    EXPECT_EQ(picture.pixel(236, 128), source.pixel(236, 128));
    EXPECT_EQ(picture.pixel(128, 236), source.pixel(128, 236));
    EXPECT_EQ(picture.pixel(128, 255), shadow);
    // The top row is the highlight across its full width, corners included, as in row 0 of the 8 x
    // 6 table above.
    for (int x = 0; x < 256; ++x)
        ASSERT_EQ(picture.pixel(x, 0), highlight) << x;
    // Inside the frame, columns and rows 20 to 235, every pixel keeps the random source.
    for (int y = 20; y < 236; ++y)
        for (int x = 20; x < 236; ++x)
            ASSERT_EQ(picture.pixel(x, y), source.pixel(x, y)) << x << ", " << y;
}

TEST(Buttonize, EdgesOneAndTwoGiveTheSameOnePixelFrame)
{
    // Edge 2 puts the full colours on the outer ring and leaves the next ring; edge 1, whose
    // ramp would divide by zero, gives that same frame.
    const Bitmap source = randomPicture(9, 7, 38);
    const Rgb shadow = makeRgb(1, 2, 3), highlight = makeRgb(250, 251, 252);
    Bitmap one = source, two = source;
    effects::buttonize(one, 1, shadow, highlight);
    effects::buttonize(two, 2, shadow, highlight);
    EXPECT_TRUE(one == two);
    // On the one-pixel frame the top-right and bottom-left corners take the highlight and only the
    // bottom-right corner takes the shadow.
    EXPECT_EQ(one.pixel(0, 0), highlight);
    EXPECT_EQ(one.pixel(8, 0), highlight);
    EXPECT_EQ(one.pixel(0, 6), highlight);
    EXPECT_EQ(one.pixel(8, 6), shadow);
    EXPECT_EQ(one.pixel(8, 3), shadow);
    EXPECT_EQ(one.pixel(4, 6), shadow);
    EXPECT_EQ(one.pixel(0, 3), highlight);
    // The inner 7 x 5 block, columns 1 to 7 and rows 1 to 5, keeps the source.
    for (int y = 1; y < 6; ++y)
        for (int x = 1; x < 8; ++x)
            ASSERT_EQ(one.pixel(x, y), source.pixel(x, y)) << x << ", " << y;
}

TEST(Buttonize, NoEdgePaintsNothing)
{
    const Bitmap source = randomPicture(16, 9, 39);
    // Zero and negative edges leave even the outer ring alone.
    for (int edge : {0, -1, -45}) {
        Bitmap picture = source;
        effects::buttonize(picture, edge, colors::black, colors::white);
        EXPECT_TRUE(picture == source) << edge;
    }
}

TEST(Patterns, SurviveTinyPicturesAndExtremeParameters)
{
    // Every tiny size is crossed with every extreme value through all three effects, each run on a
    // fresh copy of the same source.
    for (auto [w, h] : test::tinySizes()) {
        for (std::int32_t value : test::extremeValues()) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + " with " + std::to_string(value));
            const Bitmap source = randomPicture(w, h, 40);
            Bitmap picture = source;
            effects::cycloidMosaic(picture, value);
            // Widths under 12 give no scale and non-positive halves no pixels, so only those
            // combinations have a known result; the others are run with nothing checked.
            if (w < 12 || value <= 0) {
                EXPECT_TRUE(picture == source);
            }

            picture = source;
            if (value == 0) {
                // As in the 16 x 9 test, zero bars throws before any write.
                EXPECT_THROW(effects::gradientBars(picture, value, colors::red, colors::lime), Error);
                EXPECT_TRUE(picture == source);
            } else {
                effects::gradientBars(picture, value, colors::red, colors::lime);
                // Pixel (0, 0) starts the first bar, which holds the begin colour for every
                // non-zero count in the list.
                EXPECT_EQ(picture.pixel(0, 0), colors::red);
                EXPECT_TRUE(allRowsEqual(picture));
            }

            picture = source;
            // Buttonize must keep the size for every value; a positive edge makes the top-left
            // pixel the highlight, white here.
            effects::buttonize(picture, value, colors::blue, colors::white);
            ASSERT_EQ(picture.width(), w);
            ASSERT_EQ(picture.height(), h);
            if (value > 0) {
                EXPECT_EQ(picture.pixel(0, 0), colors::white); // the top row is the highlight
            } else {
                EXPECT_TRUE(picture == source);
            }
        }
    }
    // 16 x 9 has one scale; from half 1000 on every square covers the whole picture.
    for (std::int32_t value : {1000, std::numeric_limits<std::int32_t>::max()}) {
        // 16 / 2 / 6 = 1 scale, so the last of 361 squares covers the picture and leaves F09680
        // everywhere, the int32 maximum as half included.
        Bitmap picture = randomPicture(16, 9, 41);
        effects::cycloidMosaic(picture, value);
        EXPECT_TRUE(picture == flatPicture(16, 9, 0xF09680)) << value;
    }
}

// ---------------------------------------------------------------------------------------------
// The routines in the editor

using PatternRoutines = test::EditorFixture;

TEST_F(PatternRoutines, ButtonizeUsesTheBrushForHighlightAndThePenForShadow)
{
    const Bitmap source = randomPicture(64, 64, 42);
    // load puts the picture into the document, so its undo copy can be compared with the source
    // afterwards.
    load(source);
    editor.setPenColor(makeRgb(0, 0, 128));
    editor.setBrushColor(makeRgb(255, 255, 0));
    // The parameter 5 is the edge width; the brush colour must end on the left side and the pen
    // colour on the right.
    runEffect(editor, "buttonize", {5});
    const Document& doc = editor.doc();
    EXPECT_EQ(doc.work.pixel(0, 30), makeRgb(255, 255, 0));
    EXPECT_EQ(doc.work.pixel(63, 30), makeRgb(0, 0, 128));
    // The undo copy is the picture as it was before the effect ran.
    EXPECT_TRUE(doc.undo == source);
    EXPECT_TRUE(doc.shown == doc.work);
    // The busy state entered around the run has been left again.
    EXPECT_EQ(host.busyDepth, 0);
}

TEST_F(PatternRoutines, CycloidMosaicOnANarrowPictureStillTakesTheSnapshot)
{
    const Bitmap source = randomPicture(11, 40, 43);
    load(source);
    editor.doc().work.fill(colors::red); // an edit that took no snapshot
    // Width 11 gives no scale, so nothing is painted, yet the red work picture is still copied to
    // undo.
    runEffect(editor, "cycloid-mosaic", {3});
    EXPECT_TRUE(editor.doc().undo == flatPicture(11, 40, colors::red));
    EXPECT_TRUE(editor.doc().work == editor.doc().undo);
    // Exactly one busy call is made even when the effect paints nothing.
    EXPECT_EQ(host.busyCalls, 1);
}

TEST_F(PatternRoutines, CycloidMosaicFromTheMenuSelectsTheEffect)
{
    load(Bitmap(256, 256));
    // Running menu entry 500 makes it the current effect, whose name the editor then reports, and
    // runs it with its default half.
    editor.runFromMenu(500);
    EXPECT_EQ(editor.curEffect(), 500);
    EXPECT_EQ(editor.effectName(), "Cycloid Mosaic");
    // The first square of scale 1 sits at (128 + 6, 128); with the default half 3 it covers
    // (131 ... 135, 125 ... 129). The corners of the picture stay black.
    EXPECT_NE(editor.doc().work.pixel(135, 127), colors::black);
    EXPECT_EQ(editor.doc().work.pixel(0, 0), colors::black);
}

TEST_F(PatternRoutines, GradientBarsShadeBetweenTheDesignedGradientsColours)
{
    load(randomPicture(100, 20, 44));
    editor.gradient().gradient.setBeginColor(makeRgb(10, 20, 30));
    editor.gradient().gradient.setEndColor(makeRgb(250, 240, 230));
    // Two bars over 100 pixels are 50 wide, so x = 25 and x = 75 are their middles, at the
    // designed end colour on any row.
    runEffect(editor, "gradient-bars", {2});
    const Bitmap& work = editor.doc().work;
    EXPECT_EQ(work.pixel(0, 5), makeRgb(10, 20, 30));
    EXPECT_EQ(work.pixel(25, 5), makeRgb(250, 240, 230));
    EXPECT_EQ(work.pixel(75, 19), makeRgb(250, 240, 230));
    EXPECT_TRUE(editor.doc().shown == work);
}

TEST_F(PatternRoutines, GradientBarsWithNoBarsStopAfterTheSnapshot)
{
    const Bitmap source = randomPicture(30, 20, 45);
    load(source);
    editor.doc().work.fill(colors::red); // an edit that took no snapshot
    try {
        // Zero bars fails after the snapshot is taken and before any pixel is painted.
        runEffect(editor, "gradient-bars", {0});
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), messages::divisionByZero);
    }
    // The red work picture is unchanged, and the undo copy equals it, proving the snapshot came
    // first.
    EXPECT_TRUE(editor.doc().work == flatPicture(30, 20, colors::red));
    EXPECT_TRUE(editor.doc().undo == editor.doc().work);
    // The exception still leaves the busy state, back to depth 0.
    EXPECT_EQ(host.busyDepth, 0);
}
