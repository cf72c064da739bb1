#pragma once

#include "image/bitmap.h"

namespace cpx {

// The scroll arrows' four directions.
enum class ScrollDirection { Up, Down, Left, Right };

namespace effects {

// Moves the picture by `amount` pixels with wrap-around: what leaves one edge comes back at
// the opposite edge. The amount is taken modulo the picture's height (up, down) or width
// (left, right), so a negative amount moves the other way.
void scroll(Bitmap& picture, ScrollDirection direction, int amount);

} // namespace effects

} // namespace cpx
