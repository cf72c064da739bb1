#pragma once

#include "codecs/byte_source.h"
#include "codecs/limits.h"
#include "image/bitmap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace cpx {

// Decodes a BMP file held in memory into a 24-bit picture: 1, 4 and 8 bits with a colour
// table, 16 and 32 bits (plain or with bit-field masks; alpha is dropped), 24 bits, RLE8 and
// RLE4, bottom-up and top-down rows, OS/2 core headers and the version 2 to 5 info headers.
// Damaged data and pictures above `pixelLimit` raise "Bitmap image is not valid".
//
// Rules where files go astray:
// - colour table entries that are missing (short table) or indices past the table give black;
// - a zero bfOffBits means the pixels follow the colour table; a bfOffBits that lands inside
//   the colour table cuts the table there; one inside the headers or past the end is invalid;
// - RLE pixels that the stream skips (deltas, early ends of line or of the bitmap) take the
//   colour of palette index 0, as the all-zero indices of a fresh indexed picture do; runs
//   past the right edge are clipped; a stream that ends before its end-of-bitmap code and
//   before the last row is invalid;
// - bit-field masks must be contiguous and fit the pixel; channels narrower than 8 bits are
//   scaled to the full range (31 -> 255), wider ones keep their top 8 bits.
//
// Only the headers and the bytes the pixels need are read from the source. Run-length data
// must bring at least a byte for every 256 pixels (RLE8) or 512 pixels (RLE4) of a picture
// above alwaysDecodedPixels, or nothing is allocated.
Bitmap decodeBmp(ByteSource& source, std::uint64_t pixelLimit = maxPicturePixels);
Bitmap decodeBmp(std::span<const std::uint8_t> file, std::uint64_t pixelLimit = maxPicturePixels);

// The headers and the colour table lie within a file's first bytes.
inline constexpr std::uint64_t bmpHeadBytes = 64 * 1024;

// Where the rows of an uncompressed 24-bit file lie, so that a reader can put them straight
// into a picture's rows; nothing for any other kind of file. `head` is the start of the file:
// all of it, or at least its first bmpHeadBytes. A damaged file raises the decoder's error.
struct BmpRowLayout {
    int width;
    int height;
    bool topDown;
    std::uint64_t pixelStart; // file offset of the first stored row
    std::uint64_t rowBytes;   // stored row length with padding
};
std::optional<BmpRowLayout> plain24BitRows(std::span<const std::uint8_t> head, std::uint64_t fileSize,
                                           std::uint64_t pixelLimit = maxPicturePixels);

// The file header and info header of encodeBmp's file for a picture.
std::array<std::uint8_t, 54> bmpHeaders(const Bitmap& picture);

// A 24-bit uncompressed bottom-up BMP file with a 40-byte info header and padded rows.
std::vector<std::uint8_t> encodeBmp(const Bitmap& picture);

} // namespace cpx
