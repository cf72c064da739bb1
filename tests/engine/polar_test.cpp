#include "distortion_fixtures.h"
#include "test_host.h"

#include "editor/editor.h"
#include "effects/polar.h"
#include "image/wrapped_sampler.h"
#include "error.h"
#include "image/canvas.h"
#include "numeric/numeric.h"

#include "test_pictures.h"

#include "run_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace cpx;
using cpx::test::runEffect;
using namespace cpx::effects;
using cpx::test::loadPicture;
using cpx::test::numberedPicture;
using cpx::test::failureOf;
using cpx::test::ScriptedHost;
using cpx::test::sourceX;
using cpx::test::sourceY;

namespace {

// Four pixels in a line whose red and green channels make the weights visible.
Bitmap line(bool vertical)
{
    Bitmap picture(vertical ? 1 : 4, vertical ? 4 : 1);
    const int reds[4] = {0, 40, 80, 120};
    for (int i = 0; i < 4; ++i)
        picture.setPixel(vertical ? 0 : i, vertical ? i : 0, makeRgb(reds[i], i + 1, 0));
    return picture;
}

} // namespace

TEST(WrappedBilinearSample, WeightsAndWrapAlongEachAxis)
{
    struct Case {
        float position;
        int red;
        int green;
    };
    const std::vector<Case> cases = {
        {0.0f, 0, 1},
        {1.25f, 50, 2},   // 0.75 * 40 + 0.25 * 80; green 2.25
        {0.5f, 20, 2},    // green 1.5 rounds to even 2
        {3.5f, 60, 2},    // between the last and the first pixel; green 2.5 rounds to even 2
        {5.5f, 60, 2},    // periodic beyond the right edge
        {-1.25f, 110, 4}, // the same as 2.75
        {-4.0f, 0, 1},    // a whole period to the left
        // Strictly between -1 and 0 the first two pixels are read with the fraction's weights.
        {-0.25f, 30, 2},  // 0.25 * pixel 0 + 0.75 * pixel 1
        {-0.75f, 10, 1},  // 0.75 * pixel 0 + 0.25 * pixel 1, not 3.25's 90
    };
    const Bitmap across = line(false);
    const Bitmap down = line(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        Rgb horizontal = sampleWrappedBilinear(across, c.position, 0.0f);
        EXPECT_EQ(redOf(horizontal), c.red);
        EXPECT_EQ(greenOf(horizontal), c.green);
        Rgb vertical = sampleWrappedBilinear(down, 0.0f, c.position);
        EXPECT_EQ(redOf(vertical), c.red);
        EXPECT_EQ(greenOf(vertical), c.green);
        // A single row or column wraps onto itself.
        EXPECT_EQ(sampleWrappedBilinear(across, c.position, 7.5f), horizontal);
    }
}

TEST(WrappedBilinearSample, MixesFourPixels)
{
    Bitmap picture(2, 2);
    picture.setPixel(0, 0, makeRgb(0, 0, 0));
    picture.setPixel(1, 0, makeRgb(100, 0, 0));
    picture.setPixel(0, 1, makeRgb(0, 200, 0));
    picture.setPixel(1, 1, makeRgb(100, 200, 60));
    EXPECT_EQ(sampleWrappedBilinear(picture, 0.5f, 0.5f), makeRgb(50, 100, 15));
    EXPECT_EQ(sampleWrappedBilinear(picture, 0.25f, 0.75f), makeRgb(25, 150, 11)); // blue 60 * 3/16 = 11.25
    EXPECT_EQ(sampleWrappedBilinear(picture, 1.0f, 1.0f), makeRgb(100, 200, 60));
}

TEST(Twist, SinglePixelStaysWhateverTheLooseness)
{
    for (int looseness : {0, 1, -7, 100}) {
        Bitmap picture(1, 1), scratch;
        picture.setPixel(0, 0, makeRgb(9, 8, 7));
        twist(picture, scratch, looseness);
        EXPECT_EQ(picture.pixel(0, 0), makeRgb(9, 8, 7));
    }
}

TEST(Twist, LargeLoosenessTurnsTheMiddleByAQuarter)
{
    const Bitmap source = numberedPicture(5, 5);
    Bitmap picture = source, scratch;
    twist(picture, scratch, 500);
    // Destination (x, y) reads near (cx - dy, cy + dx) = (4 - y, x): what was below the centre
    // is now to its right, a counter-clockwise quarter turn on the screen. The small remaining
    // turn puts some sources just below 0 instead of on it, and a position between -1 and 0
    // reads mostly pixel 1: those are the 1s where the quarter turn alone would give 0.
    const int expected[5][5][2] = {
        {{4, 1}, {4, 1}, {4, 2}, {4, 3}, {4, 4}},
        {{3, 1}, {3, 1}, {3, 2}, {3, 3}, {3, 4}},
        {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}},
        {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}},
        {{1, 0}, {1, 1}, {0, 2}, {0, 3}, {0, 4}},
    };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(sourceX(picture.pixel(x, y)), expected[y][x][0]) << x << "," << y;
            EXPECT_EQ(sourceY(picture.pixel(x, y)), expected[y][x][1]) << x << "," << y;
        }
    EXPECT_EQ(picture.pixel(2, 2), source.pixel(2, 2));
}

TEST(Twist, TurnFadesWithDistance)
{
    // With looseness 2 the turn is zero at distance pi: the pixel 3 to the right of the centre
    // of a 7 x 7 picture is turned by only pi / 2 - 3 / 2 = 0.07 radians.
    const Bitmap source = numberedPicture(7, 7);
    Bitmap picture = source, scratch;
    twist(picture, scratch, 2);
    EXPECT_EQ(sourceX(picture.pixel(6, 3)), 6);
    EXPECT_EQ(sourceY(picture.pixel(6, 3)), 3);
    EXPECT_EQ(picture.pixel(3, 3), source.pixel(3, 3));
}

TEST(Twist, ZeroLoosenessFailsBeforeAnyChange)
{
    const Bitmap source = numberedPicture(2, 2);
    Bitmap picture = source, scratch;
    EXPECT_EQ(failureOf([&] { twist(picture, scratch, 0); }), messages::divisionByZero);
    EXPECT_EQ(picture, source);
}

TEST(FishEye, MagnifiesTheMiddleAndKeepsDistanceHalfR0)
{
    const Bitmap source = numberedPicture(256, 256);
    Bitmap picture = source, scratch;
    fishEye(picture, scratch, 0.75f); // R0 = 192
    EXPECT_EQ(picture.pixel(128, 128), source.pixel(128, 128));
    for (auto [x, y] : {std::pair{224, 128}, {32, 128}, {128, 32}, {128, 224}})
        EXPECT_EQ(picture.pixel(x, y), source.pixel(x, y)) << x << "," << y;
    // Ten pixels right of the centre reads from 10 * 192 / (2 * 182) = 5.27 pixels right.
    EXPECT_EQ(sourceX(picture.pixel(138, 128)), 133);
    EXPECT_EQ(sourceY(picture.pixel(138, 128)), 128);
    EXPECT_EQ(sourceY(picture.pixel(128, 118)), 123);
}

TEST(FishEye, BeyondR0ReadsFromASmallMirroredDisc)
{
    const Bitmap source = numberedPicture(256, 256);
    Bitmap picture = source, scratch;
    fishEye(picture, scratch, 0.01f); // R0 = 2.56
    // (0, 128): e = (1 / (1 - 128 / 2.56) - 1) * 1.28 = -1.306, so the source is 1.3 pixels
    // to the right of the centre.
    EXPECT_EQ(sourceX(picture.pixel(0, 128)), 129);
    EXPECT_EQ(sourceY(picture.pixel(0, 128)), 128);
    EXPECT_EQ(sourceX(picture.pixel(228, 128)), 127); // 128 - 1.314
    for (int y = 0; y < 256; y += 15)
        for (int x = 0; x < 256; x += 15) {
            EXPECT_NEAR(sourceX(picture.pixel(x, y)), 128, 2) << x << "," << y;
            EXPECT_NEAR(sourceY(picture.pixel(x, y)), 128, 2) << x << "," << y;
        }
}

TEST(FishEye, RadiusEqualToR0NudgesR0ForTheRest)
{
    // 4 x 4 with magnification 0.5: R0 = 2, met first by pixel (2, 0) (dx 0, dy -2). From there
    // on R0 is 2.01, as if the magnification had been 2.01 / 4 from the start.
    const Bitmap source = numberedPicture(4, 4);
    Bitmap nudged = source, scratch;
    EXPECT_NO_THROW(fishEye(nudged, scratch, 0.5f));
    Bitmap later = source;
    fishEye(later, scratch, static_cast<float>(2.0L + 0.01L) / 4);
    for (int y = 0; y < 4; ++y)
        for (int x = (y == 0 ? 2 : 0); x < 4; ++x)
            EXPECT_EQ(nudged.pixel(x, y), later.pixel(x, y)) << x << "," << y;
}

TEST(FishEye, FaultsStopBeforeAnyChange)
{
    const Bitmap source = numberedPicture(16, 9);
    Bitmap picture = source, scratch;
    EXPECT_EQ(failureOf([&] { fishEye(picture, scratch, 0.0f); }), messages::divisionByZero);
    EXPECT_EQ(picture, source);
    EXPECT_EQ(failureOf([&] { fishEye(picture, scratch, 3.0e38f); }), "Floating point overflow");
    EXPECT_EQ(picture, source);
    EXPECT_EQ(failureOf([&] { fishEye(picture, scratch, -0.5f); }), "");
}

namespace {

// The warps written out directly from their rules, every value computed in extended precision
// and stored through a single, with no shortcuts: the effects must match them pixel for pixel.
namespace reference {

constexpr long double pi = 3.14159265358979323846264338327950288L;

float single(long double value) { return static_cast<float>(value); }

Rgb sample(const Bitmap& source, float sx, float sy)
{
    const int w = source.width(), h = source.height();
    auto axis = [](float s, int n, int& base, float& w0, float& w1) {
        long long t = static_cast<long long>(s);
        if (s >= 0) {
            float f = single(s - static_cast<long double>(t));
            w0 = single(1 - static_cast<long double>(f));
            w1 = f;
        } else {
            float g = single(static_cast<long double>(t) - s);
            w0 = g;
            w1 = single(1 - static_cast<long double>(g));
        }
        if (t < 0)
            t = (n - 1) - ((-t) % n);
        else if (t > n - 1)
            t = t % n;
        base = static_cast<int>(t);
    };
    int tx, ty;
    float wx[2], wy[2];
    axis(sx, w, tx, wx[0], wx[1]);
    axis(sy, h, ty, wy[0], wy[1]);
    float sums[3] = {0, 0, 0};
    for (int k = 0; k < 2; ++k)
        for (int l = 0; l < 2; ++l) {
            int column = tx + k == w ? 0 : tx + k;
            int row = ty + l == h ? 0 : ty + l;
            float weight = single(static_cast<long double>(wx[k]) * wy[l]);
            Rgb c = source.pixel(column, row);
            sums[0] = single(sums[0] + redOf(c) * static_cast<long double>(weight));
            sums[1] = single(sums[1] + greenOf(c) * static_cast<long double>(weight));
            sums[2] = single(sums[2] + blueOf(c) * static_cast<long double>(weight));
        }
    return makeRgb(static_cast<int>(roundHalfEven(sums[0])), static_cast<int>(roundHalfEven(sums[1])),
                   static_cast<int>(roundHalfEven(sums[2])));
}

Bitmap twist(const Bitmap& source, int looseness)
{
    Bitmap result = source;
    const int w = source.width(), h = source.height();
    float cx = single((w - 1) * 0.5L), cy = single((h - 1) * 0.5L);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float dx = single(x - static_cast<long double>(cx)), dy = single(y - static_cast<long double>(cy));
            float r = single(std::sqrt(static_cast<long double>(dx) * dx + static_cast<long double>(dy) * dy));
            float sx = cx, sy = cy;
            if (r != 0) {
                float theta;
                if (dx == 0)
                    theta = dy > 0 ? single(pi / 2) : single(-pi / 2);
                else if (dx > 0)
                    theta = single(std::atan(static_cast<long double>(dy) / dx));
                else
                    theta = single(std::atan(static_cast<long double>(dy) / dx) + pi);
                float phi = single(theta - static_cast<long double>(r) / looseness + pi / 2);
                sx = single(r * std::cos(static_cast<long double>(phi)) + cx);
                sy = single(r * std::sin(static_cast<long double>(phi)) + cy);
            }
            result.setPixel(x, y, sample(source, sx, sy));
        }
    return result;
}

Bitmap fishEye(const Bitmap& source, float magnification)
{
    Bitmap result = source;
    const int w = source.width(), h = source.height();
    float cx = single(w * 0.5L), cy = single(h * 0.5L), r0 = single(w * static_cast<long double>(magnification));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float dx = single(x - static_cast<long double>(cx)), dy = single(y - static_cast<long double>(cy));
            float r = single(std::sqrt(static_cast<long double>(dx) * dx + static_cast<long double>(dy) * dy));
            float sx = cx, sy = cy;
            if (r != 0) {
                if (r == r0)
                    r0 = single(r0 + 0.01L);
                float e = single((1 / (1 - static_cast<long double>(r) / r0) - 1) * (r0 * 0.5L));
                sx = single(static_cast<long double>(dx) * e / r + cx);
                sy = single(static_cast<long double>(dy) * e / r + cy);
            }
            result.setPixel(x, y, sample(source, sx, sy));
        }
    return result;
}

} // namespace reference

} // namespace

TEST(Twist, MatchesTheExtendedPrecisionRulePixelForPixel)
{
    for (auto [width, height] : {std::pair{64, 48}, {33, 33}, {7, 50}}) {
        const Bitmap source = cpx::test::numberedPicture(width, height);
        for (int looseness : {1, 3, 17, 100, 500, -40}) {
            Bitmap picture = source, scratch;
            twist(picture, scratch, looseness);
            EXPECT_EQ(picture, reference::twist(source, looseness)) << width << "x" << height << " looseness " << looseness;
        }
    }
}

TEST(FishEye, MatchesTheExtendedPrecisionRulePixelForPixel)
{
    for (auto [width, height] : {std::pair{64, 48}, {33, 33}, {4, 4}, {7, 50}}) {
        const Bitmap source = cpx::test::numberedPicture(width, height);
        for (float magnification : {0.75f, 0.01f, 0.5f, 2.0f, 5.0f, -0.3f, 0.3f}) {
            Bitmap picture = source, scratch;
            fishEye(picture, scratch, magnification);
            EXPECT_EQ(picture, reference::fishEye(source, magnification)) << width << "x" << height << " magnification " << magnification;
        }
    }
}

namespace {

// The Circular radius after each step, computed on its own in double precision.
std::vector<double> armRadii()
{
    std::vector<double> radii;
    double radius = 0;
    for (int i = 0; i < 901; ++i) {
        radii.push_back(radius);
        radius = radius + 0.052 + radius / (i + 20);
    }
    return radii;
}

} // namespace

TEST(Circular, RadiusGrowsToReachTheCorners)
{
    const std::vector<double> radii = armRadii();
    EXPECT_NEAR(radii.back(), 182.0, 0.5);
}

TEST(Circular, ColumnsRunOutwardAndRowsGoRoundTheArms)
{
    const Bitmap source = numberedPicture(256, 256);
    Bitmap picture = source, scratch;
    circular(picture, scratch);
    // Every arm starts at the centre with its row's first pixel, and the last arm (720) uses
    // row 720 - 2 * 256 = 208; the next steps stay on the centre while the radius is small.
    EXPECT_EQ(sourceY(picture.pixel(128, 128)), 208);
    // The source column is the step number (mod 256), and step i lies at radius R(i).
    const std::vector<double> radii = armRadii();
    for (int distance : {10, 50, 100, 127}) {
        std::set<int> columns;
        for (std::size_t i = 0; i < radii.size(); ++i)
            if (std::fabs(radii[i] - distance) < 0.6)
                columns.insert(static_cast<int>(i % 256));
        for (auto [x, y] : {std::pair{128 + distance, 128}, {128 - distance, 128}, {128, 128 + distance}, {128, 128 - distance}}) {
            if (x > 255 || y > 255)
                continue;
            EXPECT_TRUE(columns.count(sourceX(picture.pixel(x, y)))) << distance << " at " << x << "," << y;
        }
    }
}

TEST(Circular, SmallPicturesWrapAndLargeOnesKeepTheirOutside)
{
    Bitmap small = numberedPicture(100, 100), scratch;
    circular(small, scratch);
    EXPECT_EQ(sourceY(small.pixel(50, 50)), 720 % 100);

    const Bitmap largeSource = numberedPicture(400, 300);
    Bitmap large = largeSource;
    circular(large, scratch);
    for (auto [x, y] : {std::pair{0, 0}, {399, 0}, {0, 299}, {399, 299}, {10, 150}})
        EXPECT_EQ(large.pixel(x, y), largeSource.pixel(x, y)) << x << "," << y;
    EXPECT_NE(large.pixel(250, 150), largeSource.pixel(250, 150));
}

TEST(AstroidPower, OddPowersKeepTheSign)
{
    EXPECT_EQ(astroidPower(-0.5L, 3), -0.125L);
    EXPECT_EQ(astroidPower(-0.5L, 2), 0.25L);
    EXPECT_EQ(astroidPower(0.5L, 1), 0.5L);
    EXPECT_EQ(astroidPower(0.0L, 5), 0.0L);
    EXPECT_EQ(astroidPower(1.0L, 7), 1.0L);
    EXPECT_EQ(astroidPower(-1.0L, 2147483647), -1.0L);
    EXPECT_EQ(astroidPower(0.3L, 0), 1.0L);
    // Repeated multiplication, each product rounded to extended precision.
    long double expected = 0.7L;
    for (int i = 1; i < 7; ++i)
        expected *= 0.7L;
    EXPECT_EQ(astroidPower(0.7L, 7), expected);
    // A huge exponent ends as a power too small to move any point.
    EXPECT_LT(std::fabs(astroidPower(-0.9998L, 2147483647)), 0x1p-64L);
}

TEST(AstroidPower, ZeroToANegativePowerDividesByZero)
{
    EXPECT_EQ(failureOf([] { astroidPower(0.0L, -1); }), messages::divisionByZero);
    EXPECT_EQ(failureOf([] { astroidPower(0.0L, -2147483647 - 1); }), messages::divisionByZero);
    EXPECT_EQ(astroidPower(0.5L, -2), 4.0L);
}

namespace {

// A picture whose left column holds a different colour in every row (the curves' colours)
// and whose other pixels are black.
Bitmap curveColours(int width, int height)
{
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        picture.setPixel(0, y, makeRgb(10 + y, 200, 100));
    return picture;
}

Rgb curveColour(int k, int height) { return makeRgb(10 + k % height, 200, 100); }

// Astroid drawn straight from its rule with the canvas, the powers multiplied out in full.
Bitmap referenceAstroid(const Bitmap& source, int exponent)
{
    Bitmap result = source;
    Canvas canvas(result);
    const int cx = source.width() / 2, cy = source.height() / 2;
    for (int k = 0; k <= 2 * source.height() - 2; ++k) {
        canvas.setPenColor(source.pixel(0, k % source.height()));
        for (int t = 0; t <= 360; ++t) {
            long double c = std::cos(t * reference::pi / 180), s = std::sin(t * reference::pi / 180);
            long double cp = c, sp = s;
            for (int i = 1; i < exponent; ++i) {
                cp *= c;
                sp *= s;
            }
            int x = cx + static_cast<int>(roundHalfEven(k * cp)), y = cy + static_cast<int>(roundHalfEven(k * sp));
            if (t == 0)
                canvas.moveTo(x, y);
            else
                canvas.lineTo(x, y);
        }
    }
    return result;
}

} // namespace

TEST(Astroid, ExponentOneDrawsCirclesInTheLeftColumnsColours)
{
    // Wider than twice the height, so that curves k and k + 8 both show: same colour.
    const Bitmap source = curveColours(64, 8);
    Bitmap picture = source, scratch;
    astroid(picture, scratch, 1);
    const int cx = 32, cy = 4;
    for (int k = 1; k <= 14; ++k) {
        EXPECT_EQ(picture.pixel(cx + k, cy), curveColour(k, 8)) << k;
        EXPECT_EQ(picture.pixel(cx - k, cy), curveColour(k, 8)) << k;
    }
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(picture.pixel(cx, cy + k), curveColour(k, 8)) << k;
        EXPECT_EQ(picture.pixel(cx, cy - k), curveColour(k, 8)) << k;
    }
    // Curve 0 is a single point and draws nothing.
    EXPECT_EQ(picture.pixel(cx, cy), colors::black);
}

TEST(Astroid, OddPowersReachEveryQuadrant)
{
    const Bitmap source = curveColours(21, 21);
    Bitmap picture = source, scratch;
    astroid(picture, scratch, 3);
    const int c = 10;
    for (auto [dx, dy] : {std::pair{-3, -3}, {3, -3}, {-3, 3}, {3, 3}, {-5, 0}, {5, 0}, {0, -5}, {0, 5}})
        EXPECT_NE(picture.pixel(c + dx, c + dy), colors::black) << dx << "," << dy;
}

TEST(Astroid, MatchesItsRuleDrawnWithTheCanvas)
{
    for (auto [width, height] : {std::pair{21, 17}, {40, 9}, {5, 30}}) {
        const Bitmap source = numberedPicture(width, height);
        for (int exponent : {1, 3, 5, 7, 2}) {
            Bitmap picture = source, scratch;
            astroid(picture, scratch, exponent);
            EXPECT_EQ(picture, referenceAstroid(source, exponent)) << width << "x" << height << " exponent " << exponent;
        }
    }
}

TEST(Astroid, NegativeExponentFailsBeforeDrawingAndZeroDrawsNothing)
{
    const Bitmap source = numberedPicture(16, 9);
    for (int exponent : {-1, -7, std::numeric_limits<int>::min()}) {
        Bitmap picture = source, scratch;
        EXPECT_EQ(failureOf([&] { astroid(picture, scratch, exponent); }), messages::divisionByZero);
        EXPECT_EQ(picture, source);
    }
    Bitmap picture = source, scratch;
    astroid(picture, scratch, 0); // every point of a curve is the same: nothing to draw
    EXPECT_EQ(picture, source);
}

// ---------------------------------------------------------------------------------------------
// The routines

class PolarRoutine : public ::testing::Test {
protected:
    ScriptedHost host;
    Editor editor{host};
};

TEST_F(PolarRoutine, TwistAndFishEyeFaultsLeavePictureAndSnapshotEqual)
{
    const Bitmap source = numberedPicture(16, 9);
    loadPicture(editor, source);
    EXPECT_EQ(failureOf([&] { runEffect(editor, "twist", {0}); }), messages::divisionByZero);
    EXPECT_EQ(editor.doc().work, source);
    EXPECT_EQ(editor.doc().undo, source);
    EXPECT_EQ(host.busyDepth, 0);

    loadPicture(editor, source);
    EXPECT_EQ(failureOf([&] { runEffect(editor, "fisheye", {0.0f}); }), messages::divisionByZero);
    EXPECT_EQ(editor.doc().work, source);
    EXPECT_EQ(editor.doc().undo, source);
}

TEST_F(PolarRoutine, MenuAndExecuteUseTheRememberedValues)
{
    const Bitmap source = numberedPicture(40, 30);
    loadPicture(editor, source);
    editor.selectFromTree(204, "Fisheye");
    editor.panel().amtMain.text = "0.3";
    editor.execute();
    EXPECT_EQ(editor.settings().fishMag, 0.3f);
    Bitmap expected = source, scratch;
    fishEye(expected, scratch, 0.3f);
    EXPECT_EQ(editor.doc().work, expected);
    EXPECT_EQ(editor.doc().shown, expected);
    EXPECT_EQ(editor.doc().undo, source);

    loadPicture(editor, source);
    editor.settings().val(203) = 37;
    editor.runFromMenu(203);
    expected = source;
    twist(expected, scratch, 37);
    EXPECT_EQ(editor.doc().work, expected);
    EXPECT_EQ(editor.curEffect(), 203);
}

TEST_F(PolarRoutine, CircularOnAnotherSizeAsksFirst)
{
    const Bitmap source = numberedPicture(100, 100);
    loadPicture(editor, source);
    const Bitmap sentinel = editor.doc().undo;
    host.confirmations.push_back(false);
    runEffect(editor, "circular");
    ASSERT_EQ(host.confirmTexts.size(), 1u);
    EXPECT_EQ(host.confirmTexts[0], "Circular only works correctly with a 256 x 256 image. OK?");
    EXPECT_EQ(editor.doc().work, source);
    EXPECT_EQ(editor.doc().undo, sentinel); // no snapshot
    EXPECT_EQ(host.busyCalls, 0);

    host.confirmations.push_back(true);
    runEffect(editor, "circular");
    Bitmap expected = source, scratch;
    circular(expected, scratch);
    EXPECT_EQ(editor.doc().work, expected);
    EXPECT_EQ(editor.doc().undo, source);
}

TEST_F(PolarRoutine, CircularOn256x256AsksNothing)
{
    loadPicture(editor, numberedPicture(256, 256));
    runEffect(editor, "circular"); // the scripted host fails on any question
    EXPECT_TRUE(host.confirmTexts.empty());
    EXPECT_NE(editor.doc().work, numberedPicture(256, 256));
}

TEST_F(PolarRoutine, AstroidFaultLeavesPictureAndSnapshotEqual)
{
    const Bitmap source = numberedPicture(16, 9);
    loadPicture(editor, source);
    editor.selectFromTree(206, "Astroid");
    editor.panel().amtMain.text = "-2"; // stored as -1
    EXPECT_EQ(failureOf([&] { editor.execute(); }), messages::divisionByZero);
    EXPECT_EQ(editor.settings().val(206), -1);
    EXPECT_EQ(editor.doc().work, source);
    EXPECT_EQ(editor.doc().undo, source);
    EXPECT_EQ(host.busyDepth, 0);

    editor.panel().amtMain.text = "4"; // runs with 5
    editor.execute();
    Bitmap expected = source, scratch;
    astroid(expected, scratch, 5);
    EXPECT_EQ(editor.doc().work, expected);
}
