#include "image/over_white.h"

namespace cpx {

namespace {

// (c·a + 255·(255 − a)) / 255, rounded; 255 is odd, so there are no halves.
inline std::uint8_t overWhite8(unsigned c, unsigned a) { return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255); }

// (c·a + 65535·(65535 − a)) / 65535² · 255 = (c·a + 65535·(65535 − a)) / (65535 · 257), rounded;
// the divisor is odd, so there are no halves.
inline std::uint8_t overWhite16(std::uint64_t c, std::uint64_t a)
{
    constexpr std::uint64_t divisor = 65535ull * 257;
    return static_cast<std::uint8_t>((c * a + 65535 * (65535 - a) + divisor / 2) / divisor);
}

} // namespace

void rgba8OverWhite(const std::uint8_t* rgba, std::uint8_t* bgr, std::size_t count, std::size_t step)
{
    for (std::size_t i = 0; i < count; ++i, rgba += 4 * step, bgr += 3 * step) {
        const unsigned a = rgba[3];
        if (a == 255) {
            bgr[0] = rgba[2];
            bgr[1] = rgba[1];
            bgr[2] = rgba[0];
        } else {
            bgr[0] = overWhite8(rgba[2], a);
            bgr[1] = overWhite8(rgba[1], a);
            bgr[2] = overWhite8(rgba[0], a);
        }
    }
}

void rgba16OverWhite(const std::uint16_t* rgba, std::uint8_t* bgr, std::size_t count, std::size_t step)
{
    for (std::size_t i = 0; i < count; ++i, rgba += 4 * step, bgr += 3 * step) {
        const std::uint64_t a = rgba[3];
        bgr[0] = overWhite16(rgba[2], a);
        bgr[1] = overWhite16(rgba[1], a);
        bgr[2] = overWhite16(rgba[0], a);
    }
}

} // namespace cpx
