#pragma once

#include "error.h"
#include "image/bitmap.h"

#include <cstdint>
#include <cstdlib>
#include <span>

// Fuzzing keeps pictures small so that every run is quick; the size checks themselves are the
// same code at any limit. 2^22 pixels is 2048 x 2048.
inline constexpr std::uint64_t fuzzPixelLimit = std::uint64_t{1} << 22;

// One fuzz input through a reader: a refusal is fine, anything else must be a picture within
// the limit whose every byte can be read.
template <typename Decode>
int fuzzOneInput(Decode decode, const std::uint8_t* data, std::size_t size)
{
    try {
        cpx::Bitmap picture = decode(std::span<const std::uint8_t>(data, size), fuzzPixelLimit);
        if (picture.isEmpty() || static_cast<std::uint64_t>(picture.width()) * static_cast<std::uint64_t>(picture.height()) > fuzzPixelLimit)
            std::abort();
        // Every byte is read, so the sanitizers see any row that was not all there.
        unsigned sum = 0;
        for (std::size_t i = 0; i < picture.byteCount(); ++i)
            sum += picture.bits()[i];
        volatile unsigned sink = sum;
        (void)sink;
    } catch (const cpx::Error&) {
    }
    return 0;
}
