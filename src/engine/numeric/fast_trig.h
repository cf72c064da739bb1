#pragma once

#include <bit>
#include <cstdint>

// Arc tangent, sine and cosine in double precision without the library calls, for whole rows
// of pixels: the same code runs on one double or on a vector of four (GCC's vector types, split
// over SSE registers on older processors). Everything here is always inlined, so that a caller
// built for AVX passes no vector to a function built without it. The results are not correctly
// rounded; callers that need a value as extended precision gives it compare against the error
// bounds below and compute the rare close cases again in extended precision.

namespace cpx::fasttrig {

using Double4 = double __attribute__((vector_size(32)));
using Int4 = std::int64_t __attribute__((vector_size(32)));

// The absolute error of atanOfQuotient and of sin and cos (for |x| below maxArgument) is below these;
// the tests measure a quarter of them at most.
inline constexpr double atanError = 0x1p-48;
inline constexpr double sinCosError = 0x1p-48;
inline constexpr double maxArgument = 0x1p20;

namespace detail {

[[gnu::always_inline]] inline std::int64_t bitsOf(double value) { return std::bit_cast<std::int64_t>(value); }
[[gnu::always_inline]] inline Int4 bitsOf(Double4 value) { return (Int4)value; }

template <typename V>
[[gnu::always_inline]] inline V select(bool condition, V a, V b) { return condition ? a : b; }
[[gnu::always_inline]] inline Double4 select(Int4 condition, Double4 a, Double4 b) { return condition ? a : b; }

template <typename V>
[[gnu::always_inline]] inline V absolute(V x) { return select(x < 0, -x, x); }

// A constant of the same kind as x.
[[gnu::always_inline]] inline double like(double, double value) { return value; }
[[gnu::always_inline]] inline Double4 like(Double4, double value) { return Double4{value, value, value, value}; }

} // namespace detail

// sin x and cos x for |x| < maxArgument.
template <typename V>
[[gnu::always_inline]] inline void sinCos(V x, V& sine, V& cosine)
{
    using detail::select;
    // x - q * pi/2 with q the nearest whole number: pi/2 in three parts, the first two short
    // enough that q times them is exact.
    constexpr double shifter = 0x1.8p52;
    constexpr double twoOverPi = 0x1.45f306dc9c883p-1;
    constexpr double c1 = 0x1.921fb544p+0;
    constexpr double c2 = 0x1.0b4611a6p-34;
    constexpr double c3 = 0x1.3198a2e037073p-69;
    const V shifted = x * twoOverPi + shifter;
    const auto quadrant = detail::bitsOf(shifted) & 3;
    const V q = shifted - shifter;
    const V z = ((x - q * c1) - q * c2) - q * c3;
    const V z2 = z * z;
    // Taylor series on |z| <= pi/4: the first terms left out are below 2^-54.
    const V s = z + z * z2 * (-1.0 / 6 + z2 * (1.0 / 120 + z2 * (-1.0 / 5040 + z2 * (1.0 / 362880 + z2 * (-1.0 / 39916800
                + z2 * (1.0 / 6227020800 + z2 * (-1.0 / 1307674368000)))))));
    const V c = 1 - z2 * (0.5 + z2 * (-1.0 / 24 + z2 * (1.0 / 720 + z2 * (-1.0 / 40320 + z2 * (1.0 / 3628800
                + z2 * (-1.0 / 479001600 + z2 * (1.0 / 87178291200 + z2 * (-1.0 / 20922789888000))))))));
    // Quadrant 1: (c, -s); 2: (-s, -c); 3: (-c, s).
    const auto odd = (quadrant & 1) != 0;
    const V sinPart = select(odd, c, s);
    const V cosPart = select(odd, s, c);
    sine = select((quadrant & 2) != 0, -sinPart, sinPart);
    cosine = select(((quadrant + 1) & 2) != 0, -cosPart, cosPart);
}

// atan(y / x) for finite y and x other than 0, the angle in -pi/2 ... pi/2, with one division
// fewer than dividing first.
template <typename V>
[[gnu::always_inline]] inline V atanOfQuotient(V y, V x)
{
    using detail::like;
    using detail::select;
    constexpr double halfPi = 0x1.921fb54442d18p+0;
    // atan a = pi/2 - atan(1/a) brings the quotient's size to [0, 1]; atan q = k pi/12 + atan u
    // with u = (q - tan(k pi/12)) / (1 + q tan(k pi/12)) brings it to |u| <= tan(pi/24).
    constexpr double tan1 = 0x1.126145e9ecd56p-2;   // tan(pi/12) = 2 - sqrt 3
    constexpr double tan2 = 0x1.279a74590331cp-1;   // tan(pi/6) = 1 / sqrt 3
    constexpr double angle1 = 0x1.0c152382d7366p-2; // pi/12
    constexpr double angle2 = 0x1.0c152382d7366p-1; // pi/6
    constexpr double angle3 = 0x1.921fb54442d18p-1; // pi/4
    constexpr double edge1 = 0x1.0d9fd31c98bf8p-3;  // tan(pi/24)
    constexpr double edge2 = 0x1.a827999fcef32p-2;  // tan(pi/8)
    constexpr double edge3 = 0x1.88df153d6a676p-1;  // tan(5pi/24)
    const V a = detail::absolute(y);
    const V b = detail::absolute(x);
    const auto large = a > b;
    const V q = select(large, b, a) / select(large, a, b);
    const V tanK = select(q > edge3, like(q, 1), select(q > edge2, like(q, tan2), select(q > edge1, like(q, tan1), like(q, 0))));
    const V angleK = select(q > edge3, like(q, angle3), select(q > edge2, like(q, angle2), select(q > edge1, like(q, angle1), like(q, 0))));
    const V u = (q - tanK) / (1 + q * tanK);
    const V u2 = u * u;
    // Taylor series on |u| <= 0.1317: the first term left out is below 2^-58.
    const V atanU = u + u * u2 * (-1.0 / 3 + u2 * (1.0 / 5 + u2 * (-1.0 / 7 + u2 * (1.0 / 9 + u2 * (-1.0 / 11
                    + u2 * (1.0 / 13 + u2 * (-1.0 / 15 + u2 * (1.0 / 17))))))));
    const V atanQ = angleK + atanU;
    const V angle = select(large, halfPi - atanQ, atanQ);
    return select((y < 0) != (x < 0), -angle, angle);
}

} // namespace cpx::fasttrig
