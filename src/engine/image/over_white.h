#pragma once

#include <cstddef>
#include <cstdint>

namespace cpx {

// Pictures are 24-bit without transparency, so a transparent pixel from a file or the clipboard
// becomes its colour composited over white: c·a + max·(max − a) over max², taken to 8 bits and
// rounded to nearest. The alpha is straight (not premultiplied).

// `count` pixels of red, green, blue, alpha bytes into blue, green, red bytes; each next pixel
// lies `step` pixels on in both.
void rgba8OverWhite(const std::uint8_t* rgba, std::uint8_t* bgr, std::size_t count, std::size_t step = 1);
// The same from 16-bit samples, composited at full precision before the rounding to 8 bits.
void rgba16OverWhite(const std::uint16_t* rgba, std::uint8_t* bgr, std::size_t count, std::size_t step = 1);

} // namespace cpx
