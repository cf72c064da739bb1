/*
 * Checks the fast arctangent-of-a-quotient and sine-cosine routines against long double references
 * over large generated input sets. The worst absolute error must stay under a quarter of each
 * routine's bound. Each test then feeds the same inputs four at a time through the Double4
 * overloads and requires every lane to equal the scalar result exactly, with inFours walking the
 * inputs in whole groups of four.
 */
#include "numeric/fast_trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace cpx;

namespace {

// y and x are kept apart rather than as one ratio, so the routine sees both signs, as in -0.0 over
// -3.0.
struct Quotient {
    double y;
    double x;
};

// Quotients spread over every range the reductions choose between, and their edges, with every
// combination of signs; x and y as the warps give them (half pixels) and far beyond.
std::vector<Quotient> quotients()
{
    // The hand-picked cases include quotients one ulp either side of 1, a tiny 2^-30, -0.0 over a
    // negative x, and 7.5 over -7.5.
    std::vector<Quotient> values = {{0.0, 1.0}, {1.0, 1.0}, {-1.0, 1.0}, {0x1p-30, 1.0}, {0.13165, 1.0}, {0.41421356, 1.0},
                                    {0.76732698, 1.0}, {2.41421356, 1.0}, {1e6, 1.0}, {32768.0, 0.5}, {-0.5, 16383.5},
                                    {1.0 + 0x1p-52, 1.0}, {1.0 - 0x1p-53, 1.0}, {7.5, -7.5}, {-0.0, -3.0}};
    // Each pass adds four quotients: unit over 1, -1 over unit (magnitudes up to 200000), unit
    // scaled by 2^-30 to 2^30 with x alternating in sign, and a grid with y from -2999.5 to 2999.5
    // and x from -58.5 to 53.5 in steps of 7, so x is a half integer and never zero.
    for (int i = 0; i < 100000; ++i) {
        const double unit = (i + 0.5) / 100000;
        values.push_back({unit, 1.0});
        values.push_back({-1.0, unit});
        values.push_back({std::ldexp(unit, (i % 61) - 30), i % 2 ? -1.0 : 1.0});
        values.push_back({(i % 6000) - 2999.5, (i / 6000) * 7 - 58.5});
    }
    return values;
}

std::vector<double> sinCosArguments()
{
    std::vector<double> values = {0.0, -0.0, 0x1p-40, 0.785398163397448, 1.5707963267948966, 3.141592653589793, -4.71238898038469,
                                  11585.0, -11585.0, 0x1p20 - 1};
    for (int i = 0; i < 200000; ++i) {
        const double unit = (i + 0.5) / 200000;
        // The three sweeps cover (-4, 4), (-12500, 12500) and (-2^20, 2^20).
        values.push_back(8 * unit - 4);
        values.push_back((unit - 0.5) * 25000);
        values.push_back((unit - 0.5) * 0x1p21);
    }
    return values;
}

template <typename Value, typename Function>
void inFours(const std::vector<Value>& values, Function function)
{
    // Writing i + 4 <= size skips a trailing partial group and avoids unsigned wrap when there are
    // fewer than four values; the 400015 quotients leave 3 unchecked and the 600010 arguments
    // leave 2.
    for (std::size_t i = 0; i + 4 <= values.size(); i += 4)
        function(i);
}

} // namespace

TEST(FastTrig, AtanOfAQuotientStaysWithinItsBoundOneAtATimeAndInFours)
{
    const std::vector<Quotient> values = quotients();
    long double worst = 0;
    for (const Quotient& v : values) {
        const long double exact = std::atan(static_cast<long double>(v.y) / v.x);
        worst = std::max(worst, std::fabs(fasttrig::atanOfQuotient(v.y, v.x) - exact));
    }
    EXPECT_LT(worst, fasttrig::atanError / 4);
    inFours(values, [&](std::size_t i) {
        const fasttrig::Double4 y = {values[i].y, values[i + 1].y, values[i + 2].y, values[i + 3].y};
        const fasttrig::Double4 x = {values[i].x, values[i + 1].x, values[i + 2].x, values[i + 3].x};
        const fasttrig::Double4 result = fasttrig::atanOfQuotient(y, x);
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(result[k], fasttrig::atanOfQuotient(y[k], x[k])) << y[k] << " / " << x[k];
    });
}

TEST(FastTrig, SineAndCosineStayWithinTheirBoundOneAtATimeAndInFours)
{
    const std::vector<double> values = sinCosArguments();
    long double worst = 0;
    for (double x : values) {
        double s, c;
        fasttrig::sinCos(x, s, c);
        worst = std::max({worst, std::fabs(s - std::sin(static_cast<long double>(x))), std::fabs(c - std::cos(static_cast<long double>(x)))});
    }
    EXPECT_LT(worst, fasttrig::sinCosError / 4);
    inFours(values, [&](std::size_t i) {
        const fasttrig::Double4 v = {values[i], values[i + 1], values[i + 2], values[i + 3]};
        fasttrig::Double4 s, c;
        fasttrig::sinCos(v, s, c);
        for (int k = 0; k < 4; ++k) {
            double sk, ck;
            fasttrig::sinCos(values[i + k], sk, ck);
            ASSERT_EQ(s[k], sk) << values[i + k];
            ASSERT_EQ(c[k], ck) << values[i + k];
        }
    });
}
