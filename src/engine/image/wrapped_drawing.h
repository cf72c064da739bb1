#pragma once

#include "image/bitmap.h"
#include "image/geometry.h"

namespace cpx {

// Drawing on a tile that repeats, as in the tiled view: the figure is drawn once on the tile's
// 3 × 3 copies, in the frame of the centre copy (from -width to 2 * width across), and then
// folded onto the tile, so that a shape crossing an edge goes on at the opposite one. Each
// tile pixel a figure covers takes the figure's value once, however many copies of the figure
// cover it: an XOR shape larger than the tile inverts a pixel once, not once per copy. Where
// copies of a figure that is larger than the tile give a pixel different values, the centre
// copy's wins, then the others' row by row from the top left. What lies beyond the 3 × 3
// copies is left out.
class WrappedDrawing {
public:
    explicit WrappedDrawing(const Bitmap& tile);

    // Whether the copies of a tile of that size may be made.
    static bool allowed(int width, int height);

    // The copies to draw on; a point p of the centre copy's frame is at p + shift() on them.
    Bitmap& copies() { return m_copies; }
    Point shift() const { return m_shift; }

    // Puts what was drawn on the copies since the last fold onto `tile`, which must be as it
    // was then, and brings every copy up to date with it.
    void foldInto(Bitmap& tile);

    // The flood fill on the torus: the area of the colour under `at` (any point, wrapped), joined
    // through horizontal and vertical neighbours also across the tile's edges, painted on the
    // centre copy with `color` for the next fold.
    void floodFill(const Bitmap& tile, Point at, Rgb color);

private:
    Bitmap m_copies;
    Point m_shift;
};

// The tile pixel a point of the centre copy's frame shows.
Point wrappedPoint(Point at, int width, int height);

} // namespace cpx
