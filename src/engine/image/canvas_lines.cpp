#include "canvas.h"

#include "canvas_internal.h"

#include <cmath>

namespace cpx {

using namespace canvas_detail;

namespace {

constexpr int dashOn = 18;
constexpr int dashPeriod = 24;

bool dashShows(i64 index) { return index % dashPeriod < dashOn; }

// The one-pixel line from a to b without b: along the longer axis one pixel per step, across
// it the coordinate nearest to the exact line, ties to the smaller coordinate. Calls
// visit(x, y, index) for the pixels inside width x height only, index counting from a; the
// clipped range is found by bisection first, so far-away ends cost nothing.
template <class Visit>
void forEachThinLinePixel(Point a, Point b, int width, int height, Visit&& visit)
{
    const i64 dx = i64(b.x) - a.x, dy = i64(b.y) - a.y;
    const i64 adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    if (adx == 0 && ady == 0)
        return;
    const bool xMajor = adx >= ady;
    const i64 length = xMajor ? adx : ady, shortLength = xMajor ? ady : adx;
    const i64 major0 = xMajor ? a.x : a.y, minor0 = xMajor ? a.y : a.x;
    const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const i64 majorSize = xMajor ? width : height, minorSize = xMajor ? height : width;

    // offset(i) = the minor distance from a at step i, rounded; a tie rounds towards the
    // smaller coordinate, which is down for a growing minor coordinate and up otherwise.
    const i128 bias = minorStep > 0 ? length - 1 : length;
    const i128 divisor = i128(2) * length;
    auto offset = [&](i64 i) { return static_cast<i64>((i128(2) * i * shortLength + bias) / divisor); };

    // Steps whose major coordinate is inside.
    i64 first, last;
    if (majorStep > 0) {
        first = -major0;
        last = majorSize - 1 - major0;
    } else {
        first = major0 - (majorSize - 1);
        last = major0;
    }
    first = std::max<i64>(first, 0);
    last = std::min<i64>(last, length - 1);
    if (first > last)
        return;
    // Offsets whose minor coordinate is inside.
    const i64 lowOffset = minorStep > 0 ? -minor0 : minor0 - (minorSize - 1);
    const i64 highOffset = minorStep > 0 ? minorSize - 1 - minor0 : minor0;
    if (offset(first) < lowOffset) { // first step with offset >= lowOffset
        i64 lo = first, hi = last + 1;
        while (lo < hi) {
            i64 mid = lo + (hi - lo) / 2;
            if (offset(mid) >= lowOffset)
                hi = mid;
            else
                lo = mid + 1;
        }
        first = lo;
    }
    if (first > last)
        return;
    if (offset(last) > highOffset) { // last step with offset <= highOffset
        i64 lo = first - 1, hi = last;
        while (lo < hi) {
            i64 mid = hi - (hi - lo) / 2;
            if (offset(mid) <= highOffset)
                lo = mid;
            else
                hi = mid - 1;
        }
        last = lo;
    }
    if (first > last)
        return;

    const i128 start = i128(2) * first * shortLength + bias;
    i64 quotient = static_cast<i64>(start / divisor);
    i64 remainder = static_cast<i64>(start % divisor);
    const i64 twoShort = 2 * shortLength, twoLength = 2 * length;
    for (i64 i = first; i <= last; ++i) {
        const i64 major = major0 + majorStep * i, minor = minor0 + minorStep * quotient;
        if (xMajor)
            visit(static_cast<int>(major), static_cast<int>(minor), i);
        else
            visit(static_cast<int>(minor), static_cast<int>(major), i);
        remainder += twoShort;
        if (remainder >= twoLength) {
            remainder -= twoLength;
            ++quotient;
        }
    }
}

// The pixels of a round-capped line of width >= 2 from a to b, one span per row. The shape is
// convex, so each row is one interval: the union of the two end discs and the band between
// them, each cut by the row's centre line.
void addWideLine(SpanSet& spans, Point a, Point b, int penWidth, int height)
{
    if (a == b)
        return;
    using real = long double;
    const real shift = (penWidth % 2) ? 0.5L : 0.0L;
    const real ax = a.x + shift, ay = a.y + shift, bx = b.x + shift, by = b.y + shift;
    const real radius = penWidth / 2.0L;
    const real ux = bx - ax, uy = by - ay;
    const real length2 = ux * ux + uy * uy;
    const real reach = radius * std::sqrt(length2);

    // Rows whose centre lies strictly within the radius of the segment's vertical extent.
    const real top = std::min(ay, by) - radius, bottom = std::max(ay, by) + radius;
    i64 yFrom = static_cast<i64>(std::floor(top - 0.5L)) + 1;
    i64 yTo = static_cast<i64>(std::ceil(bottom - 0.5L)) - 1;
    yFrom = std::max<i64>(yFrom, 0);
    yTo = std::min<i64>(yTo, height - 1);

    constexpr real limit = 1e15L;
    for (i64 y = yFrom; y <= yTo; ++y) {
        const real cy = y + 0.5L;
        real lo = limit, hi = -limit;
        auto disc = [&](real px, real py) {
            real d = cy - py;
            if (std::fabs(d) < radius) {
                real half = std::sqrt(radius * radius - d * d);
                lo = std::min(lo, px - half);
                hi = std::max(hi, px + half);
            }
        };
        disc(ax, ay);
        disc(bx, by);
        // Band: distance from the line below the radius, projection within the segment.
        real bandLo = -limit, bandHi = limit;
        const real across = ux * (cy - ay);
        if (uy == 0) {
            if (!(std::fabs(across) < reach))
                bandLo = limit;
        } else {
            real t1 = ax + (across - reach) / uy, t2 = ax + (across + reach) / uy;
            bandLo = std::max(bandLo, std::min(t1, t2));
            bandHi = std::min(bandHi, std::max(t1, t2));
        }
        const real along = uy * (cy - ay);
        if (ux == 0) {
            if (along < 0 || along > length2)
                bandLo = limit;
        } else {
            real s1 = ax - along / ux, s2 = ax + (length2 - along) / ux;
            bandLo = std::max(bandLo, std::min(s1, s2));
            bandHi = std::min(bandHi, std::max(s1, s2));
        }
        if (bandLo < bandHi) {
            lo = std::min(lo, bandLo);
            hi = std::max(hi, bandHi);
        }
        if (!(lo < hi))
            continue;
        lo = std::max(lo, -limit);
        hi = std::min(hi, limit);
        // Pixel x is in when its centre x + 0.5 lies strictly between lo and hi.
        const i64 x0 = static_cast<i64>(std::floor(lo - 0.5L)) + 1;
        const i64 x1 = static_cast<i64>(std::ceil(hi - 0.5L)) - 1;
        spans.add(y, x0, x1);
    }
}

} // namespace

void Canvas::lineTo(int x, int y)
{
    drawLine(m_position, {x, y});
    m_position = {x, y};
}

void Canvas::drawLine(Point from, Point to)
{
    if (m_penStyle == PenStyle::Clear || m_target->isEmpty() || from == to)
        return;
    const PixelOp op = PixelOp::make(m_rasterMode, m_penColor);
    if (op.isNop())
        return;
    Surface surface(*m_target);
    if (m_penWidth > 1) {
        SpanSet spans(surface.width, surface.height);
        addWideLine(spans, from, to, m_penWidth, surface.height);
        spans.apply(surface, op);
        return;
    }
    // A one-pixel line never visits a pixel twice, so it needs no span set.
    const bool dashed = m_penStyle == PenStyle::Dash;
    forEachThinLinePixel(from, to, surface.width, surface.height, [&](int px, int py, i64 index) {
        if (!dashed || dashShows(index))
            op.applyPixel(surface.at(px, py));
    });
}

void Canvas::polyline(std::span<const Point> points)
{
    if (points.size() < 2 || m_penStyle == PenStyle::Clear || m_target->isEmpty())
        return;
    const PixelOp op = PixelOp::make(m_rasterMode, m_penColor);
    if (op.isNop())
        return;
    Surface surface(*m_target);
    SpanSet spans(surface.width, surface.height);
    if (m_penWidth > 1) {
        for (std::size_t i = 1; i < points.size(); ++i)
            addWideLine(spans, points[i - 1], points[i], m_penWidth, surface.height);
    } else {
        // The dash runs on along the whole polyline.
        const bool dashed = m_penStyle == PenStyle::Dash;
        i64 dashBase = 0;
        for (std::size_t i = 1; i < points.size(); ++i) {
            const Point a = points[i - 1], b = points[i];
            forEachThinLinePixel(a, b, surface.width, surface.height, [&](int px, int py, i64 index) {
                if (!dashed || dashShows(dashBase + index))
                    spans.add(px, py);
            });
            dashBase += std::max(std::llabs(i64(b.x) - a.x), std::llabs(i64(b.y) - a.y));
        }
    }
    spans.apply(surface, op);
}

} // namespace cpx
