/*
 * Tests the noise field behind the Plasma Cloud and Marble effects, then both effects and the
 * editor routines that run them. The field is filled by recursive midpoint displacement whose
 * random draws are seeded from a fixed clock reading, so one reading always gives the same field;
 * the first test replays the draw order by hand to pin it down. The later tests check tiling on
 * even sizes, the unset last column and row on odd sizes, clamping of huge displacements, and
 * marble's argument checks. The editor tests check that an effect's undo snapshot, shown picture
 * and busy depth stay consistent after success and after an error.
 */
#include "editor/editor.h"
#include "effects/plasma.h"
#include "error.h"
#include "pattern_test_support.h"

#include "run_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace cpx;
using cpx::test::runEffect;
using effects::NoiseField;
using test::randomPicture;

namespace {

// Returns a generator whose clock is fixed to the given reading and whose seed is set to an
// arbitrary value, so any result that still repeats can only depend on the clock.
RandomGenerator clockReading(std::uint32_t milliseconds)
{
    RandomGenerator random;
    random.setFixedClock(milliseconds);
    random.setSeed(0xDEADBEEF); // whatever came before; the field reseeds from the clock
    return random;
}

// Generates a field of the given size and grain from a generator fixed at one clock reading.
NoiseField generated(int width, int height, std::int32_t grain, std::uint32_t milliseconds)
{
    RandomGenerator random = clockReading(milliseconds);
    NoiseField field(width, height);
    field.generate(grain, random);
    return field;
}

// Flattens the field row by row, so two fields can be compared as one vector.
std::vector<std::int32_t> valuesOf(const NoiseField& field)
{
    std::vector<std::int32_t> values;
    for (int y = 0; y < field.height(); ++y)
        for (int x = 0; x < field.width(); ++x)
            values.push_back(field.at(x, y));
    return values;
}

// True when every pixel has equal red, green and blue, which the plasma output must satisfy since
// it maps a single field value to a grey.
bool isGray(const Bitmap& picture)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            Rgb c = picture.pixel(x, y);
            if (redOf(c) != greenOf(c) || greenOf(c) != blueOf(c))
                return false;
        }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The noise field

TEST(NoiseField, DrawsInTheFixedOrderOnASmallField)
{
    // 6 x 4: quarters of 3 x 2. The draws, in order: the four seed corners (0, 0), (3, 0),
    // (0, 2), (3, 2); the edge midpoints of the first quarter (top, right, bottom, left) at
    // depth 1; in its top-right sub-quarter (2, 0) and (2, 1) and in its bottom-right one
    // (2, 2), at depth 2; after the seam column 5 = column 0, the second quarter's top and
    // bottom midpoints; then the seam row 3 = row 0.
    const std::int32_t grain = 600;
    // The field seeds its draws from the clock, so seeding this generator with the same value
    // reproduces its draws.
    const std::uint32_t clock = 4242;
    RandomGenerator draws;
    draws.setSeed(clock);
    std::int32_t v[4][6] = {};
    // Replays one midpoint step, drawing below(grain) shifted right by depth, then a coin that
    // flips its sign, and adding the rounded mean of the endpoints, clamped to 1..255. For
    // example, a draw of 300 at depth 1 gives 150, endpoints 100 and 51 give (151 + 1) >> 1 = 76,
    // and the stored value is 226.
    auto displace = [&](int xa, int ya, int xt, int yt, int xb, int yb, int depth) {
        // 64-bit arithmetic keeps the negation and the addition from overflowing before the clamp.
        std::int64_t r = draws.below(grain) >> depth;
        if (draws.below(2) == 0)
            r = -r;
        v[yt][xt] = static_cast<std::int32_t>(std::clamp<std::int64_t>(r + ((v[ya][xa] + v[yb][xb] + 1) >> 1), 1, 255));
    };
    for (auto [x, y] : {std::pair{0, 0}, {3, 0}, {0, 2}, {3, 2}})
        v[y][x] = static_cast<std::int32_t>(draws.below(255));
    ASSERT_TRUE(v[0][0] && v[0][3] && v[2][0] && v[2][3]) << "a seed corner of 0 would count as not set";
    displace(0, 0, 1, 0, 3, 0, 1);
    displace(3, 0, 3, 1, 3, 2, 1);
    displace(0, 2, 1, 2, 3, 2, 1);
    displace(0, 0, 0, 1, 0, 2, 1);
    // The centre takes no draw; it is the rounded mean of the four edge midpoints just set.
    v[1][1] = (v[0][1] + v[1][3] + v[2][1] + v[1][0] + 2) >> 2;
    displace(1, 0, 2, 0, 3, 0, 2);
    displace(1, 1, 2, 1, 3, 1, 2);
    displace(1, 2, 2, 2, 3, 2, 2);
    // The seam column is copied before the second quarter is worked, because that quarter's
    // right-hand endpoints are read from column 5.
    for (int y = 0; y <= 2; ++y)
        v[y][5] = v[y][0];
    displace(3, 0, 4, 0, 5, 0, 1);
    displace(3, 2, 4, 2, 5, 2, 1);
    v[1][4] = (v[0][4] + v[1][5] + v[2][4] + v[1][3] + 2) >> 2;
    // The bottom seam row repeats row 0 last of all, so it copies the finished top row.
    for (int x = 0; x < 6; ++x)
        v[3][x] = v[0][x];

    const NoiseField field = generated(6, 4, grain, clock);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(field.at(x, y), v[y][x]) << x << ", " << y;
}

TEST(NoiseField, EvenSizesTileWithOneRepeatedColumnAndRow)
{
    // Covers a square size, a small one, the smallest even one and one with unequal sides.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{256, 256}, {10, 6}, {2, 2}, {64, 130}}) {
        const NoiseField field = generated(w, h, 700, 99);
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(field.at(w - 1, y), field.at(0, y)) << w << " x " << h << " row " << y;
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(field.at(x, h - 1), field.at(x, 0)) << w << " x " << h << " column " << x;
        // Every value stays in 0..255.
        for (std::int32_t value : valuesOf(field))
            ASSERT_TRUE(value >= 0 && value <= 255) << value;
    }
}

TEST(NoiseField, OddSizesLeaveTheLastColumnAndRowUnset)
{
    const NoiseField field = generated(255, 255, 700, 99);
    for (int i = 0; i < 255; ++i) {
        ASSERT_EQ(field.at(254, i), 0) << i;
        ASSERT_EQ(field.at(i, 254), 0) << i;
    }
    // Counts zeros inside the 254 x 254 part that the generation does fill.
    int unset = 0;
    for (int y = 0; y < 254; ++y)
        for (int x = 0; x < 254; ++x)
            unset += field.at(x, y) == 0;
    EXPECT_LE(unset, 4 * 4); // at most the seed corners and their seam copies drew 0
}

TEST(NoiseField, WithoutGrainTheCornersAreOnlyInterpolated)
{
    // Grains 0 and 1 both draw 0 for every displacement: the field is the same and lies
    // between the seed corners (raised to 1, the least displaced value).
    const NoiseField zero = generated(64, 48, 0, 5);
    // Both grains give zero displacements, so the whole field must match value for value.
    EXPECT_EQ(valuesOf(zero), valuesOf(generated(64, 48, 1, 5)));
    // Rebuilds the four seed corners from the first four below(255) draws at seed 5, the same
    // reading the field was generated from.
    RandomGenerator corners;
    corners.setSeed(5);
    std::vector<std::int32_t> seeds;
    for (int i = 0; i < 4; ++i)
        seeds.push_back(static_cast<std::int32_t>(corners.below(255)));
    const std::int32_t low = *std::min_element(seeds.begin(), seeds.end());
    // The upper bound is at least 1 because a corner that draws 0 is raised to 1.
    const std::int32_t high = std::max(1, *std::max_element(seeds.begin(), seeds.end()));
    // Guards against a seed whose corners span so wide a range that the bound would prove little.
    ASSERT_LT(high - low, 200) << "corners too far apart to show anything";
    for (std::int32_t value : valuesOf(zero))
        ASSERT_TRUE(value >= low && value <= high) << value;
    // With a real grain the same clock must give a different field, so the test above was not
    // passing on an all-flat result.
    EXPECT_NE(valuesOf(zero), valuesOf(generated(64, 48, 700, 5)));
}

TEST(NoiseField, OnePixelWideOrHighIsTheStartOfATwoPixelField)
{
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 7}, {7, 1}, {1, 1}, {1, 256}}) {
        const NoiseField thin = generated(w, h, 700, 77);
        // The wider field has each side raised to at least 2 and must agree with the thin field on
        // every pixel that the thin field has.
        const NoiseField wider = generated(std::max(w, 2), std::max(h, 2), 700, 77);
        ASSERT_EQ(thin.width(), w);
        ASSERT_EQ(thin.height(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(thin.at(x, y), wider.at(x, y)) << w << " x " << h << " at " << x << ", " << y;
    }
}

TEST(NoiseField, AHugeDisplacementSaturatesInsteadOfWrapping)
{
    // Grain -1 is 2^32 - 1 unsigned. Pick the clock reading whose fifth draw (the first
    // displacement, at depth 1) is the largest possible, 2^31 - 1 after the shift, with a
    // positive sign: added to the neighbours' mean it passes 2^31 and must give 255, not wrap.
    constexpr std::uint32_t multiplier = 134775813u;
    // Newton's iteration for the inverse modulo 2^32: an odd multiplier is its own inverse to 3
    // bits and each step doubles the correct bits, so five steps more than cover 32.
    std::uint32_t inverse = multiplier;
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - multiplier * inverse;
    // Steps down from the largest 32-bit state until the next state under x * multiplier + 1 has
    // its top bit set.
    std::uint32_t state = 0xFFFFFFFFu;
    while (((state * multiplier + 1u) >> 31) == 0)
        --state;
    std::uint32_t clock = state;
    // Walks five steps backwards, since the step before s is (s - 1) * inverse, so the fifth draw
    // from this clock comes from the chosen state.
    for (int i = 0; i < 5; ++i)
        clock = (clock - 1u) * inverse;
    // Confirms the setup with a separate generator: after the four corner draws, the fifth draw
    // shifted by one is near 2^31 - 1 and the sign coin comes out positive.
    RandomGenerator check;
    check.setSeed(clock);
    for (int i = 0; i < 4; ++i)
        check.below(255);
    ASSERT_GE(check.below(0xFFFFFFFFu) >> 1, 0x7FFFFF00u);
    ASSERT_EQ(check.below(2), 1u);

    const NoiseField field = generated(4, 4, -1, clock);
    // The neighbours' mean must be above zero for the sum with the displacement to pass 2^31
    // rather than stop just below it.
    ASSERT_GT(field.at(0, 0) + field.at(2, 0), 0);
    EXPECT_EQ(field.at(1, 0), 255);
}

// ---------------------------------------------------------------------------------------------
// Plasma Cloud

TEST(Plasma, RepeatsForOneClockReadingAndTilesOnEvenSizes)
{
    // One generator serves both runs, so only the fixed clock can make the two clouds equal.
    RandomGenerator random = clockReading(123456);
    // The two inputs are different random pictures, showing that the cloud replaces the input
    // rather than blending with it.
    Bitmap first = randomPicture(256, 256, 51), second = randomPicture(256, 256, 52);
    effects::plasma(first, 700, random);
    effects::plasma(second, 700, random); // the generator has moved on; the clock has not
    EXPECT_TRUE(first == second);
    EXPECT_TRUE(isGray(first));
    EXPECT_TRUE(test::tilesWithoutSeam(first));

    // A clock one millisecond later must give a different cloud.
    RandomGenerator later = clockReading(123457);
    Bitmap third(256, 256);
    effects::plasma(third, 700, later);
    EXPECT_FALSE(third == first);
}

TEST(Plasma, OddSizesLeaveTheLastColumnAndRowBlack)
{
    RandomGenerator random = clockReading(9);
    // A random input shows the black last column and row come from the effect and not from the
    // source.
    Bitmap picture = randomPicture(255, 255, 53);
    effects::plasma(picture, 700, random);
    for (int i = 0; i < 255; ++i) {
        ASSERT_EQ(picture.pixel(254, i), colors::black) << i;
        ASSERT_EQ(picture.pixel(i, 254), colors::black) << i;
    }
    EXPECT_TRUE(isGray(picture));
}

TEST(Plasma, SurvivesTinyPicturesAndExtremeGrains)
{
    for (auto [w, h] : test::tinySizes()) {
        for (std::int32_t grain : test::extremeValues()) {
            RandomGenerator random = clockReading(1);
            Bitmap picture = randomPicture(w, h, 54);
            effects::plasma(picture, grain, random);
            EXPECT_EQ(picture.width(), w);
            EXPECT_TRUE(isGray(picture)) << w << " x " << h << " grain " << grain;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Marble

TEST(Marble, ScaleZeroGivesTheFirstPixelEverywhere)
{
    RandomGenerator random = clockReading(10);
    const Bitmap source = randomPicture(40, 30, 55);
    Bitmap picture = source, scratch;
    // Scale 0 sends every pixel to the source's first pixel, and the scratch bitmap is left
    // holding a copy of the source.
    effects::marble(picture, scratch, 700, 120, 0.0f, random);
    Bitmap expected(40, 30);
    expected.fill(source.pixel(0, 0));
    EXPECT_TRUE(picture == expected);
    EXPECT_TRUE(scratch == source);
}

TEST(Marble, AlmostFlatAnglesMirrorTheFirstColumnDownTheRows)
{
    // Turbulence 100000: SinTab is about 0 and CosTab about 1, so row y takes pixel
    // (0, |y - 129| - 1), limited to the picture, across its whole width.
    RandomGenerator random = clockReading(11);
    const Bitmap source = randomPicture(256, 256, 56);
    Bitmap picture = source, scratch;
    effects::marble(picture, scratch, 700, 100000, 1.0f, random);
    for (int y = 0; y < 256; ++y) {
        // For example, row 0 takes source row 128, row 129 would be -1 and is limited to 0, and
        // row 255 takes row 125.
        const Rgb expected = source.pixel(0, std::max(std::abs(y - 129) - 1, 0));
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(picture.pixel(x, y), expected) << x << ", " << y;
    }
}

TEST(Marble, RepeatsForOneClockReading)
{
    const Bitmap source = randomPicture(64, 48, 57);
    Bitmap first = source, second = source, scratch;
    RandomGenerator random = clockReading(12);
    effects::marble(first, scratch, 700, 120, 2.0f, random);
    // The shared generator has advanced between the calls, but the clock has not, so the results
    // must match.
    effects::marble(second, scratch, 700, 120, 2.0f, random);
    EXPECT_TRUE(first == second);
    // Scale 2 must actually move pixels.
    EXPECT_FALSE(first == source);
}

TEST(Marble, ZeroTurbulenceOrAnInfiniteScaleFailsBeforeAnyPixelChanges)
{
    const Bitmap source = randomPicture(16, 9, 58);
    struct Case {
        std::int32_t turbulence;
        float scale;
    };
    // Zero turbulence, an infinite scale and a NaN scale must each be refused.
    for (const Case& c : {Case{0, 2.0f}, Case{120, std::numeric_limits<float>::infinity()}, Case{120, std::nanf("")}}) {
        RandomGenerator random = clockReading(13);
        Bitmap picture = source, scratch;
        try {
            effects::marble(picture, scratch, 700, c.turbulence, c.scale, random);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()), messages::invalidOperation);
        }
        // A refused call must leave the picture exactly as it was.
        EXPECT_TRUE(picture == source);
    }
}

TEST(Marble, SurvivesTinyPicturesAndExtremeParameters)
{
    const std::vector<float> scales = {-std::numeric_limits<float>::max(), -1.0f, 0.0f, 0.5f, 2.0f, 1000.0f,
                                       std::numeric_limits<float>::max()};
    for (auto [w, h] : test::tinySizes()) {
        const Bitmap source = randomPicture(w, h, 59);
        for (std::int32_t grain : test::extremeValues()) {
            for (std::int32_t turbulence : test::extremeValues()) {
                for (float scale : scales) {
                    RandomGenerator random = clockReading(14);
                    Bitmap picture = source, scratch;
                    if (turbulence == 0) {
                        // Zero turbulence must throw for every size, grain and scale, and the
                        // remaining combinations must return a picture of the same size.
                        EXPECT_THROW(effects::marble(picture, scratch, grain, turbulence, scale, random), Error);
                        continue;
                    }
                    effects::marble(picture, scratch, grain, turbulence, scale, random);
                    ASSERT_EQ(picture.width(), w);
                    ASSERT_EQ(picture.height(), h);
                    // Every pixel comes from the picture.
                    if (w * h == 1) {
                        // A one-pixel picture has only that pixel to draw from, so it must be
                        // unchanged.
                        EXPECT_TRUE(picture == source);
                    }
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The routines in the editor

using PlasmaRoutines = test::EditorFixture;

TEST_F(PlasmaRoutines, PlasmaTwiceAtOneClockReadingGivesTheSameCloud)
{
    test::FixedClock clock(2024);
    const Bitmap source = randomPicture(256, 256, 60);
    load(source);
    runEffect(editor, "plasma-cloud", {700});
    const Bitmap first = editor.doc().work;
    // The undo snapshot holds the picture from before the effect, and the shown picture matches
    // the new work picture.
    EXPECT_TRUE(editor.doc().undo == source);
    EXPECT_TRUE(editor.doc().shown == first);
    // The second run at the same clock reproduces the cloud, and its snapshot is the first cloud.
    runEffect(editor, "plasma-cloud", {700});
    EXPECT_TRUE(editor.doc().work == first);
    EXPECT_TRUE(editor.doc().undo == first);
    EXPECT_TRUE(test::tilesWithoutSeam(first));
    // The host's busy count is back to zero once the effect returns.
    EXPECT_EQ(host.busyDepth, 0);
}

TEST_F(PlasmaRoutines, MarbleWithZeroTurbulenceStopsAfterTheSnapshot)
{
    const Bitmap source = randomPicture(32, 32, 61);
    load(source);
    editor.doc().work.fill(colors::red); // an edit that took no snapshot
    try {
        // Arguments are grain 700, scale 2 and turbulence 0, which the marble effect refuses.
        runEffect(editor, "marble", {700, 2.0f, 0});
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), messages::invalidOperation);
    }
    Bitmap red(32, 32);
    red.fill(colors::red);
    EXPECT_TRUE(editor.doc().work == red);
    // The undo picture is red too, so the snapshot was taken from the edited work picture before
    // the effect failed.
    EXPECT_TRUE(editor.doc().undo == red);
    // The busy count is restored even though the effect threw.
    EXPECT_EQ(host.busyDepth, 0);
}

TEST_F(PlasmaRoutines, MarbleExecuteTakesItsThreeFields)
{
    test::FixedClock clock(7);
    const Bitmap source = randomPicture(48, 40, 62);
    load(source);
    // Selects the Marble entry, whose amounts are stored under settings slot 214.
    editor.selectFromTree(214, "Marble");
    editor.panel().amtMain.text = "300";
    editor.panel().amtSecond.text = "0";
    editor.panel().peaks2.text = "90";
    editor.execute();
    // The main amount goes to slot 214, the second amount to marbleScale and the third field to
    // marbleTurb.
    EXPECT_EQ(editor.settings().val(214), 300);
    EXPECT_EQ(editor.settings().marbleScale, 0.0f);
    EXPECT_EQ(editor.settings().marbleTurb, 90);
    Bitmap expected(48, 40);
    expected.fill(source.pixel(0, 0));
    // A scale of 0 fills the picture with its first pixel, as in the scale-zero marble test above.
    EXPECT_TRUE(editor.doc().work == expected);
}
