#pragma once

#include "image/geometry.h"

#include <cstdint>
#include <string>

namespace cpx::view {

// A zoom of `view` view pixels to `picture` picture pixels along each axis, in lowest terms.
// Zoom In and Zoom Out step through the powers of two from 6.25 % to 3200 %; Fit to Window
// may give any zoom between.
struct Zoom {
    int view = 1;
    int picture = 1;

    // Reduces view / picture to lowest terms; both must be positive.
    static Zoom ratio(std::int64_t view, std::int64_t picture);
    // 2^exponent.
    static Zoom step(int exponent);

    double percent() const;
    // As the status bar shows it: "6.25 %", "3200 %", a fitted zoom to two decimals at most
    // ("173.83 %").
    std::string percentText() const;
    // n picture pixels in the view, rounded up: the last view pixel stands for the part left over.
    int scaled(int n) const;
    // The picture pixel a view pixel shows: floor(p * picture / view).
    int pictureAt(int p) const;
    // The view pixel of picture pixel q's top-left corner: from 100 % on the first view pixel
    // that shows q, below the view pixel it lies in.
    int viewAt(int q) const;

    friend bool operator==(Zoom, Zoom) = default;
    friend bool operator<(Zoom a, Zoom b);
};

inline constexpr int minZoomExponent = -4;
inline constexpr int maxZoomExponent = 5;
inline const Zoom minZoom{1, 16};
inline const Zoom maxZoom{32, 1};
// From this zoom on (800 %) the view draws a grid between the picture's pixels.
inline const Zoom gridZoom{8, 1};

Zoom clampZoom(Zoom zoom);
// The next step above (below) the zoom; the limit itself at the limit.
Zoom zoomedIn(Zoom zoom);
Zoom zoomedOut(Zoom zoom);
inline bool canZoomIn(Zoom zoom) { return zoom < maxZoom; }
inline bool canZoomOut(Zoom zoom) { return minZoom < zoom; }

// Where the picture lies in the view and which picture pixel each view pixel shows.
struct ViewGeometry {
    Size picture;          // the shown picture
    Zoom zoom;
    bool tiled = false;    // the picture repeated around itself: a copy on every side

    // The picture's size in the view, each side rounded up.
    Size scaledPicture() const;
    // The whole view: the picture, or three by three copies of it when tiled.
    Size viewSize() const;
    // The top-left corner of the picture the tools draw on: the centre copy when tiled.
    Point origin() const;
    // The picture pixel under a view point (in view pixel floor(x), floor(y)), measured from
    // the origin: outside the picture where the point lies outside the centre copy.
    Point pictureAt(double x, double y) const;
    // The picture pixel painted at a view point: tiled, a neighbour copy's pixel is the
    // picture pixel it shows; otherwise as pictureAt.
    Point shownAt(double x, double y) const;
    // The view point of a picture point's top-left corner.
    Point viewAt(Point q) const;
};

// The largest zoom at which the whole view (all nine copies when tiled) fits `area`, within
// the zoom range; the smallest zoom when even that does not fit.
Zoom fitZoom(Size picture, bool tiled, Size area);

// Zooming about a point of the viewport: the scroll position (the view point at the viewport's
// top-left corner) that keeps the picture point at view point `at`, which lies under the
// viewport point `anchor`, under it after the zoom changes from `before` to `after`.
Point scrollKeeping(const ViewGeometry& before, const ViewGeometry& after, Point at, Point anchor);

} // namespace cpx::view
