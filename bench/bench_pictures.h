#pragma once

#include "image/bitmap.h"

#include <cstdint>

namespace cpx::bench {

// A picture with real texture: smooth colour ramps with a pseudo-random grain, the same for
// every run, so that effects and codecs see neither flat nor pure-noise input.
inline Bitmap texturedPicture(int width, int height)
{
    Bitmap picture(width, height);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            state = state * 1664525u + 1013904223u;
            int grain = static_cast<int>(state >> 28) - 8;
            p[0] = static_cast<std::uint8_t>((x * 255 / (width > 1 ? width - 1 : 1) + grain) & 0xFF);
            p[1] = static_cast<std::uint8_t>((y * 255 / (height > 1 ? height - 1 : 1) + grain) & 0xFF);
            p[2] = static_cast<std::uint8_t>(((x ^ y) + grain) & 0xFF);
        }
    }
    return picture;
}

} // namespace cpx::bench
