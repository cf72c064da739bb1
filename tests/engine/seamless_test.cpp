/*
 * Tests the seamless-tile effects on pictures with known pixels. Edge Merge blends a strip at the
 * right and bottom edges toward the mirrored left and top, so the last column and row repeat the
 * first. Four Way Flip doubles a picture into mirrored quadrants, and Offset Half rolls it by half
 * its size. Exact pixel values come from small hand-built rows and numbered pictures; random
 * pictures are checked through the shared seam and mirror helpers. The last group runs these
 * effects and Chromaswizzle through the editor by name and checks the undo snapshot, the shown
 * picture, the panel and size labels, and that busy calls stay balanced.
 */
#include "editor/editor.h"
#include "effects/seamless.h"
#include "error.h"
#include "pattern_test_support.h"

#include "run_effect.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace cpx;
using cpx::test::runEffect;
using test::randomPicture;
using test::tilesWithoutSeam;

namespace {

Rgb gray(int value) { return makeRgb(value, value, value); }

Bitmap flatPictureOf(int width, int height, Rgb color)
{
    Bitmap picture(width, height);
    picture.fill(color);
    return picture;
}

// Builds a picture one pixel high, so an Edge Merge result can be read column by column against
// hand-worked numbers.
Bitmap grayRow(const std::vector<int>& values)
{
    Bitmap picture(static_cast<int>(values.size()), 1);
    for (std::size_t x = 0; x < values.size(); ++x)
        picture.setPixel(static_cast<int>(x), 0, gray(values[x]));
    return picture;
}

// Swaps rows and columns, so a one-row case becomes a one-column case that exercises the bottom
// strip instead of the right one.
Bitmap transposed(const Bitmap& picture)
{
    Bitmap result(picture.height(), picture.width());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            result.setPixel(y, x, picture.pixel(x, y));
    return result;
}

// Compares only the top-left width x height block, the part Edge Merge must leave alone; both
// pictures must be at least that large.
bool sameBlock(const Bitmap& a, const Bitmap& b, int width, int height)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

} // namespace

TEST(EdgeMerge, RampRoundsHalvesAwayFromZeroTowardTheMirroredLeftStrip)
{
    // 20 columns by 4 give a strip of 5 with divisor 4; strip column k blends toward picture
    // column 4 - k with weight k / 4.
    //                         L0   L1  L2   L3 L4  (ten columns of 9)           B0  B1   B2  B3  B4
    const Bitmap source = grayRow({77, 200, 47, 102, 5, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 33, 100, 50, 10, 250});
    //   k = 1: 100 + MulDiv(1, 2, 4) = 100 + 1 (0.5 away from zero)
    //   k = 2: 50 + MulDiv(2, -3, 4) = 50 - 2 (-1.5)
    //   k = 3: 10 + MulDiv(3, 190, 4) = 10 + 143 (142.5)
    //   k = 4: the first column
    const Bitmap expected = grayRow({77, 200, 47, 102, 5, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 33, 101, 48, 153, 77});
    // A height of 1 / 4 = 0 leaves no row strip, so only the right strip changes. Column 15 is
    // strip column k = 0, whose weight 0 keeps 33, and the fifteen columns to its left are only
    // read.
    Bitmap picture = source, scratch;
    effects::edgeMerge(picture, scratch, 4);
    EXPECT_TRUE(picture == expected);

    // The bottom strip follows the same ramp down the columns.
    Bitmap column = transposed(source);
    // The transposed source is 1 wide and 20 high, so 1 / 4 gives no column strip and only the
    // 5-row bottom strip is blended.
    effects::edgeMerge(column, scratch, 4);
    EXPECT_TRUE(column == transposed(expected));
}

TEST(EdgeMerge, SixteenthOnASquarePicture)
{
    // 256 / 16 gives strips of 16 pixels: columns and rows 240 to 255.
    const Bitmap source = randomPicture(256, 256, 11);
    Bitmap picture = source, scratch;
    effects::edgeMerge(picture, scratch, 16);
    EXPECT_TRUE(sameBlock(picture, source, 240, 240));
    EXPECT_TRUE(tilesWithoutSeam(picture));
    // Column 240 is strip column k = 0 and gets weight 0, so above the row strip it keeps the
    // source exactly.
    for (int y = 0; y < 240; ++y)
        ASSERT_EQ(picture.pixel(240, y), source.pixel(240, y)) << y;
    // The corner blends the blended right strip: the bottom row repeats the new top row.
    EXPECT_EQ(picture.pixel(255, 255), source.pixel(0, 0));
}

TEST(EdgeMerge, QuarterOnAWidePicture)
{
    const Bitmap source = randomPicture(256, 100, 12);
    Bitmap picture = source, scratch;
    effects::edgeMerge(picture, scratch, 4);
    EXPECT_TRUE(sameBlock(picture, source, 192, 75)); // a 64-column and a 25-row strip
    // Column 193 is k = 1 of the column strip and row 76 is k = 1 of the row strip. Both get a
    // nonzero weight, so on a random picture they are expected to move.
    EXPECT_NE(picture.pixel(193, 10), source.pixel(193, 10));
    EXPECT_NE(picture.pixel(10, 76), source.pixel(10, 76));
    EXPECT_TRUE(tilesWithoutSeam(picture));
}

TEST(EdgeMerge, OnePixelStripsTakeTheMirroredEdge)
{
    // 7 x 5 by 4: one column and one row, where the ramp's divisor is 0.
    const Bitmap source = randomPicture(7, 5, 13);
    // The expected picture copies column 0 into column 6 first and then copies that result's row 0
    // into row 4, so (6, 4) ends up as source (0, 0). This requires the column strip to be merged
    // before the row strip.
    Bitmap expected = source;
    for (int y = 0; y < 5; ++y)
        expected.setPixel(6, y, source.pixel(0, y));
    for (int x = 0; x < 7; ++x)
        expected.setPixel(x, 4, expected.pixel(x, 0));
    Bitmap picture = source, scratch;
    effects::edgeMerge(picture, scratch, 4);
    EXPECT_TRUE(picture == expected);
    EXPECT_TRUE(tilesWithoutSeam(picture));
}

TEST(EdgeMerge, StripsOfNoPixelsChangeNothing)
{
    // Integer division gives strips of 3 / 4, 15 / 16 and 7 / 8 = 0 pixels. A fraction of 0 or
    // below must also leave the picture as it was, without failing.
    for (auto [w, h, f] : std::vector<std::tuple<int, int, int>>{{3, 3, 4}, {15, 15, 16}, {7, 7, 8}, {40, 40, 0}, {40, 40, -4}}) {
        const Bitmap source = randomPicture(w, h, 14);
        Bitmap picture = source, scratch;
        effects::edgeMerge(picture, scratch, f);
        EXPECT_TRUE(picture == source) << w << " x " << h << " by " << f;
    }
}

TEST(FourWayFlip, MirrorsIntoTheFourQuadrants)
{
    // a b c        a b c c b a
    // d e f   ->   d e f f e d
    //              d e f f e d
    //              a b c c b a
    Bitmap picture(3, 2), scratch;
    const Rgb a = makeRgb(1, 2, 3), b = makeRgb(4, 5, 6), c = makeRgb(7, 8, 9);
    const Rgb d = makeRgb(10, 11, 12), e = makeRgb(13, 14, 15), f = makeRgb(16, 17, 18);
    const Rgb source[2][3] = {{a, b, c}, {d, e, f}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixel(x, y, source[y][x]);
    effects::fourWayFlip(picture, scratch);
    const std::vector<std::vector<Rgb>> expected = {
        {a, b, c, c, b, a}, {d, e, f, f, e, d}, {d, e, f, f, e, d}, {a, b, c, c, b, a}};
    ASSERT_EQ(picture.width(), 6);
    ASSERT_EQ(picture.height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(picture.pixel(x, y), expected[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) << x << ", " << y;
}

TEST(FourWayFlip, DoublesASquarePictureSeamlessly)
{
    // 256 x 256 becomes 512 x 512. Both far corners hold source (0, 0) because each mirror moves
    // the first column and the first row to the opposite side.
    const Bitmap source = randomPicture(256, 256, 15);
    Bitmap picture = source, scratch;
    effects::fourWayFlip(picture, scratch);
    ASSERT_EQ(picture.width(), 512);
    ASSERT_EQ(picture.height(), 512);
    EXPECT_EQ(picture.pixel(511, 0), source.pixel(0, 0));
    EXPECT_EQ(picture.pixel(511, 511), source.pixel(0, 0));
    EXPECT_TRUE(tilesWithoutSeam(picture));
    // Equality with its own left-right and up-down mirror checks the whole quadrant layout at
    // once.
    EXPECT_TRUE(picture == test::mirroredLeftRight(picture));
    EXPECT_TRUE(picture == test::mirroredUpDown(picture));
}

TEST(Seamless, SurviveTinyPicturesAndExtremeFractions)
{
    // For each tiny size and extreme fraction, Edge Merge must keep the size. Where w / fraction
    // or h / fraction leaves a strip, the last column or row must repeat the first; where neither
    // does, the picture must not change.
    for (auto [w, h] : test::tinySizes()) {
        for (std::int32_t fraction : test::extremeValues()) {
            const Bitmap source = randomPicture(w, h, 16);
            Bitmap picture = source, scratch;
            effects::edgeMerge(picture, scratch, fraction);
            ASSERT_EQ(picture.width(), w);
            ASSERT_EQ(picture.height(), h);
            // The fraction > 0 test comes first, so the test's own division never divides by zero
            // or a negative number.
            const bool columns = fraction > 0 && w / fraction > 0;
            const bool rows = fraction > 0 && h / fraction > 0;
            if (columns) {
                EXPECT_TRUE(test::sameColumn(picture, w - 1, picture, 0)) << w << " x " << h << " by " << fraction;
            }
            if (rows) {
                EXPECT_TRUE(test::sameRow(picture, h - 1, picture, 0)) << w << " x " << h << " by " << fraction;
            }
            if (!columns && !rows) {
                EXPECT_TRUE(picture == source) << w << " x " << h << " by " << fraction;
            }
        }
        // Four Way Flip must double both sides, even of a single pixel, and the result must tile.
        Bitmap picture = randomPicture(w, h, 17), scratch;
        effects::fourWayFlip(picture, scratch);
        EXPECT_EQ(picture.width(), 2 * w);
        EXPECT_EQ(picture.height(), 2 * h);
        EXPECT_TRUE(tilesWithoutSeam(picture));
    }
}

// Pixel (x, y) holds x + 10 y in red and its own index in green: every pixel differs and
// tells where it came from.
Bitmap numbered(int width, int height)
{
    // At the sizes used here (at most 8 x 6), red stays at or below 57 and green at or below 47,
    // so no channel overflows a byte.
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, makeRgb(x + 10 * y, y * width + x, 0));
    return picture;
}

TEST(OffsetHalf, RollsByHalfTheWidthAndHeightRoundedDown)
{
    // 4 x 3: right by 2, down by 1.
    Bitmap picture = numbered(4, 3);
    effects::offsetHalf(picture);
    // Row 0 receives source row (0 - 1 + 3) % 3 = 2 and column 0 receives source column 2, so (0,
    // 0) holds 2 + 10 * 2 = 22.
    const int expected[3][4] = {{22, 23, 20, 21}, {2, 3, 0, 1}, {12, 13, 10, 11}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(redOf(picture.pixel(x, y)), expected[y][x]) << x << ", " << y;
}

TEST(OffsetHalf, TwiceGivesThePictureBackAlongEvenSidesAndOnePixelBackAlongOddOnes)
{
    // The sizes mix even and odd sides. A side of 1 halves to 0, so the roll leaves it unchanged.
    const std::pair<int, int> sizes[] = {{8, 6}, {7, 6}, {8, 5}, {5, 3}, {1, 1}, {1, 4}, {3, 1}, {2, 2}};
    for (auto [w, h] : sizes) {
        const Bitmap source = numbered(w, h);
        Bitmap once = source;
        effects::offsetHalf(once);
        Bitmap twice = once;
        effects::offsetHalf(twice);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // After one roll, source (x, y) sits half the width to the right and half the
                // height down, wrapping at the edges.
                EXPECT_EQ(once.pixel((x + w / 2) % w, (y + h / 2) % h), source.pixel(x, y)) << w << " x " << h;
                // An odd side: floor(n / 2) twice is n - 1, one line back.
                const int backX = w % 2 ? (x + w - 1) % w : x;
                const int backY = h % 2 ? (y + h - 1) % h : y;
                EXPECT_EQ(twice.pixel(backX, backY), source.pixel(x, y)) << w << " x " << h;
            }
        }
    }
    // An empty picture must go through the roll without error and stay empty.
    Bitmap empty;
    effects::offsetHalf(empty);
    EXPECT_TRUE(empty.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The routines in the editor

using SeamlessRoutines = test::EditorFixture;

TEST_F(SeamlessRoutines, EdgeMergeTakesTheSnapshotAndShowsTheResult)
{
    const Bitmap source = randomPicture(64, 48, 18);
    load(source);
    // The red fill takes no snapshot, so finding red in undo shows the effect snapshots work as it
    // is when the run starts, not the loaded picture.
    editor.doc().work.fill(colors::red); // an edit that took no snapshot
    runEffect(editor, "edge-merge", {8});
    const Document& doc = editor.doc();
    EXPECT_TRUE(doc.undo == flatPictureOf(64, 48, colors::red));
    EXPECT_TRUE(doc.shown == doc.work);
    EXPECT_TRUE(tilesWithoutSeam(doc.work));
    // The busy depth returns to 0 after exactly one busy call, so the effect marks the host busy
    // once and ends that mark.
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_EQ(host.busyCalls, 1);
}

TEST_F(SeamlessRoutines, FourWayFlipResizesThePanelAndUndoReturns)
{
    const Bitmap source = randomPicture(256, 256, 19);
    load(source);
    runEffect(editor, "4-way-flip");
    Document& doc = editor.doc();
    EXPECT_EQ(doc.work.width(), 512);
    EXPECT_TRUE(doc.shown == doc.work);
    // The panel size and the size labels must follow the doubled picture, not keep 256.
    EXPECT_EQ(doc.panelSize, (Size{512, 512}));
    EXPECT_EQ(doc.sizeLabels, (Size{512, 512}));
    EXPECT_TRUE(doc.undo == source);
    // One undo brings back the 256 x 256 source.
    editor.undo();
    EXPECT_TRUE(doc.work == source);
}

TEST_F(SeamlessRoutines, OffsetHalfTakesTheSnapshotAndUndoReturns)
{
    const Bitmap source = randomPicture(64, 48, 21);
    load(source);
    runEffect(editor, "offset-half");
    Document& doc = editor.doc();
    // 64 x 48 rolls by 32 and 24, so the first pixel lands at (32, 24) and the last one wraps to
    // (31, 23).
    EXPECT_EQ(doc.work.pixel(32, 24), source.pixel(0, 0));
    EXPECT_EQ(doc.work.pixel(31, 23), source.pixel(63, 47));
    EXPECT_TRUE(doc.shown == doc.work);
    EXPECT_TRUE(doc.undo == source);
    runEffect(editor, "offset-half");
    // With even sides, two rolls give the source back exactly.
    EXPECT_TRUE(doc.work == source);
    // Undo returns only to the snapshot the second run took, the once-rolled picture, where (0, 0)
    // holds source (32, 24).
    editor.undo();
    EXPECT_EQ(doc.work.pixel(0, 0), source.pixel(32, 24));
}

TEST_F(SeamlessRoutines, SwizzleKeepsTheSizeAndTilesAndUndoSkipsItsSteps)
{
    const Bitmap source = randomPicture(256, 256, 20);
    load(source);
    // Undo is made red before the run, yet afterwards it must hold the source. So Chromaswizzle
    // snapshots once at its start, its inner steps take no further snapshots, and one undo goes
    // straight back.
    editor.doc().undo.fill(colors::red); // whatever came before
    runEffect(editor, "chromaswizzle", {64});
    Document& doc = editor.doc();
    ASSERT_EQ(doc.work.width(), 256);
    ASSERT_EQ(doc.work.height(), 256);
    EXPECT_TRUE(doc.shown == doc.work);
    EXPECT_EQ(doc.panelSize, (Size{256, 256}));
    EXPECT_EQ(doc.sizeLabels, (Size{256, 256}));
    EXPECT_FALSE(doc.work == source);
    // The halved four-way flip keeps mirror symmetry.
    EXPECT_TRUE(doc.work == test::mirroredLeftRight(doc.work));
    EXPECT_TRUE(doc.work == test::mirroredUpDown(doc.work));
    EXPECT_TRUE(tilesWithoutSeam(doc.work));
    EXPECT_TRUE(doc.undo == source);
    EXPECT_EQ(host.busyDepth, 0);
    editor.undo();
    EXPECT_TRUE(doc.work == source);
}

TEST_F(SeamlessRoutines, SwizzleWithoutAWaveIsTheHalvedFlip)
{
    // With amplitude 0 the wave moves nothing. Halving 4 x 4 back to 2 x 2 keeps the first
    // and last rows and columns, which the flip made copies of the top-left pixel.
    const Bitmap source = randomPicture(2, 2, 21);
    load(source);
    runEffect(editor, "chromaswizzle", {0});
    Bitmap expected(2, 2);
    expected.fill(source.pixel(0, 0));
    EXPECT_TRUE(editor.doc().work == expected);
}

TEST_F(SeamlessRoutines, SwizzleDependsOnUsePeaks)
{
    const Bitmap source = randomPicture(64, 64, 22);
    load(source);
    runEffect(editor, "chromaswizzle", {20});
    const Bitmap withPeaks = editor.doc().work;
    load(source);
    // This run differs from the first only by the unchecked peaks box; its result must differ and
    // must still tile.
    editor.panel().ckbxPeaks.checked = false;
    runEffect(editor, "chromaswizzle", {20});
    EXPECT_FALSE(editor.doc().work == withPeaks);
    EXPECT_TRUE(tilesWithoutSeam(editor.doc().work));
}

TEST_F(SeamlessRoutines, SwizzleOnAOnePixelWidePictureStopsBeforeAnyChange)
{
    // The one-pixel-wide picture must be refused with invalidOperation before anything changes:
    // work and undo stay the source, and the busy depth returns to 0.
    const Bitmap source = randomPicture(1, 9, 23);
    load(source);
    try {
        runEffect(editor, "chromaswizzle", {64});
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), messages::invalidOperation);
    }
    EXPECT_TRUE(editor.doc().work == source);
    EXPECT_TRUE(editor.doc().undo == source);
    EXPECT_EQ(host.busyDepth, 0);
}

TEST_F(SeamlessRoutines, SwizzleSurvivesTinyPicturesAndExtremeAmplitudes)
{
    // Covers every combination of the peaks and wrap boxes, tiny size and extreme amplitude. The
    // only error allowed is peaks on a one-pixel-wide picture, and it must leave work untouched.
    // Every other run keeps the size and snapshots the source.
    for (bool peaks : {true, false}) {
        for (bool wrap : {true, false}) {
            for (auto [w, h] : test::tinySizes()) {
                for (std::int32_t amplitude : test::extremeValues()) {
                    const Bitmap source = randomPicture(w, h, 24);
                    load(source);
                    editor.panel().ckbxPeaks.checked = peaks;
                    editor.panel().ckbxWrap.checked = wrap;
                    try {
                        runEffect(editor, "chromaswizzle", {amplitude});
                    } catch (const Error& error) {
                        EXPECT_TRUE(peaks && w == 1) << error.what();
                        EXPECT_TRUE(editor.doc().work == source);
                        continue;
                    }
                    EXPECT_EQ(editor.doc().work.width(), w);
                    EXPECT_EQ(editor.doc().work.height(), h);
                    EXPECT_TRUE(editor.doc().undo == source);
                }
            }
        }
    }
    // After every run, including those that threw, the busy marks must be balanced.
    EXPECT_EQ(host.busyDepth, 0);
}
