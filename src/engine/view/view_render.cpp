#include "view/view_render.h"

#include "image/rows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace cpx::view {

namespace {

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
// grid row the whole of every source pixel is grid, otherwise its first column. Each run of
// view pixels showing one source pixel is filled at once.
void renderRow(const ViewPaint& paint, const std::uint8_t* row, bool gridRow, int left, int width, std::uint32_t* out)
{
    if (!row) {
        std::fill_n(out, width, paint.background);
        return;
    }
    const int sourceWidth = paint.source->width();
    const int copyWidth = paint.copy.width;
    const std::int64_t viewPixels = paint.scale.view;
    const std::int64_t sourcePixels = paint.scale.picture;
    // The view pixels the source covers; tiled, all of them.
    int begin = 0;
    int end = width;
    if (!paint.tiled) {
        begin = std::clamp(paint.origin.x - left, 0, width);
        end = std::clamp(paint.origin.x + copyWidth - left, begin, width);
        std::fill(out, out + begin, paint.background);
        std::fill(out + end, out + width, paint.background);
    }
    if (begin == end || copyWidth <= 0)
        return;
    // q: the view pixel within its copy; it shows source pixel `column`, q * sourcePixels =
    // column * viewPixels + into.
    int q = left + begin - paint.origin.x;
    if (paint.tiled)
        q = floorMod(q, copyWidth);
    if (viewPixels == sourcePixels && !paint.grid && copyWidth == sourceWidth) {
        for (int x = begin; x < end;) {
            const int count = std::min({end - x, copyWidth - q, sourceWidth - q});
            const std::uint8_t* p = row + 3 * static_cast<std::size_t>(q);
            for (int i = 0; i < count; ++i, p += 3)
                out[x + i] = opaque(p);
            x += count;
            q = 0;
        }
        return;
    }
    std::int64_t column = std::int64_t{q} * sourcePixels / viewPixels;
    std::int64_t into = std::int64_t{q} * sourcePixels - column * viewPixels;
    for (int x = begin; x < end;) {
        if (q == copyWidth) {
            q = 0;
            column = 0;
            into = 0;
        }
        int run = static_cast<int>((viewPixels - into + sourcePixels - 1) / sourcePixels);
        run = std::min({run, end - x, copyWidth - q});
        const std::uint32_t color = opaque(row + 3 * static_cast<std::size_t>(std::min<std::int64_t>(column, sourceWidth - 1)));
        const std::uint32_t shown = gridRow ? gridColor(color) : color;
        std::fill_n(out + x, run, shown);
        if (paint.grid && into < sourcePixels)
            out[x] = gridColor(color);
        x += run;
        q += run;
        into += run * sourcePixels;
        column += into / viewPixels;
        into %= viewPixels;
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
    const std::int64_t viewPixels = paint.scale.view;
    const std::int64_t sourcePixels = paint.scale.picture;
    const int copyHeight = paint.copy.height;
    // The view rows of one source row are alike: each band paints the first and copies it.
    parallel::forBands(height, rowsPerBand(width), [&](int first, int last) {
        const std::uint32_t* previous = nullptr;
        int previousRow = 0;
        bool previousGrid = false;
        for (int y = first; y < last; ++y) {
            std::uint32_t* out = target + static_cast<std::size_t>(y) * stride;
            int q = area.top + y - paint.origin.y;
            if (paint.tiled && copyHeight > 0)
                q = floorMod(q, copyHeight);
            const bool inside = !source.isEmpty() && q >= 0 && q < copyHeight;
            const std::int64_t scaled = std::int64_t{q} * sourcePixels;
            const int row = inside ? static_cast<int>(std::min<std::int64_t>(scaled / viewPixels, source.height() - 1)) : -1;
            const bool gridRow = inside && paint.grid && scaled % viewPixels < sourcePixels;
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
