#pragma once

// Shared by the canvas's source files only.

#include "bitmap.h"
#include "raster_mode.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace cpx::canvas_detail {

using i64 = std::int64_t;
using i128 = __int128;

// The pixels of the target for one drawing call. Fetching them detaches a shared bitmap, so
// calls build this only once they know they will write. Every write goes through span() or
// at(), which widen the drawing's area; the bitmap learns the area when the call ends, so that
// a view of it can update only that part.
class Surface {
public:
    explicit Surface(Bitmap& bitmap)
        : width(bitmap.isEmpty() ? 0 : bitmap.width())
        , height(bitmap.isEmpty() ? 0 : bitmap.height())
        , m_bitmap(bitmap)
        , m_before(bitmap.drawingStamp())
        , m_bits(bitmap.isEmpty() ? nullptr : bitmap.drawingBits())
        , m_stride(static_cast<std::size_t>(bitmap.stride()))
    {
    }
    ~Surface()
    {
        const Rect area = m_left <= m_right ? Rect{m_left, m_top, m_right + 1, m_bottom + 1} : Rect{};
        m_bitmap.noteDrawn(m_before, area);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    const int width;
    const int height;

    const std::uint8_t* row(int y) const { return m_bits + static_cast<std::size_t>(y) * m_stride; }
    // Row y, to write its pixels x0 ... x1 (inclusive).
    std::uint8_t* span(int y, int x0, int x1)
    {
        m_left = std::min(m_left, x0);
        m_right = std::max(m_right, x1);
        m_top = std::min(m_top, y);
        m_bottom = std::max(m_bottom, y);
        return m_bits + static_cast<std::size_t>(y) * m_stride;
    }
    // Pixel (x, y), to write it.
    std::uint8_t* at(int x, int y) { return span(y, x, x) + 3 * static_cast<std::size_t>(x); }

private:
    Bitmap& m_bitmap;
    const ChangeStamp m_before;
    std::uint8_t* const m_bits;
    const std::size_t m_stride;
    // The pixels written so far, inclusive; none while m_left > m_right.
    int m_left = INT_MAX;
    int m_top = INT_MAX;
    int m_right = INT_MIN;
    int m_bottom = INT_MIN;
};

// A raster mode with the pen colour folded in: every byte d becomes (d & keep) ^ flip. For a
// fixed pen bit each mode is one of 0, 1, d or not d, which this form covers.
struct PixelOp {
    std::uint8_t keep[3] {}; // blue, green, red: the byte order of a pixel
    std::uint8_t flip[3] {};

    static PixelOp make(RasterMode mode, Rgb color)
    {
        PixelOp op;
        const std::uint8_t channels[3] = {static_cast<std::uint8_t>(blueOf(color)),
            static_cast<std::uint8_t>(greenOf(color)), static_cast<std::uint8_t>(redOf(color))};
        for (int c = 0; c < 3; ++c) {
            std::uint8_t zero = applyRasterMode(mode, channels[c], 0x00);
            std::uint8_t one = applyRasterMode(mode, channels[c], 0xFF);
            op.flip[c] = zero;
            op.keep[c] = static_cast<std::uint8_t>(zero ^ one);
        }
        return op;
    }
    static PixelOp copy(Rgb color) { return make(RasterMode::CopyPen, color); }

    bool isNop() const { return keep[0] == 0xFF && keep[1] == 0xFF && keep[2] == 0xFF && !flip[0] && !flip[1] && !flip[2]; }
    bool isConstant() const { return !keep[0] && !keep[1] && !keep[2]; }

    void applyPixel(std::uint8_t* p) const
    {
        p[0] = static_cast<std::uint8_t>((p[0] & keep[0]) ^ flip[0]);
        p[1] = static_cast<std::uint8_t>((p[1] & keep[1]) ^ flip[1]);
        p[2] = static_cast<std::uint8_t>((p[2] & keep[2]) ^ flip[2]);
    }

    // Pixels x0 ... x1 (inclusive) of a row.
    void applySpan(std::uint8_t* row, int x0, int x1) const
    {
        std::uint8_t* p = row + 3 * static_cast<std::size_t>(x0);
        std::uint8_t* end = row + 3 * (static_cast<std::size_t>(x1) + 1);
        if (isConstant()) {
            const std::uint8_t b = flip[0], g = flip[1], r = flip[2];
            for (; p != end; p += 3) {
                p[0] = b;
                p[1] = g;
                p[2] = r;
            }
            return;
        }
        const std::uint8_t kb = keep[0], kg = keep[1], kr = keep[2];
        const std::uint8_t fb = flip[0], fg = flip[1], fr = flip[2];
        for (; p != end; p += 3) {
            p[0] = static_cast<std::uint8_t>((p[0] & kb) ^ fb);
            p[1] = static_cast<std::uint8_t>((p[1] & kg) ^ fg);
            p[2] = static_cast<std::uint8_t>((p[2] & kr) ^ fr);
        }
    }
};

// A set of pixels gathered as row spans, clipped as they come in, and applied once each: the
// spans are sorted and merged first, so overlapping pieces of a figure change a pixel once.
class SpanSet {
public:
    SpanSet(int width, int height) : m_width(width), m_height(height) {}

    // Pixels x0 ... x1 (inclusive) of row y; anything outside the bitmap is dropped.
    void add(i64 y, i64 x0, i64 x1)
    {
        if (y < 0 || y >= m_height)
            return;
        x0 = std::max<i64>(x0, 0);
        x1 = std::min<i64>(x1, m_width - 1);
        if (x0 > x1)
            return;
        m_spans.push_back({static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1)});
    }
    void add(i64 x, i64 y) { add(y, x, x); }

    void apply(Surface& surface, const PixelOp& op)
    {
        if (m_spans.empty() || op.isNop())
            return;
        std::sort(m_spans.begin(), m_spans.end(), [](const Span& a, const Span& b) {
            return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
        });
        std::size_t i = 0;
        while (i < m_spans.size()) {
            Span run = m_spans[i++];
            while (i < m_spans.size() && m_spans[i].y == run.y && m_spans[i].x0 <= run.x1 + 1) {
                run.x1 = std::max(run.x1, m_spans[i].x1);
                ++i;
            }
            op.applySpan(surface.span(run.y, run.x0, run.x1), run.x0, run.x1);
        }
    }

private:
    struct Span {
        int y;
        int x0;
        int x1;
    };
    int m_width;
    int m_height;
    std::vector<Span> m_spans;
};

// Floor and ceiling of a quotient for any signs (the divisor must not be 0).
inline i128 floorDiv(i128 a, i128 b)
{
    i128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
inline i128 ceilDiv(i128 a, i128 b) { return -floorDiv(-a, b); }

// One axis of a box given by two coordinates in any order: first pixel and count.
struct Extent {
    i64 first;
    i64 count;
};
inline Extent extentOf(int a, int b)
{
    i64 lo = std::min(a, b), hi = std::max(a, b);
    return {lo, hi - lo};
}

} // namespace cpx::canvas_detail
