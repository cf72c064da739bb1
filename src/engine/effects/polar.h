#pragma once

#include "image/bitmap.h"

#include <cstdint>

namespace cpx::effects {

// Turns the picture about its centre by an angle that shrinks with the distance: a quarter
// turn counter-clockwise at the centre, none at distance looseness * pi / 2. `scratch` takes
// a copy of the picture. Looseness 0 fails with "Floating point division by zero".
void twist(Bitmap& picture, Bitmap& scratch, int looseness);

// A wide-angle lens: twofold magnification at the centre, none at distance W * magnification
// / 2. Magnification 0 fails with "Floating point division by zero"; one so large that
// W * magnification does not fit a single fails with "Floating point overflow".
void fishEye(Bitmap& picture, Bitmap& scratch, float magnification);

// Lays the rows of the picture along 721 spiral arms from the centre (made for 256 x 256).
void circular(Bitmap& picture, Bitmap& scratch);

// Concentric curves (cos^a t, sin^a t) * k around the centre for k = 0 ... 2 * height - 2, each
// drawn with a one-pixel pen in the colour of the left column's pixel k (mod height): circles
// for a = 1, astroids for 3, thinner stars beyond. An exponent below 0 fails with "Floating
// point division by zero" before anything is drawn.
void astroid(Bitmap& picture, Bitmap& scratch, int exponent);

// cos^a or sin^a as the astroid curves take it: repeated multiplication in extended precision,
// so odd powers of negative bases stay negative; 0 to a negative power fails with "Floating
// point division by zero". Once the power is too small to move any curve point (below 2^-64)
// the multiplying stops, so huge exponents cost little.
long double astroidPower(long double base, int exponent);

} // namespace cpx::effects
