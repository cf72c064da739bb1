#include "view/view_render.h"

#include "image/rows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace cpx::view {

namespace {

// floor(a / b) for b > 0.
int floorDiv(int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// a mod b in 0 ... b - 1 for b > 0.
int floorMod(int a, int b)
{
    const int r = a % b;
    return r < 0 ? r + b : r;
}

inline std::uint32_t opaque(const std::uint8_t* p)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
}

inline std::uint32_t gridColor(std::uint32_t color)
{
    std::uint32_t result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t c = (color >> shift) & 0xFF;
        result |= (c < 128 ? c + 64 : c - 64) << shift;
    }
    return result;
}

// One view row of source row `row` (nullptr: background) from view column `left` on; on a
// grid row the whole of every source pixel is grid, otherwise its first column. Columns are
// counted on from the first, no division per pixel.
void renderRow(const ViewPaint& paint, const std::uint8_t* row, bool gridRow, int left, int width, std::uint32_t* out)
{
    if (!row) {
        std::fill_n(out, width, paint.background);
        return;
    }
    const int sourceWidth = paint.source->width();
    const int scale = paint.scale;
    // The view pixels the source covers; tiled, all of them.
    int begin = 0;
    int end = width;
    if (!paint.tiled) {
        begin = std::clamp(paint.origin.x - left, 0, width);
        end = std::clamp(paint.origin.x + sourceWidth * scale - left, begin, width);
        std::fill(out, out + begin, paint.background);
        std::fill(out + end, out + width, paint.background);
    }
    if (begin == end)
        return;
    const int offset = left + begin - paint.origin.x;
    int column = floorMod(floorDiv(offset, scale), sourceWidth);
    int x = begin;
    if (scale == 1) {
        while (x < end) {
            const int count = std::min(end - x, sourceWidth - column);
            const std::uint8_t* p = row + 3 * static_cast<std::size_t>(column);
            for (int i = 0; i < count; ++i, p += 3)
                out[x + i] = opaque(p);
            x += count;
            column = 0;
        }
        return;
    }
    int into = floorMod(offset, scale); // the view pixels of this source pixel already left behind
    while (x < end) {
        const std::uint32_t color = opaque(row + 3 * static_cast<std::size_t>(column));
        const std::uint32_t shown = gridRow ? gridColor(color) : color;
        const int run = std::min(scale - into, end - x);
        std::uint32_t* o = out + x;
        for (int i = 0; i < run; ++i)
            o[i] = shown;
        if (paint.grid && into == 0)
            o[0] = gridColor(color);
        x += run;
        into = 0;
        if (++column == sourceWidth)
            column = 0;
    }
}

} // namespace

namespace {

// Makes the pixels of `shrunk` in block columns [left, right) and block rows [top, bottom).
void shrinkBlocks(const Bitmap& picture, int level, Bitmap& shrunk, Rect blocks)
{
    const int block = 1 << level;
    const int width = picture.width();
    const int height = picture.height();
    const int firstColumn = blocks.left * block;
    const int endColumn = std::min(width, blocks.right * block);
    const int blockColumns = blocks.right - blocks.left;
    forEachRow(blocks.bottom - blocks.top, endColumn - firstColumn, [&](int index) {
        const int y = blocks.top + index;
        thread_local std::vector<std::uint32_t> sums;
        sums.assign(3 * static_cast<std::size_t>(blockColumns), 0);
        const int top = y * block;
        const int rows = std::min(block, height - top);
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* p = picture.row(top + r) + 3 * static_cast<std::size_t>(firstColumn);
            for (int x = firstColumn; x < endColumn; ++x, p += 3) {
                std::uint32_t* sum = &sums[3 * static_cast<std::size_t>((x >> level) - blocks.left)];
                sum[0] += p[0];
                sum[1] += p[1];
                sum[2] += p[2];
            }
        }
        std::uint8_t* out = shrunk.row(y);
        for (int i = 0; i < blockColumns; ++i) {
            const int x = blocks.left + i;
            const std::uint32_t count = static_cast<std::uint32_t>(rows * std::min(block, width - x * block));
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = static_cast<std::uint8_t>((sums[3 * static_cast<std::size_t>(i) + c] + count / 2) / count);
        }
    });
}

} // namespace

Bitmap shrunkForView(const Bitmap& picture, int level)
{
    if (picture.isEmpty() || level <= 0)
        return picture;
    const int block = 1 << level;
    const int shrunkWidth = (picture.width() + block - 1) / block;
    const int shrunkHeight = (picture.height() + block - 1) / block;
    Bitmap shrunk = Bitmap::forOverwrite(shrunkWidth, shrunkHeight);
    shrunk.detach();
    shrinkBlocks(picture, level, shrunk, {0, 0, shrunkWidth, shrunkHeight});
    return shrunk;
}

void updateShrunkForView(Bitmap& shrunk, const Bitmap& picture, int level, Rect changed)
{
    changed = {std::max(changed.left, 0), std::max(changed.top, 0), std::min(changed.right, picture.width()),
               std::min(changed.bottom, picture.height())};
    if (level <= 0 || changed.isEmpty())
        return;
    const int last = (1 << level) - 1;
    shrunk.detach();
    shrinkBlocks(picture, level, shrunk,
                 {changed.left >> level, changed.top >> level, (changed.right + last) >> level, (changed.bottom + last) >> level});
}

void renderView(const ViewPaint& paint, Rect area, std::uint32_t* target, std::size_t stride)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return;
    const Bitmap& source = *paint.source;
    const int scale = paint.scale;
    // The view rows of one source row are alike: each band paints the first and copies it.
    parallel::forBands(height, rowsPerBand(width), [&](int first, int last) {
        const std::uint32_t* previous = nullptr;
        int previousRow = 0;
        bool previousGrid = false;
        for (int y = first; y < last; ++y) {
            const int viewY = area.top + y;
            std::uint32_t* out = target + static_cast<std::size_t>(y) * stride;
            int row = floorDiv(viewY - paint.origin.y, scale);
            if (paint.tiled && !source.isEmpty())
                row = floorMod(row, source.height());
            const bool inside = !source.isEmpty() && row >= 0 && row < source.height();
            if (!inside)
                row = -1;
            const bool gridRow = paint.grid && floorMod(viewY - paint.origin.y, scale) == 0;
            if (previous && row == previousRow && gridRow == previousGrid)
                std::memcpy(out, previous, static_cast<std::size_t>(width) * sizeof *out);
            else
                renderRow(paint, inside ? source.row(row) : nullptr, gridRow, area.left, width, out);
            previous = out;
            previousRow = row;
            previousGrid = gridRow;
        }
    });
}

} // namespace cpx::view
