/*
 * Packs three channel values into one Rgb and reads them back, with a few named colours built by
 * the same packing.
 */
#pragma once

#include <cstdint>

namespace cpx {

// A colour outside bitmaps: red in bits 0-7, green in 8-15, blue in 16-23.
using Rgb = std::uint32_t;

constexpr Rgb makeRgb(int red, int green, int blue)
{
    // Each channel is masked to its low 8 bits, so values out of range wrap: makeRgb(256, -1, 0)
    // gives red 0 and green 255.
    return static_cast<Rgb>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int redOf(Rgb color) { return static_cast<int>(color & 0xFF); }
constexpr int greenOf(Rgb color) { return static_cast<int>((color >> 8) & 0xFF); }
constexpr int blueOf(Rgb color) { return static_cast<int>((color >> 16) & 0xFF); }

namespace colors {
inline constexpr Rgb black = makeRgb(0, 0, 0);
inline constexpr Rgb white = makeRgb(255, 255, 255);
inline constexpr Rgb red = makeRgb(255, 0, 0);
// Green has its channel at 128; the colour with green at 255 is lime.
inline constexpr Rgb green = makeRgb(0, 128, 0);
inline constexpr Rgb lime = makeRgb(0, 255, 0);
inline constexpr Rgb blue = makeRgb(0, 0, 255);
} // namespace colors

} // namespace cpx
