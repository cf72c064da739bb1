#pragma once

#include <cstdint>

namespace cpx {

// The sixteen ways a pen pixel P combines with the destination pixel D, applied bit by bit to
// each colour channel. The values are the platform's codes 1 ... 16; code - 1 is the truth
// table, whose bit (2 * p + d) is the result for pen bit p and destination bit d.
enum class RasterMode : std::uint8_t {
    Black = 1,    // 0
    NotMergePen,  // not (D or P)
    MaskNotPen,   // D and not P
    NotCopyPen,   // not P
    MaskPenNot,   // P and not D
    Not,          // not D
    XorPen,       // D xor P
    NotMaskPen,   // not (D and P)
    MaskPen,      // D and P
    NotXorPen,    // not (D xor P)
    Nop,          // D
    MergeNotPen,  // D or not P
    CopyPen,      // P
    MergePenNot,  // P or not D
    MergePen,     // D or P
    White,        // 1
};

// One channel through a mode. Drawing code folds the pen colour into two masks instead (see
// the canvas); this is the definition they are checked against.
constexpr std::uint8_t applyRasterMode(RasterMode mode, std::uint8_t pen, std::uint8_t dest)
{
    unsigned table = static_cast<unsigned>(mode) - 1u;
    unsigned result = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
        unsigned p = (pen >> bit) & 1u;
        unsigned d = (dest >> bit) & 1u;
        result |= ((table >> (2u * p + d)) & 1u) << bit;
    }
    return static_cast<std::uint8_t>(result);
}

} // namespace cpx
