#include "canvas.h"

#include "canvas_internal.h"

#include <cstring>

namespace cpx {

using namespace canvas_detail;

namespace {

// One axis of a block copy rectangle: `count` pixels from `first` in direction `step`. A
// reversed rectangle (left > right) starts at its right edge's pixel and runs backwards.
struct Axis {
    i64 first = 0;
    i64 count = 0;
    int step = 1;
};

Axis axisOf(int from, int to)
{
    if (from <= to)
        return {from, i64(to) - from, 1};
    return {i64(from) - 1, i64(from) - to, -1};
}

// Which source step the destination step i takes. Enlarging (or same size): the source pixel
// under the centre of the destination pixel. Shrinking: the first and last are kept and the
// steps between spread evenly. A tie goes towards the middle, so the mapping is symmetric.
i64 sourceStep(i64 i, i64 destCount, i64 sourceCount)
{
    if (destCount >= sourceCount) {
        const i128 numerator = (i128(2) * i + 1) * sourceCount, denominator = i128(2) * destCount;
        i64 j = static_cast<i64>(numerator / denominator);
        if (numerator % denominator == 0 && 2 * i + 1 >= destCount)
            --j;
        return j;
    }
    if (destCount == 1)
        return 0;
    const i128 numerator = i128(2) * i * (sourceCount - 1) + (destCount - 1);
    const i128 denominator = i128(2) * (destCount - 1);
    i64 j = static_cast<i64>(numerator / denominator);
    if (numerator % denominator == 0 && 2 * i >= destCount - 1)
        --j;
    return j;
}

// The destination and source coordinates of every destination pixel on the bitmap whose
// source pixel lies inside the source. The destination range is clipped before the loop.
void mapAxis(const Axis& dest, i64 destSize, const Axis& source, i64 sourceSize, std::vector<int>& destOut,
    std::vector<int>& sourceOut)
{
    destOut.clear();
    sourceOut.clear();
    if (dest.count <= 0 || source.count <= 0)
        return;
    i64 first = dest.step > 0 ? -dest.first : dest.first - (destSize - 1);
    i64 last = dest.step > 0 ? destSize - 1 - dest.first : dest.first;
    first = std::max<i64>(first, 0);
    last = std::min<i64>(last, dest.count - 1);
    for (i64 i = first; i <= last; ++i) {
        const i64 s = source.first + source.step * sourceStep(i, dest.count, source.count);
        if (s < 0 || s >= sourceSize)
            continue;
        destOut.push_back(static_cast<int>(dest.first + dest.step * i));
        sourceOut.push_back(static_cast<int>(s));
    }
}

enum class Transparency { None, LeaveOutColor };

void blit(Bitmap& target, const Axis& destX, const Axis& destY, const Bitmap& sourceBitmap, const Axis& sourceX,
    const Axis& sourceY, Transparency transparency = Transparency::None, Rgb transparent = 0)
{
    if (target.isEmpty() || sourceBitmap.isEmpty())
        return;
    // A second handle on the source pixels: when source and target are the same pixels, the
    // target's first write then detaches it and the source stays as it was.
    const Bitmap source = sourceBitmap;
    std::vector<int> destColumns, sourceColumns, destRows, sourceRows;
    mapAxis(destX, target.width(), sourceX, source.width(), destColumns, sourceColumns);
    mapAxis(destY, target.height(), sourceY, source.height(), destRows, sourceRows);
    if (destColumns.empty() || destRows.empty())
        return;

    Surface surface(target);
    const std::size_t count = destColumns.size();
    // Runs of whole rows in the same order on both sides (plain or doubly reversed copies)
    // are single memory copies.
    const int destSpan = destColumns.back() - destColumns.front();
    const int sourceSpan = sourceColumns.back() - sourceColumns.front();
    const int last = static_cast<int>(count) - 1;
    const bool straight = transparency == Transparency::None && (destSpan == last || destSpan == -last)
        && sourceSpan == destSpan;
    const int firstColumn = std::min(destColumns.front(), destColumns.back());
    const int lastColumn = std::max(destColumns.front(), destColumns.back());
    const std::size_t destStart = 3 * static_cast<std::size_t>(firstColumn);
    const std::size_t sourceStart = 3 * static_cast<std::size_t>(std::min(sourceColumns.front(), sourceColumns.back()));
    std::vector<std::size_t> sourceOffsets(count);
    for (std::size_t k = 0; k < count; ++k)
        sourceOffsets[k] = 3 * static_cast<std::size_t>(sourceColumns[k]);
    const std::uint8_t tb = static_cast<std::uint8_t>(blueOf(transparent));
    const std::uint8_t tg = static_cast<std::uint8_t>(greenOf(transparent));
    const std::uint8_t tr = static_cast<std::uint8_t>(redOf(transparent));
    // The destination columns are consecutive: only the ends can lose their source pixel.
    const std::ptrdiff_t destStep = 3 * destX.step;

    for (std::size_t r = 0; r < destRows.size(); ++r) {
        const std::uint8_t* from = source.row(sourceRows[r]);
        if (straight) {
            std::memcpy(surface.span(destRows[r], firstColumn, lastColumn) + destStart, from + sourceStart, 3 * count);
            continue;
        }
        std::uint8_t* to = surface.span(destRows[r], firstColumn, lastColumn) + 3 * static_cast<std::size_t>(destColumns.front());
        for (std::size_t k = 0; k < count; ++k, to += destStep) {
            const std::uint8_t* p = from + sourceOffsets[k];
            if (transparency == Transparency::LeaveOutColor && p[0] == tb && p[1] == tg && p[2] == tr)
                continue;
            to[0] = p[0];
            to[1] = p[1];
            to[2] = p[2];
        }
    }
}

} // namespace

void Canvas::copyRect(const Rect& dest, const Bitmap& source, const Rect& sourceRect, CopyMode mode)
{
    if (mode == CopyMode::DestinationInvert) {
        const Rect area = dest.normalized();
        int x0 = std::max(area.left, 0), x1 = std::min(area.right, m_target->width()) - 1;
        int y0 = std::max(area.top, 0), y1 = std::min(area.bottom, m_target->height()) - 1;
        if (m_target->isEmpty() || x0 > x1 || y0 > y1)
            return;
        Surface surface(*m_target);
        const PixelOp invert = PixelOp::make(RasterMode::Not, 0);
        for (int y = y0; y <= y1; ++y)
            invert.applySpan(surface.span(y, x0, x1), x0, x1);
        return;
    }
    blit(*m_target, axisOf(dest.left, dest.right), axisOf(dest.top, dest.bottom), source,
        axisOf(sourceRect.left, sourceRect.right), axisOf(sourceRect.top, sourceRect.bottom));
}

void Canvas::draw(int x, int y, const Bitmap& source)
{
    blit(*m_target, {x, source.width(), 1}, {y, source.height(), 1}, source, {0, source.width(), 1},
        {0, source.height(), 1});
}

void Canvas::stretchDraw(const Rect& dest, const Bitmap& source)
{
    blit(*m_target, axisOf(dest.left, dest.right), axisOf(dest.top, dest.bottom), source, {0, source.width(), 1},
        {0, source.height(), 1});
}

void Canvas::drawTransparent(int x, int y, const Bitmap& source, Rgb transparent)
{
    blit(*m_target, {x, source.width(), 1}, {y, source.height(), 1}, source, {0, source.width(), 1},
        {0, source.height(), 1}, Transparency::LeaveOutColor, transparent);
}

} // namespace cpx
