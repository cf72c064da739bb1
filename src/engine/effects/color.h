#pragma once

#include "image/bitmap.h"

#include <array>
#include <cstdint>

namespace cpx::effects {

// Round(255 * (i / 255)^0.85) for i = 0 ... 255.
std::array<std::uint16_t, 256> buildLightenTable();

// Every channel doubled modulo 256, the top bits carried red -> green -> blue -> red.
void colorRotate(Bitmap& picture);
// Each channel c becomes 255 - c.
void negative(Bitmap& picture);
// c + Round(c * 0.03), clamped.
void brighten(Bitmap& picture);
void lighten(Bitmap& picture, const std::array<std::uint16_t, 256>& lightenTable);
// Every pixel takes the tint darkened by its brightest channel.
void tintPixels(Bitmap& picture, int tintRed, int tintGreen, int tintBlue);
void grayScale(Bitmap& picture);
// Pixels within `tolerance` of the pen colour in every channel take the brush colour.
void exchangeColor(Bitmap& picture, Rgb penColor, Rgb brushColor, std::uint16_t tolerance);

} // namespace cpx::effects
