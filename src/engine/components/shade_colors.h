#pragma once

#include "image/bitmap.h"
#include "image/color.h"

namespace cpx {

// Each channel plus amount, limited to 0 ... 255.
Rgb lightenColor(Rgb color, int amount);
// Each channel minus amount, limited to 0 ... 255.
Rgb darkenColor(Rgb color, int amount);
// Moves each channel of color toward target by percent (limited to 0 ... 100); the fraction is
// held in single precision and each step rounded halves to even.
Rgb mixColors(Rgb color, Rgb target, int percent);

// Paints copy from a shading map. In a map pixel, red equal to green is the shade (128 = the tint,
// lower darker, higher lighter) and blue the share of the back colour (0 none, 255 all of it);
// pixels whose red and green differ keep what copy already holds there.
void colorizeShading(const Bitmap& map, Bitmap& copy, Rgb tint, Rgb back);

// The four shading maps of the fade label, built once.
struct ShadingMaps {
    Bitmap top;       // 256 x 2: dark top row over the tint row, fading to the back colour
    Bitmap edge;      // 2 x 4: dark left column beside the tint
    Bitmap bodySolid; // 4 x 4: the tint
    Bitmap bodyFade;  // 256 x 5: the tint fading to the back colour from left to right
};
const ShadingMaps& fadeLabelShadingMaps();

} // namespace cpx
