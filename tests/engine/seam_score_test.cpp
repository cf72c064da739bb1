#include "effects/seamless.h"
#include "image/seam_score.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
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

Bitmap grayRow(const std::vector<int>& values)
{
    Bitmap picture(static_cast<int>(values.size()), 1);
    for (std::size_t x = 0; x < values.size(); ++x)
        picture.setPixel(static_cast<int>(x), 0, gray(values[x]));
    return picture;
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

// The definition pixel by pixel.
double seamScoreByPixels(const Bitmap& picture)
{
    const int w = picture.width();
    const int h = picture.height();
    auto difference = [&](int x0, int y0, int x1, int y1) {
        const Rgb a = picture.pixel(x0, y0);
        const Rgb b = picture.pixel(x1, y1);
        return std::abs(redOf(a) - redOf(b)) + std::abs(greenOf(a) - greenOf(b)) + std::abs(blueOf(a) - blueOf(b));
    };
    double seam = 0;
    double inside = 0;
    for (int y = 0; y < h; ++y) {
        seam += difference(w - 1, y, 0, y);
        for (int x = 0; x + 1 < w; ++x)
            inside += difference(x + 1, y, x, y);
    }
    for (int x = 0; x < w; ++x) {
        seam += difference(x, h - 1, x, 0);
        for (int y = 0; y + 1 < h; ++y)
            inside += difference(x, y + 1, x, y);
    }
    if (inside == 0)
        return 0;
    return (seam / (3.0 * (w + h))) / (inside / (3.0 * ((w - 1) * h + w * (h - 1))));
}

} // namespace

TEST(SeamScore, MeasuresHowTheWrapSeamsCompareWithTheInside)
{
    const Bitmap ramp = horizontalRamp(64, 64);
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
        {"4 Way Flip result", fourWayFlipped(test::noise(37, 23)), 0, 0},
        {"noise", test::noise(256, 256), 0.9, 1.1},
        // Inside: steps of 4 across, none down, 2 on average; seams: 252 across, none down.
        {"horizontal ramp", ramp, 63, 63},
        {"Edge Merge of the ramp", edgeMerged(ramp, 4), 0, 0},
        // Inside steps 10 and 30; the column seam is 40 and the row seam of a one-row picture
        // is the row against itself: (40 / 4) / (40 / 2).
        {"one row", grayRow({0, 10, 40}), 0.5, 0.5},
    };
    for (const Case& c : cases) {
        const double score = seamScore(c.picture);
        EXPECT_GE(score, c.low) << c.name;
        EXPECT_LE(score, c.high) << c.name;
    }
}

TEST(SeamScore, EdgeMergeLowersTheScoreOfARampWithEveryStrip)
{
    const Bitmap ramp = horizontalRamp(50, 20);
    for (int fraction : {16, 8, 4})
        EXPECT_LT(seamScore(edgeMerged(ramp, fraction)), seamScore(ramp) / 10) << fraction;
}

TEST(SeamScore, CountsEveryChannelOfEveryRowAndColumn)
{
    // Widths around the 16-byte steps and rows of every length, each channel apart.
    for (int width : {1, 2, 5, 6, 11, 16, 17, 33}) {
        for (int height : {1, 2, 3, 9}) {
            const Bitmap picture = test::noise(width, height, static_cast<std::uint32_t>(width * 31 + height));
            EXPECT_DOUBLE_EQ(seamScore(picture), seamScoreByPixels(picture)) << width << " x " << height;
        }
    }
    // Enough rows for several bands on the threads.
    const Bitmap tall = test::noise(300, 700);
    EXPECT_DOUBLE_EQ(seamScore(tall), seamScoreByPixels(tall));
    Bitmap redOnly(3, 2);
    redOnly.setPixel(2, 1, makeRgb(90, 0, 0));
    EXPECT_DOUBLE_EQ(seamScore(redOnly), seamScoreByPixels(redOnly));
    EXPECT_GT(seamScore(redOnly), 0);
}
