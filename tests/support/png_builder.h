#pragma once

// Assembles PNG files chunk by chunk for tests and the fuzzing seed corpus: every colour type
// and bit depth, palettes and tRNS, Adam7 passes, extra chunks and the image data split over
// several IDAT chunks.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

namespace cpx::testing {

using Bytes = std::vector<std::uint8_t>;

inline void putBe32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// One chunk: length, type, data and the checksum of type and data.
inline Bytes pngChunk(const std::string& type, const Bytes& data)
{
    Bytes out;
    out.reserve(12 + data.size());
    putBe32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + 4, static_cast<uInt>(4 + data.size()));
    putBe32(out, static_cast<std::uint32_t>(crc));
    return out;
}

inline Bytes zlibCompress(const Bytes& data, int level)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level);
    out.resize(size);
    return out;
}

struct PngLayout {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint8_t bitDepth = 8;
    std::uint8_t colorType = 2; // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    std::uint8_t interlace = 0; // 1: Adam7
    std::vector<std::array<std::uint8_t, 3>> palette; // a PLTE chunk when not empty
    Bytes transparency;                               // a tRNS chunk with these bytes when not empty
    // Every sample of every pixel, row by row: one per channel (grey; grey, alpha; red, green,
    // blue; red, green, blue, alpha; or the palette index).
    std::vector<std::uint16_t> samples;
    std::vector<std::pair<std::string, Bytes>> extraChunks; // after PLTE and tRNS, before IDAT
    int level = 6;
    std::size_t idatPiece = 0; // the compressed data in IDAT chunks of this many bytes; 0: one chunk
};

inline int pngChannels(std::uint8_t colorType)
{
    return colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
}

inline Bytes pngHeader(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, std::uint8_t colorType, std::uint8_t interlace)
{
    Bytes data;
    putBe32(data, width);
    putBe32(data, height);
    data.insert(data.end(), {bitDepth, colorType, 0, 0, interlace});
    return data;
}

// The stored rows (filter byte 0, samples packed big-endian) of the whole picture or, for Adam7,
// of each pass in turn.
inline Bytes pngScanlines(const PngLayout& layout)
{
    struct Pass {
        std::uint32_t x0, y0, dx, dy;
    };
    const std::vector<Pass> passes = layout.interlace
                                         ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                         : std::vector<Pass>{{0, 0, 1, 1}};
    const std::size_t channels = static_cast<std::size_t>(pngChannels(layout.colorType));
    Bytes out;
    for (const Pass& pass : passes) {
        if (pass.x0 >= layout.width)
            continue;
        for (std::uint32_t y = pass.y0; y < layout.height; y += pass.dy) {
            out.push_back(0);
            unsigned bits = 0;
            unsigned pending = 0;
            for (std::uint32_t x = pass.x0; x < layout.width; x += pass.dx) {
                for (std::size_t c = 0; c < channels; ++c) {
                    const std::uint16_t sample = layout.samples[(static_cast<std::size_t>(y) * layout.width + x) * channels + c];
                    if (layout.bitDepth == 16) {
                        out.push_back(static_cast<std::uint8_t>(sample >> 8));
                        out.push_back(static_cast<std::uint8_t>(sample));
                    } else if (layout.bitDepth == 8) {
                        out.push_back(static_cast<std::uint8_t>(sample));
                    } else {
                        pending = pending << layout.bitDepth | sample;
                        bits += layout.bitDepth;
                        if (bits == 8) {
                            out.push_back(static_cast<std::uint8_t>(pending));
                            bits = pending = 0;
                        }
                    }
                }
            }
            if (bits > 0)
                out.push_back(static_cast<std::uint8_t>(pending << (8 - bits)));
        }
    }
    return out;
}

inline const Bytes& pngSignature()
{
    static const Bytes signature = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    return signature;
}

// A whole file around the given compressed image data.
inline Bytes assemblePng(const PngLayout& layout, const Bytes& compressed)
{
    Bytes file = pngSignature();
    auto add = [&file](const std::string& type, const Bytes& data) {
        Bytes chunk = pngChunk(type, data);
        file.insert(file.end(), chunk.begin(), chunk.end());
    };
    add("IHDR", pngHeader(layout.width, layout.height, layout.bitDepth, layout.colorType, layout.interlace));
    if (!layout.palette.empty()) {
        Bytes entries;
        for (const auto& entry : layout.palette)
            entries.insert(entries.end(), entry.begin(), entry.end());
        add("PLTE", entries);
    }
    if (!layout.transparency.empty())
        add("tRNS", layout.transparency);
    for (const auto& [type, data] : layout.extraChunks)
        add(type, data);
    const std::size_t piece = layout.idatPiece == 0 ? compressed.size() : layout.idatPiece;
    std::size_t at = 0;
    do {
        const std::size_t length = std::min(piece, compressed.size() - at);
        add("IDAT", Bytes(compressed.begin() + static_cast<std::ptrdiff_t>(at), compressed.begin() + static_cast<std::ptrdiff_t>(at + length)));
        at += length;
    } while (at < compressed.size());
    add("IEND", {});
    return file;
}

inline Bytes assemblePng(const PngLayout& layout) { return assemblePng(layout, zlibCompress(pngScanlines(layout), layout.level)); }

// An RGB file whose header claims a picture of this size around the given compressed data.
inline Bytes pngClaiming(std::uint32_t width, std::uint32_t height, const Bytes& compressed)
{
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    return assemblePng(layout, compressed);
}

} // namespace cpx::testing
