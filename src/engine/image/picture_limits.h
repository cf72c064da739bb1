#pragma once

#include <cstdint>

namespace cpx {

// The largest picture the editor makes or takes in: 2^28 pixels (16384 x 16384, eight times an
// 8K wallpaper of 7680 x 4320), 768 MiB in 24 bits, and no side beyond 65535. Files and the
// clipboard claiming more are refused before anything is allocated.
inline constexpr std::uint64_t maxPicturePixels = std::uint64_t{1} << 28;
inline constexpr int maxPictureSide = 65535;

inline bool pictureSizeAllowed(std::int64_t width, std::int64_t height, std::uint64_t pixelLimit = maxPicturePixels)
{
    return width > 0 && height > 0 && width <= maxPictureSide && height <= maxPictureSide &&
           static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= pixelLimit;
}

} // namespace cpx
