#pragma once

#include "image/bitmap.h"

namespace cpx::effects {

// Blends the right strip (width div fraction columns) into the mirror of the left strip and
// then the bottom strip (height div fraction rows) into the mirror of the top strip, by the
// MulDiv ramp: across a strip of n the blend weight of position k is k / (n - 1), so the last
// column equals the first and the last row equals the first. A strip one pixel wide simply
// takes the mirrored edge; a fraction of 0 or below, or a strip of no pixels, blends nothing.
// `scratch` receives the mirrored strips.
void edgeMerge(Bitmap& picture, Bitmap& scratch, int fraction);

// The picture twice as wide and high: itself top left, mirrored left-right top right,
// upside-down bottom left and half-turned bottom right. Built in `scratch`, which then shares
// its pixels with `picture`.
void fourWayFlip(Bitmap& picture, Bitmap& scratch);

// Rolls the picture right by width / 2 and down by height / 2 (rounded down), wrapping, so the
// wrap seams come to the middle: pixel (x, y) moves to ((x + width / 2) mod width,
// (y + height / 2) mod height). Twice gives the picture back when both sides are even; along an
// odd side no fixed roll can undo itself, and two runs leave the picture one pixel left (or up)
// of where it was.
void offsetHalf(Bitmap& picture);

} // namespace cpx::effects
