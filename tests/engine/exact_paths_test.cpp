// The fast paths of the warps held to the rules written out in extended precision, pixel by
// pixel: exact double roots, blends summed without the rounding test, FishEye's R0 found per
// row, and the rounding of extended values.

#include "test_pictures.h"

#include "effects/polar.h"
#include "image/wrapped_sampler.h"
#include "numeric/cpu_features.h"
#include "numeric/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace cpx;
using cpx::test::noise;

namespace {

constexpr long double pi = 3.14159265358979323846264338327950288L;

float single(long double value) { return static_cast<float>(value); }

// The wrapped bilinear sample, from what the rule amounts to rather than its steps: the picture
// repeats with period n, except that positions strictly between -1 and 0 read the first two
// columns (rows), the first with weight -s and the second with 1 + s. Positions, weights and
// sums are held in singles.
struct Axis {
    int first;
    int second;
    float w0;
    float w1;
};

Axis axisOf(float position, int n)
{
    const long double s = position;
    Axis axis{};
    if (s > -1 && s < 0) {
        axis.first = 0;
        axis.second = n == 1 ? 0 : 1;
        axis.w0 = single(-s);
        axis.w1 = single(1 + s);
        return axis;
    }
    const long double down = std::floor(s);
    const float fraction = single(s - down);
    long double column = std::fmod(down, static_cast<long double>(n));
    if (column < 0)
        column += n;
    axis.first = static_cast<int>(column);
    axis.second = (axis.first + 1) % n;
    axis.w0 = single(1 - static_cast<long double>(fraction));
    axis.w1 = fraction;
    return axis;
}

Rgb sampleReference(const Bitmap& source, float sx, float sy)
{
    const Axis ax = axisOf(sx, source.width());
    const Axis ay = axisOf(sy, source.height());
    const int columns[2] = {ax.first, ax.second};
    const float wx[2] = {ax.w0, ax.w1};
    const int rows[2] = {ay.first, ay.second};
    const float wy[2] = {ay.w0, ay.w1};
    float sums[3] = {0, 0, 0};
    for (int k = 0; k < 2; ++k)
        for (int l = 0; l < 2; ++l) {
            const float w = single(static_cast<long double>(wx[k]) * wy[l]);
            const std::uint8_t* p = source.row(rows[l]) + 3 * columns[k];
            for (int c = 0; c < 3; ++c)
                sums[c] = single(sums[c] + p[c] * static_cast<long double>(w));
        }
    auto channel = [&](int c) { return clampByte(static_cast<int>(roundHalfEven(sums[c]))); };
    return makeRgb(channel(2), channel(1), channel(0));
}

Bitmap twistReference(const Bitmap& source, int looseness)
{
    const int width = source.width();
    const int height = source.height();
    const float cx = single((width - 1) * 0.5L);
    const float cy = single((height - 1) * 0.5L);
    const float halfPi = single(pi / 2);
    Bitmap result(width, height);
    for (int y = 0; y < height; ++y) {
        const float dy = single(y - static_cast<long double>(cy));
        for (int x = 0; x < width; ++x) {
            const float dx = single(x - static_cast<long double>(cx));
            const float r = single(std::sqrt(static_cast<long double>(dx) * dx + static_cast<long double>(dy) * dy));
            float sx = cx, sy = cy;
            if (r != 0) {
                const float theta = dx == 0 ? (dy > 0 ? halfPi : -halfPi)
                                            : single(std::atan(static_cast<long double>(dy) / dx) + (dx < 0 ? pi : 0.0L));
                const float phi = single(theta - static_cast<long double>(r) / looseness + pi / 2);
                sx = single(r * std::cos(static_cast<long double>(phi)) + cx);
                sy = single(r * std::sin(static_cast<long double>(phi)) + cy);
            }
            result.setPixel(x, y, sampleReference(source, sx, sy));
        }
    }
    return result;
}

Bitmap fishEyeReference(const Bitmap& source, float magnification)
{
    const int width = source.width();
    const int height = source.height();
    const float cx = single(width * 0.5L);
    const float cy = single(height * 0.5L);
    float r0 = single(width * static_cast<long double>(magnification));
    Bitmap result(width, height);
    for (int y = 0; y < height; ++y) {
        const float dy = single(y - static_cast<long double>(cy));
        for (int x = 0; x < width; ++x) {
            const float dx = single(x - static_cast<long double>(cx));
            const float r = single(std::sqrt(static_cast<long double>(dx) * dx + static_cast<long double>(dy) * dy));
            float sx = cx, sy = cy;
            if (r != 0) {
                if (r == r0) {
                    const float nudged = single(r0 + 0.01L);
                    r0 = nudged != r0 ? nudged : std::nextafter(r0, std::numeric_limits<float>::infinity());
                }
                const float e = single((1 / (1 - static_cast<long double>(r) / r0) - 1) * (static_cast<long double>(r0) * 0.5L));
                sx = single(static_cast<long double>(dx) * e / r + cx);
                sy = single(static_cast<long double>(dy) * e / r + cy);
            }
            result.setPixel(x, y, sampleReference(source, sx, sy));
        }
    }
    return result;
}

void expectSamePixels(const Bitmap& actual, const Bitmap& expected)
{
    ASSERT_EQ(actual.width(), expected.width());
    ASSERT_EQ(actual.height(), expected.height());
    int differences = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y) && ++differences <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << actual.pixel(x, y) << " instead of " << expected.pixel(x, y);
    EXPECT_EQ(differences, 0);
}

// Runs the check with the AVX2 paths where the processor has them, and without.
template <typename Check>
void withAndWithoutWideVectors(Check check)
{
    for (cpu::WideVectors use : {cpu::WideVectors::Auto, cpu::WideVectors::Off}) {
        SCOPED_TRACE(use == cpu::WideVectors::Auto ? "wide vectors where the processor has them" : "plain");
        cpu::setWideVectors(use);
        check();
    }
    cpu::setWideVectors(cpu::WideVectors::Auto);
}

} // namespace

TEST(ExactPaths, SamplesWithTinyAndOrdinaryWeightsFollowTheExtendedRule)
{
    const Bitmap source = noise(11, 7, 3);
    // Fractions below, at and above 2^-21, where the sums stop being exact in double, and
    // fractions a step away from 0 and 1.
    const std::vector<float> bases = {0.0f, 1.0f, 3.0f, 6.0f, 10.0f, -1.0f, -5.0f, 17.0f};
    const std::vector<float> fractions = {0.0f,      0x1p-24f, 0x1p-23f, 0x1p-22f, 0x1p-21f, 0x1.000002p-21f, 0x1p-20f, 0.25f,
                                          0.5f,      0.75f,    0x1.fffffep-1f, 0.999f,  0.1f,     0x1p-10f};
    std::vector<float> positions;
    for (float bx : bases)
        for (float fx : fractions)
            for (float by : {0.0f, 2.0f, -1.0f, 8.0f})
                for (float fy : fractions) {
                    positions.push_back(bx + (bx < 0 ? -fx : fx));
                    positions.push_back(by + (by < 0 ? -fy : fy));
                }
    const int count = static_cast<int>(positions.size() / 2);
    for (int i = 0; i < count; ++i) {
        const float sx = positions[2 * i], sy = positions[2 * i + 1];
        ASSERT_EQ(sampleWrappedBilinear(source, sx, sy), sampleReference(source, sx, sy)) << sx << "," << sy;
    }
    // A row takes groups of positions at once where their weights allow it.
    withAndWithoutWideVectors([&] {
        std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(count));
        sampleWrappedBilinearRow(source, positions.data(), count, row.data());
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* p = &row[3 * static_cast<std::size_t>(i)];
            ASSERT_EQ(makeRgb(p[2], p[1], p[0]), sampleReference(source, positions[2 * i], positions[2 * i + 1]))
                << positions[2 * i] << "," << positions[2 * i + 1];
        }
    });
    EXPECT_GT(count, 3000);
}

TEST(ExactPaths, ASampleWhoseDoubleSumWouldRoundTheOtherWay)
{
    // At x = 14221746 * 2^-47 the x weights are 1 - 2^-23 and that fraction; at y = 0.5 each
    // y weight is a half. Taps 255 and 4 sum to 129.5 - 2^-16; the third tap adds 151 times
    // 14221746 * 2^-48, which is 2^-17 - 2^-47: just below the half-way point to 129.5. Extended
    // precision keeps it below and stores 129.5 - 2^-16, which rounds to 129; a double sum
    // would round onto the half-way point, then to 129.5 and Round would give 130.
    const float x = 14221746.0f * 0x1p-47f;
    Bitmap source(2, 2);
    source.setPixel(0, 0, makeRgb(0, 0, 255));
    source.setPixel(0, 1, makeRgb(0, 0, 4));
    source.setPixel(1, 0, makeRgb(0, 0, 151));
    source.setPixel(1, 1, makeRgb(0, 0, 0));
    EXPECT_EQ(sampleReference(source, x, 0.5f), makeRgb(0, 0, 129));
    EXPECT_EQ(sampleWrappedBilinear(source, x, 0.5f), makeRgb(0, 0, 129));
}

TEST(ExactPaths, TwistFollowsTheExtendedRule)
{
    withAndWithoutWideVectors([] {
        for (const Bitmap& source : {noise(97, 83, 1), noise(160, 120, 2), noise(1, 9, 3), noise(2, 2, 4)}) {
            for (int looseness : {100, 7, -33, 1, 5000}) {
                SCOPED_TRACE(looseness);
                Bitmap picture = source, scratch;
                effects::twist(picture, scratch, looseness);
                expectSamePixels(picture, twistReference(source, looseness));
            }
        }
    });
}

TEST(ExactPaths, TwistOfALargerPictureFollowsTheExtendedRule)
{
    // Far from the centre the source positions leave the picture on every side and the turns
    // run to hundreds of radians, where the angles need all their reductions.
    const Bitmap source = noise(701, 433, 6);
    withAndWithoutWideVectors([&] {
        for (int looseness : {1, -3, 250}) {
            SCOPED_TRACE(looseness);
            Bitmap picture = source, scratch;
            effects::twist(picture, scratch, looseness);
            expectSamePixels(picture, twistReference(source, looseness));
        }
    });
}

TEST(ExactPaths, FishEyeFollowsTheExtendedRuleWhereverR0MovesOn)
{
    // On a 400 x 200 picture magnification 0.25 puts R0 at exactly 100, a distance that whole
    // and half pixel offsets reach at many places (100,0), (60,80), (96,28) ... in every
    // quarter, so R0 moves on at several rows and more than once in some.
    const Bitmap wide = noise(400, 200, 4);
    // Odd sizes: the centre falls between pixels.
    const Bitmap odd = noise(101, 77, 5);
    withAndWithoutWideVectors([&] {
        for (float magnification : {0.25f, 0.75f, 0.125f, 2.5f, -0.4f, 0.01f, 1e-6f, 3e4f}) {
            SCOPED_TRACE(magnification);
            Bitmap picture = wide, scratch;
            effects::fishEye(picture, scratch, magnification);
            expectSamePixels(picture, fishEyeReference(wide, magnification));
        }
        for (float magnification : {0.5f, 0.3f}) {
            Bitmap picture = odd, scratch;
            effects::fishEye(picture, scratch, magnification);
            expectSamePixels(picture, fishEyeReference(odd, magnification));
        }
    });
}

TEST(ExactPaths, RoundingAgreesWithTheExplicitRuleAtEveryScale)
{
    auto explicitRule = [](long double value) {
        const long double floorValue = std::floor(value);
        const long double diff = value - floorValue;
        auto result = static_cast<std::int64_t>(floorValue);
        if (diff > 0.5L || (diff == 0.5L && (result & 1) != 0))
            ++result;
        return result;
    };
    for (int exponent = -3; exponent <= 63; ++exponent) {
        const long double scale = std::ldexp(1.0L, exponent);
        for (long double value : {scale, scale + 0.5L, scale - 0.5L, scale + 1.5L, std::nextafter(scale + 0.5L, 0.0L),
                                  std::nextafter(scale + 0.5L, scale * 4), scale * 0.75L}) {
            for (long double signedValue : {value, -value}) {
                // From 2^63 - 0.5 on the nearest integer no longer fits in 64 bits.
                if (std::fabs(signedValue) >= 0x1p63L - 0.5L)
                    continue;
                ASSERT_EQ(roundHalfEven(signedValue), explicitRule(signedValue)) << static_cast<double>(signedValue);
            }
        }
    }
}
