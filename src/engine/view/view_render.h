#pragma once

#include "image/bitmap.h"
#include "image/geometry.h"
#include "view/view_geometry.h"

#include <cstddef>
#include <cstdint>

namespace cpx::view {

// The picture shrunk 2^level times in each direction, sizes rounded up: each pixel the mean,
// rounded to nearest, of the block of up to 2^level x 2^level pixels it stands for. The view
// shows zooms below 100 % from it.
Bitmap shrunkForView(const Bitmap& picture, int level);
// Brings `shrunk`, made by shrunkForView from an earlier state of `picture`, up to date after
// the picture changed only inside `changed`: the blocks it touches are made again.
void updateShrunkForView(Bitmap& shrunk, const Bitmap& picture, int level, Rect changed);

// A part of the view to paint.
struct ViewPaint {
    const Bitmap* source = nullptr; // the picture, or its shrunk copy for zooms below 100 %
    Zoom scale;                     // view pixels to source pixels
    Size copy;                      // the source's size in the view
    Point origin;                   // the source's top-left corner in the view
    bool tiled = false;             // the source repeated all round; otherwise background
    bool grid = false;              // the first row and column of each source pixel marked
    std::uint32_t background = 0xFF808080;
};

// Paints the view pixels of `area` into 32-bit pixels 0xFFRRGGBB, `stride` pixels a row, the
// area's top-left pixel first. A view pixel at p - origin = q shows the source pixel
// floor(q / scale) if q lies within the copy; tiled, q is first taken modulo the copy. Grid
// pixels are lightened where dark and darkened where light, so that the edges of the pixels
// show on any colour.
void renderView(const ViewPaint& paint, Rect area, std::uint32_t* target, std::size_t stride);

} // namespace cpx::view
