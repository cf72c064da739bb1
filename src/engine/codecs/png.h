#pragma once

#include "codecs/limits.h"
#include "image/bitmap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace cpx {

// Decodes a PNG file held in memory into a 24-bit picture: grey of 1, 2, 4, 8 and 16 bits,
// palette, RGB, each with or without transparency (an alpha channel or a tRNS chunk), interlaced
// or not. Transparent pixels are composited over white; 16-bit samples are composited at full
// precision and then rounded to 8 bits. Gamma, colour profiles and the background colour chunk
// are not applied.
//
// Damaged files raise "PNG error: <reason>" (a bad chunk checksum, image data cut short, ...).
// A picture above `pixelLimit`, or one whose compressed image data is too short to hold it even
// at deflate's highest ratio, is refused right after the header, before the picture is allocated.
Bitmap decodePng(std::span<const std::uint8_t> file, std::uint64_t pixelLimit = maxPicturePixels);

// A 24-bit RGB PNG, not interlaced: every row with the Up filter, compressed at zlib level 1 in
// groups of rows that are filtered and compressed in parallel, each group one IDAT chunk. The
// file is the same whatever the number of threads. The pieces joined in order are the file.
std::vector<std::vector<std::uint8_t>> encodePngPieces(const Bitmap& picture);
std::vector<std::uint8_t> encodePng(const Bitmap& picture);

} // namespace cpx
