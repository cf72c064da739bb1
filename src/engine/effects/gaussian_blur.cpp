#include "effects/gaussian_blur.h"

#include "error.h"
#include "image/rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cpx::effects {

namespace {

// Divides the taps -size ... +size by their sum. The sum is a double that takes every addition
// from extended precision, and each quotient is rounded from extended precision to a single.
void normalise(GaussKernel& kernel, int size)
{
    double sum = 0;
    for (int j = -size; j <= size; ++j)
        sum = static_cast<double>(sum + static_cast<long double>(kernel.weight(j)));
    for (int j = -size; j <= size; ++j)
        kernel.weight(j) = static_cast<float>(kernel.weight(j) / static_cast<long double>(sum));
}

void copyPixel(std::uint8_t* target, const std::uint8_t* source)
{
    target[0] = source[0];
    target[1] = source[1];
    target[2] = source[2];
}

// The kernel in fixed point, for the fast pass.
//
// Each weight is a single below 1/2, so w * 2^32 is an integer below 2^31 as soon as no weight
// has bits below 2^-32; that holds for every whole-number radius. Then every partial sum of
// channel * weight is a multiple of 2^-32 below 256, which a double holds exactly: the
// double-precision accumulation rounds nowhere, and its truncation equals the floor of the
// integer sum of channel * (w * 2^32) over 2^32. The integers are split into a high and a
// signed low 16-bit half so that 16-bit multiplies with 32-bit sums give that floor exactly.
struct FixedKernel {
    int size = 0;
    std::array<std::int16_t, GaussKernel::maxSize + 1> high{}; // taps 0 ... size
    std::array<std::int16_t, GaussKernel::maxSize + 1> low{};
};

std::optional<FixedKernel> fixedKernelOf(const GaussKernel& kernel)
{
    FixedKernel fixed;
    fixed.size = kernel.size;
    for (int n = 0; n <= kernel.size; ++n) {
        const float w = kernel.weight(n);
        if (kernel.weight(-n) != w || !(w >= 0.0f && w < 0.5f))
            return std::nullopt;
        const double scaled = std::ldexp(static_cast<double>(w), 32);
        if (scaled != std::floor(scaled))
            return std::nullopt;
        const auto value = static_cast<std::int64_t>(scaled);
        const std::int64_t high = (value + 0x8000) >> 16;
        const std::int64_t low = value - high * 65536;
        if (high > 32767)
            return std::nullopt;
        fixed.high[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(high);
        fixed.low[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(low);
    }
    return fixed;
}

// The 2 * size + 1 inputs of output byte i: centre[i] is tap 0, before[n][i] and after[n][i]
// are taps -n and +n, which share a weight, so each such pair is added before it is weighed.
struct Taps {
    const std::uint8_t* centre = nullptr;
    std::array<const std::uint8_t*, GaussKernel::maxSize + 1> before{};
    std::array<const std::uint8_t*, GaussKernel::maxSize + 1> after{};
};

std::uint8_t blurByte(const FixedKernel& kernel, const Taps& taps, int i)
{
    std::int32_t high = kernel.high[0] * taps.centre[i];
    std::int32_t low = kernel.low[0] * taps.centre[i];
    for (int n = 1; n <= kernel.size; ++n) {
        const std::size_t k = static_cast<std::size_t>(n);
        const int pair = taps.before[k][i] + taps.after[k][i];
        high += kernel.high[k] * pair;
        low += kernel.low[k] * pair;
    }
    const std::int32_t value = (high + (low >> 16)) >> 16;
    return static_cast<std::uint8_t>(std::min(value, 255));
}

#if defined(__SSE2__)
// Tap t's sixteen inputs from byte i on, as two vectors of eight 16-bit lanes; the pairs are
// added first. Taps past the kernel are zero.
template <int Size, int T>
void tapValues(const Taps& taps, int i, __m128i& first8, __m128i& last8)
{
    const __m128i zero = _mm_setzero_si128();
    auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    if constexpr (T == 0) {
        const __m128i c = load(taps.centre + i);
        first8 = _mm_unpacklo_epi8(c, zero);
        last8 = _mm_unpackhi_epi8(c, zero);
    } else if constexpr (T <= Size) {
        const __m128i a = load(taps.before[T] + i);
        const __m128i b = load(taps.after[T] + i);
        first8 = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
        last8 = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    } else {
        first8 = last8 = zero;
    }
}

// Adds taps 2G and 2G + 1 of sixteen bytes to the sums: their inputs are interleaved so that
// one multiply-add gives both products of a lane in 32 bits.
template <int Size, int G>
void addTapPair(const Taps& taps, int i, const __m128i* highWeights, const __m128i* lowWeights, __m128i* high, __m128i* low)
{
    __m128i t0, t1, u0, u1;
    tapValues<Size, 2 * G>(taps, i, t0, t1);
    tapValues<Size, 2 * G + 1>(taps, i, u0, u1);
    const __m128i lanes[4] = {_mm_unpacklo_epi16(t0, u0), _mm_unpackhi_epi16(t0, u0),
                              _mm_unpacklo_epi16(t1, u1), _mm_unpackhi_epi16(t1, u1)};
    for (int q = 0; q < 4; ++q) {
        high[q] = _mm_add_epi32(high[q], _mm_madd_epi16(lanes[q], highWeights[G]));
        low[q] = _mm_add_epi32(low[q], _mm_madd_epi16(lanes[q], lowWeights[G]));
    }
}

// Sixteen output bytes at a time; returns how many bytes it did.
template <int Size>
int blurBytesVector(const FixedKernel& kernel, const Taps& taps, std::uint8_t* out, int count)
{
    constexpr int groups = (Size + 2) / 2;
    __m128i highWeights[groups];
    __m128i lowWeights[groups];
    auto weightPair = [](const auto& half, int t) {
        const auto first = static_cast<std::uint16_t>(half[static_cast<std::size_t>(t)]);
        const auto second = t + 1 <= Size ? static_cast<std::uint16_t>(half[static_cast<std::size_t>(t + 1)]) : std::uint16_t{0};
        return _mm_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(first) | static_cast<std::uint32_t>(second) << 16));
    };
    for (int g = 0; g < groups; ++g) {
        highWeights[g] = weightPair(kernel.high, 2 * g);
        lowWeights[g] = weightPair(kernel.low, 2 * g);
    }

    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i zero = _mm_setzero_si128();
        __m128i high[4] = {zero, zero, zero, zero};
        __m128i low[4] = {zero, zero, zero, zero};
        [&]<int... G>(std::integer_sequence<int, G...>) {
            (addTapPair<Size, G>(taps, i, highWeights, lowWeights, high, low), ...);
        }(std::make_integer_sequence<int, groups>{});
        __m128i value[4];
        for (int q = 0; q < 4; ++q)
            value[q] = _mm_srai_epi32(_mm_add_epi32(high[q], _mm_srai_epi32(low[q], 16)), 16);
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(value[0], value[1]), _mm_packs_epi32(value[2], value[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
    return i;
}

template <int... Sizes>
constexpr auto vectorBlursFor(std::integer_sequence<int, Sizes...>)
{
    return std::array{&blurBytesVector<Sizes + 1>...};
}

// The vector pass for each kernel size 1 ... 10, chosen once per line.
constexpr auto vectorBlurs = vectorBlursFor(std::make_integer_sequence<int, GaussKernel::maxSize>{});
#endif

// out[i] for i = 0 ... count - 1; out may not overlap any input.
void blurBytes(const FixedKernel& kernel, const Taps& taps, std::uint8_t* out, int count)
{
    int i = 0;
#if defined(__SSE2__)
    i = vectorBlurs[static_cast<std::size_t>(kernel.size - 1)](kernel, taps, out, count);
#endif
    for (; i < count; ++i)
        out[i] = blurByte(kernel, taps, i);
}

// The row pass into a fresh picture, then the column pass from it into another, each over
// bands of rows on the threads; the picture's own pixels are only read.
void blurFixed(Bitmap& picture, const FixedKernel& kernel)
{
    const int width = picture.width();
    const int height = picture.height();
    const int size = kernel.size;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    const Bitmap& source = picture;

    Bitmap along = Bitmap::forOverwrite(width, height);
    {
        std::uint8_t* bits = along.mutableBits();
        const std::size_t stride = static_cast<std::size_t>(along.stride());
        forEachRow(height, width, [&](int y) {
            // The row with its end pixels repeated size times on either side.
            thread_local std::vector<std::uint8_t> line;
            line.resize(3 * (static_cast<std::size_t>(width) + 2 * static_cast<std::size_t>(size)));
            Taps taps;
            taps.centre = line.data() + 3 * size;
            for (int n = 1; n <= size; ++n) {
                taps.before[static_cast<std::size_t>(n)] = taps.centre - 3 * n;
                taps.after[static_cast<std::size_t>(n)] = taps.centre + 3 * n;
            }
            const std::uint8_t* row = source.row(y);
            const std::uint8_t* lastPixel = row + rowBytes - 3;
            for (int k = 0; k < size; ++k) {
                copyPixel(line.data() + 3 * k, row);
                copyPixel(line.data() + 3 * size + rowBytes + 3 * k, lastPixel);
            }
            std::memcpy(line.data() + 3 * size, row, rowBytes);
            blurBytes(kernel, taps, bits + static_cast<std::size_t>(y) * stride, static_cast<int>(rowBytes));
        });
    }

    Bitmap down = Bitmap::forOverwrite(width, height);
    std::uint8_t* bits = down.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(down.stride());
    const Bitmap& rows = along;
    forEachRow(height, width, [&](int y) {
        Taps taps;
        taps.centre = rows.row(y);
        for (int n = 1; n <= size; ++n) {
            taps.before[static_cast<std::size_t>(n)] = rows.row(clampIndex(0, height - 1, y - n));
            taps.after[static_cast<std::size_t>(n)] = rows.row(clampIndex(0, height - 1, y + n));
        }
        blurBytes(kernel, taps, bits + static_cast<std::size_t>(y) * stride, static_cast<int>(rowBytes));
    });
    picture = std::move(down);
}

// The blur line by line in double precision, for kernels the fixed-point pass cannot hold.
void blurLineByLine(Bitmap& picture, const GaussKernel& kernel)
{
    const int width = picture.width();
    const int height = picture.height();
    std::vector<std::uint8_t*> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] = picture.row(y);
    std::vector<std::uint8_t> column(3 * static_cast<std::size_t>(height));
    std::vector<std::uint8_t> out(3 * static_cast<std::size_t>(std::max(width, height)));

    for (int y = 0; y < height; ++y)
        blurLine(rows[static_cast<std::size_t>(y)], width, kernel, out.data());
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            copyPixel(column.data() + 3 * y, rows[static_cast<std::size_t>(y)] + 3 * x);
        blurLine(column.data(), height, kernel, out.data());
        for (int y = 0; y < height; ++y)
            copyPixel(rows[static_cast<std::size_t>(y)] + 3 * x, column.data() + 3 * y);
    }
}

} // namespace

GaussKernel buildGaussKernel(double radius, double maxData, double granularity)
{
    if (std::isnan(radius))
        failInvalidOperation();
    if (radius == 0 || maxData == 0)
        failDivisionByZero();
    GaussKernel kernel;
    for (int j = -GaussKernel::maxSize; j <= GaussKernel::maxSize; ++j) {
        const auto t = static_cast<double>(static_cast<long double>(j) / radius);
        kernel.weight(j) = static_cast<float>(std::exp(-(static_cast<long double>(t) * t) * 0.5L));
    }
    normalise(kernel, GaussKernel::maxSize);

    // Drop the outer pairs while what has been dropped stays below half a step of maxData.
    const long double threshold = granularity / (2.0L * maxData);
    int size = GaussKernel::maxSize;
    double dropped = 0;
    while (dropped < threshold && size > 1) {
        dropped = static_cast<double>(dropped + 2.0L * kernel.weight(size));
        --size;
    }
    kernel.size = static_cast<std::uint8_t>(size);
    normalise(kernel, size);
    return kernel;
}

int clampIndex(int lower, int upper, int value)
{
    if (value > upper)
        return upper;
    if (value < lower)
        return lower;
    return value;
}

int clampTruncate(int lower, int upper, double x)
{
    if (x >= upper)
        return upper;
    if (x >= lower)
        return static_cast<int>(x);
    return lower;
}

void blurLine(std::uint8_t* line, int count, const GaussKernel& kernel, std::uint8_t* scratch)
{
    const int size = kernel.size;
    for (int p = 0; p < count; ++p) {
        double blue = 0, green = 0, red = 0;
        for (int n = -size; n <= size; ++n) {
            const std::uint8_t* tap = line + 3 * clampIndex(0, count - 1, p - n);
            const long double w = kernel.weight(n);
            blue = static_cast<double>(blue + tap[0] * w);
            green = static_cast<double>(green + tap[1] * w);
            red = static_cast<double>(red + tap[2] * w);
        }
        std::uint8_t* out = scratch + 3 * p;
        out[0] = static_cast<std::uint8_t>(clampTruncate(0, 255, blue));
        out[1] = static_cast<std::uint8_t>(clampTruncate(0, 255, green));
        out[2] = static_cast<std::uint8_t>(clampTruncate(0, 255, red));
    }
    std::memcpy(line, scratch, 3 * static_cast<std::size_t>(count));
}

void gaussianBlur(Bitmap& picture, double radius)
{
    // Every Bitmap is 24-bit, so there is no other pixel format to refuse here.
    const GaussKernel kernel = buildGaussKernel(radius, 255, 1);
    if (picture.isEmpty())
        return;
    if (const std::optional<FixedKernel> fixed = fixedKernelOf(kernel))
        blurFixed(picture, *fixed);
    else
        blurLineByLine(picture, kernel);
}

} // namespace cpx::effects
