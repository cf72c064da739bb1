#pragma once

// Assembles BMP files byte by byte for tests and the fuzzing seed corpus: headers of every
// size, colour tables, bit-field masks, packed rows and RLE streams.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace cpx::testing {

using Bytes = std::vector<std::uint8_t>;

inline void putLe(Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void setLe(Bytes& out, std::size_t at, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct BmpColor {
    std::uint8_t red, green, blue;
};

struct BmpLayout {
    std::uint32_t headerSize = 40; // 12 (OS/2 core), 40, 52, 56, 108, 124
    std::int32_t width = 1;
    std::int32_t height = 1;       // negative: top-down rows
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0; // 0 RGB, 1 RLE8, 2 RLE4, 3 BITFIELDS
    std::uint32_t colorsUsed = 0;
    std::vector<BmpColor> palette; // written as given (4 bytes each, 3 in a core file)
    std::array<std::uint32_t, 3> masks{}; // red, green, blue; written for BITFIELDS
    std::optional<std::uint32_t> offBits; // by default right after the colour table
    Bytes pixels;                   // the stored pixel data
};

// For a 40-byte header with BI_BITFIELDS the masks follow the header; larger headers hold them.
inline Bytes assembleBmp(const BmpLayout& layout)
{
    Bytes header;
    if (layout.headerSize == 12) {
        putLe(header, 12, 4);
        putLe(header, static_cast<std::uint16_t>(layout.width), 2);
        putLe(header, static_cast<std::uint16_t>(layout.height), 2);
        putLe(header, 1, 2);
        putLe(header, layout.bitCount, 2);
    } else {
        putLe(header, layout.headerSize, 4);
        putLe(header, static_cast<std::uint32_t>(layout.width), 4);
        putLe(header, static_cast<std::uint32_t>(layout.height), 4);
        putLe(header, 1, 2);
        putLe(header, layout.bitCount, 2);
        putLe(header, layout.compression, 4);
        putLe(header, layout.pixels.size(), 4);
        putLe(header, 2835, 4);
        putLe(header, 2835, 4);
        putLe(header, layout.colorsUsed, 4);
        putLe(header, 0, 4);
        bool masksInside = layout.headerSize >= 52;
        bool masksAfter = layout.headerSize == 40 && layout.compression == 3;
        if (masksInside || masksAfter)
            for (std::uint32_t mask : layout.masks)
                putLe(header, mask, 4);
        if (layout.headerSize >= 56)
            putLe(header, 0xFF000000u, 4); // alpha mask
        if (layout.headerSize >= 108) {
            putLe(header, 0x73524742, 4); // 'sRGB'
            header.resize(header.size() + 36 + 12, 0); // endpoints and gamma
        }
        if (layout.headerSize >= 124) {
            putLe(header, 4, 4); // intent
            putLe(header, 0, 4);
            putLe(header, 0, 4);
            putLe(header, 0, 4);
        }
    }
    Bytes table;
    for (const BmpColor& c : layout.palette) {
        table.push_back(c.blue);
        table.push_back(c.green);
        table.push_back(c.red);
        if (layout.headerSize != 12)
            table.push_back(0);
    }
    std::uint32_t natural = static_cast<std::uint32_t>(14 + header.size() + table.size());
    std::uint32_t offBits = layout.offBits.value_or(natural);
    Bytes file;
    file.push_back('B');
    file.push_back('M');
    putLe(file, 0, 4); // size, filled below
    putLe(file, 0, 4);
    putLe(file, offBits, 4);
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), table.begin(), table.end());
    if (offBits > natural)
        file.resize(offBits, 0xEE); // a gap the reader must skip
    file.insert(file.end(), layout.pixels.begin(), layout.pixels.end());
    setLe(file, 2, file.size(), 4);
    return file;
}

// Packs rows given top-down (one value a pixel: an index, or the raw 16/24/32-bit value) into
// stored rows, bottom-up unless topDown, each padded to 4 bytes.
inline Bytes packRows(const std::vector<std::vector<std::uint32_t>>& rows, int bitCount, bool topDown = false)
{
    Bytes out;
    const std::size_t count = rows.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::vector<std::uint32_t>& row = rows[topDown ? i : count - 1 - i];
        std::size_t start = out.size();
        if (bitCount < 8) {
            std::size_t bits = row.size() * static_cast<std::size_t>(bitCount);
            out.resize(start + (bits + 7) / 8, 0);
            for (std::size_t x = 0; x < row.size(); ++x) {
                std::size_t bit = x * static_cast<std::size_t>(bitCount);
                int shift = 8 - bitCount - static_cast<int>(bit % 8);
                out[start + bit / 8] = static_cast<std::uint8_t>(out[start + bit / 8] | row[x] << shift);
            }
        } else {
            for (std::uint32_t value : row)
                putLe(out, value, bitCount / 8);
        }
        while ((out.size() - start) % 4 != 0)
            out.push_back(0);
    }
    return out;
}

// RLE stream pieces.
namespace rle {
inline Bytes run(int count, std::uint8_t value) { return {static_cast<std::uint8_t>(count), value}; }
inline Bytes endOfLine() { return {0, 0}; }
inline Bytes endOfBitmap() { return {0, 1}; }
inline Bytes delta(int right, int up) { return {0, 2, static_cast<std::uint8_t>(right), static_cast<std::uint8_t>(up)}; }
// Absolute run of 8-bit indices, padded to an even length.
inline Bytes absolute8(const Bytes& indices)
{
    Bytes out;
    out.reserve(indices.size() + 3);
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(indices.size()));
    for (std::uint8_t index : indices)
        out.push_back(index);
    if (indices.size() % 2)
        out.push_back(0);
    return out;
}
// Absolute run of 4-bit indices, two a byte (high nibble first), padded to an even length.
inline Bytes absolute4(const Bytes& indices)
{
    Bytes out{0, static_cast<std::uint8_t>(indices.size())};
    for (std::size_t i = 0; i < indices.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(indices[i] << 4 | (i + 1 < indices.size() ? indices[i + 1] : 0)));
    if (((indices.size() + 1) / 2) % 2)
        out.push_back(0);
    return out;
}
inline Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}
} // namespace rle

} // namespace cpx::testing
