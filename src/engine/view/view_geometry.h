#pragma once

#include "image/geometry.h"

namespace cpx::view {

// The zoom of the picture view is a power of two, 2^exponent view pixels to the picture pixel:
// from 6.25 % (2^-4) to 3200 % (2^5).
inline constexpr int minZoomExponent = -4;
inline constexpr int maxZoomExponent = 5;
// From this zoom on (800 %) the view draws a grid between the picture's pixels.
inline constexpr int gridZoomExponent = 3;

inline int zoomedIn(int exponent) { return exponent < maxZoomExponent ? exponent + 1 : exponent; }
inline int zoomedOut(int exponent) { return exponent > minZoomExponent ? exponent - 1 : exponent; }
// The zoom as a percentage: 6.25, 12.5, 25, ... 3200.
double zoomPercent(int exponent);

// Where the picture lies in the view and which picture pixel each view pixel shows.
struct ViewGeometry {
    Size picture;          // the shown picture
    int zoomExponent = 0;
    bool tiled = false;    // the picture repeated around itself: a copy on every side

    // The picture's size in the view: scaled up, or for a zoom below 100 % scaled down and
    // rounded up (the last view pixel stands for the part block left over).
    Size scaledPicture() const;
    // The whole view: the picture, or three by three copies of it when tiled.
    Size viewSize() const;
    // The top-left corner of the picture the tools draw on: the centre copy when tiled.
    Point origin() const;
    // The picture pixel under a view point: floor((p - origin) / zoom), outside the picture
    // where the point lies outside the centre copy.
    Point pictureAt(double x, double y) const;
    // The view point of a picture point's top-left corner: origin + q * zoom, rounded down
    // for zooms below 100 %.
    Point viewAt(Point q) const;
};

// The largest zoom at which the whole view (all nine copies when tiled) fits `area`, within
// the zoom range; the smallest zoom when even that does not fit.
int fitZoomExponent(Size picture, bool tiled, Size area);

// Zooming about a point of the viewport: the scroll position (the view point at the viewport's
// top-left corner) that keeps the picture point under `anchor` (a viewport point) under it
// after the zoom changes from `before` to `after`.
Point scrollKeeping(const ViewGeometry& before, const ViewGeometry& after, Point scroll, Point anchor);

} // namespace cpx::view
