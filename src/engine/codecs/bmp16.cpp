/*
 * Writes a picture as a 16-bit uncompressed BMP. encodeBmp16 fills a zeroed buffer with the 54
 * header bytes and, for 5-6-5, three masks after them. packRows then turns each picture row,
 * bottom row first, into a padded row of little-endian 16-bit values through packPixel16.
 */
#include "codecs/bmp16.h"

namespace cpx {

namespace {

void putU32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void putU16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

constexpr std::uint32_t biRgb = 0;
constexpr std::uint32_t biBitfields = 3;

// With the layout as a template argument, each row loop packs with one fixed layout.
template <Bmp16Layout layout>
void packRows(const Bitmap& picture, std::uint8_t* target, std::size_t targetStride)
{
    const int width = picture.width();
    for (int y = picture.height() - 1; y >= 0; --y) {
        const std::uint8_t* p = picture.row(y);
        std::uint8_t* q = target;
        // Each 3-byte blue, green, red pixel becomes one 16-bit value, stored low byte first.
        for (int x = 0; x < width; ++x, p += 3, q += 2) {
            const std::uint16_t value = packPixel16(p[0], p[1], p[2], layout);
            q[0] = static_cast<std::uint8_t>(value);
            q[1] = static_cast<std::uint8_t>(value >> 8);
        }
        target += targetStride;
    }
}

} // namespace

std::vector<std::uint8_t> encodeBmp16(const Bitmap& picture, Bmp16Layout layout)
{
    // Only 5-6-5 needs bit fields, because 5-5-5 is the layout that compression 0 implies for 16
    // bits.
    const bool bitfields = layout == Bmp16Layout::Rgb565;
    const std::uint32_t headerSize = 14 + 40 + (bitfields ? 12 : 0);
    // Rows are padded to 4 bytes: width 3 takes 6 bytes, padded to 8.
    const std::size_t stride = (static_cast<std::size_t>(picture.width()) * 2 + 3) & ~std::size_t{3};
    const std::size_t imageSize = stride * static_cast<std::size_t>(picture.height());
    // Zero-filled, so the reserved fields, resolution, colour counts and row padding stay 0.
    std::vector<std::uint8_t> out(headerSize + imageSize, 0);
    std::uint8_t* h = out.data();
    h[0] = 'B';
    h[1] = 'M';
    putU32(h + 2, static_cast<std::uint32_t>(headerSize + imageSize));
    putU32(h + 10, headerSize);
    putU32(h + 14, 40);
    putU32(h + 18, static_cast<std::uint32_t>(picture.width()));
    putU32(h + 22, static_cast<std::uint32_t>(picture.height()));
    putU16(h + 26, 1);
    putU16(h + 28, 16);
    putU32(h + 30, bitfields ? biBitfields : biRgb);
    putU32(h + 34, static_cast<std::uint32_t>(imageSize));
    if (bitfields) {
        // Red, green and blue masks in that order, matching the bit positions that packPixel16
        // gives 5-6-5.
        putU32(h + 54, 0xF800);
        putU32(h + 58, 0x07E0);
        putU32(h + 62, 0x001F);
    }
    std::uint8_t* pixels = out.data() + headerSize;
    if (bitfields)
        packRows<Bmp16Layout::Rgb565>(picture, pixels, stride);
    else
        packRows<Bmp16Layout::Rgb555>(picture, pixels, stride);
    return out;
}

} // namespace cpx
