#pragma once

#include "image/bitmap.h"

#include <cstdint>
#include <vector>

namespace cpx {

// The two layouts of a 16-bit display: 5-5-5 (X depth 15) and 5-6-5 (X depth 16).
enum class Bmp16Layout { Rgb555, Rgb565 };

// A 16-bit uncompressed bottom-up BMP file. 5-5-5 is the plain BI_RGB 16-bit format; 5-6-5 is
// BI_BITFIELDS with its three masks after the header. Each channel keeps its top bits, as a
// 24-bit picture drawn onto a 16-bit display does.
std::vector<std::uint8_t> encodeBmp16(const Bitmap& picture, Bmp16Layout layout);

// One B,G,R pixel as the 16-bit value the file stores.
constexpr std::uint16_t packPixel16(int blue, int green, int red, Bmp16Layout layout)
{
    if (layout == Bmp16Layout::Rgb565)
        return static_cast<std::uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
    return static_cast<std::uint16_t>((red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3));
}

} // namespace cpx
