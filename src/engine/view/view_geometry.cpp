/*
 * Maps between view pixels and picture pixels for a Zoom kept as a reduced fraction view /
 * picture, using exact floor and ceiling division on 64-bit products so that no rounding drifts.
 * ViewGeometry builds on Zoom: scaledPicture gives one copy's size, origin places the drawn copy
 * at the centre when tiled, and pictureAt, shownAt and viewAt convert points measured from that
 * origin. fitZoom picks a zoom for an area, and scrollKeeping finds the scroll that keeps an
 * anchor still across a zoom change.
 */
#include "view/view_geometry.h"

#include "numeric/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace cpx::view {

namespace {

// floor(a / b) for b > 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    // Integer division truncates toward zero, so a negative a with a remainder lands one above the
    // floor: floorDiv(-7, 2) has q = -3 and remainder -1, and returns -4.
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// ceil(a / b) is -floor(-a / b): ceilDiv(7, 2) = -floorDiv(-7, 2) = 4.
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return -floorDiv(-a, b); }

} // namespace

Zoom Zoom::ratio(std::int64_t view, std::int64_t picture)
{
    // ratio(300, 200) divides both by their gcd of 100, giving {3, 2}.
    const std::int64_t divisor = std::gcd(view, picture);
    return {static_cast<int>(view / divisor), static_cast<int>(picture / divisor)};
}

Zoom Zoom::step(int exponent)
{
    // A negative exponent puts the power in the picture side: step(-4) is {1, 16}, 6.25 %.
    return exponent >= 0 ? Zoom{1 << exponent, 1} : Zoom{1, 1 << -exponent};
}

double Zoom::percent() const { return 100.0 * view / picture; }

std::string Zoom::percentText() const
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.2f", percent());
    std::string text = digits;
    // Trailing zeros are cut, then a bare point: "3200.00" becomes "3200", "150.50" becomes
    // "150.5", and "6.25" stays.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text + " %";
}

// At {3, 2}, three picture pixels give ceil(9 / 2) = 5 view pixels.
int Zoom::scaled(int n) const { return static_cast<int>(ceilDiv(std::int64_t{n} * view, picture)); }

int Zoom::pictureAt(int p) const { return static_cast<int>(floorDiv(std::int64_t{p} * picture, view)); }

int Zoom::viewAt(int q) const
{
    const std::int64_t product = std::int64_t{q} * view;
    // Above 100 % a picture pixel spans several view pixels and its corner is the first of them;
    // below, several share one view pixel and the floor picks it: at {1, 3}, viewAt(2) = floor(2 /
    // 3) = 0.
    return static_cast<int>(view >= picture ? ceilDiv(product, picture) : floorDiv(product, picture));
}

// Cross-multiplying in 64 bits compares the fractions exactly; both denominators are positive, so
// the order is kept.
bool operator<(Zoom a, Zoom b) { return std::int64_t{a.view} * b.picture < std::int64_t{b.view} * a.picture; }

Zoom clampZoom(Zoom zoom) { return zoom < minZoom ? minZoom : maxZoom < zoom ? maxZoom : zoom; }

Zoom zoomedIn(Zoom zoom)
{
    // The first power of two strictly above the zoom: a fitted 173.83 % goes to 200 %, and 3200 %
    // falls through to maxZoom.
    for (int exponent = minZoomExponent; exponent <= maxZoomExponent; ++exponent)
        if (zoom < Zoom::step(exponent))
            return Zoom::step(exponent);
    return maxZoom;
}

Zoom zoomedOut(Zoom zoom)
{
    for (int exponent = maxZoomExponent; exponent >= minZoomExponent; --exponent)
        if (Zoom::step(exponent) < zoom)
            return Zoom::step(exponent);
    return minZoom;
}

Size ViewGeometry::scaledPicture() const
{
    return {zoom.scaled(picture.width), zoom.scaled(picture.height)};
}

Size ViewGeometry::viewSize() const
{
    const Size one = scaledPicture();
    return tiled ? Size{3 * one.width, 3 * one.height} : one;
}

Point ViewGeometry::origin() const
{
    return tiled ? Point{scaledPicture().width, scaledPicture().height} : Point{0, 0};
}

Point ViewGeometry::pictureAt(double x, double y) const
{
    const Point o = origin();
    // Flooring before the int conversion sends a point at -0.5 to pixel -1, not 0.
    return {zoom.pictureAt(static_cast<int>(std::floor(x)) - o.x), zoom.pictureAt(static_cast<int>(std::floor(y)) - o.y)};
}

Point ViewGeometry::shownAt(double x, double y) const
{
    const Size copy = scaledPicture();
    // An empty copy gives no range to wrap into, so the plain mapping is used.
    if (!tiled || copy.width <= 0 || copy.height <= 0)
        return pictureAt(x, y);
    // The view coordinate is wrapped into one copy first, so each neighbour copy reports the pixel
    // it paints.
    return {zoom.pictureAt(wrapInto(static_cast<int>(std::floor(x)), copy.width)),
            zoom.pictureAt(wrapInto(static_cast<int>(std::floor(y)), copy.height))};
}

Point ViewGeometry::viewAt(Point q) const
{
    const Point o = origin();
    return {o.x + zoom.viewAt(q.x), o.y + zoom.viewAt(q.y)};
}

Zoom fitZoom(Size picture, bool tiled, Size area)
{
    if (picture.width <= 0 || picture.height <= 0)
        return maxZoom;
    // Each copy gets a whole number of view pixels, so that the nine are alike.
    const int copies = tiled ? 3 : 1;
    // Integer division leaves each copy a whole number of view pixels, rounding the area down.
    const std::int64_t width = std::max(0, area.width / copies);
    const std::int64_t height = std::max(0, area.height / copies);
    if (width == 0 || height == 0)
        return minZoom;
    // Compares width / picture.width with height / picture.height by cross-multiplying; the
    // tighter side sets the zoom. A 400 by 200 picture in an 800 by 800 area: 160000 <= 320000, so
    // ratio(800, 400) = {2, 1}.
    const bool byWidth = width * picture.height <= height * picture.width;
    return clampZoom(byWidth ? Zoom::ratio(width, picture.width) : Zoom::ratio(height, picture.height));
}

Point scrollKeeping(const ViewGeometry& before, const ViewGeometry& after, Point at, Point anchor)
{
    // The anchor's place in picture pixels, fractions kept, then where that lands after.
    const Point oldOrigin = before.origin();
    const Point newOrigin = after.origin();
    auto keep = [&](int p, int from, int to, int under) {
        // The offset from the old origin in picture pixels, in double so that the part of a pixel
        // is kept.
        const double picture = static_cast<double>(p - from) * before.zoom.picture / before.zoom.view;
        // The point's new view position minus its distance from the viewport corner is the new
        // scroll position.
        return static_cast<int>(std::floor(to + picture * after.zoom.view / after.zoom.picture - under));
    };
    return {keep(at.x, oldOrigin.x, newOrigin.x, anchor.x), keep(at.y, oldOrigin.y, newOrigin.y, anchor.y)};
}

} // namespace cpx::view
