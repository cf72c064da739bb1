#include "effects/tileable.h"
#include "parallel/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace cpx;

namespace {

constexpr int band = 32;
constexpr int patch = 48;

std::uint32_t hashOf(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 13;
    return h;
}

// Stone: waves and bricks 37 x 19 whose periods fit no picture side, shaded smoothly, with
// grain, cut out of the wall at an offset, so that its wrap seams cut waves and bricks in two.
Bitmap brickWall(int width, int height)
{
    constexpr double pi = 3.14159265358979323846;
    constexpr int brickWidth = 37;
    constexpr int brickHeight = 19;
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int wy = y + 11;
            const int course = wy / brickHeight;
            const int wx = x + 5 + (course % 2) * (brickWidth / 2);
            const bool mortar = wy % brickHeight < 2 || wx % brickWidth < 2;
            const double wave = 40 * std::sin(2 * pi * (wx / 53.0 + 0.3 * std::sin(2 * pi * wy / 41.0))) + 30 * std::sin(2 * pi * wy / 29.0);
            const double shade = mortar ? 25 : 40.0 * (wx % brickWidth) / brickWidth;
            const int grain = static_cast<int>(hashOf(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) % 9) - 4;
            const int base = static_cast<int>(110 + wave + shade) + grain;
            picture.setPixel(x, y, makeRgb(std::clamp(base + 40, 0, 255), std::clamp(base, 0, 255), std::clamp(base - 30, 0, 255)));
        }
    return picture;
}

int channelDistance(Rgb a, Rgb b)
{
    return std::abs(redOf(a) - redOf(b)) + std::abs(greenOf(a) - greenOf(b)) + std::abs(blueOf(a) - blueOf(b));
}

// The mean difference across each column boundary x | x + 1, the wrap seam last.
std::vector<double> columnSteps(const Bitmap& picture)
{
    const int width = picture.width();
    std::vector<double> steps;
    for (int x = 0; x < width; ++x) {
        double sum = 0;
        for (int y = 0; y < picture.height(); ++y)
            sum += channelDistance(picture.pixel(x, y), picture.pixel((x + 1) % width, y));
        steps.push_back(sum / picture.height());
    }
    return steps;
}

Bitmap turned(const Bitmap& picture)
{
    Bitmap result(picture.height(), picture.width());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            result.setPixel(y, x, picture.pixel(x, y));
    return result;
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

struct SeamRange {
    double seam;
    double low;
    double high;
};

SeamRange seamAmongInner(const Bitmap& picture)
{
    std::vector<double> steps = columnSteps(picture);
    const double seam = steps.back();
    steps.pop_back();
    return {seam, percentile(steps, 0.05), percentile(steps, 0.95)};
}

int torusDistance(int a, int size) { return std::min(a + 1, size - a); } // from the seam between size - 1 and 0

double standardDeviation(const Bitmap& picture)
{
    double sum = 0;
    double squares = 0;
    const double count = 3.0 * picture.width() * picture.height();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < 3 * picture.width(); ++x) {
            const double v = picture.row(y)[x];
            sum += v;
            squares += v * v;
        }
    return std::sqrt(squares / count - (sum / count) * (sum / count));
}

// The root mean square difference of the 8 x 8 window of the repeated tile at (x, y) to the
// nearest 8 x 8 window that lies inside the original.
double nearestWindowDistance(const Bitmap& tile, int x, int y, const Bitmap& original)
{
    constexpr int side = 8;
    std::vector<int> window;
    for (int dy = 0; dy < side; ++dy)
        for (int dx = 0; dx < side; ++dx) {
            const Rgb p = tile.pixel((x + dx) % tile.width(), (y + dy) % tile.height());
            window.insert(window.end(), {redOf(p), greenOf(p), blueOf(p)});
        }
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (int oy = 0; oy + side <= original.height(); ++oy)
        for (int ox = 0; ox + side <= original.width(); ++ox) {
            std::int64_t sum = 0;
            for (int dy = 0; dy < side && sum < best; ++dy) {
                const std::uint8_t* row = original.row(oy + dy) + 3 * ox;
                const int* w = window.data() + dy * side * 3;
                // Bitmap rows are blue, green, red.
                for (int dx = 0; dx < side; ++dx) {
                    const int db = row[3 * dx] - w[3 * dx + 2];
                    const int dg = row[3 * dx + 1] - w[3 * dx + 1];
                    const int dr = row[3 * dx + 2] - w[3 * dx];
                    sum += db * db + dg * dg + dr * dr;
                }
            }
            best = std::min(best, sum);
        }
    return std::sqrt(static_cast<double>(best) / (side * side * 3));
}

Bitmap madeTileable(const Bitmap& picture, int bandWidth, int patchLength, std::uint32_t seed)
{
    Bitmap result = picture;
    effects::makeTileable(result, bandWidth, patchLength, seed);
    return result;
}

class MakeTileable : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        original = new Bitmap(brickWall(192, 176));
        tile = new Bitmap(madeTileable(*original, band, patch, 7));
    }
    static void TearDownTestSuite()
    {
        delete original;
        delete tile;
    }
    static const Bitmap* original;
    static const Bitmap* tile;
};

const Bitmap* MakeTileable::original = nullptr;
const Bitmap* MakeTileable::tile = nullptr;

// Both wrap seams stand out of the wall's own column and row boundaries before and sit among
// them after.
TEST_F(MakeTileable, WrapSeamsLookLikeTheInnerBoundaries)
{
    for (const bool rows : {false, true}) {
        SCOPED_TRACE(rows ? "rows" : "columns");
        const SeamRange before = seamAmongInner(rows ? turned(*original) : *original);
        EXPECT_GT(before.seam, before.high);
        const SeamRange after = seamAmongInner(rows ? turned(*tile) : *tile);
        EXPECT_GE(after.seam, after.low);
        EXPECT_LE(after.seam, after.high);
    }
}

// Only the band across the seams is rebuilt; the rest is the photograph as it was.
TEST_F(MakeTileable, ChangesNothingOutsideTheBand)
{
    bool bandChanged = false;
    for (int y = 0; y < original->height(); ++y)
        for (int x = 0; x < original->width(); ++x) {
            const bool inBand = torusDistance(x, original->width()) <= band / 2 || torusDistance(y, original->height()) <= band / 2;
            const bool same = original->pixel(x, y) == tile->pixel(x, y);
            if (!inBand) {
                ASSERT_TRUE(same) << x << ", " << y;
            }
            bandChanged = bandChanged || !same;
        }
    EXPECT_TRUE(bandChanged);
}

// Every 8 x 8 window across the seams is, nearly, a window of the photograph: nothing folded,
// mirrored, ghosted or invented. Across the untouched seam the same windows are far from any.
TEST_F(MakeTileable, WindowsAcrossTheSeamsAreWindowsOfThePhotograph)
{
    const double deviation = standardDeviation(*original);
    std::vector<double> before;
    std::vector<double> after;
    const int width = original->width();
    const int height = original->height();
    for (int k = 0; k < 12; ++k) {
        const int along = 5 + k * 13;
        // Across the vertical seam, the horizontal one and the corner where they meet.
        for (const auto& [x, y] : {std::pair{width - 4, along % height}, std::pair{along % width, height - 4}, std::pair{width - 2 - k % 5, height - 6 + k % 5}}) {
            before.push_back(nearestWindowDistance(*original, x, y, *original) / deviation);
            after.push_back(nearestWindowDistance(*tile, x, y, *original) / deviation);
        }
    }
    const double medianAfter = percentile(after, 0.5);
    EXPECT_LE(medianAfter, 0.05);
    EXPECT_LE(percentile(after, 0.9), 0.12);
    EXPECT_GT(percentile(before, 0.5), 3 * medianAfter);
}

// The seed alone gives the pixels: again the same, on one thread the same, another seed others.
TEST_F(MakeTileable, SeedAloneGivesThePixels)
{
    EXPECT_TRUE(madeTileable(*original, band, patch, 7) == *tile);
    parallel::setThreadCount(1);
    const Bitmap single = madeTileable(*original, band, patch, 7);
    parallel::setThreadCount(5);
    const Bitmap five = madeTileable(*original, band, patch, 7);
    parallel::setThreadCount(0);
    EXPECT_TRUE(single == *tile);
    EXPECT_TRUE(five == *tile);
    EXPECT_FALSE(madeTileable(*original, band, patch, 8) == *tile);
}

// Pictures too small for the band narrow it to half their size, and those under 4 pixels stay
// as they are; out-of-range values are brought into range. Nothing crashes, nothing outside
// the narrowed band changes.
TEST(MakeTileableSizes, NarrowsTheBandToFitAndLeavesTinyPicturesAlone)
{
    struct Case {
        int width;
        int height;
        int band;
        int patch;
        bool changes;
    };
    for (const Case& c : {Case{40, 24, 32, 48, true}, Case{12, 64, 32, 48, true}, Case{64, 64, 1, 1, true}, Case{64, 64, 9999, 9999, true},
                          Case{3, 40, 32, 48, false}, Case{40, 2, 32, 48, false}, Case{1, 1, 32, 48, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " band " + std::to_string(c.band));
        const Bitmap picture = brickWall(c.width, c.height);
        const Bitmap result = madeTileable(picture, c.band, c.patch, 3);
        ASSERT_EQ(result.width(), c.width);
        ASSERT_EQ(result.height(), c.height);
        EXPECT_EQ(result == picture, !c.changes);
        const int used = std::min({std::clamp(c.band, effects::tileableBandMin, effects::tileableBandMax), c.width / 2, c.height / 2}) & ~1;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (torusDistance(x, c.width) > used / 2 && torusDistance(y, c.height) > used / 2) {
                    ASSERT_TRUE(result.pixel(x, y) == picture.pixel(x, y)) << x << ", " << y;
                }
    }
}

} // namespace
