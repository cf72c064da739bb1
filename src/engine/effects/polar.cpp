#include "effects/polar.h"

#include "effects/resample.h"
#include "error.h"
#include "image/canvas.h"
#include "image/rows.h"
#include "numeric/cpu_features.h"
#include "numeric/fast_trig.h"
#include "numeric/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace cpx::effects {

namespace {

constexpr long double pi = 3.14159265358979323846264338327950288L;
constexpr double piDouble = 3.14159265358979323846264338327950288;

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

[[noreturn]] void failOverflow() { throw Error("Floating point overflow"); }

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

// The points of the 721 Circular arms relative to the centre: the same for every picture,
// so they are computed once. Angle and radius are 6-byte reals.
struct ArmPoint {
    std::int16_t dx;
    std::int16_t dy;
};
constexpr int armCount = 721;
constexpr int armSteps = 901;

const std::vector<ArmPoint>& circularArms()
{
    static const std::vector<ArmPoint> points = [] {
        std::vector<ArmPoint> result;
        result.reserve(static_cast<std::size_t>(armCount) * armSteps);
        for (int n = 0; n < armCount; ++n) {
            long double angle = throughReal48(n * 1.3888888888888888L);
            long double radius = 0;
            for (int i = 0; i < armSteps; ++i) {
                long double radians = angle * pi / 180;
                result.push_back({static_cast<std::int16_t>(roundHalfEven(radius * std::cos(radians))),
                                  static_cast<std::int16_t>(roundHalfEven(radius * std::sin(radians)))});
                angle = throughReal48(angle + 1);
                radius = throughReal48(radius + 0.052L + radius / (i + 20));
            }
        }
        return result;
    }();
    return points;
}

long double repeatedPower(long double base, std::int64_t exponent)
{
    if (exponent <= 0)
        return 1;
    if (base == 0)
        return base;
    if (std::fabs(base) == 1)
        return (exponent % 2 == 0) ? 1 : base;
    // The product only shrinks for |base| < 1 (it grows without bound otherwise); once it is
    // below 2^-64 every curve point it scales rounds to the same pixel as the exact power.
    constexpr long double negligible = 0x1p-64L;
    long double power = base;
    for (std::int64_t i = 1; i < exponent; ++i) {
        long double size = std::fabs(power);
        if (size < negligible || std::isinf(size))
            break;
        power *= base;
    }
    return power;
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

namespace {

// x - c for every column, exact in single precision: c is a whole or half number and the
// difference is far below 2^23.
std::vector<float> offsetsFrom(float centre, int count)
{
    std::vector<float> offsets(static_cast<std::size_t>(count));
    for (int x = 0; x < count; ++x)
        offsets[static_cast<std::size_t>(x)] = static_cast<float>(x) - centre;
    return offsets;
}

// The distance of a pixel from the centre stored in a single. dx and dy are whole or half
// numbers, so dx^2 + dy^2 is exact in double precision, and its square root is never close
// enough to half-way between two singles for the rounding to double to matter: a single's
// half-way point m has 25 significant bits and m^2 about 50, so m^2 differs from the quarter-
// integer d by at least the last bit of m^2, which keeps sqrt(d) some 2^-50 r from m, eight
// times more than the double rounding moves it. So this equals the extended-precision root
// stored in a single.
inline float distanceOf(float dx, float dy)
{
    return static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
}

// The columns' offsets from the centre and the distances of a row's pixels from it, as doubles
// for the vector passes, with room for the row rounded up to whole groups of four.
struct RowWork {
    std::vector<double> dx, r;

    void prepare(const std::vector<float>& columnDx)
    {
        const std::size_t size = (columnDx.size() + 3) & ~std::size_t{3};
        if (dx.size() == size && std::equal(columnDx.begin(), columnDx.end(), dx.begin()))
            return;
        dx.assign(size, 1.0);
        r.assign(size, 1.0);
        std::copy(columnDx.begin(), columnDx.end(), dx.begin());
    }
    std::size_t size() const { return dx.size(); }
};

// The distance of every pixel of a row from the centre.
void distancesOf(RowWork& work, float dy, int width)
{
    for (int x = 0; x < width; ++x)
        work.r[static_cast<std::size_t>(x)] = distanceOf(static_cast<float>(work.dx[static_cast<std::size_t>(x)]), dy);
}

using fasttrig::Double4;
using fasttrig::Int4;
using Float4 = float __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Double4 load4(const double* p)
{
    Double4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline Double4 splat(double value) { return Double4{value, value, value, value}; }

[[gnu::always_inline]] inline Double4 absolute(Double4 v) { return v < 0 ? -v : v; }

[[gnu::always_inline]] inline Double4 widened(Float4 v) { return __builtin_convertvector(v, Double4); }

[[gnu::always_inline]] inline bool allLanes(Int4 m) { return (m[0] & m[1] & m[2] & m[3]) != 0; }

// singleIfClear for four values: the singles, with the lanes where they are sure in `clear`.
// The doubles value -+ 2 error are rounded themselves, by at most half a unit of |value| +
// 2 error; the doubled error covers that as long as it is at least 2^-52 |value|, as every
// bound here is. Values beyond the singles' range are never sure.
[[gnu::always_inline]] inline Float4 singlesIfClear(Double4 value, Double4 error, Int4& clear)
{
    const Float4 low = __builtin_convertvector(value - 2 * error, Float4);
    const Float4 high = __builtin_convertvector(value + 2 * error, Float4);
    const Float4 size = low < 0 ? -low : low;
    clear = __builtin_convertvector((low == high) & (size <= std::numeric_limits<float>::max()), Int4);
    return low;
}

#if defined(__x86_64__)
template <auto Pass, typename... Arguments>
[[gnu::target("avx2,fma")]] void runWide(Arguments... arguments)
{
    Pass(arguments...);
}
#endif

// Runs a pass over a row in groups of four pixels, built for AVX2 where the processor has it.
// The pass is inlined into the build that calls it, so it must be marked always_inline; both
// builds give the same values, the engine being built without contracting a * b + c into one
// rounding.
template <auto Pass, typename... Arguments>
void runPass(Arguments... arguments)
{
#if defined(__x86_64__)
    if (cpu::wideVectors()) {
        runWide<Pass>(arguments...);
        return;
    }
#endif
    Pass(arguments...);
}

// Every pixel of the picture sampled from its copy in scratch, at the positions fillRow(y, xy,
// work) writes for row y (x and y of each pixel in turn). A row's positions come first, then
// its samples: the blends of neighbouring pixels then overlap in the processor instead of
// waiting on each other.
template <typename FillRow>
void resampleRows(Bitmap& picture, Bitmap& scratch, const std::vector<float>& columnDx, FillRow fillRow)
{
    const int width = picture.width();
    copyTo24Bit(scratch, picture);
    picture.detachForOverwrite();
    const Bitmap& source = scratch;
    std::uint8_t* bits = picture.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(picture.stride());
    forEachRow(picture.height(), width, [&](int y) {
        thread_local std::vector<float> positions;
        thread_local RowWork work;
        positions.resize(2 * static_cast<std::size_t>(width));
        work.prepare(columnDx);
        fillRow(y, positions.data(), work);
        sampleRow(bits + static_cast<std::size_t>(y) * stride, source, positions.data(), width);
    });
}

// The position passes compute in double precision and keep a single wherever the bound of the
// double's error (a few times the sum of the roundings and approximations that lead to it)
// shows that the extended value rounds to the same single; the rare other pixels are computed
// again in extended precision.

struct TwistRow {
    const RowWork* work;
    float* positions;
    int width;
    float dy;
    float cx;
    float cy;
    int looseness;
};

[[gnu::noinline]] void twistPositionExtended(float dx, float dy, float r, const TwistRow& row, float* position)
{
    const float theta = dx == 0 ? single(dy > 0 ? pi / 2 : -pi / 2) : single(std::atan(static_cast<long double>(dy) / dx) + (dx < 0 ? pi : 0.0L));
    const float phi = single(theta - static_cast<long double>(r) / row.looseness + pi / 2);
    position[0] = single(r * std::cos(static_cast<long double>(phi)) + row.cx);
    position[1] = single(r * std::sin(static_cast<long double>(phi)) + row.cy);
}

[[gnu::always_inline]] inline void twistRow(const TwistRow* row)
{
    const RowWork& work = *row->work;
    const double dy = row->dy;
    const double cx = row->cx;
    const double cy = row->cy;
    const double halfPi = single(pi / 2);
    const double positionErrorBase = std::fabs(cx) + std::fabs(cy) + 1;
    const double inverseLooseness = 1.0 / row->looseness;
    for (std::size_t i = 0; i < work.size(); i += 4) {
        const Double4 dx = load4(&work.dx[i]);
        const Double4 r = load4(&work.r[i]);
        // The polar angle, plus pi on the left; columns with dx = 0 take a quarter turn.
        const Double4 angle = fasttrig::atanOfQuotient(splat(dy), dx == 0 ? splat(1) : dx) + (dx < 0 ? splat(piDouble) : splat(0));
        // Both sides of a vector ?: are worked out; clang's warning does not know that.
        Int4 thetaClear{};
        const Double4 theta = dx == 0 ? splat(dy > 0 ? halfPi : -halfPi) : widened(singlesIfClear(angle, splat(0x1p-46), thetaClear));
        thetaClear |= dx == 0;
        const Double4 turn = r * inverseLooseness;
        const Double4 phiDouble = theta - turn + piDouble / 2;
        Int4 phiClear;
        const Double4 phi = widened(singlesIfClear(phiDouble, 0x1p-49 * (absolute(theta) + absolute(turn) + absolute(phiDouble) + 2), phiClear));
        Double4 sine, cosine;
        fasttrig::sinCos(phi, sine, cosine);
        const Double4 positionError = 0x1p-47 * (r + positionErrorBase);
        Int4 sxClear, syClear;
        const Float4 sx = singlesIfClear(r * cosine + cx, positionError, sxClear);
        const Float4 sy = singlesIfClear(r * sine + cy, positionError, syClear);
        const Int4 clear = thetaClear & phiClear & sxClear & syClear & (absolute(phi) < fasttrig::maxArgument);
        const int lanes = std::min(4, row->width - static_cast<int>(i));
        float* position = row->positions + 2 * i;
        for (int k = 0; k < lanes; ++k, position += 2) {
            if (r[k] == 0) {
                position[0] = row->cx;
                position[1] = row->cy;
            } else if (clear[k]) {
                position[0] = sx[k];
                position[1] = sy[k];
            } else {
                twistPositionExtended(static_cast<float>(dx[k]), row->dy, static_cast<float>(r[k]), *row, position);
            }
        }
    }
}

} // namespace

void twist(Bitmap& picture, Bitmap& scratch, int looseness)
{
    const int width = picture.width();
    const int height = picture.height();
    if (picture.isEmpty())
        return;
    const float cx = single((width - 1) * 0.5L);
    const float cy = single((height - 1) * 0.5L);
    // The first pixel has r > 0 unless the picture is a single pixel, whose r = 0 never divides.
    if (looseness == 0 && (width > 1 || height > 1))
        failDivisionByZero();
    const std::vector<float> columnDx = offsetsFrom(cx, width);
    resampleRows(picture, scratch, columnDx, [&](int y, float* positions, RowWork& work) {
        const float dy = static_cast<float>(y) - cy;
        distancesOf(work, dy, width);
        const TwistRow row{&work, positions, width, dy, cx, cy, looseness};
        runPass<twistRow>(&row);
    });
}

namespace {

// FishEye's R0 moved on past a pixel that lies exactly at distance R0: by 0.01, or beyond 2^17,
// where that vanishes in single precision, to the next single, which still keeps 1 - r / R0
// away from zero.
float nudgeRadius(float radius)
{
    const float nudged = single(radius + 0.01L);
    return nudged != radius ? nudged : std::nextafter(radius, std::numeric_limits<float>::infinity());
}

// R0 moves on (by 0.01, or to the next single) each time a pixel lies exactly at distance R0,
// in the order the pixels are visited. The distance falls along the left half of a row and
// rises along the right half, so a row's hits are found by binary search; this gives the R0
// each row starts with, and the rows can then run in any order.
std::vector<float> fishEyeRadiusPerRow(float r0, int width, int height, float cy, const std::vector<float>& columnDx)
{
    std::vector<float> start(static_cast<std::size_t>(height));
    // The last column of the left half: the one nearest the centre (dx <= 0 up to it).
    int lastLeft = -1;
    while (lastLeft + 1 < width && columnDx[static_cast<std::size_t>(lastLeft + 1)] <= 0)
        ++lastLeft;
    for (int y = 0; y < height; ++y) {
        start[static_cast<std::size_t>(y)] = r0;
        if (!(r0 > 0))
            continue;
        const float dy = static_cast<float>(y) - cy;
        auto r = [&](int x) { return distanceOf(columnDx[static_cast<std::size_t>(x)], dy); };
        // Left half: r does not rise; the first x with r <= R0.
        int low = 0, high = lastLeft + 1;
        while (low < high) {
            const int middle = (low + high) / 2;
            if (r(middle) <= r0)
                high = middle;
            else
                low = middle + 1;
        }
        if (low <= lastLeft && r(low) == r0 && r0 != 0)
            r0 = nudgeRadius(r0); // the rest of the left half lies nearer than the old R0
        // Right half: r does not fall; each hit moves R0 on, to be met further right.
        int from = lastLeft + 1;
        while (from < width) {
            low = from;
            high = width;
            while (low < high) {
                const int middle = (low + high) / 2;
                if (r(middle) >= r0)
                    high = middle;
                else
                    low = middle + 1;
            }
            if (low >= width || r(low) != r0)
                break;
            r0 = nudgeRadius(r0);
            from = low + 1;
        }
    }
    return start;
}

[[gnu::noinline]] float fishEyeStretchExtended(float r, float radius)
{
    return single((1 / (1 - static_cast<long double>(r) / radius) - 1) * (static_cast<long double>(radius) * 0.5L));
}

[[gnu::noinline]] float fishEyeSourceExtended(float offset, float e, float r, float centre)
{
    return single(static_cast<long double>(offset) * e / r + centre);
}

struct FishEyeRow {
    const RowWork* work;
    float* positions;
    int width;
    float dy;
    float cx;
    float cy;
    float radius; // R0 for the whole row
};

// A row whose pixels move R0 on, in extended precision pixel by pixel.
void fishEyeRowExtended(const FishEyeRow& row)
{
    float radius = row.radius;
    for (int x = 0; x < row.width; ++x) {
        const std::size_t i = static_cast<std::size_t>(x);
        const float dx = static_cast<float>(row.work->dx[i]);
        const float r = static_cast<float>(row.work->r[i]);
        float sx = row.cx, sy = row.cy;
        if (r != 0) {
            if (r == radius)
                radius = nudgeRadius(radius);
            const float e = fishEyeStretchExtended(r, radius);
            sx = fishEyeSourceExtended(dx, e, r, row.cx);
            sy = fishEyeSourceExtended(row.dy, e, r, row.cy);
        }
        row.positions[2 * i] = sx;
        row.positions[2 * i + 1] = sy;
    }
}

[[gnu::always_inline]] inline void fishEyeRow(const FishEyeRow* row)
{
    const RowWork& work = *row->work;
    const double dy = row->dy;
    const double cx = row->cx;
    const double cy = row->cy;
    const double r0 = row->radius;
    const double inverseR0 = 1 / r0;
    for (std::size_t i = 0; i < work.size(); i += 4) {
        const Double4 dx = load4(&work.dx[i]);
        const Double4 r = load4(&work.r[i]);
        // e = (1 / (1 - q) - 1) * (R0 / 2) with q = r / R0, taken as r times 1 / R0. Its error
        // relative to e: 1 / (1 - q) and 1 / q are how much the two subtractions magnify the
        // roundings before them. Pixels with 1 - q nearly 0 are left to extended precision.
        const Double4 inverseR = 1 / r;
        const Double4 rest = 1 - r * inverseR0;
        const Double4 inverse = 1 / rest;
        const Double4 eDouble = (inverse - 1) * (r0 * 0.5);
        const Double4 relative = 0x1p-50 * (absolute(inverse) + 2 * absolute(r0 * inverseR) + 2);
        Int4 eClear;
        Float4 e = singlesIfClear(eDouble, absolute(eDouble) * relative, eClear);
        eClear &= absolute(rest) >= 0x1p-20;
        eClear |= r == 0;
        if (!allLanes(eClear)) [[unlikely]] {
            for (int k = 0; k < 4; ++k)
                if (!eClear[k])
                    e[k] = fishEyeStretchExtended(static_cast<float>(r[k]), row->radius);
        }
        // dx e / r + c: the product is exact; 1 / r, the second product and the sum round.
        const Double4 t = dx * widened(e) * inverseR;
        const Double4 u = dy * widened(e) * inverseR;
        Int4 sxClear, syClear;
        const Float4 sx = singlesIfClear(t + cx, 0x1p-50 * (absolute(t) + absolute(t + cx)), sxClear);
        const Float4 sy = singlesIfClear(u + cy, 0x1p-50 * (absolute(u) + absolute(u + cy)), syClear);
        const int lanes = std::min(4, row->width - static_cast<int>(i));
        float* position = row->positions + 2 * i;
        for (int k = 0; k < lanes; ++k, position += 2) {
            if (r[k] == 0) {
                position[0] = row->cx;
                position[1] = row->cy;
                continue;
            }
            position[0] = sxClear[k] ? sx[k] : fishEyeSourceExtended(static_cast<float>(dx[k]), e[k], static_cast<float>(r[k]), row->cx);
            position[1] = syClear[k] ? sy[k] : fishEyeSourceExtended(row->dy, e[k], static_cast<float>(r[k]), row->cy);
        }
    }
}

} // namespace

void fishEye(Bitmap& picture, Bitmap& scratch, float magnification)
{
    const int width = picture.width();
    const int height = picture.height();
    if (picture.isEmpty())
        return;
    const float cx = single(width * 0.5L);
    const float cy = single(height * 0.5L);
    if (std::isnan(magnification))
        failInvalidOperation();
    const long double r0Exact = width * static_cast<long double>(magnification);
    if (std::fabs(r0Exact) > std::numeric_limits<float>::max())
        failOverflow();
    const float r0 = single(r0Exact);
    // cx >= 0.5, so the first pixel has r > 0 and divides by R0.
    if (r0 == 0)
        failDivisionByZero();
    const std::vector<float> columnDx = offsetsFrom(cx, width);
    const std::vector<float> rowRadius = fishEyeRadiusPerRow(r0, width, height, cy, columnDx);
    resampleRows(picture, scratch, columnDx, [&](int y, float* positions, RowWork& work) {
        const float dy = static_cast<float>(y) - cy;
        distancesOf(work, dy, width);
        const FishEyeRow row{&work, positions, width, dy, cx, cy, rowRadius[static_cast<std::size_t>(y)]};
        // A row where a pixel lies at exactly R0 moves R0 on from there.
        if (std::find(work.r.begin(), work.r.begin() + width, static_cast<double>(row.radius)) != work.r.begin() + width)
            fishEyeRowExtended(row);
        else
            runPass<fishEyeRow>(&row);
    });
}

void circular(Bitmap& picture, Bitmap& scratch)
{
    const int width = picture.width();
    const int height = picture.height();
    if (picture.isEmpty())
        return;
    copyTo24Bit(scratch, picture);
    const int cx = width / 2;
    const int cy = height / 2;
    const std::vector<ArmPoint>& arms = circularArms();
    int sourceRow = 0;
    for (int n = 0; n < armCount; ++n) {
        if (sourceRow > height - 1)
            sourceRow -= height;
        const std::uint8_t* source = scratch.row(sourceRow);
        ++sourceRow;
        int sourceColumn = 0;
        const ArmPoint* point = arms.data() + static_cast<std::size_t>(n) * armSteps;
        for (int i = 0; i < armSteps; ++i, ++point, ++sourceColumn) {
            if (sourceColumn > width - 1)
                sourceColumn -= width;
            const int px = point->dx + cx;
            const int py = point->dy + cy;
            if (px >= 0 && px < width && py >= 0 && py < height) {
                std::uint8_t* out = picture.row(py) + 3 * px;
                const std::uint8_t* in = source + 3 * sourceColumn;
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        }
    }
}

long double astroidPower(long double base, int exponent)
{
    if (exponent < 0) {
        if (base == 0)
            failDivisionByZero();
        return 1 / repeatedPower(base, -static_cast<std::int64_t>(exponent));
    }
    return repeatedPower(base, exponent);
}

void astroid(Bitmap& picture, Bitmap& scratch, int exponent)
{
    const int width = picture.width();
    const int height = picture.height();
    if (picture.isEmpty())
        return;
    copyTo24Bit(scratch, picture);
    const int cx = width / 2;
    const int cy = height / 2;
    // The powers are the same for every curve. The first point already needs sin(0)^a, so a
    // negative exponent fails here, before anything is drawn.
    constexpr int points = 361;
    std::array<long double, points> cosPower{}, sinPower{};
    for (int t = 0; t < points; ++t) {
        const long double radians = t * pi / 180;
        cosPower[static_cast<std::size_t>(t)] = astroidPower(std::cos(radians), exponent);
        sinPower[static_cast<std::size_t>(t)] = astroidPower(std::sin(radians), exponent);
    }
    // Every curve's points and pen colour first; then the curves are drawn in their order, by
    // bands of rows when there are threads for it: each band draws every curve clipped to its
    // rows, so every pixel is painted by the same curves in the same order as on one canvas.
    const int curves = 2 * height - 1;
    std::vector<Point> curvePoints(static_cast<std::size_t>(curves) * points);
    std::vector<Rgb> colors(static_cast<std::size_t>(curves));
    for (int k = 0, sourceRow = 0; k < curves; ++k) {
        if (sourceRow > height - 1)
            sourceRow -= height;
        colors[static_cast<std::size_t>(k)] = scratch.pixel(0, sourceRow);
        ++sourceRow;
    }
    parallel::forBands(curves, 64, [&](int begin, int end) {
        for (int k = begin; k < end; ++k)
            for (int t = 0; t < points; ++t)
                curvePoints[static_cast<std::size_t>(k) * points + static_cast<std::size_t>(t)] =
                    Point{cx + static_cast<int>(roundHalfEven(k * cosPower[static_cast<std::size_t>(t)])),
                          cy + static_cast<int>(roundHalfEven(k * sinPower[static_cast<std::size_t>(t)]))};
    });

    // Draws the curves on `target`, which holds picture rows top ... top + target height - 1.
    // Lines do not change shape when moved, so a band draws them moved up by its top.
    auto drawCurves = [&](Bitmap& target, int top) {
        const int bottom = top + target.height();
        Canvas canvas(target);
        for (int k = 0; k < curves; ++k) {
            canvas.setPenColor(colors[static_cast<std::size_t>(k)]);
            const Point* point = curvePoints.data() + static_cast<std::size_t>(k) * points;
            for (int t = 1; t < points; ++t) {
                const Point from = point[t - 1];
                const Point to = point[t];
                if (std::max(from.y, to.y) < top || std::min(from.y, to.y) >= bottom)
                    continue;
                canvas.moveTo(from.x, from.y - top);
                canvas.lineTo(to.x, to.y - top);
            }
        }
    };
    const int bands = std::min(2 * parallel::threadCount(), height / 16);
    if (bands <= 1) {
        drawCurves(picture, 0);
        return;
    }
    picture.detach();
    const std::size_t stride = static_cast<std::size_t>(picture.stride());
    std::uint8_t* bits = picture.mutableBits();
    const int bandHeight = (height + bands - 1) / bands;
    parallel::forBands(bands, 1, [&](int first, int last) {
        for (int band = first; band < last; ++band) {
            const int top = band * bandHeight;
            const int rows = std::min(bandHeight, height - top);
            if (rows <= 0)
                continue;
            Bitmap part = Bitmap::forOverwrite(width, rows);
            std::memcpy(part.mutableBits(), bits + static_cast<std::size_t>(top) * stride, static_cast<std::size_t>(rows) * stride);
            drawCurves(part, top);
            std::memcpy(bits + static_cast<std::size_t>(top) * stride, part.bits(), static_cast<std::size_t>(rows) * stride);
        }
    });
}

} // namespace cpx::effects
