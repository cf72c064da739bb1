#include "effects/polar.h"

#include "error.h"
#include "image/canvas.h"
#include "numeric/numeric.h"

#include <array>
#include <bit>
#include <cmath>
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

void sampleInto(std::uint8_t* out, const Bitmap& source, float sx, float sy)
{
    const Taps tx = tapsFor(tame(sx), source.width());
    const Taps ty = tapsFor(tame(sy), source.height());
    const int columns[2] = {tx.first, tx.second};
    const float wx[2] = {tx.w0, tx.w1};
    const std::uint8_t* rows[2] = {source.row(ty.first), source.row(ty.second)};
    const float wy[2] = {ty.w0, ty.w1};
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
    copyTo24Bit(scratch, picture);
    const float halfPi = single(pi / 2);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = picture.row(y);
        const float dy = single(y - static_cast<long double>(cy));
        for (int x = 0; x < width; ++x, out += 3) {
            const float dx = single(x - static_cast<long double>(cx));
            const float r = single(std::sqrt(static_cast<long double>(dx) * dx + static_cast<long double>(dy) * dy));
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
            sampleInto(out, scratch, sx, sy);
        }
    }
}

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
    float r0 = single(r0Exact);
    // cx >= 0.5, so the first pixel has r > 0 and divides by R0.
    if (r0 == 0)
        failDivisionByZero();
    copyTo24Bit(scratch, picture);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = picture.row(y);
        const float dy = single(y - static_cast<long double>(cy));
        for (int x = 0; x < width; ++x, out += 3) {
            const float dx = single(x - static_cast<long double>(cx));
            const float r = single(std::sqrt(static_cast<long double>(dx) * dx + static_cast<long double>(dy) * dy));
            float sx = cx, sy = cy;
            if (r != 0) {
                if (r == r0) {
                    float nudged = single(r0 + 0.01L);
                    // Beyond 2^17 the nudge vanishes in single precision; the next single
                    // still keeps 1 - r / R0 away from zero.
                    r0 = nudged != r0 ? nudged : std::nextafter(r0, std::numeric_limits<float>::infinity());
                }
                const float e = single((1 / (1 - static_cast<long double>(r) / r0) - 1) * (static_cast<long double>(r0) * 0.5L));
                sx = single(static_cast<long double>(dx) * e / r + cx);
                sy = single(static_cast<long double>(dy) * e / r + cy);
            }
            sampleInto(out, scratch, sx, sy);
        }
    }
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
    Canvas canvas(picture);
    int sourceRow = 0;
    for (int k = 0; k <= 2 * height - 2; ++k) {
        if (sourceRow > height - 1)
            sourceRow -= height;
        canvas.setPenColor(scratch.pixel(0, sourceRow));
        ++sourceRow;
        auto point = [&](int t) {
            return Point{cx + static_cast<int>(roundHalfEven(k * cosPower[static_cast<std::size_t>(t)])),
                         cy + static_cast<int>(roundHalfEven(k * sinPower[static_cast<std::size_t>(t)]))};
        };
        const Point start = point(0);
        canvas.moveTo(start.x, start.y);
        for (int t = 1; t < points; ++t) {
            const Point next = point(t);
            canvas.lineTo(next.x, next.y);
        }
    }
}

} // namespace cpx::effects
