#pragma once

#include <cstdint>

// Fuzzing keeps pictures small so that every run is quick; the size checks themselves are the
// same code at any limit. 2^22 pixels is 2048 x 2048.
inline constexpr std::uint64_t fuzzPixelLimit = std::uint64_t{1} << 22;
