#pragma once

#include "error.h"
#include "image/bitmap.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

// Fuzzing keeps pictures small so that every run is quick (a fresh picture is zeroed, and at
// 2^16 pixels that alone held the targets near 2,000 runs a second): the size checks are the
// same code at any limit, and every row and pixel rule runs on 64 x 64 pixels as on a million.
inline constexpr std::uint64_t fuzzPixelLimit = std::uint64_t{1} << 12;

// A picture a reader gives back must be within the limit and have every byte readable, so
// that the sanitizers see any row that was not all there.
inline void checkPicture(const cpx::Bitmap& picture, std::uint64_t limit = fuzzPixelLimit)
{
    if (picture.isEmpty() || static_cast<std::uint64_t>(picture.width()) * static_cast<std::uint64_t>(picture.height()) > limit)
        std::abort();
    unsigned sum = 0;
    for (std::size_t i = 0; i < picture.byteCount(); ++i)
        sum += picture.bits()[i];
    volatile unsigned sink = sum;
    (void)sink;
}

// One fuzz input through a reader: a refusal is fine, anything else must pass checkPicture.
// Gives the picture, or an empty one after a refusal.
template <typename Decode>
cpx::Bitmap fuzzOneInput(Decode decode, const std::uint8_t* data, std::size_t size)
{
    try {
        cpx::Bitmap picture = decode(std::span<const std::uint8_t>(data, size), fuzzPixelLimit);
        checkPicture(picture);
        return picture;
    } catch (const cpx::Error&) {
        return {};
    }
}

// A path for a scratch file in a folder of the process's own, removed when the process ends.
std::string fuzzScratchPath(const char* name);

// The same bytes through the file reader, which must give the same picture. Only for files the
// memory reader took within the fuzzing limit: the file reader has the full limit.
void checkFileReader(const std::uint8_t* data, std::size_t size, const char* extension, const cpx::Bitmap& fromMemory);
