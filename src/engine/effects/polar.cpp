#include "effects/polar.h"

#include "error.h"
#include "image/canvas.h"
#include "image/rows.h"
#include "image/wrapped_sampler.h"
#include "numeric/cpu_features.h"
#include "numeric/fast_trig.h"
#include "numeric/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>


namespace cpx::effects {

namespace {

constexpr long double pi = 3.14159265358979323846264338327950288L;
constexpr double piDouble = 3.14159265358979323846264338327950288;

// A value stored in a single-precision variable.
inline float single(long double value) { return static_cast<float>(value); }

[[noreturn]] void failOverflow() { throw Error("Floating point overflow"); }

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
        sampleWrappedBilinearRow(source, positions.data(), width, bits + static_cast<std::size_t>(y) * stride);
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
