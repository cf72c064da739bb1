#pragma once

#include "image/bitmap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace cpx {

// Decodes a BMP file held in memory; raises "Bitmap image is not valid" for damaged data.
Bitmap decodeBmp(std::span<const std::uint8_t> file);

// A 24-bit uncompressed bottom-up BMP file.
std::vector<std::uint8_t> encodeBmp(const Bitmap& picture);

} // namespace cpx
