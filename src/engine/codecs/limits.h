#pragma once

#include <cstdint>

namespace cpx {

// The largest picture a file or the clipboard may bring in: 2^28 pixels (16384 x 16384, four
// times an 8K wallpaper), about 768 MiB in 24 bits. Headers claiming more are refused before
// anything is allocated.
inline constexpr std::uint64_t maxPicturePixels = std::uint64_t{1} << 28;
inline constexpr int maxPictureSide = 65535;

inline bool pictureSizeAllowed(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= maxPictureSide && height <= maxPictureSide &&
           static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= maxPicturePixels;
}

} // namespace cpx
