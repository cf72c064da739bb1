#pragma once

#include "image/picture_limits.h"

#include <cstdint>

namespace cpx {

// A progressive (or otherwise multi-scan) JPEG is held whole in memory and every one of its up
// to 100 scans passes over all of it, so such files stop at 2^26 pixels (8192 x 8192, room for
// two 8K wallpapers side by side) to keep the worst file well under a second.
inline constexpr std::uint64_t maxMultiScanJpegPixels = std::uint64_t{1} << 26;

// Room in a picture file for what is not pixels: headers, colour tables, metadata and gaps.
inline constexpr std::uint64_t pictureFileRoom = std::uint64_t{16} << 20;

// No picture file within the pixel limit needs more bytes than this (32-bit BMP rows are the
// largest, 4 bytes a pixel, plus the room); reading stops here.
inline constexpr std::uint64_t maxPictureFileBytes = maxPicturePixels * 4 + pictureFileRoom;

// Compressed data can claim a picture far larger than it holds: 120 bytes of run-length code, or
// a JPEG header alone, claiming 65535 x 4096. Such a claim is taken only when the file brings
// data for a reasonable share of it, at least one byte for every `pixelsPerByte` pixels, well
// above what real files of the kind need. Pictures up to alwaysDecodedPixels (12 MiB) cost
// little to make and are taken whatever their data.
inline constexpr std::uint64_t alwaysDecodedPixels = std::uint64_t{1} << 22;

inline bool dataBacksClaim(std::uint64_t dataBytes, std::uint64_t pixels, std::uint64_t pixelsPerByte)
{
    return pixels <= alwaysDecodedPixels || dataBytes >= pixels / pixelsPerByte;
}

} // namespace cpx
