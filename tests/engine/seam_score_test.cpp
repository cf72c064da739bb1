#include "effects/seamless.h"
#include "image/seam_score.h"
#include "parallel/parallel.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace cpx;

namespace {

Rgb gray(int value) { return makeRgb(value, value, value); }

// Channel values 4x from left to right, the same in every row.
Bitmap horizontalRamp(int width, int height)
{
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, gray(4 * x));
    return picture;
}

std::uint8_t clampByte(double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// Waves and grain over `period` pixels, cut to width x height: a tile that repeats without
// artefacts when the period is the picture's size, whose pixels' noise has no seam of its own.
Bitmap wavyTexture(int width, int height, double periodX, double periodY)
{
    constexpr double tau = 2 * std::numbers::pi;
    Bitmap picture(width, height);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < width; ++x) {
            const double u = x / periodX;
            const double v = y / periodY;
            const double waves = 40 * std::sin(tau * (3 * u + v) + 0.3) + 30 * std::cos(tau * (u - 5 * v) + 1.1) + 20 * std::sin(tau * (7 * u + 2 * v));
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1664525u + 1013904223u;
                const double grain = static_cast<double>(seed >> 24) / 255.0 * 24 - 12;
                p[3 * x + c] = clampByte(128 + waves * (1 - 0.2 * c) + grain);
            }
        }
    }
    return picture;
}

Bitmap cleanTile() { return wavyTexture(96, 80, 96, 80); }

// The last column and row repeat the first.
Bitmap duplicatedLines(Bitmap picture)
{
    const int w = picture.width();
    const int h = picture.height();
    for (int y = 0; y < h; ++y)
        picture.setPixel(w - 1, y, picture.pixel(0, y));
    for (int x = 0; x < w; ++x)
        picture.setPixel(x, h - 1, picture.pixel(x, 0));
    return picture;
}

// The pixels within `reach` of a seam take the mean of the 5 x 5 around them, wrapping.
Bitmap blurredAlongTheSeams(const Bitmap& picture, int reach)
{
    const int w = picture.width();
    const int h = picture.height();
    auto nearSeam = [reach](int i, int n) { return i < reach || i >= n - reach; };
    Bitmap blurred = picture;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!nearSeam(x, w) && !nearSeam(y, h))
                continue;
            int sum[3] = {};
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    const Rgb c = picture.pixel((x + dx + w) % w, (y + dy + h) % h);
                    sum[0] += redOf(c);
                    sum[1] += greenOf(c);
                    sum[2] += blueOf(c);
                }
            }
            blurred.setPixel(x, y, makeRgb((sum[0] + 12) / 25, (sum[1] + 12) / 25, (sum[2] + 12) / 25));
        }
    }
    return blurred;
}

Bitmap fourWayFlipped(Bitmap picture)
{
    Bitmap scratch;
    effects::fourWayFlip(picture, scratch);
    return picture;
}

Bitmap edgeMerged(Bitmap picture, int fraction)
{
    Bitmap scratch;
    effects::edgeMerge(picture, scratch, fraction);
    return picture;
}

} // namespace

TEST(SeamScore, EveryArtefactAtTheSeamsScoresWorseThanATileThatRepeats)
{
    const Bitmap clean = cleanTile();
    // The same waves over a period the picture does not hold: their ends do not meet.
    const Bitmap cut = wavyTexture(96, 80, 131, 107);
    const double cleanScore = seamScore(clean);
    EXPECT_LT(cleanScore, 0.1);
    struct Case {
        std::string name;
        Bitmap picture;
    };
    const std::vector<Case> artefacts = {
        {"plain seam", cut},
        {"duplicated line", duplicatedLines(clean)},
        {"mirror fold of 4 Way Flip", fourWayFlipped(wavyTexture(48, 40, 131, 107))},
        {"mirror fold of Edge Merge 1/8", edgeMerged(cut, 8)},
        {"mirror fold of Edge Merge 1/4", edgeMerged(cut, 4)},
        {"blurred band", blurredAlongTheSeams(clean, 3)},
    };
    double plainScore = 0;
    for (const Case& c : artefacts) {
        const double score = seamScore(c.picture);
        EXPECT_GT(score, cleanScore + 0.3) << c.name;
        if (c.name == "plain seam")
            plainScore = score;
        else
            EXPECT_LT(score, plainScore) << c.name;
    }
}

TEST(SeamScore, FlatOrTinyPicturesAndRampsScoreAsTheirSeamsShow)
{
    struct Case {
        std::string name;
        Bitmap picture;
        double low;
        double high;
    };
    const std::vector<Case> cases = {
        {"flat", test::filled(40, 30, makeRgb(200, 10, 90)), 0, 0},
        {"empty", Bitmap(), 0, 0},
        {"one pixel", test::filled(1, 1, makeRgb(1, 2, 3)), 0, 0},
        // Independent pixels: nothing tells the seam from any other boundary.
        {"noise", test::noise(256, 256), 0, 0.1},
        // Steps of 4 inside, 252 across the column seam: (252 - 4) / 4; nothing down.
        {"horizontal ramp", horizontalRamp(64, 64), 62, 62},
        {"2 x 1", test::noise(2, 1), 0, 0},
    };
    for (const Case& c : cases) {
        const double score = seamScore(c.picture);
        EXPECT_GE(score, c.low) << c.name;
        EXPECT_LE(score, c.high) << c.name;
    }
    // A ramp down instead of across scores the same.
    Bitmap down(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            down.setPixel(x, y, horizontalRamp(64, 64).pixel(y, x));
    EXPECT_DOUBLE_EQ(seamScore(down), seamScore(horizontalRamp(64, 64)));
}

// Its fold still shows, and the steeper the V of a narrow strip the more.
TEST(SeamScore, EdgeMergeLowersTheScoreOfARampWithEveryStripButLeavesItsFold)
{
    const Bitmap ramp = horizontalRamp(50, 20);
    double narrower = seamScore(ramp);
    for (int fraction : {16, 8, 4}) {
        const double merged = seamScore(edgeMerged(ramp, fraction));
        EXPECT_LT(merged, seamScore(ramp) / 5) << fraction;
        EXPECT_LT(merged, narrower) << fraction;
        EXPECT_GT(merged, 0.3) << fraction;
        narrower = merged;
    }
}

TEST(SeamScore, SameWhateverTheThreadsAndAbandonedWhenAsked)
{
    // Enough rows for several bands on the threads.
    const Bitmap tall = wavyTexture(300, 700, 131, 107);
    parallel::setThreadCount(1);
    const double alone = seamScore(tall);
    parallel::setThreadCount(5);
    const double shared = seamScore(tall);
    parallel::setThreadCount(0);
    EXPECT_EQ(alone, shared);
    EXPECT_GT(alone, 1);
    const std::atomic<bool> abandoned{true};
    EXPECT_EQ(seamScore(tall, abandoned), std::nullopt);
    const std::atomic<bool> going{false};
    EXPECT_EQ(seamScore(tall, going), alone);
}
