// Writes a small seed corpus for the fuzz targets: a BMP of every kind the reader knows, JPEG
// files of every layout (baseline, grayscale, inks, progressive, one scan a component), PNG
// files of every colour type, depth and interlacing, clipboard offers and round-trip pictures.

#include "codecs/bmp.h"
#include "codecs/jpeg.h"
#include "codecs/picture_format.h"
#include "codecs/png.h"

#include "../tests/support/bmp_builder.h"
#include "../tests/support/jpeg_builder.h"
#include "../tests/support/png_builder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

using namespace cpx;
using namespace cpx::testing;

namespace {

namespace fs = std::filesystem;

// Creates the folder on every call, so no seed group needs setup, then writes the bytes as a
// binary file, replacing any file of that name.
void save(const fs::path& folder, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Four palette entries shared by the paletted BMP seeds; rowsOf's values stay below four for 4 and
// 8 bits and below two for 1 bit, so each value names an entry.
const std::vector<BmpColor> colors = {{200, 10, 30}, {0, 120, 250}, {90, 255, 5}, {17, 34, 51}};

// Gives height rows of width values (x * 7 + y * 3) % modulo, a pattern that changes along both
// axes; for x = 1, y = 2 and modulo 4 that is 13 % 4 = 1.
std::vector<std::vector<std::uint32_t>> rowsOf(int width, int height, std::uint32_t modulo)
{
    std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[static_cast<std::size_t>(y)].push_back(static_cast<std::uint32_t>(x * 7 + y * 3) % modulo);
    return rows;
}

// Builds a 5 x 3 BMP description; topDown stores a negative height, which in BMP puts the top row
// first, and packRows is told the same order.
BmpLayout layout(std::uint32_t headerSize, int bits, std::uint32_t compression, bool topDown = false)
{
    BmpLayout s;
    s.headerSize = headerSize;
    s.width = 5;
    s.height = topDown ? -3 : 3;
    s.bitCount = static_cast<std::uint16_t>(bits);
    s.compression = compression;
    if (bits <= 8) {
        s.palette = colors;
        // A 12-byte core header has no count of colours used, so it gets 0 and a palette padded to
        // the full 2^bits entries with {1, 2, 3}; larger headers list just the four colours.
        s.colorsUsed = headerSize == 12 ? 0 : 4;
        if (headerSize == 12)
            s.palette.resize(std::size_t{1} << bits, BmpColor{1, 2, 3});
    }
    // Compression 3 is bit fields: 16-bit pixels get one set of three channel masks, wider pixels
    // byte-wide masks.
    if (compression == 3)
        s.masks = bits == 16 ? std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F} : std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    // Keeps values inside the palette for paletted depths; from 16 bits up the modulo is so large
    // that the pattern passes unchanged.
    std::uint32_t modulo = bits == 1 ? 2 : bits <= 8 ? 4 : 0xFFFFFFFFu;
    s.pixels = packRows(rowsOf(5, 3, modulo), bits, topDown);
    return s;
}

// Every header size with 1, 4, 8 and 24 bits (24 files), then 16 and 32 bits plain and with bit
// fields under two headers, two top-down files, one run-length file of each depth and one with a
// zero pixel offset.
void bmpSeeds(const fs::path& folder)
{
    for (std::uint32_t header : {12u, 40u, 52u, 56u, 108u, 124u})
        for (int bits : {1, 4, 8, 24})
            save(folder, "h" + std::to_string(header) + "-" + std::to_string(bits) + ".bmp", assembleBmp(layout(header, bits, 0)));
    for (int bits : {16, 32}) {
        save(folder, "rgb-" + std::to_string(bits) + ".bmp", assembleBmp(layout(40, bits, 0)));
        save(folder, "fields-" + std::to_string(bits) + ".bmp", assembleBmp(layout(40, bits, 3)));
        save(folder, "fields-v5-" + std::to_string(bits) + ".bmp", assembleBmp(layout(124, bits, 3)));
    }
    save(folder, "topdown-24.bmp", assembleBmp(layout(40, 24, 0, true)));
    save(folder, "topdown-8.bmp", assembleBmp(layout(40, 8, 0, true)));
    using namespace rle;
    // Compression 1 is 8-bit run-length coding; the stream holds an encoded run, absolute runs,
    // ends of line and a delta jump before the end-of-bitmap code.
    BmpLayout rle8 = layout(40, 8, 1);
    rle8.pixels = join({run(3, 1), absolute8({2, 3, 0}), endOfLine(), delta(1, 1), absolute8({1, 2, 3, 0}), endOfLine(), endOfBitmap()});
    save(folder, "rle8.bmp", assembleBmp(rle8));
    // Compression 2 is the 4-bit form, where a run byte such as 0x12 holds two alternating pixel
    // values.
    BmpLayout rle4 = layout(40, 4, 2);
    rle4.pixels = join({run(5, 0x12), endOfLine(), absolute4({3, 2, 1}), delta(1, 1), run(2, 0x30), endOfBitmap()});
    save(folder, "rle4.bmp", assembleBmp(rle4));
    // The plain 8-bit picture with the pixel-data offset in its file header set to 0.
    BmpLayout zeroOffset = layout(40, 8, 0);
    zeroOffset.offBits = 0;
    save(folder, "offbits-zero.bmp", assembleBmp(zeroOffset));
}

// One file from the program's own encoder, then builder files: grayscale, progressive, twelve
// scans, one scan per component, CMYK stored as CMYK and as YCCK, RGB stored as RGB, and one scan
// beyond jpegMaxScans.
void jpegSeeds(const fs::path& folder)
{
    // 21 x 13 is no multiple of 8 either way, so the last blocks of each row and column are
    // partial.
    Bitmap picture(21, 13);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 21; ++x)
            picture.setPixel(x, y, makeRgb(x * 12, y * 19, (x ^ y) * 9));
    save(folder, "baseline.jpg", encodeJpeg(picture));
    JpegLayout gray;
    gray.components = 1;
    gray.input = JCS_GRAYSCALE;
    gray.stored = JCS_GRAYSCALE;
    save(folder, "gray.jpg", writeJpeg(gray));
    JpegLayout progressive;
    progressive.simpleProgression = true;
    save(folder, "progressive.jpg", writeJpeg(progressive));
    JpegLayout bands;
    bands.scans = 12;
    save(folder, "bands.jpg", writeJpeg(bands));
    JpegLayout components;
    components.componentScans = true;
    save(folder, "component-scans.jpg", writeJpeg(components));
    JpegLayout cmyk;
    cmyk.components = 4;
    cmyk.input = JCS_CMYK;
    cmyk.stored = JCS_CMYK;
    save(folder, "cmyk.jpg", writeJpeg(cmyk));
    // The CMYK layout is written twice, the second time changing only the stored colour space.
    cmyk.stored = JCS_YCCK;
    save(folder, "ycck.jpg", writeJpeg(cmyk));
    JpegLayout rgb;
    rgb.stored = JCS_RGB;
    save(folder, "rgb.jpg", writeJpeg(rgb));
    JpegLayout manyScans;
    manyScans.scans = jpegMaxScans + 1;
    save(folder, "too-many-scans.jpg", writeJpeg(manyScans));
}

// Builds a 9 x 7 PNG description whose samples come from a multiplicative hash of the sample
// index, masked to top, the depth's largest value; for depth 4, top = 15.
PngLayout pngOf(std::uint8_t colorType, std::uint8_t depth, std::uint8_t interlace)
{
    PngLayout layout;
    layout.width = 9;
    layout.height = 7;
    layout.colorType = colorType;
    layout.bitDepth = depth;
    layout.interlace = interlace;
    const std::uint32_t top = (1u << depth) - 1;
    const int channels = pngChannels(colorType);
    for (std::uint32_t i = 0; i < layout.width * layout.height * static_cast<std::uint32_t>(channels); ++i)
        layout.samples.push_back(static_cast<std::uint16_t>((i * 2654435761u >> 7) & top));
    // A palette picture gets top + 1 = 2^depth entries, so every masked sample is a valid index;
    // at depth 8 the 8-bit casts wrap, so i = 7 gives red 280 - 256 = 24.
    if (colorType == 3)
        for (std::uint32_t i = 0; i <= top; ++i)
            layout.palette.push_back({static_cast<std::uint8_t>(i * 40), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)});
    return layout;
}

// Each colour type with every depth the PNG standard allows for it, plain and Adam7-interlaced (30
// files), then transparency, extra chunks, the program's own encoder, and damaged or oversized
// files.
void pngSeeds(const fs::path& folder)
{
    const std::pair<std::uint8_t, std::vector<std::uint8_t>> kinds[] = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    for (const auto& [type, depths] : kinds)
        for (std::uint8_t depth : depths)
            for (std::uint8_t interlace : {0, 1}) {
                const std::string name = "type" + std::to_string(type) + "-" + std::to_string(depth) + (interlace ? "-adam7" : "") + ".png";
                save(folder, name, assemblePng(pngOf(type, depth, interlace)));
            }
    PngLayout grey = pngOf(0, 8, 0);
    // Grey tRNS is one 16-bit big-endian value, here 7; RGB's is three such values; a palette's is
    // one alpha per entry from the first, so entries past the third stay opaque.
    grey.transparency = {0, 7};
    save(folder, "grey-trns.png", assemblePng(grey));
    PngLayout rgb = pngOf(2, 16, 0);
    rgb.transparency = {0, 1, 0, 2, 0, 3};
    save(folder, "rgb16-trns.png", assemblePng(rgb));
    PngLayout palette = pngOf(3, 4, 1);
    palette.transparency = {0, 128, 255};
    palette.idatPiece = 16;
    // gAMA and tEXt are ancillary chunks, which a reader may pass over without using.
    palette.extraChunks = {{"gAMA", {0, 0, 0xB1, 0x8F}}, {"tEXt", {'a', 0, 'b'}}};
    save(folder, "palette-trns-pieces.png", assemblePng(palette));
    Bitmap picture(21, 13);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 21; ++x)
            picture.setPixel(x, y, makeRgb(x * 12, y * 19, (x ^ y) * 9));
    save(folder, "ours.png", encodePng(picture));

    // What a careful reader refuses, or takes in spite of how it looks.
    const Bytes good = assemblePng(pngOf(2, 8, 0));
    // The 8-byte signature and the IHDR chunk (4 length, 4 type, 13 data and 4 CRC bytes, 25 in
    // all) come first, so the next chunk starts at byte 33.
    const std::size_t idatAt = 8 + 25;
    // Flips one bit of a copy, leaving the good file as it was for the next seed.
    auto patched = [](Bytes file, std::size_t at) {
        file[at] ^= 0x40;
        return file;
    };
    auto cut = [](const Bytes& file, std::size_t size) { return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)); };
    // Byte 8 + 8 + 13 = 29 is the first byte of IHDR's CRC, past the signature, the length and
    // type fields and the 13 data bytes.
    save(folder, "bad-crc-header.png", patched(good, 8 + 8 + 13));
    // An IEND chunk is 12 bytes with no data, so this is the last byte before it: the end of the
    // CRC of the chunk in front of IEND.
    save(folder, "bad-crc-data.png", patched(good, good.size() - 12 - 1));
    save(folder, "truncated-idat.png", cut(good, idatAt + 30));
    // Drops the final 12 bytes, the IEND chunk.
    save(folder, "no-iend.png", cut(good, good.size() - 12));
    // 4000 zero bytes at zlib's highest level, far fewer than the sizes claimed below need.
    const Bytes someData = zlibCompress(Bytes(4000, 0), 9);
    save(folder, "huge-width.png", pngClaiming(70000, 1, someData));
    // 16384 x 16385 is one row more than 16384 squared.
    save(folder, "huge-area.png", pngClaiming(16384, 16385, someData));
    // 16000 x 16000 with the same short data, so the stream ends long before the rows do.
    save(folder, "bomb-too-short.png", pngClaiming(16000, 16000, someData));
    // Flat rows at zlib's best: an honest bomb within the fuzzing limit.
    save(folder, "flat-64.png", pngClaiming(64, 64, zlibCompress(Bytes(64 * (1 + 3 * 64), 0), 9)));
    // zTXt's body is a keyword, a NUL and a compression-method byte (0) before the compressed
    // text; iCCP begins with a name, a NUL and a method byte the same way, so one body of a
    // compressed megabyte of 'a' serves both.
    Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    const Bytes packed = zlibCompress(Bytes(std::size_t{1} << 20, 'a'), 9);
    text.insert(text.end(), packed.begin(), packed.end());
    PngLayout chunkBomb = pngOf(6, 8, 0);
    chunkBomb.extraChunks = {{"zTXt", text}, {"iCCP", text}};
    save(folder, "ztxt-iccp-bomb.png", assemblePng(chunkBomb));
    // A capital first letter marks a chunk critical in PNG, and CRIT is a type of no known
    // meaning.
    PngLayout critical = pngOf(0, 8, 0);
    critical.extraChunks = {{"CRIT", {1}}};
    save(folder, "unknown-critical.png", assemblePng(critical));
}

// The clipboard target takes a first byte: odd for encoded data, even for an image of the
// program's own (format, width, height, then pixels).
void clipboardSeeds(const fs::path& folder)
{
    // Prefixes the odd byte 1 that marks encoded data.
    auto encoded = [](const Bytes& file) {
        Bytes offer = {1};
        offer.insert(offer.end(), file.begin(), file.end());
        return offer;
    };
    Bitmap picture(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            picture.setPixel(x, y, makeRgb(x * 40, y * 60, 200));
    save(folder, "bmp", encoded(encodeBmp(picture)));
    save(folder, "jpeg", encoded(encodeJpeg(picture)));
    save(folder, "png-rgba", encoded(assemblePng(pngOf(6, 8, 0))));
    save(folder, "png-rgba16-adam7", encoded(assemblePng(pngOf(6, 16, 1))));
    // A binary PPM header for 3 x 2 pixels with maximum 255, followed by 3 * 2 * 3 = 18 sample
    // bytes.
    const std::string ppm = "P6\n3 2\n255\n";
    Bytes ppmFile(ppm.begin(), ppm.end());
    for (int i = 0; i < 18; ++i)
        ppmFile.push_back(static_cast<std::uint8_t>(i * 14));
    save(folder, "ppm", encoded(ppmFile));
    // Sizes that must be refused before anything that large is made, and a null image of our own.
    Bytes hugeBmp = encodeBmp(picture);
    // Bytes 18 and 22 are where a BMP info header keeps its little-endian width and height; both
    // become 20000.
    for (std::size_t at : {18, 22})
        for (std::size_t i = 0; i < 4; ++i)
            hugeBmp[at + i] = static_cast<std::uint8_t>(20000 >> (8 * i));
    save(folder, "bmp-huge", encoded(hugeBmp));
    PngLayout hugePng = pngOf(2, 8, 0);
    Bytes hugePngFile = assemblePng(hugePng);
    // An IHDR chunk is 25 bytes whatever it claims, so overwriting the one after the 8-byte
    // signature with a 30000 x 30000 header leaves the rest of the file in place.
    const Bytes hugeHeader = pngChunk("IHDR", pngHeader(30000, 30000, 8, 2, 0));
    std::copy(hugeHeader.begin(), hugeHeader.end(), hugePngFile.begin() + 8);
    save(folder, "png-huge", encoded(hugePngFile));
    // Even first byte, format byte 4, width 0 and height 3: an image of the program's own with no
    // pixels.
    save(folder, "own-null", {0, 4, 0, 3});
    // Each listed format is stored as format - 1 in the second byte, with width 5, height 3 and 64
    // pixel bytes in steps of 37.
    for (std::uint8_t format : {3, 4, 5, 6, 17, 18, 27, 28, 29, 32, 33}) {
        Bytes own = {0, static_cast<std::uint8_t>(format - 1), 5, 3};
        for (int i = 0; i < 64; ++i)
            own.push_back(static_cast<std::uint8_t>(i * 37 + 11));
        save(folder, "own-format-" + std::to_string(format), own);
    }
}

// The round-trip target takes a width, the way (every format of the table in its order, then
// the 16-bit BMP), the 16-bit layout and JPEG quality, a height and the pixels to repeat. Every
// format gets the same seeds.
void roundTripSeeds(const fs::path& folder)
{
    const std::span<const PictureFormatRow> formats = pictureFormats();
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const std::string name(formats[i].name);
        const auto way = static_cast<std::uint8_t>(i);
        // Width and height 0 + 1 make one pixel; quality is 1 + 0 * 99 / 127 = 1.
        save(folder, name + "-one-pixel", {0, way, 0, 0, 10, 20, 30});
        // Width 7, height 5; 0xFE clears the layout bit and gives quality 1 + 127 * 99 / 127 =
        // 100.
        save(folder, name + "-odd-rows", {6, way, 0xFE, 4, 1, 2, 3, 250, 128, 7, 9});
        // Width 18, height 17; 0xFF gives quality 100 and the 565 layout.
        save(folder, name + "-best", {17, way, 0xFF, 16, 12, 200, 90, 45});
        // Width 33, height 9, quality 1.
        save(folder, name + "-worst", {32, way, 0x00, 8, 255, 0, 0, 0, 255});
        // Width 256, height 2; 0x80 gives quality 1 + 64 * 99 / 127 = 50.
        save(folder, name + "-wide", {0xFF, way, 0x80, 1, 0, 255, 0, 17});
        // Width 3, height 256, unless the pixel limit divided by the width is smaller.
        save(folder, name + "-tall", {2, way, 0x80, 0xFF, 5, 6, 7, 8});
    }
    // The way after the last table index is the 16-bit BMP.
    const auto bmp16 = static_cast<std::uint8_t>(formats.size());
    save(folder, "bmp16-555", {9, bmp16, 0, 5, 255, 7, 128, 64, 3});
    save(folder, "bmp16-565", {4, bmp16, 1, 2, 0, 255, 31, 33});
    // Sixteen bytes long, so that each way also goes through a file.
    for (std::size_t way = 0; way <= formats.size(); ++way) {
        // Four header bytes and 12 pixel bytes make 16, a multiple of fileEvery; 0x7A gives the
        // formats quality 1 + 61 * 99 / 127 = 48, and the 16-bit BMP gets layout bit 1.
        Bytes seed = {5, static_cast<std::uint8_t>(way), static_cast<std::uint8_t>(way == formats.size() ? 1 : 0x7A), 3};
        for (int i = 0; i < 12; ++i)
            seed.push_back(static_cast<std::uint8_t>(i * 19 + 7));
        save(folder, (way < formats.size() ? std::string(formats[way].name) : "bmp16-565") + "-through-file", seed);
    }
}

} // namespace

// Takes exactly one argument, the output folder, returning 2 otherwise; each target's seeds go
// into a subfolder of it.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    fs::path out = argv[1];
    bmpSeeds(out / "bmp");
    jpegSeeds(out / "jpeg");
    pngSeeds(out / "png");
    clipboardSeeds(out / "clipboard");
    roundTripSeeds(out / "round_trip");
    return 0;
}
