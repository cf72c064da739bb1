#include "canvas.h"

#include "canvas_internal.h"

#include <cmath>

namespace cpx {

using namespace canvas_detail;

namespace {

// A box by its first pixel and size; sizes are 64-bit because two far corners may be more
// than 2^31 apart.
struct Box {
    i64 left, top, width, height;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    i64 right() const { return left + width; } // excluded
    i64 bottom() const { return top + height; } // excluded
    Box shrunk(i64 by) const { return {left + by, top + by, width - 2 * by, height - 2 * by}; }
};

Box boxOf(int x1, int y1, int x2, int y2)
{
    Extent h = extentOf(x1, x2), v = extentOf(y1, y2);
    return {h.first, v.first, h.count, v.count};
}

void applyClipped(Surface& surface, const PixelOp& op, i64 y, i64 x0, i64 x1)
{
    if (y < 0 || y >= surface.height)
        return;
    x0 = std::max<i64>(x0, 0);
    x1 = std::min<i64>(x1, surface.width - 1);
    if (x0 <= x1)
        op.applySpan(surface.span(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1)), static_cast<int>(x0), static_cast<int>(x1));
}

// Rows of a box that lie on the bitmap.
struct RowRange {
    i64 from, to;
};
RowRange visibleRows(const Box& box, int height)
{
    return {std::max<i64>(box.top, 0), std::min<i64>(box.bottom(), height) - 1};
}

// The columns of row y of the ellipse inscribed in `box`: the pixels whose centres lie inside
// it. In doubled coordinates about the box's centre a pixel is at (U, V) with
// U = 2 (x - left) + 1 - width, and it is inside when U^2 h^2 + V^2 w^2 <= w^2 h^2. Every row
// of the box has at least its middle pixel, and the test is symmetric about both centre lines.
bool ellipseRow(const Box& box, i64 y, i64& x0, i64& x1)
{
    if (box.isEmpty() || y < box.top || y >= box.bottom())
        return false;
    const i64 w = box.width, h = box.height;
    const i64 v = 2 * (y - box.top) + 1 - h;
    const i128 q = i128(h) * h - i128(v) * v; // h^2 - V^2, > 0 inside the box
    long double estimate = std::floor(static_cast<long double>(w) * std::sqrt(static_cast<long double>(q)) / h);
    i64 u = static_cast<i64>(std::min<long double>(estimate, static_cast<long double>(w - 1)));
    // Settle the estimate exactly where the products fit 128 bits (any box up to 2^28).
    constexpr i64 exactLimit = i64(1) << 28;
    if (w <= exactLimit && h <= exactLimit) {
        const i128 bound = i128(w) * w * q;
        const i128 h2 = i128(h) * h;
        while (u > 0 && i128(u) * u * h2 > bound)
            --u;
        while (u + 1 < w && i128(u + 1) * (u + 1) * h2 <= bound)
            ++u;
    }
    if ((u - (w - 1)) % 2 != 0) // U has the parity of w - 1
        --u;
    if (u < 0)
        return false;
    x0 = box.left + (w - 1 - u) / 2;
    x1 = box.left + (w - 1 + u) / 2;
    return true;
}

// The one-pixel dashed outline of a box, walked clockwise from the top-left pixel so the dash
// runs round the corners. Each side is clipped before it is walked.
void dashedBoxOutline(Surface& surface, const PixelOp& op, const Box& box)
{
    constexpr i64 dashOn = 18, dashPeriod = 24;
    const i64 n = box.width, m = box.height;
    const i64 l = box.left, t = box.top, r = box.right() - 1, b = box.bottom() - 1;
    // Pixels (x0 + dx * k, y0 + dy * k) for k = k0 ... k1, dash index base + k.
    auto side = [&](i64 x0, i64 y0, int dx, int dy, i64 k0, i64 k1, i64 base) {
        auto clip = [&](i64 start, int step, i64 size) {
            if (step == 0) {
                if (start < 0 || start >= size)
                    k1 = k0 - 1;
                return;
            }
            i64 a = step > 0 ? -start : start - (size - 1);
            i64 c = step > 0 ? size - 1 - start : start;
            k0 = std::max(k0, a);
            k1 = std::min(k1, c);
        };
        clip(x0, dx, surface.width);
        clip(y0, dy, surface.height);
        for (i64 k = k0; k <= k1; ++k)
            if ((base + k) % dashPeriod < dashOn)
                op.applyPixel(surface.at(static_cast<int>(x0 + dx * k), static_cast<int>(y0 + dy * k)));
    };
    side(l, t, 1, 0, 0, n - 1, 0);
    side(r, t, 0, 1, 1, m - 1, n - 1);
    if (m >= 2)
        side(r, b, -1, 0, 1, n - 1, n - 1 + m - 1);
    if (n >= 2)
        side(l, b, 0, -1, 1, m - 2, 2 * (n - 1) + m - 1);
}

} // namespace

void Canvas::rectangle(int x1, int y1, int x2, int y2)
{
    if (m_target->isEmpty())
        return;
    Box box = boxOf(x1, y1, x2, y2);
    const bool brush = m_brushStyle == BrushStyle::Solid;
    const PixelOp brushOp = PixelOp::make(m_rasterMode, m_brushColor);
    if (m_penStyle == PenStyle::Clear) {
        box.width -= 1;
        box.height -= 1;
        if (box.isEmpty() || !brush || brushOp.isNop())
            return;
        Surface surface(*m_target);
        const RowRange rows = visibleRows(box, surface.height);
        for (i64 y = rows.from; y <= rows.to; ++y)
            applyClipped(surface, brushOp, y, box.left, box.right() - 1);
        return;
    }
    if (box.isEmpty())
        return;
    Surface surface(*m_target);
    const PixelOp penOp = PixelOp::make(m_rasterMode, m_penColor);
    const i64 penWidth = std::max(m_penWidth, 1);
    const Box inner = box.shrunk(penWidth);
    if (m_penStyle == PenStyle::Dash && penWidth == 1) {
        dashedBoxOutline(surface, penOp, box);
    } else {
        const RowRange rows = visibleRows(box, surface.height);
        for (i64 y = rows.from; y <= rows.to; ++y) {
            if (inner.isEmpty() || y < inner.top || y >= inner.bottom()) {
                applyClipped(surface, penOp, y, box.left, box.right() - 1);
            } else {
                applyClipped(surface, penOp, y, box.left, inner.left - 1);
                applyClipped(surface, penOp, y, inner.right(), box.right() - 1);
            }
        }
    }
    if (brush && !inner.isEmpty()) {
        const RowRange rows = visibleRows(inner, surface.height);
        for (i64 y = rows.from; y <= rows.to; ++y)
            applyClipped(surface, brushOp, y, inner.left, inner.right() - 1);
    }
}

void Canvas::ellipse(int x1, int y1, int x2, int y2)
{
    if (m_target->isEmpty())
        return;
    Box box = boxOf(x1, y1, x2, y2);
    const bool brush = m_brushStyle == BrushStyle::Solid;
    const PixelOp brushOp = PixelOp::make(m_rasterMode, m_brushColor);
    if (m_penStyle == PenStyle::Clear) {
        box.width -= 1;
        box.height -= 1;
        if (box.isEmpty() || !brush || brushOp.isNop())
            return;
        Surface surface(*m_target);
        const RowRange rows = visibleRows(box, surface.height);
        i64 a, b;
        for (i64 y = rows.from; y <= rows.to; ++y)
            if (ellipseRow(box, y, a, b))
                applyClipped(surface, brushOp, y, a, b);
        return;
    }
    if (box.isEmpty())
        return;
    Surface surface(*m_target);
    const PixelOp penOp = PixelOp::make(m_rasterMode, m_penColor);
    const Box inner = box.shrunk(std::max(m_penWidth, 1));
    const RowRange rows = visibleRows(box, surface.height);
    for (i64 y = rows.from; y <= rows.to; ++y) {
        i64 outer0, outer1, inner0, inner1;
        if (!ellipseRow(box, y, outer0, outer1))
            continue;
        // The inner ellipse lies inside the outer one, so the ring and the inside are disjoint.
        if (!ellipseRow(inner, y, inner0, inner1)) {
            applyClipped(surface, penOp, y, outer0, outer1);
            continue;
        }
        applyClipped(surface, penOp, y, outer0, inner0 - 1);
        applyClipped(surface, penOp, y, inner1 + 1, outer1);
        if (brush)
            applyClipped(surface, brushOp, y, inner0, inner1);
    }
}

void Canvas::pie(const Rect& box, Point first, Point second)
{
    if (m_target->isEmpty() || m_brushStyle == BrushStyle::Clear)
        return;
    const Box full = boxOf(box.left, box.top, box.right, box.bottom);
    Box fill = full;
    fill.width -= 1;
    fill.height -= 1;
    const PixelOp op = PixelOp::make(m_rasterMode, m_brushColor);
    if (fill.isEmpty() || op.isNop())
        return;

    // Doubled coordinates: the centre of the box and pixel centres are then integers.
    const i64 cx = 2 * full.left + full.width, cy = 2 * full.top + full.height;
    i64 d1x = 2 * i64(first.x) - cx, d1y = 2 * i64(first.y) - cy;
    i64 d2x = 2 * i64(second.x) - cx, d2y = 2 * i64(second.y) - cy;
    // A point on the centre gives no direction; it is taken as pointing to 3 o'clock.
    if (d1x == 0 && d1y == 0)
        d1x = 1;
    if (d2x == 0 && d2y == 0)
        d2x = 1;
    // side(a, b) > 0 when b lies counter-clockwise on screen (y down) from a, within 180 degrees.
    auto side = [](i128 ax, i128 ay, i128 bx, i128 by) { return ay * bx - ax * by; };
    const i128 turn = side(d1x, d1y, d2x, d2y);
    const i128 dot = i128(d1x) * d2x + i128(d1y) * d2y;
    enum class Shape { Both, Either, Whole, FirstHalf } shape;
    if (turn > 0)
        shape = Shape::Both; // less than half a turn: inside both half-planes
    else if (turn < 0)
        shape = Shape::Either; // more than half a turn: inside either
    else
        shape = dot > 0 ? Shape::Whole : Shape::FirstHalf;

    // Within row y the half-plane conditions are linear in x: a * x + b >= 0.
    struct Range {
        i64 lo, hi;
    };
    constexpr i64 far = i64(1) << 40;
    auto solve = [&](i128 a, i128 b) -> Range {
        if (a > 0)
            return {static_cast<i64>(std::max<i128>(ceilDiv(-b, a), -far)), far};
        if (a < 0)
            return {-far, static_cast<i64>(std::min<i128>(floorDiv(b, -a), far))};
        return b >= 0 ? Range{-far, far} : Range{far, -far};
    };

    Surface surface(*m_target);
    SpanSet spans(surface.width, surface.height);
    const RowRange rows = visibleRows(fill, surface.height);
    for (i64 y = rows.from; y <= rows.to; ++y) {
        i64 e0, e1;
        if (!ellipseRow(fill, y, e0, e1))
            continue;
        if (shape == Shape::Whole) {
            spans.add(y, e0, e1);
            continue;
        }
        const i128 vy = 2 * y + 1 - cy;
        // v = (2x + 1 - cx, vy). First ray: side(d1, v) >= 0; second: side(v, d2) >= 0.
        const Range h1 = solve(i128(2) * d1y, i128(d1y) * (1 - cx) - i128(d1x) * vy);
        const Range h2 = solve(i128(-2) * d2y, vy * d2x - i128(d2y) * (1 - cx));
        auto add = [&](Range r) { spans.add(y, std::max(r.lo, e0), std::min(r.hi, e1)); };
        switch (shape) {
        case Shape::Both:
            add({std::max(h1.lo, h2.lo), std::min(h1.hi, h2.hi)});
            break;
        case Shape::Either:
            add(h1);
            add(h2);
            break;
        default:
            add(h1);
            break;
        }
    }
    spans.apply(surface, op);
}

} // namespace cpx
