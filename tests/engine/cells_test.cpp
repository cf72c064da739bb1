/*
 * Checks the cell effects (concentric rectangles, circle mosaic, mosaic, colour noise and spray)
 * pixel by pixel against rules written out in the test, then runs them through the editor.
 * ReferenceDraws repeats the generator's step, so the noise and spray expectations come from the
 * same seed. Comparing the generator's final seed then proves the effect made exactly as many
 * draws. The CellRoutine tests load a picture, seed the shared generator and run an effect. They
 * then check the work, shown and undo pictures, the host's busy calls and the seed.
 */
#include "distortion_fixtures.h"
#include "test_host.h"

#include "editor/editor.h"
#include "image/canvas.h"
#include "effects/cells.h"
#include "numeric/random.h"

#include "run_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace cpx;
using cpx::test::runEffect;
using namespace cpx::effects;
using cpx::test::loadPicture;
using cpx::test::numberedPicture;
using cpx::test::ScriptedHost;
using cpx::test::sourceX;
using cpx::test::sourceY;

namespace {

// The generator's documented draws, written out on their own: seed := seed * 134775813 + 1,
// then the high half of bound * seed.
class ReferenceDraws {
public:
    explicit ReferenceDraws(std::uint32_t seed) : m_seed(seed) {}
    std::uint32_t below(std::uint32_t bound)
    {
        // The product is taken in 64 bits and cut to 32, so the step wraps modulo 2^32: seed 1
        // becomes 134775814.
        m_seed = static_cast<std::uint32_t>(static_cast<std::uint64_t>(m_seed) * 134775813u + 1u);
        // Because seed is below 2^32, the high half of bound * seed lies in 0 .. bound - 1. Bounds
        // 0 and 1 both give 0 while still advancing the seed, which the zero-amount tests rely on.
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(bound) * m_seed) >> 32);
    }
    // Compared with RandomGenerator::seed() after an effect, so a different number or order of
    // draws shows as a mismatch.
    std::uint32_t seed() const { return m_seed; }

private:
    std::uint32_t m_seed;
};

// Takes a 64-bit value because channel plus draw minus half the amount leaves int range when the
// amount is INT_MAX.
int clamp255(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, 255));
}

} // namespace

namespace {

// Concentric Rects as its rule draws it: each copy shrunk into its own bitmap with the canvas
// and copied onto the picture with a canvas rectangle copy, until the copies run out of rows.
Bitmap referenceConcentricRects(const Bitmap& source, int step)
{
    // Starts from the picture so that anything the copies leave uncovered keeps its pixels; every
    // copy is shrunk from the untouched source, not from the result so far.
    Bitmap result = source;
    const int w = source.width(), h = source.height();
    Canvas canvas(result);
    // The limit comes from the width alone. For 256 with step 25 it is s < 103, giving s = 0, 25,
    // 50, 75 and 100; step 128 gives s < 0 and no copy at all.
    for (int s = 0; s < w / 2 - step; s += step) {
        Bitmap shrunk(w - s - 1, h - s - 1);
        // A picture wider than tall can run out of rows before the width limit ends the loop: 64 x
        // 10 with step 2 has one row left at s = 8 while the limit allows s up to 28. The first
        // copy reported empty stops it.
        if (shrunk.isEmpty())
            break;
        // Stretches the whole source into the copy, so every copy shows the entire picture, only
        // smaller.
        Canvas(shrunk).stretchDraw({0, 0, shrunk.width(), shrunk.height()}, source);
        // Centres the copy with left = (s + 1) / 2, so for 256 wide and s = 25 the copy starts at
        // column 13 and is 230 wide.
        const int left = (w - shrunk.width()) / 2, top = (h - shrunk.height()) / 2;
        // The target is w - 2 * left wide, one more than the copy when s is even (s = 0: 256
        // against 255), so copyRect stretches it by a single row and column.
        canvas.copyRect({left, top, w - left, h - top}, shrunk, {0, 0, shrunk.width(), shrunk.height()});
    }
    return result;
}

} // namespace

TEST(ConcentricRects, MatchesTheShrinkAndCopyRule)
{
    struct Case {
        int width, height, step;
    };
    for (const Case& c : {Case{256, 256, 25}, Case{256, 256, 127}, Case{40, 30, 3}, Case{41, 31, 4}, Case{16, 9, 1},
                          Case{64, 10, 2}, Case{7, 7, 1}, Case{9, 40, 2}, Case{200, 120, 1}}) {
        const Bitmap source = numberedPicture(c.width, c.height);
        Bitmap picture = source, scratch;
        concentricRects(picture, scratch, c.step);
        EXPECT_EQ(picture, referenceConcentricRects(source, c.step)) << c.width << "x" << c.height << " step " << c.step;
    }
}

TEST(ConcentricRects, CopiesNestTowardsTheCentre)
{
    // Step 25 on 256 x 256 draws copies for s = 0, 25, 50, 75 and 100: the innermost is
    // 155 x 155 at (50, 50) and shows the whole picture, its corners the picture's corners.
    const Bitmap source = numberedPicture(256, 256);
    Bitmap picture = source, scratch;
    concentricRects(picture, scratch, 25);
    // The innermost target spans columns 50 to 205, 156 columns stretched from the 155-wide copy,
    // so both of its corners show the source's corners.
    EXPECT_EQ(picture.pixel(50, 50), source.pixel(0, 0));
    EXPECT_EQ(picture.pixel(205, 205), source.pixel(255, 255));
    // Each copy's left and right edge columns show the picture's first and last column where
    // the next copy does not cover them: at 0, 13, 25, 38, 50 and 255, 242, 230, 217, 205.
    for (int left : {0, 13, 25, 38, 50})
        EXPECT_EQ(sourceX(picture.pixel(left, 128)), 0) << left;
    for (int right : {255, 242, 230, 217, 205})
        EXPECT_EQ(sourceX(picture.pixel(right, 128)), 255) << right;
    // Column 51 lies inside the innermost copy, past its edge, so it must show a later source
    // column.
    EXPECT_NE(sourceX(picture.pixel(51, 128)), 0);
    // The first copy covers the whole picture: one duplicated row and column at most.
    EXPECT_EQ(picture.pixel(0, 0), source.pixel(0, 0));
    EXPECT_EQ(picture.pixel(255, 255), source.pixel(255, 255));

    // Step 127 makes the limit 128 - 127 = 1, so only s = 0 runs: one 255 x 255 copy stretched
    // back onto 256 x 256.
    Bitmap once = source;
    concentricRects(once, scratch, 127);
    int duplicatedColumns = 0;
    for (int x = 1; x < 256; ++x)
        duplicatedColumns += sourceX(once.pixel(x, 0)) == sourceX(once.pixel(x - 1, 0));
    // Stretching 255 columns onto 256 repeats exactly one of them, which this count over row 0
    // confirms.
    EXPECT_EQ(duplicatedColumns, 1);
    for (int x = 0; x < 256; ++x)
        EXPECT_LE(std::abs(sourceX(once.pixel(x, 7)) - x), 1);
}

TEST(ConcentricRects, StepsThatDrawNoCopyLeaveThePicture)
{
    const Bitmap source = numberedPicture(256, 256);
    // Step 128 makes the limit 0, and 1000 and INT_MAX make it negative, so no copy is drawn; 0
    // and -5 are expected to leave the picture as well.
    for (int step : {128, 1000, std::numeric_limits<int>::max(), 0, -5}) {
        Bitmap picture = source, scratch;
        concentricRects(picture, scratch, step);
        EXPECT_EQ(picture, source) << step;
    }
}

TEST(CircleMosaic, DiscsInTheCentreColourLeaveTheCorners)
{
    // 14 x 14 with cells of 6: two full cells per row, a strip of 2 on the right and at the
    // bottom whose discs overlap the last full cells.
    const Bitmap source = numberedPicture(14, 14);
    Bitmap picture = source, scratch;
    // Each disc takes the colour of its cell's centre pixel, (3, 3) for the first cell.
    circleMosaic(picture, scratch, 6);
    EXPECT_EQ(picture.pixel(2, 3), source.pixel(3, 3));   // inside the first disc
    EXPECT_EQ(picture.pixel(3, 1), source.pixel(3, 3));
    EXPECT_EQ(picture.pixel(0, 0), source.pixel(0, 0));   // corners outside the discs
    EXPECT_EQ(picture.pixel(5, 5), source.pixel(5, 5));   // a clear pen leaves the right and bottom edge
    EXPECT_EQ(picture.pixel(11, 3), source.pixel(13, 3)); // the right strip's disc, (8, 0) - (14, 6)
    EXPECT_EQ(picture.pixel(7, 3), source.pixel(9, 3));   // the second full cell's disc shows left of it
    EXPECT_EQ(picture.pixel(3, 11), source.pixel(3, 13)); // the bottom strip's disc
    EXPECT_EQ(picture.pixel(11, 11), source.pixel(13, 13));
    EXPECT_EQ(picture.pixel(4, 7), source.pixel(3, 9));   // the second cell row's disc
    EXPECT_EQ(picture.pixel(4, 9), source.pixel(3, 13));  // covered by the bottom strip's disc
    EXPECT_EQ(picture.pixel(5, 9), source.pixel(5, 9));   // the column between the discs
}

TEST(CircleMosaic, RefusedCellLeavesThePicture)
{
    const Bitmap source = numberedPicture(20, 9);
    // Every case in AcceptedValues fits a cell of at least 2 and at most half the smaller side. On
    // 20 x 9 that allows 2 to 4, so 1, 5, 11 and -2 are all refused.
    for (int cell : {1, 5, 11, -2}) {
        Bitmap picture = source, scratch;
        circleMosaic(picture, scratch, cell);
        EXPECT_EQ(picture, source) << cell;
    }
}

TEST(Mosaic, CellsTakeTheirCentreAndStripsTheLastColumnOrRow)
{
    struct Case {
        int width, height, cell;
    };
    for (const Case& c : {Case{7, 5, 2}, Case{256, 256, 3}, Case{9, 9, 3}, Case{11, 8, 4}, Case{4, 4, 2}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " cell " + std::to_string(c.cell));
        // A full cell copies its centre, offset half = cell / 2 from the cell's start; the
        // leftover strip copies the last column or row instead.
        const int half = c.cell / 2;
        const int fullWidth = c.width - c.width % c.cell;
        const int fullHeight = c.height - c.height % c.cell;
        // For 11 x 8 with cell 4, fullWidth is 8: x = 5 reads column 4 + 2 = 6, and x = 9 in the
        // strip reads column 10.
        auto fromX = [&](int x) { return x < fullWidth ? x / c.cell * c.cell + half : c.width - 1; };
        auto fromY = [&](int y) { return y < fullHeight ? y / c.cell * c.cell + half : c.height - 1; };
        const Bitmap source = numberedPicture(c.width, c.height);
        Bitmap picture = source, scratch;
        mosaic(picture, scratch, c.cell);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(picture.pixel(x, y), source.pixel(fromX(x), fromY(y))) << x << "," << y;
    }
}

TEST(CellEffects, AcceptedValues)
{
    struct Case {
        int cell, width, height;
        bool accepted;
    };
    const std::vector<Case> cells = {
        {2, 4, 4, true},     {1, 256, 256, false}, {0, 256, 256, false}, {-3, 256, 256, false},
        {128, 256, 256, true}, {129, 256, 256, false}, {3, 256, 5, false}, {2, 256, 5, true},
        {2, 3, 256, false},  {std::numeric_limits<int>::max(), 256, 256, false},
    };
    for (const Case& c : cells)
        EXPECT_EQ(cellSizeAccepted(c.cell, c.width, c.height), c.accepted) << c.cell << " on " << c.width << "x" << c.height;
    EXPECT_FALSE(concentricRectsAccepts(0));
    EXPECT_FALSE(concentricRectsAccepts(std::numeric_limits<int>::min()));
    EXPECT_TRUE(concentricRectsAccepts(1));
    // Noise and spray accept every non-negative amount up to INT_MAX and refuse negatives.
    for (int value : {0, 1, 50, std::numeric_limits<int>::max()}) {
        EXPECT_TRUE(colorNoiseAccepts(value));
        EXPECT_TRUE(sprayAccepts(value));
    }
    for (int value : {-1, std::numeric_limits<int>::min()}) {
        EXPECT_FALSE(colorNoiseAccepts(value));
        EXPECT_FALSE(sprayAccepts(value));
    }
}

TEST(ColorNoise, FollowsTheGeneratorRedGreenBlue)
{
    for (int amount : {50, 7, 500, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(amount);
        const Bitmap source = numberedPicture(13, 6);
        const std::uint32_t seed = 0x12345678u + static_cast<std::uint32_t>(amount);
        ReferenceDraws draws(seed);
        Bitmap expected = source;
        // Pixels are visited row by row, with three draws each: red, then green, then blue.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 13; ++x) {
                Rgb c = source.pixel(x, y);
                // Each draw lies in 0 .. amount - 1 and is shifted down by amount / 2: amount 50
                // gives offsets -25 .. 24 before clamping.
                int r = clamp255(redOf(c) + static_cast<std::int64_t>(draws.below(static_cast<std::uint32_t>(amount))) - amount / 2);
                int g = clamp255(greenOf(c) + static_cast<std::int64_t>(draws.below(static_cast<std::uint32_t>(amount))) - amount / 2);
                int b = clamp255(blueOf(c) + static_cast<std::int64_t>(draws.below(static_cast<std::uint32_t>(amount))) - amount / 2);
                expected.setPixel(x, y, makeRgb(r, g, b));
            }
        RandomGenerator random;
        random.setSeed(seed);
        Bitmap picture = source;
        colorNoise(picture, random, amount);
        EXPECT_EQ(picture, expected);
        // Equal seeds show that 13 * 6 * 3 = 234 draws were made, no more and no fewer.
        EXPECT_EQ(random.seed(), draws.seed());
    }
}

TEST(ColorNoise, AmountsZeroAndOneChangeNothingButDraw)
{
    // below(0) and below(1) return 0 and amount / 2 is 0, so every channel keeps its value.
    for (int amount : {0, 1}) {
        const Bitmap source = numberedPicture(5, 3);
        Bitmap picture = source;
        RandomGenerator random;
        random.setSeed(99);
        colorNoise(picture, random, amount);
        EXPECT_EQ(picture, source);
        ReferenceDraws draws(99);
        // The 5 * 3 pixels still take three draws each; below(0) here only advances the reference
        // seed.
        for (int i = 0; i < 5 * 3 * 3; ++i)
            draws.below(0);
        EXPECT_EQ(random.seed(), draws.seed());
    }
}

TEST(Spray, FollowsTheGeneratorAndReadsOnlyInside)
{
    for (int reach : {15, 3, 1000, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(reach);
        const int width = 17, height = 11;
        const Bitmap source = numberedPicture(width, height);
        const std::uint32_t seed = 2024u + static_cast<std::uint32_t>(reach);
        ReferenceDraws draws(seed);
        Bitmap expected = source;
        int moved = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // d is the reach used for this pixel. e and f, each below 2 * d, turn it into
                // offsets d - e and d - f, from -(d - 1) to d. With d = 0 both are 0 and the pixel
                // stays.
                std::int64_t d = draws.below(static_cast<std::uint32_t>(reach));
                std::int64_t e = draws.below(static_cast<std::uint32_t>(2 * d));
                std::int64_t f = draws.below(static_cast<std::uint32_t>(2 * d));
                std::int64_t sx = x + d - e, sy = y + d - f;
                // Reads always come from the untouched source, never from pixels already sprayed;
                // a source outside the picture leaves the pixel as it was.
                if (sx >= 0 && sx < width && sy >= 0 && sy < height) {
                    expected.setPixel(x, y, source.pixel(static_cast<int>(sx), static_cast<int>(sy)));
                    moved += sx != x || sy != y;
                }
            }
        RandomGenerator random;
        random.setSeed(seed);
        Bitmap picture = source, scratch;
        spray(picture, scratch, random, reach);
        EXPECT_EQ(picture, expected);
        EXPECT_EQ(random.seed(), draws.seed());
        // Only the small reaches must move something, since with large reaches the offsets can all
        // land outside the 17 x 11 picture.
        if (reach < 100) {
            EXPECT_GT(moved, 0);
        }
    }
}

TEST(Spray, OffsetsStayWithinReach)
{
    const Bitmap source = numberedPicture(60, 60);
    Bitmap picture = source, scratch;
    RandomGenerator random;
    random.setSeed(7);
    spray(picture, scratch, random, 4);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            int dx = sourceX(picture.pixel(x, y)) - x;
            int dy = sourceY(picture.pixel(x, y)) - y;
            EXPECT_TRUE(dx >= -2 && dx <= 3 && dy >= -2 && dy <= 3) << x << "," << y; // -(d - 1) ... d, d <= 3
        }
}

TEST(Spray, ReachOneOrZeroChangesNothing)
{
    // Reach 0 or 1 makes every d 0, so every pixel stays, yet 6 * 4 * 3 = 72 draws still happen.
    for (int reach : {0, 1}) {
        const Bitmap source = numberedPicture(6, 4);
        Bitmap picture = source, scratch;
        RandomGenerator random;
        random.setSeed(5);
        spray(picture, scratch, random, reach);
        EXPECT_EQ(picture, source);
        ReferenceDraws draws(5);
        for (int i = 0; i < 6 * 4 * 3; ++i)
            draws.below(0);
        EXPECT_EQ(random.seed(), draws.seed());
    }
}

// ---------------------------------------------------------------------------------------------
// The routines

class CellRoutine : public ::testing::Test {
protected:
    // The scripted host counts the busy calls the routines make; the editor is built on it.
    ScriptedHost host;
    Editor editor{host};
};

// A refused value must return before the snapshot, the busy call and any draw, so work, undo,
// busyCalls and the seed all stay as they were.
TEST_F(CellRoutine, RefusedValuesReturnAtOnce)
{
    const Bitmap source = numberedPicture(256, 256);
    struct Case {
        const char* name;
        const char* effect;
        int value;
    };
    const std::vector<Case> cases = {
        {"mosaic 1", "mosaic", 1},
        {"mosaic 129", "mosaic", 129},
        {"color noise -1", "color-noise", -1},
        {"spray -5", "spray", -5},
        {"spray min", "spray", std::numeric_limits<int>::min()},
        {"concentric rects 0", "concentric-rects", 0},
        {"circle mosaic 129", "circle-mosaic", 129},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadPicture(editor, source);
        const Bitmap sentinel = editor.doc().undo;
        randomGenerator().setSeed(31);
        runEffect(editor, c.effect, {c.value});
        EXPECT_EQ(editor.doc().work, source);
        EXPECT_EQ(editor.doc().undo, sentinel);
        EXPECT_EQ(host.busyCalls, 0);
        EXPECT_EQ(randomGenerator().seed(), 31u);
    }
}

TEST_F(CellRoutine, NoiseAndSprayDrawFromTheSharedGenerator)
{
    const Bitmap source = numberedPicture(30, 20);
    // Menu ids 210 and 211 run colour noise and spray with their stored settings; the expected
    // pictures come from a private generator on the same seed.
    for (int id : {210, 211}) {
        loadPicture(editor, source);
        randomGenerator().setSeed(4321);
        editor.runFromMenu(id);
        RandomGenerator random;
        random.setSeed(4321);
        Bitmap expected = source, scratch;
        if (id == 210)
            colorNoise(expected, random, editor.settings().val(210));
        else
            spray(expected, scratch, random, editor.settings().val(211));
        EXPECT_EQ(editor.doc().work, expected) << id;
        EXPECT_EQ(editor.doc().shown, expected) << id;
        EXPECT_EQ(editor.doc().undo, source) << id;
        // The shared generator must end where the private one did, so the routine drew from it and
        // nothing else drew in between.
        EXPECT_EQ(randomGenerator().seed(), random.seed()) << id;
        // Guards against a setting that changes nothing, which would let the comparisons above
        // pass trivially.
        EXPECT_NE(expected, source) << id;
    }
}

TEST_F(CellRoutine, AmountOneStillTakesTheSnapshot)
{
    // Amount 1 changes no pixel but is accepted, so unlike the refused values it snapshots and
    // marks busy once.
    const Bitmap source = numberedPicture(8, 8);
    loadPicture(editor, source);
    runEffect(editor, "color-noise", {1});
    EXPECT_EQ(editor.doc().work, source);
    EXPECT_EQ(editor.doc().undo, source);
    EXPECT_EQ(host.busyCalls, 1);
}

TEST_F(CellRoutine, MosaicExecuteStoresAndRuns)
{
    const Bitmap source = numberedPicture(40, 30);
    loadPicture(editor, source);
    // After choosing Mosaic and typing 5 into the amount box, execute must store 5 as setting 208
    // and run the mosaic with it.
    editor.selectFromTree(208, "Mosaic");
    editor.panel().amtMain.text = "5";
    editor.execute();
    EXPECT_EQ(editor.settings().val(208), 5);
    Bitmap expected = source, scratch;
    mosaic(expected, scratch, 5);
    EXPECT_EQ(editor.doc().work, expected);
    EXPECT_EQ(editor.doc().undo, source);
}

TEST_F(CellRoutine, ConcentricRectsWithoutACopyStillTakesTheSnapshot)
{
    // Step 128 passes the check yet draws no copy; the routine still snapshots and marks busy
    // once.
    const Bitmap source = numberedPicture(256, 256);
    loadPicture(editor, source);
    runEffect(editor, "concentric-rects", {128});
    EXPECT_EQ(editor.doc().work, source);
    EXPECT_EQ(editor.doc().undo, source);
    EXPECT_EQ(host.busyCalls, 1);
}
