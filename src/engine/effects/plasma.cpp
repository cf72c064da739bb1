#include "effects/plasma.h"

#include "error.h"
#include "image/rows.h"
#include "numeric/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace cpx::effects {

namespace {

// The recursive steps of a noise field. Which random draws land where is fixed by the order
// of the edge midpoints and of the quarters, since a point shared by two rectangles is set
// only by the first to reach it.
class Subdivider {
public:
    Subdivider(std::int32_t* values, int stride, std::uint32_t grain, RandomGenerator& random)
        : m_values(values), m_stride(stride), m_grain(grain), m_random(random)
    {
    }

    std::int32_t& value(int x, int y) { return m_values[static_cast<std::size_t>(y) * m_stride + x]; }

    // Refines one quarter, starting again at depth 0.
    void quarter(int x1, int y1, int x2, int y2)
    {
        m_depth = 0;
        subdivide(x1, y1, x2, y2);
    }

private:
    // Sets point t from its neighbours a and b: their rounded mean plus a random displacement
    // that shrinks by half with each level.
    std::int32_t displace(int xa, int ya, int xt, int yt, int xb, int yb)
    {
        const std::uint32_t magnitude = m_random.below(m_grain) >> (m_depth & 31);
        const bool negative = m_random.below(2) == 0;
        const std::int64_t r = negative ? -static_cast<std::int64_t>(magnitude) : magnitude;
        const std::int64_t v = std::clamp<std::int64_t>(r + ((value(xa, ya) + value(xb, yb) + 1) >> 1), 1, 255);
        value(xt, yt) = static_cast<std::int32_t>(v);
        return static_cast<std::int32_t>(v);
    }

    void subdivide(int x1, int y1, int x2, int y2)
    {
        if (x2 - x1 < 2 && y2 - y1 < 2)
            return;
        ++m_depth;
        const int mx = (x1 + x2) >> 1;
        const int my = (y1 + y2) >> 1;
        std::int32_t top = value(mx, y1);
        if (top == 0)
            top = displace(x1, y1, mx, y1, x2, y1);
        std::int32_t right = value(x2, my);
        if (right == 0)
            right = displace(x2, y1, x2, my, x2, y2);
        std::int32_t bottom = value(mx, y2);
        if (bottom == 0)
            bottom = displace(x1, y2, mx, y2, x2, y2);
        std::int32_t left = value(x1, my);
        if (left == 0)
            left = displace(x1, y1, x1, my, x1, y2);
        std::int32_t& centre = value(mx, my);
        if (centre == 0)
            centre = (top + right + bottom + left + 2) >> 2;
        subdivide(x1, y1, mx, my);
        subdivide(mx, y1, x2, my);
        subdivide(mx, my, x2, y2);
        subdivide(x1, my, mx, y2);
        --m_depth;
    }

    std::int32_t* m_values;
    int m_stride;
    std::uint32_t m_grain;
    RandomGenerator& m_random;
    std::uint32_t m_depth = 0;
};

// |Round(value)| - 1 limited to 0 ... last, Round going to the nearest integer with halves to
// even. The value must be exact in double precision for its halves to be the true ones.
int mirroredIndex(double value, int last)
{
    // Anything beyond the picture is limited to its last index anyway; this keeps the integer
    // conversion in range.
    value = std::clamp(value, -2147483648.0, 2147483648.0);
    const double floorValue = std::floor(value);
    auto rounded = static_cast<std::int64_t>(floorValue);
    const double diff = value - floorValue;
    if (diff > 0.5 || (diff == 0.5 && (rounded & 1) != 0))
        ++rounded;
    const std::int64_t index = (rounded < 0 ? -rounded : rounded) - 1;
    return static_cast<int>(std::clamp<std::int64_t>(index, 0, last));
}

} // namespace

NoiseField::NoiseField(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_stride(std::max(width, 2)), m_rows(std::max(height, 2)),
      m_values(std::make_unique<PixelMemory>(sizeof(std::int32_t) * static_cast<std::size_t>(m_stride) * static_cast<std::size_t>(m_rows),
                                             PixelMemory::Content::Zeroed))
{
    m_clear = m_values->zeroed();
}

void NoiseField::generate(std::int32_t graininess, RandomGenerator& random)
{
    random.reseedFromClock();
    const int hx = m_stride / 2;
    const int hy = m_rows / 2;
    if (!m_clear)
        std::fill_n(values(), static_cast<std::size_t>(m_stride) * static_cast<std::size_t>(m_rows), 0);
    m_clear = false;
    Subdivider field(values(), m_stride, static_cast<std::uint32_t>(graininess), random);
    field.value(0, 0) = static_cast<std::int32_t>(random.below(255));
    field.value(hx, 0) = static_cast<std::int32_t>(random.below(255));
    field.value(0, hy) = static_cast<std::int32_t>(random.below(255));
    field.value(hx, hy) = static_cast<std::int32_t>(random.below(255));

    const int lastX = 2 * hx - 1;
    const int lastY = 2 * hy - 1;
    field.quarter(0, 0, hx, hy);
    // The seams: each quarter finds the edges it shares with the opposite side already set.
    for (int y = 0; y <= hy; ++y)
        field.value(lastX, y) = field.value(0, y);
    field.quarter(hx, 0, lastX, hy);
    for (int x = 0; x <= lastX; ++x)
        field.value(x, lastY) = field.value(x, 0);
    field.quarter(hx, hy, lastX, lastY);
    for (int y = hy; y <= lastY; ++y)
        field.value(0, y) = field.value(lastX, y);
    field.quarter(0, hy, hx, lastY);
}

void plasma(Bitmap& picture, std::int32_t graininess, RandomGenerator& random)
{
    NoiseField field(picture.width(), picture.height());
    field.generate(graininess, random);
    const int width = picture.width();
    // Every pixel is written, so shared pixels are not copied first.
    picture.detachForOverwrite();
    std::uint8_t* bits = picture.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(picture.stride());
    forEachRow(picture.height(), width, [&](int y) {
        const std::int32_t* value = field.row(y);
        std::uint8_t* p = bits + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x, p += 3) {
            const auto grey = static_cast<std::uint8_t>(value[x]);
            p[0] = p[1] = p[2] = grey;
        }
    });
}

void marble(Bitmap& picture, Bitmap& scratch, std::int32_t graininess, std::int32_t turbulence, float scale, RandomGenerator& random)
{
    copyTo24Bit(scratch, picture);
    if (turbulence == 0 || !std::isfinite(scale))
        failInvalidOperation();
    std::array<float, 256> sinTable{};
    std::array<float, 256> cosTable{};
    for (int i = 0; i < 256; ++i) {
        const long double angle = static_cast<long double>(i) / turbulence;
        sinTable[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(angle) * scale);
        cosTable[static_cast<std::size_t>(i)] = static_cast<float>(std::cos(angle) * scale);
    }
    const int width = picture.width();
    const int height = picture.height();
    // One field is generated after the other. Their values lie in 0 ... 255, so the first is
    // kept in bytes while the same memory makes the second: a quarter of the memory of two.
    NoiseField field(width, height);
    field.generate(graininess, random);
    PixelMemory acrossBytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), PixelMemory::Content::Uninitialized);
    forEachRow(height, width, [&](int y) {
        const std::int32_t* value = field.row(y);
        std::uint8_t* to = acrossBytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x)
            to[x] = static_cast<std::uint8_t>(value[x]);
    });
    field.generate(graininess, random);
    const NoiseField& down = field;

    const Bitmap& source = scratch;
    // Every pixel is written, so shared pixels are not copied first.
    picture.detachForOverwrite();
    std::uint8_t* bits = picture.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(picture.stride());
    forEachRow(height, width, [&](int y) {
        const std::uint8_t* n1 = acrossBytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        const std::int32_t* n2 = down.row(y);
        const double dy = y - height / 2 - 1;
        std::uint8_t* p = bits + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x, p += 3) {
            // A single times a coordinate of at most 17 bits is exact in double precision, so
            // its rounding is the extended-precision one.
            const double dx = x - width / 2 - 1;
            const int u = mirroredIndex(sinTable[static_cast<std::size_t>(n1[x])] * dx, width - 1);
            const int v = mirroredIndex(cosTable[static_cast<std::size_t>(n2[x])] * dy, height - 1);
            std::memcpy(p, source.row(v) + 3 * static_cast<std::size_t>(u), 3);
        }
    });
}

} // namespace cpx::effects
