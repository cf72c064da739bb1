/*
 * Paints a region of the zoomed, possibly tiled, view into 32-bit pixels from a source bitmap of
 * three bytes per pixel, and builds the shrunk bitmaps that serve as the source at low zooms.
 * shrunkForView averages square blocks of 2^level pixels; updateShrunkForView redoes only the
 * blocks a changed rectangle touches, so it needs the same picture and level the shrunk bitmap was
 * made from. renderView maps every view column once through columnsOf, then walks the rows in
 * parallel bands, painting a row with renderRow only when its source row or grid state differs
 * from the row above and copying it otherwise.
 */
#include "view/view_render.h"

#include "image/rows.h"
#include "numeric/numeric.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace cpx::view {

namespace {

inline std::uint32_t opaque(const std::uint8_t* p)
{
    // Byte 0 goes to the lowest byte and byte 2 to bits 16 to 23, with alpha forced full.
    return 0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
}

inline std::uint32_t gridColor(std::uint32_t color)
{
    std::uint32_t result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t c = (color >> shift) & 0xFF;
        // Each channel moves 64 across the middle, so the grid stands out on any colour: 0 becomes
        // 64, 255 becomes 191, 128 becomes 64.
        result |= (c < 128 ? c + 64 : c - 64) << shift;
    }
    return result;
}

// The source column each view column of the area shows, -1 for background, and whether it is
// the first view column of that source column.
struct Columns {
    std::vector<int> source;
    std::vector<std::uint8_t> first;
};

Columns columnsOf(const ViewPaint& paint, int left, int width)
{
    Columns columns{std::vector<int>(static_cast<std::size_t>(width), -1), std::vector<std::uint8_t>(static_cast<std::size_t>(width), 0)};
    const int copyWidth = paint.copy.width;
    const std::int64_t viewPixels = paint.scale.view;
    const std::int64_t sourcePixels = paint.scale.picture;
    // With an empty copy the loop does nothing and every column stays background.
    for (int x = 0; x < width && copyWidth > 0; ++x) {
        int q = left + x - paint.origin.x;
        if (paint.tiled)
            q = wrapInto(q, copyWidth);
        if (q < 0 || q >= copyWidth)
            continue;
        const std::int64_t scaled = std::int64_t{q} * sourcePixels;
        // Clamped to the last source column, since a copy's rounded-up width can map past it.
        columns.source[static_cast<std::size_t>(x)] = static_cast<int>(std::min<std::int64_t>(scaled / viewPixels, paint.source->width() - 1));
        // The remainder is below sourcePixels only on the first view column of a new source
        // column: at {3, 1}, q = 0, 3, 6 are first and q = 1, 2 are not; at or below 100 % every
        // column is first.
        columns.first[static_cast<std::size_t>(x)] = scaled % viewPixels < sourcePixels;
    }
    return columns;
}

// One view row of source row `row` (nullptr: background); on a grid row the whole of every
// source pixel is grid, otherwise its first column.
void renderRow(const ViewPaint& paint, const std::uint8_t* row, bool gridRow, const Columns& columns, std::uint32_t* out)
{
    const std::size_t width = columns.source.size();
    if (!row) {
        std::fill_n(out, width, paint.background);
        return;
    }
    for (std::size_t x = 0; x < width; ++x) {
        const int column = columns.source[x];
        if (column < 0) {
            out[x] = paint.background;
            continue;
        }
        const std::uint32_t color = opaque(row + 3 * static_cast<std::size_t>(column));
        // A grid row is grid across its width; other rows only at each source pixel's first
        // column.
        out[x] = paint.grid && (gridRow || columns.first[x]) ? gridColor(color) : color;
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
    // The last block column is cut at the picture's edge.
    const int endColumn = std::min(width, blocks.right * block);
    const int blockColumns = blocks.right - blocks.left;
    forEachRow(blocks.bottom - blocks.top, endColumn - firstColumn, [&](int index) {
        const int y = blocks.top + index;
        // Each thread keeps its sums buffer from row to row; assign zeroes it for every block row.
        thread_local std::vector<std::uint32_t> sums;
        sums.assign(3 * static_cast<std::size_t>(blockColumns), 0);
        const int top = y * block;
        // The bottom block row may hold fewer than block picture rows.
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
            // The count is only the pixels that exist, so edge blocks average what they have;
            // adding count / 2 rounds to the nearest: a sum of 5 over 2 gives 3.
            const std::uint32_t count = static_cast<std::uint32_t>(rows * std::min(block, width - x * block));
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = static_cast<std::uint8_t>((sums[3 * static_cast<std::size_t>(i) + c] + count / 2) / count);
        }
    });
}

} // namespace

Bitmap shrunkForView(const Bitmap& picture, int level)
{
    // At level 0 or below, or for an empty picture, the picture itself is the result.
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
    // The changed rectangle is first clipped to the picture.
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
    const std::int64_t viewPixels = paint.scale.view;
    const std::int64_t sourcePixels = paint.scale.picture;
    const int copyHeight = paint.copy.height;
    // Every row shows the same columns: worked out once.
    const Columns columns = columnsOf(paint, area.left, width);
    // The view rows of one source row are alike: each band paints the first and copies it.
    parallel::forBands(height, rowsPerBand(width), [&](int first, int last) {
        // The previous row is reset for each band, so a band copies only rows that it has written
        // itself.
        const std::uint32_t* previous = nullptr;
        int previousRow = 0;
        bool previousGrid = false;
        for (int y = first; y < last; ++y) {
            std::uint32_t* out = target + static_cast<std::size_t>(y) * stride;
            int q = area.top + y - paint.origin.y;
            if (paint.tiled && copyHeight > 0)
                q = wrapInto(q, copyHeight);
            const bool inside = !source.isEmpty() && q >= 0 && q < copyHeight;
            const std::int64_t scaled = std::int64_t{q} * sourcePixels;
            // Row -1 marks background; the clamp guards the rounded-up last view row, as in
            // columnsOf.
            const int row = inside ? static_cast<int>(std::min<std::int64_t>(scaled / viewPixels, source.height() - 1)) : -1;
            // The same first-of-source-pixel test as for the columns, applied to rows.
            const bool gridRow = inside && paint.grid && scaled % viewPixels < sourcePixels;
            // Rows with the same source row and grid state are alike, so the previous one is
            // copied instead of painted again.
            if (previous && row == previousRow && gridRow == previousGrid)
                std::memcpy(out, previous, static_cast<std::size_t>(width) * sizeof *out);
            else
                renderRow(paint, inside ? source.row(row) : nullptr, gridRow, columns, out);
            previous = out;
            previousRow = row;
            previousGrid = gridRow;
        }
    });
}

} // namespace cpx::view
