#include "effects/polar.h"

#include "effects/resample.h"
#include "error.h"
#include "image/canvas.h"
#include "image/rows.h"
#include "numeric/numeric.h"

#include <algorithm>
#include <array>
#include <bit>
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

// The next single above a finite one.
float stepUp(float value)
{
    if (value == 0)
        return std::numeric_limits<float>::denorm_min();
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return std::bit_cast<float>(value > 0 ? bits + 1 : bits - 1);
}

// A double-precision result stored in a single, when every value within `error` of it rounds
// to the same single: then the extended-precision result, which lies that close, rounds to it
// too. Otherwise false, and the caller computes in extended precision.
bool singleIfClear(double value, double error, float& result)
{
    const float nearest = static_cast<float>(value);
    const double below = (static_cast<double>(nearest) - stepUp(-nearest)) / 2;
    const double above = (static_cast<double>(nearest) + stepUp(nearest)) / 2;
    if (!(value - error > below && value + error < above))
        return false;
    result = nearest;
    return true;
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

// A row of samples at the positions (x, y pairs). Neighbouring pixels of a warp may read far
// apart in the source, so the taps of the pixels a little ahead are fetched early.
void sampleRow(std::uint8_t* out, const Bitmap& source, const float* positions, int count)
{
    constexpr int ahead = 12;
    const int width = source.width();
    const int height = source.height();
    const std::size_t stride = static_cast<std::size_t>(source.stride());
    const std::uint8_t* bits = source.bits();
    auto prefetch = [&](const float* position) {
        // Only positions inside the picture; the few others are read without help.
        if (position[0] >= 0 && position[0] < static_cast<float>(width - 1) && position[1] >= 0 &&
            position[1] < static_cast<float>(height - 1)) {
            const std::uint8_t* p = bits + static_cast<std::size_t>(position[1]) * stride + 3 * static_cast<std::size_t>(position[0]);
            __builtin_prefetch(p);
            __builtin_prefetch(p + stride);
        }
    };
    for (int i = 0; i < count; ++i, out += 3, positions += 2) {
        if (i + ahead < count)
            prefetch(positions + 2 * ahead);
        sampleInto(out, source, positions[0], positions[1]);
    }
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

// Every pixel of the picture sampled from its copy in scratch, at the positions fillRow(y, xy)
// writes for row y (x and y of each pixel in turn). A row's positions come first, then its
// samples: the blends of neighbouring pixels then overlap in the processor instead of waiting
// on each other.
template <typename FillRow>
void resampleRows(Bitmap& picture, Bitmap& scratch, FillRow fillRow)
{
    const int width = picture.width();
    copyTo24Bit(scratch, picture);
    picture.detachForOverwrite();
    const Bitmap& source = scratch;
    std::uint8_t* bits = picture.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(picture.stride());
    forEachRow(picture.height(), width, [&](int y) {
        thread_local std::vector<float> positions;
        positions.resize(2 * static_cast<std::size_t>(width));
        fillRow(y, positions.data());
        sampleRow(bits + static_cast<std::size_t>(y) * stride, source, positions.data(), width);
    });
}

// FishEye's R0 moved on past a pixel that lies exactly at distance R0: by 0.01, or beyond 2^17,
// where that vanishes in single precision, to the next single, which still keeps 1 - r / R0
// away from zero.
float nudgeRadius(float radius)
{
    const float nudged = single(radius + 0.01L);
    return nudged != radius ? nudged : std::nextafter(radius, std::numeric_limits<float>::infinity());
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
    const float halfPi = single(pi / 2);
    resampleRows(picture, scratch, [&](int y, float* positions) {
        const float dy = static_cast<float>(y) - cy;
        for (int x = 0; x < width; ++x) {
            const float dx = columnDx[static_cast<std::size_t>(x)];
            const float r = distanceOf(dx, dy);
            float sx = cx, sy = cy;
            if (r != 0) {
                // The angles and the source position are singles. The double-precision values
                // lie within a few units of 2^-52 of the extended ones; only when one falls
                // that close to a rounding boundary of the single is extended precision needed.
                float theta;
                if (dx == 0) {
                    theta = dy > 0 ? halfPi : -halfPi;
                } else {
                    double angle = std::atan(static_cast<double>(dy) / dx) + (dx < 0 ? piDouble : 0.0);
                    if (!singleIfClear(angle, 0x1p-48, theta))
                        theta = single(std::atan(static_cast<long double>(dy) / dx) + (dx < 0 ? pi : 0.0L));
                }
                const double turn = static_cast<double>(r) / looseness;
                const double phiDouble = theta - turn + piDouble / 2;
                float phi;
                if (!singleIfClear(phiDouble, 0x1p-49 * (std::fabs(theta) + std::fabs(turn) + std::fabs(phiDouble) + 2), phi))
                    phi = single(theta - static_cast<long double>(r) / looseness + pi / 2);
                const double positionError = 0x1p-49 * (r + std::fabs(cx) + std::fabs(cy) + 1);
                if (!singleIfClear(r * std::cos(static_cast<double>(phi)) + cx, positionError, sx) ||
                    !singleIfClear(r * std::sin(static_cast<double>(phi)) + cy, positionError, sy)) {
                    sx = single(r * std::cos(static_cast<long double>(phi)) + cx);
                    sy = single(r * std::sin(static_cast<long double>(phi)) + cy);
                }
            }
            positions[2 * static_cast<std::size_t>(x)] = sx;
            positions[2 * static_cast<std::size_t>(x) + 1] = sy;
        }
    });
}

namespace {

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
    resampleRows(picture, scratch, [&](int y, float* positions) {
        float radius = rowRadius[static_cast<std::size_t>(y)];
        const float dy = static_cast<float>(y) - cy;
        for (int x = 0; x < width; ++x) {
            const float dx = columnDx[static_cast<std::size_t>(x)];
            const float r = distanceOf(dx, dy);
            float sx = cx, sy = cy;
            if (r != 0) {
                if (r == radius)
                    radius = nudgeRadius(radius);
                const float e = single((1 / (1 - static_cast<long double>(r) / radius) - 1) * (static_cast<long double>(radius) * 0.5L));
                sx = single(static_cast<long double>(dx) * e / r + cx);
                sy = single(static_cast<long double>(dy) * e / r + cy);
            }
            positions[2 * static_cast<std::size_t>(x)] = sx;
            positions[2 * static_cast<std::size_t>(x) + 1] = sy;
        }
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
