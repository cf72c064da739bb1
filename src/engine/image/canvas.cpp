/*
 * Holds the canvas's plain operations: pen and brush settings, single pixels, rectangle fills, the
 * dotted focus frame and the 3-D frame rings. Each clips to the bitmap before looping. It uses
 * 64-bit arithmetic where right - 1 or bottom - 1 could overflow an int, and writes through a
 * Surface over the target. fillRect ignores the raster mode, while frame3D combines through it.
 */
#include "canvas.h"

#include "canvas_internal.h"

namespace cpx {

using namespace canvas_detail;

void Canvas::setPenWidth(int width)
{
    if (width >= 0)
        m_penWidth = width;
}

void Canvas::setBrushColor(Rgb color)
{
    // The top byte is dropped, keeping colours to 24 bits.
    m_brushColor = color & 0xFFFFFF;
    m_brushStyle = BrushStyle::Solid;
}

std::optional<Rgb> Canvas::pixel(int x, int y) const
{
    if (!m_target->contains(x, y))
        return std::nullopt;
    return m_target->pixel(x, y);
}

void Canvas::setPixel(int x, int y, Rgb color)
{
    if (m_target->contains(x, y))
        m_target->setPixel(x, y, color);
}

void Canvas::fillRect(const Rect& rect)
{
    if (m_brushStyle == BrushStyle::Clear || rect.isEmpty() || m_target->isEmpty())
        return;
    // Right and bottom are exclusive: left -5, right 3 on a 10-wide bitmap gives columns 0 to 2.
    int x0 = std::max(rect.left, 0), x1 = std::min(rect.right, m_target->width()) - 1;
    int y0 = std::max(rect.top, 0), y1 = std::min(rect.bottom, m_target->height()) - 1;
    if (x0 > x1 || y0 > y1)
        return;
    Surface surface(*m_target);
    PixelOp op = PixelOp::copy(m_brushColor);
    for (int y = y0; y <= y1; ++y)
        op.applySpan(surface.span(y, x0, x1), x0, x1);
}

void Canvas::drawFocusRect(const Rect& rect)
{
    if (rect.isEmpty() || m_target->isEmpty())
        return;
    // right - 1 is taken in 64 bits so a rectangle ending at the smallest int cannot overflow.
    const i64 left = rect.left, top = rect.top, right = i64(rect.right) - 1, bottom = i64(rect.bottom) - 1;
    const i64 y0 = std::max<i64>(top, 0), y1 = std::min<i64>(bottom, m_target->height() - 1);
    const i64 x0 = std::max<i64>(left, 0), x1 = std::min<i64>(right, m_target->width() - 1);
    if (x0 > x1 || y0 > y1)
        return;
    Surface surface(*m_target);
    // Dots where the distance from the top-left corner is even, so every pixel of the frame
    // is inverted once and the frame looks the same wherever it is drawn.
    auto invert = [&](i64 x, i64 y) {
        if (((x - left) + (y - top)) % 2 == 0) {
            std::uint8_t* p = surface.at(static_cast<int>(x), static_cast<int>(y));
            p[0] = static_cast<std::uint8_t>(~p[0]);
            p[1] = static_cast<std::uint8_t>(~p[1]);
            p[2] = static_cast<std::uint8_t>(~p[2]);
        }
    };
    for (i64 y = y0; y <= y1; ++y) {
        // Top and bottom rows are inverted in full; rows between get only the two side columns,
        // each tested against the clip.
        if (y == top || y == bottom) {
            for (i64 x = x0; x <= x1; ++x)
                invert(x, y);
            continue;
        }
        if (left >= x0)
            invert(left, y);
        // A one-column frame has right == left; inverting it again would undo the first inversion.
        if (right != left && right <= x1)
            invert(right, y);
    }
}

Rect Canvas::frame3D(const Rect& rect, Rgb upper, Rgb lower, int width)
{
    Rect inner = rect;
    if (width <= 0)
        return inner;
    // With a clear pen or empty bitmap the rectangle still shrinks ring by ring, but nothing is
    // drawn.
    const bool visible = m_penStyle != PenStyle::Clear && !m_target->isEmpty();
    std::optional<Surface> surface;
    for (int ring = 0; ring < width; ++ring) {
        const i64 l = inner.left, t = inner.top, r = i64(inner.right) - 1, b = i64(inner.bottom) - 1;
        // A 3 by 3 rectangle with width 5 draws two rings and returns {2, 2, 1, 1}.
        if (r < l || b < t)
            break;
        if (visible) {
            if (!surface)
                surface.emplace(*m_target);
            // Rows are clipped before the column loops, so a ring around a huge rectangle
            // costs the bitmap's height, not the rectangle's.
            const i64 rowFrom = std::max<i64>(t, 0), rowTo = std::min<i64>(b, m_target->height() - 1);
            SpanSet lowerSet(surface->width, surface->height);
            for (i64 y = rowFrom; y <= rowTo; ++y)
                lowerSet.add(r, y);
            // Row B stops at R - 1 because column R already holds the corner (R, B).
            lowerSet.add(b, l, r - 1);
            lowerSet.apply(*surface, PixelOp::make(m_rasterMode, lower));
            // A one-column ring is all lower colour.
            if (l < r) {
                SpanSet upperSet(surface->width, surface->height);
                // The upper column stops at B - 1, leaving (L, B) to the lower row.
                for (i64 y = rowFrom; y <= std::min(rowTo, b - 1); ++y)
                    upperSet.add(l, y);
                if (t < b)
                    upperSet.add(t, l + 1, r - 1);
                upperSet.apply(*surface, PixelOp::make(m_rasterMode, upper));
            }
        }
        inner = {inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
    }
    return inner;
}

} // namespace cpx
