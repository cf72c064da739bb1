/*
 * Tests the engine's numeric helpers against hand-worked values: half-to-even rounding, truncation
 * toward zero, byte clamping, a rounding multiply-divide that reports failure as -1, a round trip
 * through a 40-bit significand, and a seeded linear congruential generator. The generator tests
 * read the seed after each draw to confirm it advances once per call, before the result is taken.
 */
#include "numeric/numeric.h"
#include "numeric/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace cpx;

TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbour)
{
    struct Case {
        long double value;
        std::int64_t expected;
    };
    // 2.4999 and 2.5001 show that only exact halves go to the even neighbour. 1e15 + 0.5 still
    // holds its half even in a double, because the spacing of doubles near 1e15 is 0.125.
    const Case cases[] = {
        {0.5L, 0},   {1.5L, 2},   {2.5L, 2},   {3.5L, 4},    {4.5L, 4},  {-0.5L, 0}, {-1.5L, -2},
        {-2.5L, -2}, {2.4999L, 2}, {2.5001L, 3}, {-2.6L, -3}, {76.5L, 76}, {0.0L, 0},  {1e15L + 0.5L, 1000000000000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundHalfEven(c.value), c.expected) << static_cast<double>(c.value);
}

TEST(Trunc, CutsTowardZero)
{
    EXPECT_EQ(truncToward0(2.9L), 2);
    EXPECT_EQ(truncToward0(-2.9L), -2);
    // This checks that integer division in C++ also cuts toward zero, so -7 / 2 gives -3 and not
    // -4, matching truncToward0.
    EXPECT_EQ(-7 / 2, -3); // div in this program is C++'s /
}

TEST(ClampByte, LimitsToAByte)
{
    const int inputs[] = {-1000, -1, 0, 1, 128, 254, 255, 256, 70000};
    // Each expected[i] belongs to inputs[i]. Anything below 0 becomes 0 and anything above 255
    // becomes 255.
    const int expected[] = {0, 0, 0, 1, 128, 254, 255, 255, 255};
    for (std::size_t i = 0; i < std::size(inputs); ++i)
        EXPECT_EQ(clampByte(inputs[i]), expected[i]) << inputs[i];
}

TEST(MulDiv, RoundsHalvesAwayFromZero)
{
    struct Case {
        int a, b, c, expected;
    };
    // Worked rows: 3*1/2 = 1.5 rounds to 2 and -3*1/2 to -2, away from zero. 10*10/3 = 33.3 gives
    // 33, and 7*-100/15 = -46.7 gives -47. 65536*65536 overflows 32 bits, yet the quotient 65536
    // fits, so the product must be formed wider.
    const Case cases[] = {
        {1, 1, 2, 1},     {3, 1, 2, 2},       {-1, 1, 2, -1},   {-3, 1, 2, -2},     {1, -1, 2, -1},
        {10, 10, 3, 33},  {10, 10, -3, -33},  {5, 51, 15, 17},  {0, 100, 7, 0},     {7, -100, 15, -47},
        {65536, 65536, 65536, 65536},      {2147483647, 2, 2, 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(MulDiv, ZeroDivisorAndOverflowGiveMinusOne)
{
    EXPECT_EQ(mulDiv(5, 5, 0), -1);
    EXPECT_EQ(mulDiv(0, 0, 0), -1);
    // 2147483647 squared over 1 cannot fit in an int, so the result is -1, the same as a zero
    // divisor.
    EXPECT_EQ(mulDiv(2147483647, 2147483647, 1), -1);
}

TEST(Real48, KeepsFortySignificantBits)
{
    EXPECT_EQ(throughReal48(1.0L), 1.0L);
    EXPECT_EQ(throughReal48(0.0L), 0.0L);
    long double third = 1.0L / 3.0L;
    long double stored = throughReal48(third);
    EXPECT_NE(stored, third);
    // The stored third differs from the full long double. It still lies within 2^-41 of 1/3.
    EXPECT_NEAR(static_cast<double>(stored), 1.0 / 3.0, std::ldexp(1.0, -41));
    // Already representable in 40 bits: unchanged.
    long double exact = 1.0L + std::ldexp(1.0L, -39);
    // 1 + 2^-39 uses exactly 40 significant bits, from 2^0 down to 2^-39, so nothing is dropped.
    EXPECT_EQ(throughReal48(exact), exact);
    // One bit further is a tie and goes to the even neighbour.
    EXPECT_EQ(throughReal48(1.0L + std::ldexp(1.0L, -40)), 1.0L);
    // Rounding is symmetric, so a negated input gives the negated stored value.
    EXPECT_EQ(throughReal48(-third), -stored);
}

TEST(RandomBelow, FollowsTheLinearCongruentialRule)
{
    RandomGenerator generator;
    generator.setSeed(0);
    // seed := seed * 134775813 + 1, result = high 32 bits of N * seed.
    EXPECT_EQ(generator.below(100), static_cast<std::uint32_t>((100ull * 1ull) >> 32));
    // Seed 0 advances to 0*134775813+1 = 1 first, and the draw then uses that new seed:
    // (100*1)>>32 = 0.
    EXPECT_EQ(generator.seed(), 1u);
    std::uint32_t expectedSeed = 1u * 134775813u + 1u;
    // The second draw advances the seed to 134775814 and returns the high 32 bits of
    // 1000*134775814.
    EXPECT_EQ(generator.below(1000), static_cast<std::uint32_t>((1000ull * expectedSeed) >> 32));
    EXPECT_EQ(generator.seed(), expectedSeed);
}

TEST(RandomBelow, ZeroGivesZeroButAdvances)
{
    RandomGenerator generator;
    generator.setSeed(42);
    EXPECT_EQ(generator.below(0), 0u);
    // A limit of 0 still steps the seed once. The product wraps modulo 2^32 like the generator's
    // own arithmetic.
    EXPECT_EQ(generator.seed(), 42u * 134775813u + 1u);
}

TEST(RandomBelow, StaysBelowTheLimitAndNegativeCountsAsUnsigned)
{
    RandomGenerator generator;
    generator.setSeed(7);
    for (int i = 0; i < 1000; ++i)
        EXPECT_LT(generator.below(37), 37u);
    generator.setSeed(7);
    // Reseeding to 7 before each draw makes the 0xFFFFFFFF draw and the later draw with -1 start
    // from the same state.
    std::uint32_t big = generator.below(0xFFFFFFFFu);
    generator.setSeed(7);
    // A draw on the shared generator here must not disturb the local generator's seed of 7.
    EXPECT_EQ(randomGenerator().below(0), 0u); // the shared one is independent of this one
    EXPECT_EQ(generator.below(static_cast<std::uint32_t>(-1)), big);
}

TEST(RandomBelow, FixedClockReseedsRepeatably)
{
    RandomGenerator generator;
    generator.setFixedClock(1234u);
    generator.setSeed(99);
    // With a fixed clock, reseedFromClock takes 1234 as the seed and the earlier seed 99 is lost.
    generator.reseedFromClock();
    EXPECT_EQ(generator.seed(), 1234u);
    generator.setFixedClock(std::nullopt);
    generator.reseedFromClock();
    // Once the fixed clock is cleared, the seed is taken from the real clock. It stays below
    // 86,400,000, the number of milliseconds in a day.
    EXPECT_LT(generator.seed(), 24u * 60 * 60 * 1000);
}
