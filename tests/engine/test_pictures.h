#pragma once

#include "error.h"
#include "image/bitmap.h"

#include <cstdint>
#include <string>

namespace cpx::test {

inline Bitmap filled(int width, int height, Rgb color)
{
    Bitmap bitmap(width, height);
    bitmap.fill(color);
    return bitmap;
}

// Every channel of every pixel different, the same for every run.
inline Bitmap noise(int width, int height, std::uint32_t seed = 7)
{
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = bitmap.row(y);
        for (int x = 0; x < 3 * width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            p[x] = static_cast<std::uint8_t>(seed >> 24);
        }
    }
    return bitmap;
}

// The message an operation stops with, or "" when it runs to its end.
template <typename Run>
std::string failureOf(Run run)
{
    try {
        run();
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

} // namespace cpx::test
