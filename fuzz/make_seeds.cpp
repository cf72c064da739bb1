// Writes a small seed corpus for the fuzz targets: a BMP of every kind the reader knows and
// JPEG files of every layout (baseline, grayscale, inks, progressive, one scan a component).

#include "codecs/bmp.h"
#include "codecs/jpeg.h"

#include "../tests/support/bmp_builder.h"
#include "../tests/support/jpeg_builder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace cpx;
using namespace cpx::testing;

namespace {

namespace fs = std::filesystem;

void save(const fs::path& folder, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

const std::vector<BmpColor> colors = {{200, 10, 30}, {0, 120, 250}, {90, 255, 5}, {17, 34, 51}};

std::vector<std::vector<std::uint32_t>> rowsOf(int width, int height, std::uint32_t modulo)
{
    std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[static_cast<std::size_t>(y)].push_back(static_cast<std::uint32_t>(x * 7 + y * 3) % modulo);
    return rows;
}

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
        s.colorsUsed = headerSize == 12 ? 0 : 4;
        if (headerSize == 12)
            s.palette.resize(std::size_t{1} << bits, BmpColor{1, 2, 3});
    }
    if (compression == 3)
        s.masks = bits == 16 ? std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F} : std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    std::uint32_t modulo = bits == 1 ? 2 : bits <= 8 ? 4 : 0xFFFFFFFFu;
    s.pixels = packRows(rowsOf(5, 3, modulo), bits, topDown);
    return s;
}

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
    BmpLayout rle8 = layout(40, 8, 1);
    rle8.pixels = join({run(3, 1), absolute8({2, 3, 0}), endOfLine(), delta(1, 1), absolute8({1, 2, 3, 0}), endOfLine(), endOfBitmap()});
    save(folder, "rle8.bmp", assembleBmp(rle8));
    BmpLayout rle4 = layout(40, 4, 2);
    rle4.pixels = join({run(5, 0x12), endOfLine(), absolute4({3, 2, 1}), delta(1, 1), run(2, 0x30), endOfBitmap()});
    save(folder, "rle4.bmp", assembleBmp(rle4));
    BmpLayout zeroOffset = layout(40, 8, 0);
    zeroOffset.offBits = 0;
    save(folder, "offbits-zero.bmp", assembleBmp(zeroOffset));
}

void jpegSeeds(const fs::path& folder)
{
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
    cmyk.stored = JCS_YCCK;
    save(folder, "ycck.jpg", writeJpeg(cmyk));
    JpegLayout rgb;
    rgb.stored = JCS_RGB;
    save(folder, "rgb.jpg", writeJpeg(rgb));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    fs::path out = argv[1];
    bmpSeeds(out / "bmp");
    jpegSeeds(out / "jpeg");
    return 0;
}
