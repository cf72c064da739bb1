/*
 * Keeps a 3 × 3 grid of copies of a tile so that a figure drawn across them can be folded back
 * onto the one tile. The constructor fills every copy from the tile, and figures are then drawn on
 * the copies. foldInto writes each changed pixel to the tile and to all nine copies, so they agree
 * again before the next figure. floodFill reads the tile and paints the centre copy for the next
 * fold, which expects the tile unchanged since the previous one.
 */
#include "image/wrapped_drawing.h"

#include "error.h"
#include "image/picture_limits.h"
#include "numeric/numeric.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace cpx {

namespace {

// The centre copy first, then the others row by row.
constexpr Point copyOrder[] = {{1, 1}, {0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};


} // namespace

Point wrappedPoint(Point at, int width, int height)
{
    return {wrapInto(at.x, width), wrapInto(at.y, height)};
}

bool WrappedDrawing::allowed(int width, int height)
{
    // Both sides are tripled in 64 bits, so a width near the int limit cannot overflow before the
    // size check.
    return pictureSizeAllowed(std::int64_t{width} * 3, std::int64_t{height} * 3);
}

WrappedDrawing::WrappedDrawing(const Bitmap& tile) : m_shift{tile.width(), tile.height()}
{
    if (!allowed(tile.width(), tile.height()))
        throw Error("The picture is too large to draw on in the tiled view");
    const int w = tile.width(), h = tile.height();
    m_copies = Bitmap::forOverwrite(3 * w, 3 * h);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
    // Row y of the copies comes from tile row y % h; with h = 4, copies row 9 reads tile row 1.
    for (int y = 0; y < 3 * h; ++y) {
        const std::uint8_t* from = tile.row(y % h);
        std::uint8_t* to = m_copies.row(y);
        for (int copy = 0; copy < 3; ++copy)
            std::memcpy(to + copy * rowBytes, from, rowBytes);
    }
}

void WrappedDrawing::foldInto(Bitmap& tile)
{
    const int w = tile.width(), h = tile.height();
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
    const Bitmap& copies = m_copies;
    const Bitmap& before = tile;
    // Only what the figure changed counts as drawn, so a view repaints no more than that.
    const ChangeStamp stamp = tile.drawingStamp();
    std::uint8_t* bits = nullptr;
    Rect area{w, h, 0, 0};
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* rows[3] = {copies.row(y), copies.row(y + h), copies.row(y + 2 * h)};
        bool drawn = false;
        for (const Point& copy : copyOrder)
            drawn = drawn || std::memcmp(rows[copy.y] + copy.x * rowBytes, before.row(y), rowBytes) != 0;
        if (!drawn)
            continue;
        // Writable bits are asked for only once a changed row turns up, so a fold with nothing
        // drawn leaves the tile alone.
        if (!bits)
            bits = tile.drawingBits();
        std::uint8_t* now = bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(tile.stride());
        std::uint8_t* copyRows[3] = {m_copies.row(y), m_copies.row(y + h), m_copies.row(y + 2 * h)};
        for (int x = 0; x < w; ++x) {
            const std::size_t at = static_cast<std::size_t>(x) * 3;
            const std::uint8_t* value = nullptr;
            for (const Point& copy : copyOrder) {
                const std::uint8_t* pixel = copyRows[copy.y] + copy.x * rowBytes + at;
                // The first copy in copyOrder that differs from the tile gives the value, so the
                // pixel takes it once however many copies changed it.
                if (std::memcmp(pixel, now + at, 3) != 0) {
                    value = pixel;
                    break;
                }
            }
            if (!value)
                continue;
            // The value is copied out first because the copy it points into is one of the nine it
            // is written back to.
            const std::uint8_t bgr[3] = {value[0], value[1], value[2]};
            std::memcpy(now + at, bgr, 3);
            for (const Point& copy : copyOrder)
                std::memcpy(copyRows[copy.y] + copy.x * rowBytes + at, bgr, 3);
            // The changed area starts empty as {w, h, 0, 0} and grows over each written pixel; a
            // change at (5, 2) alone gives {5, 2, 6, 3}.
            area = {std::min(area.left, x), std::min(area.top, y), std::max(area.right, x + 1), std::max(area.bottom, y + 1)};
        }
    }
    if (bits && !area.isEmpty())
        tile.noteDrawn(stamp, area);
}

void WrappedDrawing::floodFill(const Bitmap& tile, Point at, Rgb color)
{
    const int w = tile.width(), h = tile.height();
    if (w <= 0 || h <= 0)
        return;
    const Point seed = wrappedPoint(at, w, h);
    const Rgb surface = tile.pixel(seed.x, seed.y);
    if (surface == color)
        return;
    // Each pixel is marked when pushed, so it enters the work list at most once and the list never
    // holds more than w × h points.
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    auto index = [w](int x, int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x); };
    std::vector<Point> work{seed};
    seen[index(seed.x, seed.y)] = 1;
    while (!work.empty()) {
        const Point p = work.back();
        work.pop_back();
        // The tile's colours decide the fill and the centre copy takes the paint, so painting
        // never changes what later neighbours are tested against.
        m_copies.setPixel(p.x + m_shift.x, p.y + m_shift.y, color);
        // Neighbours wrap across the edges: with w = 4 the left neighbour of column 0 is column 3.
        const Point next[] = {{p.x == 0 ? w - 1 : p.x - 1, p.y}, {p.x == w - 1 ? 0 : p.x + 1, p.y}, {p.x, p.y == 0 ? h - 1 : p.y - 1},
                              {p.x, p.y == h - 1 ? 0 : p.y + 1}};
        for (const Point& n : next) {
            std::uint8_t& mark = seen[index(n.x, n.y)];
            if (mark || tile.pixel(n.x, n.y) != surface)
                continue;
            mark = 1;
            work.push_back(n);
        }
    }
}

} // namespace cpx
