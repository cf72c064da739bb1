#include "effects/cells.h"

#include "image/canvas.h"
#include "image/rows.h"
#include "numeric/numeric.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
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

// Which of `full` pixels each of `span` pixels shows after the canvas has shrunk the full line
// to `shrunk` pixels and copied that onto `span`. The canvas's stretches pick whole rows and
// columns by the same rule on both axes, so one line of numbered pixels tells the mapping.
std::vector<int> shrinkAndCopyMap(int full, int shrunk, int span)
{
    Bitmap numbers(full, 1);
    std::uint8_t* p = numbers.row(0);
    for (int i = 0; i < full; ++i, p += 3) {
        p[0] = static_cast<std::uint8_t>(i);
        p[1] = static_cast<std::uint8_t>(i >> 8);
        p[2] = static_cast<std::uint8_t>(i >> 16);
    }
    Bitmap small(shrunk, 1);
    Canvas(small).stretchDraw({0, 0, shrunk, 1}, numbers);
    Bitmap copied(span, 1);
    Canvas(copied).copyRect({0, 0, span, 1}, small, {0, 0, shrunk, 1});
    std::vector<int> map(static_cast<std::size_t>(span));
    const std::uint8_t* q = copied.row(0);
    for (int i = 0; i < span; ++i, q += 3)
        map[static_cast<std::size_t>(i)] = q[0] | q[1] << 8 | q[2] << 16;
    return map;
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

void concentricRects(Bitmap& picture, Bitmap& scratch, int step)
{
    const int width = picture.width();
    const int height = picture.height();
    if (!concentricRectsAccepts(step) || picture.isEmpty())
        return;
    copyTo24Bit(scratch, picture);
    picture.detach();
    // Every copy shrinks the whole picture to (W - s - 1) x (H - s - 1) and copies that, one
    // row and column wider where the margins are uneven, centred onto the picture. Each copy
    // lies inside the one before, so a pixel shows the innermost copy that covers it: each is
    // drawn only where the next one will not cover it, straight from the unchanged picture.
    // A picture less tall than half its width runs out of rows first, and the copies stop.
    auto areaAt = [&](int s, Rect& area) {
        if (s >= width / 2 - step || height - s - 1 <= 0)
            return false;
        const int left = (s + 1) / 2; // (W - (W - s - 1)) div 2
        const int top = (s + 1) / 2;
        area = {left, top, width - left, height - top};
        return true;
    };
    Rect area;
    for (int s = 0; areaAt(s, area); s += step) {
        Rect inner;
        const bool covered = areaAt(s + step, inner);
        const std::vector<int> columns = shrinkAndCopyMap(width, width - s - 1, area.right - area.left);
        const std::vector<int> rows = shrinkAndCopyMap(height, height - s - 1, area.bottom - area.top);
        auto copySpan = [&](std::uint8_t* out, const std::uint8_t* in, int from, int to) {
            for (int x = from; x < to; ++x) {
                const std::uint8_t* p = in + 3 * columns[static_cast<std::size_t>(x - area.left)];
                out[3 * x] = p[0];
                out[3 * x + 1] = p[1];
                out[3 * x + 2] = p[2];
            }
        };
        forEachRow(area.bottom - area.top, area.right - area.left, [&](int row) {
            const int y = area.top + row;
            std::uint8_t* out = picture.row(y);
            const std::uint8_t* in = std::as_const(scratch).row(rows[static_cast<std::size_t>(row)]);
            if (covered && y >= inner.top && y < inner.bottom) {
                copySpan(out, in, area.left, inner.left);
                copySpan(out, in, inner.right, area.right);
            } else {
                copySpan(out, in, area.left, area.right);
            }
        });
    }
}

void mosaic(Bitmap& picture, Bitmap& scratch, int cell)
{
    const int width = picture.width();
    const int height = picture.height();
    if (!cellSizeAccepted(cell, width, height))
        return;
    copyTo24Bit(scratch, picture);
    // The bands of cells cover every pixel.
    picture.detachForOverwrite();
    const int half = cell / 2;
    const int columns = width / cell;
    const int rows = height / cell;
    const bool rightStrip = width % cell != 0;
    parallel::forBands(rows, std::max(1, rowsPerBand(width) / cell), [&](int begin, int end) {
        std::vector<Pixel> colors;
        for (int r = begin; r < end; ++r) {
            const int top = r * cell;
            colors.clear();
            for (int c = 0; c < columns; ++c)
                colors.push_back(pixelAt(scratch, c * cell + half, top + half));
            if (rightStrip)
                colors.push_back(pixelAt(scratch, width - 1, top + half));
            fillBand(picture, top, top + cell, colors, cell);
        }
    });
    if (height % cell != 0) {
        std::vector<Pixel> colors;
        for (int c = 0; c < columns; ++c)
            colors.push_back(pixelAt(scratch, c * cell + half, height - 1));
        if (rightStrip)
            colors.push_back(pixelAt(scratch, width - 1, height - 1));
        fillBand(picture, rows * cell, height, colors, cell);
    }
}

void circleMosaic(Bitmap& picture, Bitmap& scratch, int cell)
{
    const int width = picture.width();
    const int height = picture.height();
    if (!cellSizeAccepted(cell, width, height))
        return;
    copyTo24Bit(scratch, picture);
    // The corners between the discs keep the picture.
    picture.detach();
    const int half = cell / 2;
    const int columns = width / cell;
    const int rows = height / cell;
    // A disc stays inside its cell's rows, so the rows of cells are drawn on the threads; the
    // last, partial row overlaps the one above and comes after all of them.
    parallel::forBands(rows, std::max(1, rowsPerBand(width) / cell), [&](int begin, int end) {
        Canvas band(picture);
        band.setPenStyle(PenStyle::Clear);
        for (int r = begin; r < end; ++r) {
            const int top = r * cell;
            for (int c = 0; c < columns; ++c) {
                band.setBrushColor(scratch.pixel(c * cell + half, top + half));
                band.ellipse(c * cell, top, c * cell + cell, top + cell);
            }
            if (width % cell != 0) {
                band.setBrushColor(scratch.pixel(width - 1, top + half));
                band.ellipse(width - cell, top, width, top + cell);
            }
        }
    });
    Canvas canvas(picture);
    canvas.setPenStyle(PenStyle::Clear);
    auto disc = [&](int left, int top, int sampleX, int sampleY) {
        canvas.setBrushColor(scratch.pixel(sampleX, sampleY));
        canvas.ellipse(left, top, left + cell, top + cell);
    };
    if (height % cell != 0) {
        for (int c = 0; c < columns; ++c)
            disc(c * cell, height - cell, c * cell + half, height - 1);
        if (width % cell != 0)
            disc(width - cell, height - cell, width - 1, height - 1);
    }
}

void colorNoise(Bitmap& picture, RandomGenerator& random, int amount)
{
    if (!colorNoiseAccepts(amount))
        return;
    // Three draws per pixel in reading order: a band of rows starts its own generator where
    // the draws of the rows above it end, so every pixel gets the values it would in one pass.
    const std::uint32_t start = random.seed();
    const auto bound = static_cast<std::uint32_t>(amount);
    const std::int64_t shift = amount / 2;
    const int width = picture.width();
    const std::uint64_t drawsPerRow = 3 * static_cast<std::uint64_t>(width);
    const int height = picture.height();
    if (picture.isEmpty())
        return;
    const RowRewrite rows(picture);
    parallel::forBands(height, rowsPerBand(width), [&](int begin, int end) {
        RandomGenerator local;
        local.setSeed(start);
        local.skip(drawsPerRow * static_cast<std::uint64_t>(begin));
        auto noisy = [&](std::uint8_t channel) {
            std::int64_t value = channel + static_cast<std::int64_t>(local.below(bound)) - shift;
            return static_cast<std::uint8_t>(value > 254 ? 255 : (value < 1 ? 0 : value));
        };
        for (int y = begin; y < end; ++y) {
            const std::uint8_t* in = rows.in(y);
            std::uint8_t* out = rows.out(y);
            for (int x = 0; x < width; ++x, in += 3, out += 3) {
                out[2] = noisy(in[2]);
                out[1] = noisy(in[1]);
                out[0] = noisy(in[0]);
            }
        }
    });
    random.setSeed(start);
    random.skip(drawsPerRow * static_cast<std::uint64_t>(height));
}

void spray(Bitmap& picture, Bitmap& scratch, RandomGenerator& random, int reach)
{
    if (!sprayAccepts(reach) || picture.isEmpty())
        return;
    const std::uint32_t start = random.seed();
    const int width = picture.width();
    const int height = picture.height();
    const auto bound = static_cast<std::uint32_t>(reach);
    const std::uint64_t drawsPerRow = 3 * static_cast<std::uint64_t>(width);
    const Bitmap source = picture;
    // Every pixel is written: from its sprayed source, or from itself when that lies outside.
    scratch.resetForOverwrite(width, height);
    std::uint8_t* bits = scratch.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(scratch.stride());
    // Three draws per pixel in reading order, so each band of rows starts where the draws of
    // the rows above it end.
    parallel::forBands(height, rowsPerBand(width), [&](int begin, int end) {
        RandomGenerator local;
        local.setSeed(start);
        local.skip(drawsPerRow * static_cast<std::uint64_t>(begin));
        for (int y = begin; y < end; ++y) {
            std::uint8_t* out = bits + static_cast<std::size_t>(y) * stride;
            const std::uint8_t* own = source.row(y);
            for (int x = 0; x < width; ++x, out += 3, own += 3) {
                const std::uint32_t d = local.below(bound);
                const std::uint32_t e = local.below(2 * d);
                const std::uint32_t f = local.below(2 * d);
                const std::int64_t sx = static_cast<std::int64_t>(x) + d - e;
                const std::int64_t sy = static_cast<std::int64_t>(y) + d - f;
                const std::uint8_t* in = own;
                if (sx >= 0 && sx < width && sy >= 0 && sy < height)
                    in = source.row(static_cast<int>(sy)) + 3 * sx;
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        }
    });
    picture = scratch;
    random.setSeed(start);
    random.skip(drawsPerRow * static_cast<std::uint64_t>(height));
}

} // namespace cpx::effects
