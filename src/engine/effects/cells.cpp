#include "effects/cells.h"

#include "numeric/numeric.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace cpx::effects {

namespace {

struct Pixel {
    std::uint8_t blue, green, red;
};

Pixel pixelAt(const Bitmap& picture, int x, int y)
{
    const std::uint8_t* p = picture.row(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

// Fills rows top ... bottom - 1 with runs of `cell` pixels, one colour per run; the last
// colour covers whatever is left of the row.
void fillBand(Bitmap& picture, int top, int bottom, const std::vector<Pixel>& colors, int cell)
{
    const int width = picture.width();
    std::uint8_t* first = picture.row(top);
    std::uint8_t* p = first;
    int x = 0;
    for (std::size_t c = 0; c < colors.size(); ++c) {
        const int end = c + 1 == colors.size() ? width : x + cell;
        for (; x < end; ++x, p += 3) {
            p[0] = colors[c].blue;
            p[1] = colors[c].green;
            p[2] = colors[c].red;
        }
    }
    for (int y = top + 1; y < bottom; ++y)
        std::memcpy(picture.row(y), first, 3 * static_cast<std::size_t>(width));
}

} // namespace

bool concentricRectsAccepts(int step)
{
    return step >= 1;
}

bool cellSizeAccepted(int cell, int width, int height)
{
    return cell >= 2 && cell <= width / 2 && cell <= height / 2;
}

bool colorNoiseAccepts(int amount)
{
    return amount >= 0;
}

bool sprayAccepts(int reach)
{
    return reach >= 0;
}

void mosaic(Bitmap& picture, Bitmap& scratch, int cell)
{
    const int width = picture.width();
    const int height = picture.height();
    if (!cellSizeAccepted(cell, width, height))
        return;
    copyTo24Bit(scratch, picture);
    const int half = cell / 2;
    const int columns = width / cell;
    const int rows = height / cell;
    const bool rightStrip = width % cell != 0;
    std::vector<Pixel> colors;
    for (int r = 0; r < rows; ++r) {
        const int top = r * cell;
        colors.clear();
        for (int c = 0; c < columns; ++c)
            colors.push_back(pixelAt(scratch, c * cell + half, top + half));
        if (rightStrip)
            colors.push_back(pixelAt(scratch, width - 1, top + half));
        fillBand(picture, top, top + cell, colors, cell);
    }
    if (height % cell != 0) {
        colors.clear();
        for (int c = 0; c < columns; ++c)
            colors.push_back(pixelAt(scratch, c * cell + half, height - 1));
        if (rightStrip)
            colors.push_back(pixelAt(scratch, width - 1, height - 1));
        fillBand(picture, rows * cell, height, colors, cell);
    }
}

void colorNoise(Bitmap& picture, RandomGenerator& random, int amount)
{
    if (!colorNoiseAccepts(amount))
        return;
    // A local generator keeps the seed in a register; the shared one continues from it.
    RandomGenerator local;
    local.setSeed(random.seed());
    const auto bound = static_cast<std::uint32_t>(amount);
    const std::int64_t shift = amount / 2;
    auto noisy = [&](std::uint8_t channel) {
        std::int64_t value = channel + static_cast<std::int64_t>(local.below(bound)) - shift;
        return static_cast<std::uint8_t>(value > 254 ? 255 : (value < 1 ? 0 : value));
    };
    const int height = picture.height();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < picture.width(); ++x, p += 3) {
            p[2] = noisy(p[2]);
            p[1] = noisy(p[1]);
            p[0] = noisy(p[0]);
        }
    }
    random.setSeed(local.seed());
}

void spray(Bitmap& picture, Bitmap& scratch, RandomGenerator& random, int reach)
{
    if (!sprayAccepts(reach) || picture.isEmpty())
        return;
    RandomGenerator local;
    local.setSeed(random.seed());
    const int width = picture.width();
    const int height = picture.height();
    const auto bound = static_cast<std::uint32_t>(reach);
    const Bitmap& source = picture;
    scratch = picture;
    scratch.detach();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = scratch.row(y);
        for (int x = 0; x < width; ++x, out += 3) {
            const std::uint32_t d = local.below(bound);
            const std::uint32_t e = local.below(2 * d);
            const std::uint32_t f = local.below(2 * d);
            const std::int64_t sx = static_cast<std::int64_t>(x) + d - e;
            const std::int64_t sy = static_cast<std::int64_t>(y) + d - f;
            if (sx >= 0 && sx < width && sy >= 0 && sy < height) {
                const std::uint8_t* in = source.row(static_cast<int>(sy)) + 3 * sx;
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        }
    }
    picture = scratch;
    random.setSeed(local.seed());
}

} // namespace cpx::effects
