#include "image/wrapped_sampler.h"

#include "image/resample.h"
#include "numeric/cpu_features.h"
#include "numeric/numeric.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace cpx {

namespace {

// A value stored in a single-precision variable.
inline float single(long double value) { return static_cast<float>(value); }

// Round with halves to even for a colour sum held in a single: the same as roundHalfEven, but
// in single precision, which is exact for a single and far cheaper than the extended floor.
int roundSingle(float value)
{
    const float floorValue = std::floor(value);
    const float diff = value - floorValue;
    int result = static_cast<int>(floorValue);
    if (diff > 0.5f || (diff == 0.5f && (result & 1) != 0))
        ++result;
    return result;
}

// sum + channel * weight stored in a single. The product is exact in double precision; when
// the sum is too (no rounding error, by the two-sum test), the single is the one extended
// precision gives, and only otherwise extended precision is used.
float addProduct(float sum, int channel, double weight)
{
    const double product = channel * weight;
    const double total = sum + product;
    const double productPart = total - sum;
    const double error = (sum - (total - productPart)) + (product - productPart);
    if (error == 0)
        return static_cast<float>(total);
    return single(sum + static_cast<long double>(product));
}

// The tap weights along one axis and the base column (row) of the wrapped sample.
struct Taps {
    int first;   // base column, 0 ... n - 1
    int second;  // the next one, wrapping to 0
    float w0;
    float w1;
};

Taps tapsFor(float position, int n)
{
    // Positions are far inside the 64-bit range for every picture size the editor allows.
    // The fraction and the weights are exact or correctly rounded in single arithmetic, as
    // the extended computation stored in singles gives them.
    const std::int64_t t = static_cast<std::int64_t>(position);
    const float whole = static_cast<float>(t);
    Taps taps{};
    if (position >= 0) {
        const float f = position - whole;
        taps.w0 = 1.0f - f;
        taps.w1 = f;
    } else {
        const float g = whole - position;
        taps.w0 = g;
        taps.w1 = 1.0f - g;
    }
    std::int64_t base = t;
    if (base < 0)
        base = (n - 1) - ((-base) % n);
    else if (base > n - 1)
        base %= n;
    taps.first = static_cast<int>(base);
    taps.second = taps.first + 1 == n ? 0 : taps.first + 1;
    return taps;
}

// Keeps a source position that no finite computation here can exceed from turning into an
// undefined integer conversion.
float tame(float position)
{
    constexpr float limit = 4.0e18f;
    if (!(position > -limit))
        return -limit;
    if (!(position < limit))
        return limit;
    return position;
}

// Weights of 0 or from 2^-21 on keep every double-precision sum of a blend exact, so that
// storing it in a single rounds once, as the extended-precision sum stored in a single does.
// The sums stay below 2^9, where the last bit of a double is worth at most 2^-44, and every
// term is a whole channel value times a weight whose last bit is worth at least 2^-44; every
// partial sum is 0 or at least the smallest such term, so its last bit is worth 2^-44 or more.
inline bool weightsKeepSumsExact(const float (&w)[4])
{
    constexpr float from = 0x1p-21f;
    bool exact = true;
    for (float weight : w)
        exact &= weight >= from || weight == 0.0f;
    return exact;
}

void sampleInto(std::uint8_t* out, const Bitmap& source, float sx, float sy)
{
    const Taps tx = tapsFor(tame(sx), source.width());
    const Taps ty = tapsFor(tame(sy), source.height());
    const int columns[2] = {tx.first, tx.second};
    const float wx[2] = {tx.w0, tx.w1};
    const std::uint8_t* rows[2] = {source.row(ty.first), source.row(ty.second)};
    const float wy[2] = {ty.w0, ty.w1};
    // In the order the taps are summed: (x0, y0), (x0, y1), (x1, y0), (x1, y1).
    const float w[4] = {singleProduct(wx[0], wy[0]), singleProduct(wx[0], wy[1]), singleProduct(wx[1], wy[0]),
                        singleProduct(wx[1], wy[1])};
    if (weightsKeepSumsExact(w)) {
        const std::uint8_t* p[4] = {rows[0] + 3 * columns[0], rows[1] + 3 * columns[0], rows[0] + 3 * columns[1],
                                    rows[1] + 3 * columns[1]};
        for (int c = 0; c < 3; ++c) {
            float sum = static_cast<float>(p[0][c] * static_cast<double>(w[0]));
            sum = static_cast<float>(sum + p[1][c] * static_cast<double>(w[1]));
            sum = static_cast<float>(sum + p[2][c] * static_cast<double>(w[2]));
            sum = static_cast<float>(sum + p[3][c] * static_cast<double>(w[3]));
            out[c] = static_cast<std::uint8_t>(clampByte(roundChannelWide(sum)));
        }
        return;
    }
    float blue = 0, green = 0, red = 0;
    for (int k = 0; k < 2; ++k) {
        for (int l = 0; l < 2; ++l) {
            const std::uint8_t* p = rows[l] + 3 * columns[k];
            // Two singles multiply exactly in double precision: one rounding, as stored.
            const double weight = static_cast<float>(static_cast<double>(wx[k]) * wy[l]);
            red = addProduct(red, p[2], weight);
            green = addProduct(green, p[1], weight);
            blue = addProduct(blue, p[0], weight);
        }
    }
    out[0] = static_cast<std::uint8_t>(clampByte(roundSingle(blue)));
    out[1] = static_cast<std::uint8_t>(clampByte(roundSingle(green)));
    out[2] = static_cast<std::uint8_t>(clampByte(roundSingle(red)));
}

// Neighbouring pixels of a warp may read far apart in the source, so the taps of the pixels a
// little ahead are fetched early.
constexpr int prefetchAhead = 12;

inline void prefetchTaps(const Bitmap& source, const float* position)
{
    // Only positions inside the picture; the few others are read without help.
    if (position[0] >= 0 && position[0] < static_cast<float>(source.width() - 1) && position[1] >= 0 &&
        position[1] < static_cast<float>(source.height() - 1)) {
        const std::uint8_t* p = source.row(static_cast<int>(position[1])) + 3 * static_cast<std::size_t>(position[0]);
        __builtin_prefetch(p);
        __builtin_prefetch(p + source.stride());
    }
}

void sampleRowPlain(std::uint8_t* out, const Bitmap& source, const float* positions, int count)
{
    for (int i = 0; i < count; ++i, out += 3, positions += 2) {
        if (i + prefetchAhead < count)
            prefetchTaps(source, positions + 2 * prefetchAhead);
        sampleInto(out, source, positions[0], positions[1]);
    }
}

#if defined(__x86_64__)
// The three channels of the pixel at p as singles, its three bytes read one by one.
[[gnu::target("avx2,fma")]] inline __m128 channelsOf(const std::uint8_t* p)
{
    return _mm_cvtepi32_ps(_mm_setr_epi32(p[0], p[1], p[2], 0));
}

// The blend of four taps, three channels side by side, with weights w in tap order. A fused
// multiply-add in single precision rounds the exact sum + channel * weight once; where the
// weights keep every sum exact in extended precision (weightsKeepSumsExact), storing that sum
// in a single rounds the same exact value once, so the two agree.
[[gnu::target("avx2,fma")]] inline void blendChannels(std::uint8_t* out, __m128 p00, __m128 p01, __m128 p10, __m128 p11, const float* w)
{
    __m128 sum = _mm_mul_ps(p00, _mm_broadcast_ss(&w[0]));
    sum = _mm_fmadd_ps(p01, _mm_broadcast_ss(&w[1]), sum);
    sum = _mm_fmadd_ps(p10, _mm_broadcast_ss(&w[2]), sum);
    sum = _mm_fmadd_ps(p11, _mm_broadcast_ss(&w[3]), sum);
    // Halves to even (the default rounding mode), then limited to a byte by the packs.
    const __m128i whole = _mm_cvtps_epi32(sum);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(whole, whole), whole);
    const int packed = _mm_cvtsi128_si32(bytes);
    std::memcpy(out, &packed, 3);
}

// sampleInto with the blend above wherever the weights allow it.
[[gnu::target("avx2,fma")]] void samplePixelWide(std::uint8_t* out, const Bitmap& source, float sx, float sy)
{
    const Taps tx = tapsFor(tame(sx), source.width());
    const Taps ty = tapsFor(tame(sy), source.height());
    // Two singles multiply exactly in double precision, so a single product rounds as the
    // stored double product does.
    const float w[4] = {tx.w0 * ty.w0, tx.w0 * ty.w1, tx.w1 * ty.w0, tx.w1 * ty.w1};
    if (!weightsKeepSumsExact(w)) {
        sampleInto(out, source, sx, sy);
        return;
    }
    const std::uint8_t* row0 = source.row(ty.first);
    const std::uint8_t* row1 = source.row(ty.second);
    const std::size_t column0 = 3 * static_cast<std::size_t>(tx.first);
    const std::size_t column1 = 3 * static_cast<std::size_t>(tx.second);
    blendChannels(out, channelsOf(row0 + column0), channelsOf(row1 + column0), channelsOf(row0 + column1), channelsOf(row1 + column1), w);
}

// weightsKeepSumsExact lane by lane.
[[gnu::target("avx2,fma")]] inline __m256 keepsSumsExact(__m256 w)
{
    return _mm256_or_ps(_mm256_cmp_ps(w, _mm256_set1_ps(0x1p-21f), _CMP_GE_OQ), _mm256_cmp_ps(w, _mm256_setzero_ps(), _CMP_EQ_OQ));
}

// Whole numbers n mod size for 0 <= n < 2^31, with the sizes of a picture (below 2^15): the
// double quotient is never close enough to a whole number for its floor to go wrong.
[[gnu::target("avx2,fma")]] inline __m128i remainders4(__m128i n, __m128i size)
{
    const __m256d quotient = _mm256_floor_pd(_mm256_div_pd(_mm256_cvtepi32_pd(n), _mm256_cvtepi32_pd(size)));
    return _mm_sub_epi32(n, _mm_mullo_epi32(_mm256_cvttpd_epi32(quotient), size));
}

[[gnu::target("avx2,fma")]] inline __m256i remainders(__m256i n, __m256i size)
{
    return _mm256_setr_m128i(remainders4(_mm256_castsi256_si128(n), _mm256_castsi256_si128(size)),
                             remainders4(_mm256_extracti128_si256(n, 1), _mm256_extracti128_si256(size, 1)));
}

// The three channels of the pixel at byte `column` of a row: the four bytes read end with the
// pixel's last one, or for the first column begin with its first, so they never leave the
// picture.
[[gnu::target("avx2,fma")]] inline __m128 channelsAtColumn(const std::uint8_t* row, std::int32_t column)
{
    const int back = column != 0;
    std::uint32_t packed;
    std::memcpy(&packed, row + column - back, 4);
    return _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(packed >> (8 * back)))));
}

// The same samples, four pixels at a time wherever their weights keep the sums exact; the
// other groups go pixel by pixel. Lanes hold x0 y0 x1 y1 x2 y2 x3 y3, and the taps and weights
// follow tapsFor lane by lane.
[[gnu::target("avx2,fma")]] void sampleRowWide(std::uint8_t* out, const Bitmap& source, const float* positions, int count)
{
    const int stride = source.stride();
    const std::uint8_t* bits = source.bits();
    const int width = source.width();
    const int height = source.height();
    const __m256i size = _mm256_setr_epi32(width, height, width, height, width, height, width, height);
    const __m256i scale = _mm256_setr_epi32(3, stride, 3, stride, 3, stride, 3, stride);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 zero = _mm256_setzero_ps();
    // Whole numbers of singles beyond this lose the ones digit.
    const __m256 wholeRange = _mm256_set1_ps(0x1p24f);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        for (int k = 4; k < 8 && i + prefetchAhead + k < count; k += 2)
            prefetchTaps(source, positions + 2 * (i + prefetchAhead + k));
        const float* group = positions + 2 * i;
        const __m256 position = _mm256_loadu_ps(group);
        const __m256 inRange = _mm256_cmp_ps(_mm256_and_ps(position, magnitude), wholeRange, _CMP_LT_OQ);
        const __m256i truncated = _mm256_cvttps_epi32(position);
        const __m256 whole = _mm256_cvtepi32_ps(truncated);
        // From 0 on the weights are 1 - f and f; below, g and 1 - g with g = whole - position.
        const __m256 negative = _mm256_cmp_ps(position, zero, _CMP_LT_OQ);
        const __m256 f = _mm256_sub_ps(position, whole);
        const __m256 g = _mm256_sub_ps(whole, position);
        const __m256 w0 = _mm256_blendv_ps(_mm256_sub_ps(one, f), g, negative);
        const __m256 w1 = _mm256_blendv_ps(f, _mm256_sub_ps(one, g), negative);
        // Lanes 2j and 2j + 1 of each hold pixel j's weight of one tap.
        const __m256 w00 = _mm256_mul_ps(_mm256_moveldup_ps(w0), _mm256_movehdup_ps(w0));
        const __m256 w01 = _mm256_mul_ps(_mm256_moveldup_ps(w0), _mm256_movehdup_ps(w1));
        const __m256 w10 = _mm256_mul_ps(_mm256_moveldup_ps(w1), _mm256_movehdup_ps(w0));
        const __m256 w11 = _mm256_mul_ps(_mm256_moveldup_ps(w1), _mm256_movehdup_ps(w1));
        const __m256 usable = _mm256_and_ps(_mm256_and_ps(inRange, _mm256_and_ps(keepsSumsExact(w00), keepsSumsExact(w01))),
                                            _mm256_and_ps(keepsSumsExact(w10), keepsSumsExact(w11)));
        if (_mm256_movemask_ps(usable) != 0xFF) [[unlikely]] {
            for (int k = 0; k < 4; ++k)
                samplePixelWide(out + 3 * static_cast<std::size_t>(i + k), source, group[2 * k], group[2 * k + 1]);
            continue;
        }
        // The base column (row): t mod n from 0 on, (n - 1) - (-t mod n) below; the next one
        // wraps to 0.
        const __m256i below = _mm256_cmpgt_epi32(_mm256_setzero_si256(), truncated);
        const __m256i rest = remainders(_mm256_abs_epi32(truncated), size);
        const __m256i first = _mm256_blendv_epi8(rest, _mm256_sub_epi32(_mm256_sub_epi32(size, _mm256_set1_epi32(1)), rest), below);
        const __m256i next = _mm256_add_epi32(first, _mm256_set1_epi32(1));
        const __m256i second = _mm256_andnot_si256(_mm256_cmpeq_epi32(next, size), next);
        alignas(32) std::int32_t firstOffset[8];
        alignas(32) std::int32_t secondOffset[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(firstOffset), _mm256_mullo_epi32(first, scale));
        _mm256_store_si256(reinterpret_cast<__m256i*>(secondOffset), _mm256_mullo_epi32(second, scale));
        // Per pixel the weights in tap order (x0, y0), (x0, y1), (x1, y0), (x1, y1): w[0] holds
        // pixel 0 then pixel 2, w[1] pixel 1 then pixel 3.
        alignas(32) float w[2][8];
        const __m256 low = _mm256_unpacklo_ps(w00, w01);
        const __m256 high = _mm256_unpacklo_ps(w10, w11);
        _mm256_store_ps(w[0], _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(low), _mm256_castps_pd(high))));
        const __m256 low2 = _mm256_unpackhi_ps(w00, w01);
        const __m256 high2 = _mm256_unpackhi_ps(w10, w11);
        _mm256_store_ps(w[1], _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(low2), _mm256_castps_pd(high2))));
        const float* weights[4] = {w[0], w[1], w[0] + 4, w[1] + 4};
        for (int k = 0; k < 4; ++k) {
            const std::uint8_t* row0 = bits + firstOffset[2 * k + 1];
            const std::uint8_t* row1 = bits + secondOffset[2 * k + 1];
            const std::int32_t column0 = firstOffset[2 * k];
            const std::int32_t column1 = secondOffset[2 * k];
            blendChannels(out + 3 * static_cast<std::size_t>(i + k), channelsAtColumn(row0, column0), channelsAtColumn(row1, column0),
                          channelsAtColumn(row0, column1), channelsAtColumn(row1, column1), weights[k]);
        }
    }
    for (; i < count; ++i)
        samplePixelWide(out + 3 * static_cast<std::size_t>(i), source, positions[2 * i], positions[2 * i + 1]);
}
#endif

// A row of samples at the positions (x, y pairs).
void sampleRow(std::uint8_t* out, const Bitmap& source, const float* positions, int count)
{
#if defined(__x86_64__)
    if (cpu::wideVectors()) {
        sampleRowWide(out, source, positions, count);
        return;
    }
#endif
    sampleRowPlain(out, source, positions, count);
}

} // namespace

Rgb sampleWrappedBilinear(const Bitmap& source, float sx, float sy)
{
    std::uint8_t p[3];
    sampleInto(p, source, sx, sy);
    return makeRgb(p[2], p[1], p[0]);
}

void sampleWrappedBilinearRow(const Bitmap& source, const float* positions, int count, std::uint8_t* out)
{
    sampleRow(out, source, positions, count);
}

} // namespace cpx
