/*
 * Tests the Gaussian kernel builder, the clamp helpers, the single-line pass blurLine and the
 * whole-picture gaussianBlur, then the editor's Gaussian Blur routine. blurredLineByLine is the
 * reference: blurLine over every row, then over every column gathered into a packed buffer.
 * gaussianBlur must match it byte for byte over many sizes and radii. Hand-worked grids pin the
 * spread of a white pixel, repeated edges instead of wrap, the drift of flat pictures, and radius
 * 0 raising Error with nothing changed.
 */
#include "editor/editor.h"
#include "effects/gaussian_blur.h"
#include "error.h"
#include "test_host.h"

#include "test_pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace cpx;
using effects::GaussKernel;

namespace {

Rgb grey(int value) { return makeRgb(value, value, value); }

// The blur as two plain passes of blurLine: every row, then every column gathered into a
// buffer. The fast blur must match it byte for byte.
Bitmap blurredLineByLine(const Bitmap& source, double radius)
{
    const GaussKernel kernel = effects::buildGaussKernel(radius, 255, 1);
    Bitmap picture = source;
    const int w = picture.width(), h = picture.height();
    // Sized for the longer side, so one scratch serves both the row and the column passes.
    std::vector<std::uint8_t> scratch(3 * static_cast<std::size_t>(std::max(w, h)));
    for (int y = 0; y < h; ++y)
        effects::blurLine(picture.row(y), w, kernel, scratch.data());
    std::vector<std::uint8_t> column(3 * static_cast<std::size_t>(h));
    // The column pass starts only after every row is done, so it reads the row results.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            for (int c = 0; c < 3; ++c)
                column[static_cast<std::size_t>(3 * y + c)] = picture.row(y)[3 * x + c];
        effects::blurLine(column.data(), h, kernel, scratch.data());
        for (int y = 0; y < h; ++y)
            for (int c = 0; c < 3; ++c)
                picture.row(y)[3 * x + c] = column[static_cast<std::size_t>(3 * y + c)];
    }
    return picture;
}

// Expected channel values of a whole picture, row by row; the same value in every channel.
void expectGray(const Bitmap& picture, const std::vector<std::vector<int>>& rows)
{
    ASSERT_EQ(picture.height(), static_cast<int>(rows.size()));
    for (int y = 0; y < picture.height(); ++y) {
        ASSERT_EQ(picture.width(), static_cast<int>(rows[static_cast<std::size_t>(y)].size()));
        for (int x = 0; x < picture.width(); ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(picture.row(y)[3 * x + c], rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) << "x " << x << " y " << y;
    }
}

TEST(GaussKernel, SizeByRadiusAndNormalisedSymmetricWeights)
{
    for (auto [radius, size] : std::vector<std::pair<double, int>>{
             {1, 2}, {2, 5}, {3, 8}, {4, 9}, {5, 9}, {-1, 2}, {-2, 5}, {-5, 9}, {-1000, 9}}) {
        const GaussKernel kernel = effects::buildGaussKernel(radius, 255, 1);
        EXPECT_EQ(kernel.size, size) << radius;
        double sum = 0;
        // Weights are read at -size..size; they must be symmetric, sum to 1 within 1e-6 and fall
        // strictly away from the centre.
        for (int n = -size; n <= size; ++n) {
            EXPECT_EQ(kernel.weight(n), kernel.weight(-n));
            sum += kernel.weight(n);
        }
        EXPECT_NEAR(sum, 1.0, 1e-6) << radius;
        for (int n = 1; n <= size; ++n)
            EXPECT_LT(kernel.weight(n), kernel.weight(n - 1)) << radius;
        // Negating the radius must give identical weights, not just the same size.
        EXPECT_EQ(effects::buildGaussKernel(-radius, 255, 1).weights, kernel.weights) << radius;
    }
}

TEST(GaussKernel, RadiusZeroIsADivisionByZero)
{
    try {
        effects::buildGaussKernel(0, 255, 1);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Floating point division by zero");
    }
}

TEST(GaussKernel, ClampHelpers)
{
    // clampIndex(low, high, i) limits i to [low, high].
    EXPECT_EQ(effects::clampIndex(0, 9, -3), 0);
    EXPECT_EQ(effects::clampIndex(0, 9, 4), 4);
    EXPECT_EQ(effects::clampIndex(0, 9, 12), 9);
    for (auto [x, expected] : std::vector<std::pair<double, int>>{
             {254.999, 254}, {255.0, 255}, {300.5, 255}, {0.0, 0}, {17.9, 17}, {-0.5, 0}, {-3.0, 0}}) {
        // clampTruncate truncates before clamping, so 254.999 gives 254 and 17.9 gives 17 rather
        // than rounding up.
        EXPECT_EQ(effects::clampTruncate(0, 255, x), expected) << x;
    }
    EXPECT_EQ(effects::clampTruncate(10, 20, 5.5), 10);
    // NaN comes out as the lower bound.
    EXPECT_EQ(effects::clampTruncate(10, 20, std::numeric_limits<double>::quiet_NaN()), 10);
}

TEST(GaussianBlur, RowPassOfAWhitePixelAtRadiusOne)
{
    const GaussKernel kernel = effects::buildGaussKernel(1, 255, 1);
    std::vector<std::uint8_t> line(3 * 9, 0), scratch(3 * 9);
    line[3 * 4] = line[3 * 4 + 1] = line[3 * 4 + 2] = 255;
    effects::blurLine(line.data(), 9, kernel, scratch.data());
    // The five lit values sum to 252, so truncation loses 3 of the 255; at radius 1 the kernel
    // reaches two pixels to each side.
    const int expected[9] = {0, 0, 13, 62, 102, 62, 13, 0, 0};
    for (int p = 0; p < 9; ++p)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(line[static_cast<std::size_t>(3 * p + c)], expected[p]) << p;
}

TEST(GaussianBlur, WhitePixelAtRadiusOneBecomesAFiveByFiveBlock)
{
    Bitmap picture(11, 9);
    picture.setPixel(5, 4, colors::white);
    effects::gaussianBlur(picture, 1);
    std::vector<std::vector<int>> expected(9, std::vector<int>(11, 0));
    // The row spread 13, 62, 102, 62, 13 is blurred again down each column: the 102 column peaks
    // at 41 and each 13 column peaks at 5.
    const int block[5][5] = {{0, 3, 5, 3, 0}, {3, 15, 24, 15, 3}, {5, 24, 41, 24, 5}, {3, 15, 24, 15, 3}, {0, 3, 5, 3, 0}};
    for (int dy = 0; dy < 5; ++dy)
        for (int dx = 0; dx < 5; ++dx)
            expected[static_cast<std::size_t>(2 + dy)][static_cast<std::size_t>(3 + dx)] = block[dy][dx];
    expectGray(picture, expected);
}

TEST(GaussianBlur, RepeatsTheEdgesInsteadOfWrapping)
{
    // A white first column, radius 2: the last column stays black.
    Bitmap picture(12, 5);
    for (int y = 0; y < 5; ++y)
        picture.setPixel(0, y, colors::white);
    effects::gaussianBlur(picture, 2);
    // Taps left of column 0 read column 0 itself, so the white column keeps 152.
    const std::vector<int> row = {152, 100, 55, 24, 8, 1, 0, 0, 0, 0, 0, 0};
    expectGray(picture, {row, row, row, row, row});
}

TEST(GaussianBlur, FlatPicturesKeepOrLoseALittle)
{
    // The single-precision weights add up to a little more than 1 at radius 1 and 5 and a
    // little less at 2, 3 and 4, where each pass truncates one step away.
    struct Case {
        double radius;
        int value;
        int expected;
    };
    for (const Case& c : {Case{1, 255, 255}, Case{5, 255, 255}, Case{2, 255, 253}, Case{3, 255, 253}, Case{4, 255, 253},
                          Case{-4, 255, 253}, Case{2, 1, 0}, Case{3, 1, 0}, Case{4, 1, 0}, Case{1, 1, 1}, Case{2, 0, 0}}) {
        Bitmap picture = test::filled(23, 19, grey(c.value));
        effects::gaussianBlur(picture, c.radius);
        EXPECT_TRUE(picture == test::filled(23, 19, grey(c.expected))) << "radius " << c.radius << " value " << c.value;
    }
}

TEST(GaussianBlur, OnePixelWidePicturesBlurAlongTheirLength)
{
    // Across a one-pixel line every tap repeats the same pixel, which radius 1 keeps.
    const std::vector<int> spread = {0, 0, 0, 13, 62, 102, 62, 13, 0, 0, 0};
    Bitmap tall(1, 11), wide(11, 1);
    tall.setPixel(0, 5, colors::white);
    wide.setPixel(5, 0, colors::white);
    effects::gaussianBlur(tall, 1);
    effects::gaussianBlur(wide, 1);
    std::vector<std::vector<int>> column;
    for (int v : spread)
        column.push_back({v});
    expectGray(tall, column);
    expectGray(wide, {spread});
}

TEST(GaussianBlur, MatchesTheLineByLinePassesExactly)
{
    // Whole radii take the fixed-point pass; 0.3 and 0.5 have a weight of 1/2 or more and go
    // line by line in double precision, which the comparison covers as well.
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {1, 9}, {9, 1}, {2, 3}, {17, 5}, {33, 21}, {6, 40}};
    // The radii include negatives, values far beyond 5, and the fraction 2.5.
    const std::vector<double> radii = {1, 2, 3, 4, 5, -3, 7, 100, -1000, 2.5, 0.5, 0.3};
    std::uint32_t seed = 1;
    for (auto [w, h] : sizes) {
        const Bitmap source = test::noise(w, h, seed++);
        for (double radius : radii) {
            Bitmap picture = source;
            effects::gaussianBlur(picture, radius);
            EXPECT_TRUE(picture == blurredLineByLine(source, radius)) << w << " x " << h << " radius " << radius;
        }
    }
}

TEST(GaussianBlur, RadiusZeroChangesNothing)
{
    const Bitmap source = test::noise(7, 5, 3);
    Bitmap picture = source;
    // The radius is refused before the picture is touched.
    EXPECT_THROW(effects::gaussianBlur(picture, 0), Error);
    EXPECT_TRUE(picture == source);
    Bitmap empty;
    // Even an empty picture throws at radius 0, while with radius 2 it passes through unchanged.
    EXPECT_THROW(effects::gaussianBlur(empty, 0), Error);
    effects::gaussianBlur(empty, 2);
    EXPECT_TRUE(empty.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Through the editor

class GaussianBlurRoutine : public ::testing::Test {
protected:
    // Each test starts with the noise picture shown as the work picture and Gaussian Blur (id 113)
    // selected.
    GaussianBlurRoutine()
    {
        editor.doc().work = source;
        editor.doc().showWork();
        editor.selectFromTree(113, "Gaussian Blur");
    }

    Bitmap blurred(double radius) const
    {
        Bitmap picture = source;
        effects::gaussianBlur(picture, radius);
        return picture;
    }

    // host is declared before editor, so it is built first, as editor takes it in its initialiser;
    // source is also built before the constructor body reads it.
    cpx::test::ScriptedHost host;
    Editor editor{host};
    const Bitmap source = test::noise(13, 8, 11);
};

TEST_F(GaussianBlurRoutine, ExecuteTakesRadiiAboveFiveAsOne)
{
    editor.panel().amtMain.text = "9";
    editor.execute();
    // The entered 9 is rewritten to 1 in the field and in the setting before blurring.
    EXPECT_EQ(editor.panel().amtMain.text, "1");
    EXPECT_EQ(editor.settings().val(113), 1);
    EXPECT_TRUE(editor.doc().work == blurred(1));
    EXPECT_TRUE(editor.doc().shown == editor.doc().work);
    EXPECT_TRUE(editor.doc().undo == source);
}

TEST_F(GaussianBlurRoutine, NegativeRadiusBlursLikeItsMagnitude)
{
    editor.panel().amtMain.text = "-2";
    editor.execute();
    // The setting keeps -2 while the blur uses 2.
    EXPECT_EQ(editor.settings().val(113), -2);
    EXPECT_TRUE(editor.doc().work == blurred(2));
}

TEST_F(GaussianBlurRoutine, RadiusZeroStopsAfterTheSnapshotWithWorkUntouched)
{
    editor.runFromMenu(110); // Blur, so that the snapshot visibly moves on
    const Bitmap filtered = editor.doc().work;
    editor.selectFromTree(113, "Gaussian Blur");
    editor.panel().amtMain.text = "0";
    try {
        editor.execute();
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Floating point division by zero");
    }
    // After the throw, work, undo and shown all equal the filtered picture: the snapshot was taken
    // before the radius failed, and the busy depth is back to 0.
    EXPECT_TRUE(editor.doc().work == filtered);
    EXPECT_TRUE(editor.doc().undo == filtered);
    EXPECT_TRUE(editor.doc().shown == filtered);
    EXPECT_EQ(host.busyDepth, 0);
}

} // namespace
