#include "codecs/bmp.h"

#include "codecs/limits.h"
#include "error.h"

#include <cstring>

namespace cpx {

namespace {

std::uint32_t readU32(std::span<const std::uint8_t> data, std::size_t at)
{
    return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
           static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}

std::uint16_t readU16(std::span<const std::uint8_t> data, std::size_t at)
{
    return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
}

void writeU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void writeU16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

[[noreturn]] void invalid() { throw Error(messages::invalidBitmap); }

} // namespace

Bitmap decodeBmp(std::span<const std::uint8_t> file)
{
    constexpr std::size_t fileHeaderSize = 14;
    if (file.size() < fileHeaderSize + 40 || file[0] != 'B' || file[1] != 'M')
        invalid();
    std::uint32_t pixelOffset = readU32(file, 10);
    std::uint32_t infoSize = readU32(file, 14);
    if (infoSize < 40)
        invalid();
    std::int32_t width = static_cast<std::int32_t>(readU32(file, 18));
    std::int32_t rawHeight = static_cast<std::int32_t>(readU32(file, 22));
    std::uint16_t bitCount = readU16(file, 28);
    std::uint32_t compression = readU32(file, 30);
    if (bitCount != 24 || compression != 0 || rawHeight == INT32_MIN)
        invalid();
    bool topDown = rawHeight < 0;
    std::int64_t height = topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
    if (!pictureSizeAllowed(width, height))
        invalid();
    int stride = Bitmap::strideFor(width);
    if (pixelOffset > file.size() || file.size() - pixelOffset < static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height))
        invalid();
    Bitmap picture(width, static_cast<int>(height));
    for (int y = 0; y < picture.height(); ++y) {
        int fileRow = topDown ? y : picture.height() - 1 - y;
        std::memcpy(picture.row(y), file.data() + pixelOffset + static_cast<std::size_t>(fileRow) * stride, static_cast<std::size_t>(width) * 3);
    }
    return picture;
}

std::vector<std::uint8_t> encodeBmp(const Bitmap& picture)
{
    const std::uint32_t headerSize = 14 + 40;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(picture.byteCount());
    std::vector<std::uint8_t> out;
    out.reserve(headerSize + imageSize);
    out.push_back('B');
    out.push_back('M');
    writeU32(out, headerSize + imageSize);
    writeU32(out, 0);
    writeU32(out, headerSize);
    writeU32(out, 40);
    writeU32(out, static_cast<std::uint32_t>(picture.width()));
    writeU32(out, static_cast<std::uint32_t>(picture.height()));
    writeU16(out, 1);
    writeU16(out, 24);
    writeU32(out, 0); // BI_RGB
    writeU32(out, imageSize);
    writeU32(out, 0);
    writeU32(out, 0);
    writeU32(out, 0);
    writeU32(out, 0);
    out.resize(headerSize + imageSize);
    std::uint8_t* target = out.data() + headerSize;
    for (int y = picture.height() - 1; y >= 0; --y) {
        std::memcpy(target, picture.row(y), static_cast<std::size_t>(picture.stride()));
        target += picture.stride();
    }
    return out;
}

} // namespace cpx
