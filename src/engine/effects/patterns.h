#pragma once

#include "image/bitmap.h"
#include "image/color.h"

namespace cpx::effects {

// The colour of Cycloid Mosaic's first square: red 0, green 128, blue 240.
inline constexpr Rgb cycloidFirstColor = 0xF08000;

// Squares of 2 * half - 1 pixels along growing six-cusped epicycloids around the centre: for
// each scale i = 1 ... (width div 2) div 6 and j = 0 ... 360 radians one square at
// (Round(7i cos j - i cos 7j + cx), Round(7i sin j - i sin 7j + cy)), each in the next colour
// of a counter that starts at cycloidFirstColor and grows by 16 (wrapping within 24 bits).
// A half of 0 or below paints nothing.
void cycloidMosaic(Bitmap& picture, int half);

// `bars` vertical bars shading from `begin` at their edges to `end` at their middle; every row
// equals row 0. No bars is a division by zero ("Floating point division by zero"), raised
// before any pixel changes.
void gradientBars(Bitmap& picture, int bars, Rgb begin, Rgb end);

// A bevelled frame `edge` pixels deep: the left and top edges fade from the highlight at the
// border to the picture `edge` - 1 pixels inside, the right and bottom edges likewise from the
// shadow, meeting in diagonal mitres; the top row is the highlight throughout. Edge 1 gives a
// one-pixel frame in the full colours; edge 0 or below paints nothing.
void buttonize(Bitmap& picture, int edge, Rgb shadow, Rgb highlight);

} // namespace cpx::effects
