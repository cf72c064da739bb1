#pragma once

#include <bit>
#include <cstdint>

namespace cpx {

// The four-tap blend of BilinearResize and Rotate Angle. Weights and running sums are single
// precision, each value computed in extended precision and rounded where it is stored. The
// products are exact in double (8 x 24 and 24 x 24 bits), and a sum rounded to double and
// then to single equals one rounded to extended and then to single unless the double was
// rounded onto a point exactly half-way between two singles; only then is the pixel summed
// again in extended precision.

inline bool halfwayBetweenSingles(double value)
{
    // A double half-way between two normal singles has exactly one bit set in the 29 bits
    // that a single does not keep: the top one.
    return (std::bit_cast<std::uint64_t>(value) & 0x1FFFFFFFu) == 0x10000000u;
}

// Whether a + b was rounded when it was stored in `total` (Knuth's two-sum gives the error
// exactly).
inline bool roundedSum(double a, double b, double total)
{
    const double bPart = total - a;
    const double aPart = total - bPart;
    return (a - aPart) + (b - bPart) != 0.0;
}

// sum + channel * weight in double, noting a rounding onto a half-way point.
inline double addTap(float sum, int channel, float weight, bool& halfway)
{
    const double term = channel * static_cast<double>(weight);
    const double total = sum + term;
    if (halfwayBetweenSingles(total)) [[unlikely]]
        halfway |= roundedSum(sum, term, total);
    return total;
}

// A weight product stored in single precision.
inline float singleProduct(float a, float b)
{
    return static_cast<float>(static_cast<double>(a) * static_cast<double>(b));
}

// Round with halves to even for the small non-negative sums of a blended channel.
inline std::uint8_t roundChannel(float sum)
{
    constexpr float shifter = 12582912.0f; // 1.5 * 2^23: adding it leaves no fraction bits
    return static_cast<std::uint8_t>(static_cast<int>((sum + shifter) - shifter));
}

// The same for sums that may reach 255.5 or beyond, before they are limited to a byte.
inline int roundChannelWide(float sum)
{
    constexpr float shifter = 12582912.0f;
    return static_cast<int>((sum + shifter) - shifter);
}

[[gnu::noinline]] inline void blendTapsExtended(std::uint8_t* out, const std::uint8_t* p00, const std::uint8_t* p01,
                                                const std::uint8_t* p10, const std::uint8_t* p11, float w00, float w01,
                                                float w10, float w11)
{
    for (int c = 0; c < 3; ++c) {
        float sum = static_cast<float>(p00[c] * static_cast<long double>(w00));
        sum = static_cast<float>(sum + p01[c] * static_cast<long double>(w01));
        sum = static_cast<float>(sum + p10[c] * static_cast<long double>(w10));
        sum = static_cast<float>(sum + p11[c] * static_cast<long double>(w11));
        out[c] = roundChannel(sum);
    }
}

// Sums the three channels of four pixels, in the order given, with their weights.
inline void blendTaps(std::uint8_t* out, const std::uint8_t* p00, const std::uint8_t* p01, const std::uint8_t* p10,
                      const std::uint8_t* p11, float w00, float w01, float w10, float w11)
{
    float sums[3];
    bool halfway = false;
    for (int c = 0; c < 3; ++c) {
        // The first product is exact, so storing it rounds only once.
        float sum = static_cast<float>(p00[c] * static_cast<double>(w00));
        sum = static_cast<float>(addTap(sum, p01[c], w01, halfway));
        sum = static_cast<float>(addTap(sum, p10[c], w10, halfway));
        sums[c] = static_cast<float>(addTap(sum, p11[c], w11, halfway));
    }
    if (halfway) [[unlikely]] {
        blendTapsExtended(out, p00, p01, p10, p11, w00, w01, w10, w11);
        return;
    }
    out[0] = roundChannel(sums[0]);
    out[1] = roundChannel(sums[1]);
    out[2] = roundChannel(sums[2]);
}

// The bilinear taps (x0, y0), (x0, y1), (x1, y0), (x1, y1) with the weights wx * wy.
inline void blendBilinear(std::uint8_t* out, const std::uint8_t* p00, const std::uint8_t* p01, const std::uint8_t* p10,
                          const std::uint8_t* p11, float wx0, float wx1, float wy0, float wy1)
{
    blendTaps(out, p00, p01, p10, p11, singleProduct(wx0, wy0), singleProduct(wx0, wy1), singleProduct(wx1, wy0),
              singleProduct(wx1, wy1));
}

} // namespace cpx
