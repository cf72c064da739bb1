#include "view/view_geometry.h"

#include <cmath>

namespace cpx::view {

namespace {

// n * 2^exponent, rounded up for a negative exponent.
int scaled(int n, int exponent)
{
    if (exponent >= 0)
        return n << exponent;
    const int block = 1 << -exponent;
    return (n + block - 1) / block;
}

} // namespace

double zoomPercent(int exponent) { return std::ldexp(100.0, exponent); }

Size ViewGeometry::scaledPicture() const
{
    return {scaled(picture.width, zoomExponent), scaled(picture.height, zoomExponent)};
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
    return {static_cast<int>(std::floor(std::ldexp(x - o.x, -zoomExponent))),
            static_cast<int>(std::floor(std::ldexp(y - o.y, -zoomExponent)))};
}

Point ViewGeometry::viewAt(Point q) const
{
    const Point o = origin();
    return {o.x + static_cast<int>(std::floor(std::ldexp(static_cast<double>(q.x), zoomExponent))),
            o.y + static_cast<int>(std::floor(std::ldexp(static_cast<double>(q.y), zoomExponent)))};
}

int fitZoomExponent(Size picture, bool tiled, Size area)
{
    for (int exponent = maxZoomExponent; exponent > minZoomExponent; --exponent) {
        const Size view = ViewGeometry{picture, exponent, tiled}.viewSize();
        if (view.width <= area.width && view.height <= area.height)
            return exponent;
    }
    return minZoomExponent;
}

Point scrollKeeping(const ViewGeometry& before, const ViewGeometry& after, Point scroll, Point anchor)
{
    // The anchor's place in picture pixels, fractions kept, then where that lands after.
    const Point oldOrigin = before.origin();
    const Point newOrigin = after.origin();
    const double px = std::ldexp(static_cast<double>(scroll.x + anchor.x - oldOrigin.x), -before.zoomExponent);
    const double py = std::ldexp(static_cast<double>(scroll.y + anchor.y - oldOrigin.y), -before.zoomExponent);
    return {static_cast<int>(std::floor(newOrigin.x + std::ldexp(px, after.zoomExponent) - anchor.x)),
            static_cast<int>(std::floor(newOrigin.y + std::ldexp(py, after.zoomExponent) - anchor.y))};
}

} // namespace cpx::view
