#pragma once

#include "codecs/byte_source.h"
#include "codecs/limits.h"
#include "image/bitmap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace cpx {

// A file may hold at most this many scans (progressive files make one per refinement).
inline constexpr int jpegMaxScans = 100;
inline constexpr int jpegSaveQuality = 90;

// Decodes a JPEG file held in memory at full size into a 24-bit picture: accurate integer
// inverse transform, block smoothing, no colour quantisation. Grayscale files become grey;
// CMYK and YCCK files (as Adobe writes them, inverted) are converted to RGB. A truncated file
// gives what was decoded and libjpeg's grey for the rest. Fatal libjpeg errors raise
// "JPEG error #n" with libjpeg's message code. A picture above `pixelLimit` (for progressive
// and other multi-scan files also above maxMultiScanJpegPixels) is JERR_IMAGE_TOO_BIG, found
// right after the header; more than jpegMaxScans scans is JERR_BAD_PROGRESSION. A picture
// above alwaysDecodedPixels whose file ends with less than a byte for every 1024 pixels after
// the header is JERR_INPUT_EOF, raised before the picture is allocated. The source is read
// only as far as the picture needs.
Bitmap decodeJpeg(ByteSource& source, std::uint64_t pixelLimit = maxPicturePixels);
Bitmap decodeJpeg(std::span<const std::uint8_t> file, std::uint64_t pixelLimit = maxPicturePixels);

// A baseline JFIF file at the given quality (1 to 100; the editor saves at 90): one sequential
// scan, three components (YCbCr). A side above 65500 pixels is "JPEG error #41" with the limit
// and the picture's size.
std::vector<std::uint8_t> encodeJpeg(const Bitmap& picture, int quality = jpegSaveQuality);

} // namespace cpx
