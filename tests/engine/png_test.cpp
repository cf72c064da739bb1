/*
 * Tests the PNG reader and writer against independent references. The reader gets synthetic files
 * of every colour type, depth and interlacing, built by the test builder from a `PngLayout`; each
 * result is compared with a picture computed here from the same layout by compositing over white.
 * Damaged files and files claiming huge sizes must fail with fixed messages, and the oversized
 * ones must fail before any pixel memory is taken. The writer's files must decode back exactly, be
 * read the same way by libpng, keep a fixed chunk layout, and not change with the thread count.
 */
#include "codecs/png.h"
#include "error.h"
#include "image/pixel_memory.h"
#include "parallel/parallel.h"
#include "test_pictures.h"

#include "../support/png_builder.h"

#include <gtest/gtest.h>

#include <png.h>

#include <string>

using namespace cpx;
using namespace cpx::testing;

namespace {

// Returns the message `decodePng` fails with, using the given pixel limit, which defaults to the
// decoder's own maximum.
std::string decodeError(const Bytes& file, std::uint64_t limit = maxPicturePixels)
{
    return test::failureOf([&] { decodePng(file, limit); });
}

std::uint32_t mix(std::uint32_t x, std::uint32_t y, std::uint32_t c)
{
    // Deterministic scrambling of a position and channel, so samples vary without a random
    // generator. The unsigned arithmetic wraps modulo 2^32, so the same inputs give the same value
    // on every run.
    std::uint32_t h = x * 73856093u ^ y * 19349663u ^ (c + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ h >> 15;
}

// Uses the PNG colour type codes: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA.
struct Kind {
    const char* name;
    std::uint8_t colorType;
    std::uint8_t bitDepth;
    bool transparency; // a tRNS chunk
};

// A picture of the kind with varied samples, a palette of 2^depth colours where it needs one
// (the last ones transparent in part), and a tRNS colour that one pixel has.
PngLayout layoutOf(const Kind& kind, std::uint32_t width, std::uint32_t height, std::uint8_t interlace)
{
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.colorType = kind.colorType;
    layout.bitDepth = kind.bitDepth;
    layout.interlace = interlace;
    // The largest sample at this depth: depth 4 gives 15, and depth 16 gives 65535.
    const std::uint32_t top = (1u << kind.bitDepth) - 1;
    const std::uint32_t channels = static_cast<std::uint32_t>(pngChannels(kind.colorType));
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (std::uint32_t c = 0; c < channels; ++c) {
                // Masking keeps every sample within the depth. For palette kinds the sample is an
                // index no larger than `top`, and the palette below has `top + 1` entries, so
                // every index is valid.
                std::uint32_t sample = mix(x, y, c) & top;
                // Some pixels fully transparent and some opaque whatever the depth.
                if (channels % 2 == 0 && c + 1 == channels && (x + y) % 5 < 2)
                    sample = (x + y) % 5 == 0 ? 0 : top;
                // Samples are stored row by row, pixel by pixel, with channels interleaved, the
                // order `expectedPicture` indexes them in.
                layout.samples.push_back(static_cast<std::uint16_t>(sample));
            }
    // Depth 8 gives a full palette of 256 entries, and depth 1 gives 2.
    if (kind.colorType == 3) {
        for (std::uint32_t i = 0; i <= top; ++i)
            layout.palette.push_back({static_cast<std::uint8_t>(mix(i, 1, 0)), static_cast<std::uint8_t>(mix(i, 2, 0)),
                                      static_cast<std::uint8_t>(mix(i, 3, 0))});
        // Palette tRNS covers only the first (top + 1) / 2 + 1 entries: 3 of the 4 at depth 2, and
        // 129 of the 256 at depth 8. Entry 0 is fully transparent, and later indices stay opaque.
        if (kind.transparency)
            for (std::uint32_t i = 0; i < (top + 1) / 2 + 1 && i < 256; ++i)
                layout.transparency.push_back(static_cast<std::uint8_t>(i == 0 ? 0 : mix(i, 4, 0)));
    } else if (kind.transparency) {
        // The colour of the pixel at (width / 2, height / 2), as 16-bit values.
        const std::size_t at = (static_cast<std::size_t>(height / 2) * width + width / 2) * channels;
        // tRNS stores one 16-bit big-endian value per channel, so grey gives 2 bytes and RGB gives
        // 6. For 8-bit samples each high byte is 0.
        for (std::uint32_t c = 0; c < channels; ++c) {
            layout.transparency.push_back(static_cast<std::uint8_t>(layout.samples[at + c] >> 8));
            layout.transparency.push_back(static_cast<std::uint8_t>(layout.samples[at + c]));
        }
    }
    return layout;
}

// The rule, written out: each sample taken as a fraction of its largest value, the colour
// composited over white by its alpha (1 without one), then to 8 bits rounded to nearest.
Bitmap expectedPicture(const PngLayout& layout)
{
    // `top` is 64-bit because the products below exceed 32 bits at depth 16.
    const std::uint64_t top = (1u << layout.bitDepth) - 1;
    const std::size_t channels = static_cast<std::size_t>(pngChannels(layout.colorType));
    Bitmap picture(static_cast<int>(layout.width), static_cast<int>(layout.height));
    for (std::uint32_t y = 0; y < layout.height; ++y)
        for (std::uint32_t x = 0; x < layout.width; ++x) {
            const std::uint16_t* s = &layout.samples[(static_cast<std::size_t>(y) * layout.width + x) * channels];
            std::uint64_t rgb[3];
            std::uint64_t alpha;
            std::uint64_t max = top;
            // Palette samples are indices, and colours come from the palette at 8-bit scale. An
            // index past the end of the tRNS list is opaque.
            if (layout.colorType == 3) {
                const auto& entry = layout.palette[s[0]];
                rgb[0] = entry[0], rgb[1] = entry[1], rgb[2] = entry[2];
                max = 255;
                alpha = s[0] < layout.transparency.size() ? layout.transparency[s[0]] : 255;
            } else {
                const bool colour = layout.colorType == 2 || layout.colorType == 6;
                for (int c = 0; c < 3; ++c)
                    rgb[c] = colour ? s[c] : s[0];
                // Only grey with alpha and RGBA have an even channel count, and alpha is always
                // their last channel. The other kinds start opaque.
                alpha = channels % 2 == 0 ? s[channels - 1] : top;
                if (!layout.transparency.empty()) {
                    bool same = true;
                    for (std::size_t c = 0; c < channels; ++c)
                        same = same && (layout.transparency[2 * c] << 8 | layout.transparency[2 * c + 1]) == s[c];
                    if (same)
                        alpha = 0;
                }
            }
            std::uint8_t out[3];
            for (int c = 0; c < 3; ++c) {
                // This is colour·alpha/max² + (max − alpha)/max, scaled to 255. For red 200 with
                // alpha 128 at depth 8: (200·128 + 255·127)·255 = 14786175, and 14786175 / 65025 =
                // 227.39.
                const std::uint64_t numerator = (rgb[c] * alpha + max * (max - alpha)) * 255;
                const std::uint64_t denominator = max * max;
                // Adding half the divisor before dividing rounds to the nearest value, with halves
                // going up, so 227.39 becomes 227.
                out[c] = static_cast<std::uint8_t>((2 * numerator + denominator) / (2 * denominator));
            }
            picture.setPixel(static_cast<int>(x), static_cast<int>(y), makeRgb(out[0], out[1], out[2]));
        }
    return picture;
}

// Later tests pick entries by position: 8 is RGB 8, 14 is palette 4, 15 is palette 8, 20 is RGBA
// 8, and 21 is RGBA 16.
const Kind kinds[] = {
    {"grey 1", 0, 1, false},      {"grey 2", 0, 2, false},       {"grey 4", 0, 4, false},       {"grey 8", 0, 8, false},
    {"grey 16", 0, 16, false},    {"grey 2 tRNS", 0, 2, true},   {"grey 8 tRNS", 0, 8, true},   {"grey 16 tRNS", 0, 16, true},
    {"RGB 8", 2, 8, false},       {"RGB 16", 2, 16, false},      {"RGB 8 tRNS", 2, 8, true},    {"RGB 16 tRNS", 2, 16, true},
    {"palette 1", 3, 1, false},   {"palette 2", 3, 2, false},    {"palette 4", 3, 4, false},    {"palette 8", 3, 8, false},
    {"palette 2 tRNS", 3, 2, true}, {"palette 8 tRNS", 3, 8, true}, {"grey alpha 8", 4, 8, false}, {"grey alpha 16", 4, 16, false},
    {"RGBA 8", 6, 8, false},      {"RGBA 16", 6, 16, false},
};

// Decodes with libpng, a second reader that knows nothing of ours.
Bitmap decodeWithLibpng(const Bytes& file)
{
    // libpng's simplified reading API needs a zeroed struct with its version set.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Failure returns an empty bitmap, which cannot equal a written picture, so the comparison
    // fails instead of the test crashing.
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return {};
    image.format = PNG_FORMAT_BGR;
    Bitmap picture(static_cast<int>(image.width), static_cast<int>(image.height));
    // libpng writes the rows straight into the bitmap's memory at the bitmap's own stride.
    if (!png_image_finish_read(&image, nullptr, picture.mutableBits(), picture.stride(), nullptr))
        return {};
    return picture;
}

} // namespace

TEST(PngRead, EveryKindGivesItsColoursOverWhite)
{
    for (const Kind& kind : kinds)
        for (std::uint8_t interlace : {0, 1}) {
            SCOPED_TRACE(std::string(kind.name) + (interlace ? " interlaced" : ""));
            // 13 × 11 means rows at depths below 8 end partway through a byte; at depth 1, for
            // example, 13 pixels fill 2 bytes with 3 bits left over.
            const PngLayout layout = layoutOf(kind, 13, 11, interlace);
            EXPECT_EQ(decodePng(assemblePng(layout)), expectedPicture(layout));
        }
}

TEST(PngRead, InterlacedPicturesWithEmptyPasses)
{
    // Pictures narrower or lower than 8 pixels leave some Adam7 passes without pixels.
    for (const Kind& kind : {kinds[8], kinds[20], kinds[21], kinds[14]})
        for (auto [width, height] : {std::pair{1u, 1u}, {2u, 3u}, {5u, 1u}, {1u, 6u}, {8u, 8u}}) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(width) + " x " + std::to_string(height));
            const PngLayout layout = layoutOf(kind, width, height, 1);
            EXPECT_EQ(decodePng(assemblePng(layout)), expectedPicture(layout));
        }
}

TEST(PngRead, TransparencyOverWhiteByHand)
{
    PngLayout layout;
    layout.width = 4;
    layout.colorType = 6;
    // Four RGBA 8 pixels with alpha values 128, 0, 255 and 1.
    layout.samples = {200, 100, 0, 128, /**/ 10, 20, 30, 0, /**/ 10, 20, 30, 255, /**/ 0, 0, 0, 1};
    const Bitmap picture = decodePng(assemblePng(layout));
    EXPECT_EQ(picture.pixel(0, 0), makeRgb(227, 177, 127)); // 200·128/255 + 127 = 227.4, ...
    // With alpha 0 the colour is ignored and the pixel is pure white.
    EXPECT_EQ(picture.pixel(1, 0), makeRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(2, 0), makeRgb(10, 20, 30));
    // Alpha 1 over black gives 255·254·255 / 65025 = 254 exactly.
    EXPECT_EQ(picture.pixel(3, 0), makeRgb(254, 254, 254));
}

TEST(PngRead, ManyIdatChunksAndAncillaryChunks)
{
    PngLayout layout = layoutOf(kinds[8], 40, 30, 0);
    // The decoder has to join the image data across the IDAT chunks, and skip the ancillary
    // chunks, whose type names start with a lower-case letter.
    layout.idatPiece = 7;
    layout.extraChunks = {{"tEXt", {'T', 'i', 't', 'l', 'e', 0, 'x'}}, {"gAMA", {0, 0, 0xB1, 0x8F}}, {"prVt", {1, 2, 3}}};
    EXPECT_EQ(decodePng(assemblePng(layout)), expectedPicture(layout));
}

TEST(PngRead, DamagedFilesAreRefused)
{
    const PngLayout rgb = layoutOf(kinds[8], 16, 8, 0);
    const Bytes good = assemblePng(rgb);
    // The IHDR chunk follows the 8-byte signature and takes 4 + 4 + 13 + 4 = 25 bytes, so IDAT
    // starts at 33.
    const std::size_t ihdrAt = 8;
    const std::size_t idatAt = ihdrAt + 25;
    auto patched = [](Bytes file, std::size_t at, std::uint8_t value) {
        file[at] = value;
        return file;
    };
    auto cut = [](Bytes file, std::size_t size) {
        file.resize(size);
        return file;
    };
    // Builds a file whose IHDR carries the given values but whose data is still the rows of the
    // RGB picture, so only the header can be at fault.
    auto withHeader = [&](std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t type) {
        Bytes file = pngSignature();
        for (const Bytes& chunk : {pngChunk("IHDR", pngHeader(width, height, depth, type, 0)), pngChunk("IDAT", zlibCompress(pngScanlines(rgb), 6)),
                                   pngChunk("IEND", {})})
            file.insert(file.end(), chunk.begin(), chunk.end());
        return file;
    };
    PngLayout indexed = layoutOf(kinds[15], 4, 4, 0);
    // With the palette removed, the indexed file has no PLTE.
    indexed.palette.clear();
    PngLayout shortStream = rgb;
    const Bytes rows = pngScanlines(rgb);
    PngLayout badFilter = rgb;
    Bytes filtered = rows;
    // Filter types run from 0 to 4, so a first row marked 5 must be refused.
    filtered[0] = 5;
    // The header checksum case flips the first CRC byte of IHDR, at 8 + 8 + 13. The data checksum
    // case flips the last CRC byte of IDAT, found just before the 12-byte IEND.
    const std::vector<std::pair<std::string, std::pair<Bytes, std::string>>> cases = {
        {"empty", {{}, "PNG error: end of stream"}},
        {"signature", {patched(good, 1, 'Q'), "PNG error: invalid signature"}},
        {"header checksum", {patched(good, ihdrAt + 8 + 13, good[ihdrAt + 8 + 13] ^ 1), "PNG error: invalid chunk checksum"}},
        {"data checksum", {patched(good, good.size() - 12 - 1, good[good.size() - 12 - 1] ^ 0x40), "PNG error: invalid chunk checksum"}},
        {"data cut short", {cut(good, idatAt + 30), "PNG error: end of stream"}},
        {"no data", {cut(good, idatAt), "PNG error: end of stream"}},
        {"width 0", {withHeader(0, 8, 8, 2), "PNG error: invalid image width"}},
        {"depth 3", {withHeader(16, 8, 3, 2), "PNG error: invalid bit depth"}},
        {"colour type 1", {withHeader(16, 8, 8, 1), "PNG error: invalid color type"}},
        {"palette missing", {assemblePng(indexed), "PNG error: missing PLTE for indexed image"}},
        {"stream too short", {assemblePng(shortStream, zlibCompress(Bytes(rows.begin(), rows.end() - 10), 6)), "PNG error: IDAT stream too short"}},
        {"not zlib data", {assemblePng(rgb, Bytes(60, 0xAB)), "PNG error: IDAT stream error"}},
        {"unknown filter", {assemblePng(badFilter, zlibCompress(filtered, 6)), "PNG error: invalid scanline filter"}},
        {"unknown critical chunk", {[&] {
             PngLayout layout = rgb;
             // An upper-case first letter marks a chunk as critical, so an unknown one cannot be
             // skipped.
             layout.extraChunks = {{"CRIT", {1}}};
             return assemblePng(layout);
         }(),
                                    "PNG error: unknown critical chunk"}},
    };
    for (const auto& [name, test] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(decodeError(test.first), test.second);
    }
    // A file cut after its image data has every pixel.
    EXPECT_EQ(decodePng(cut(good, good.size() - 12)), expectedPicture(rgb));
    // Dropping the IEND chunk and the last two checksum bytes of IDAT still yields the full
    // picture.
    EXPECT_EQ(decodePng(cut(good, good.size() - 14)), expectedPicture(rgb));
}

TEST(PngRead, HugeClaimsAreRefusedBeforeAllocating)
{
    // A few bytes of compressed data, far too few to fill any of the claimed sizes.
    const Bytes someData = zlibCompress(Bytes(4000, 0), 9);
    PixelMemory::releaseCache();
    // With the cache released and the peak reset, the peak check below sees only what these
    // failing decodes allocate.
    PixelMemory::resetPeak();
    const std::size_t before = PixelMemory::liveBytes();
    // The width alone breaks the per-side limit.
    EXPECT_EQ(decodeError(pngClaiming(70000, 1, someData)), "PNG error: image width exceeds user limit");
    // Each side is allowed, but their product is over the pixel limit.
    EXPECT_EQ(decodeError(pngClaiming(16384, 16385, someData)), "PNG error: image too large (16384 x 16385 pixels)");
    // 100 × 100 is 10000 pixels, one more than the limit passed here.
    EXPECT_EQ(decodeError(pngClaiming(100, 100, someData), 9999), "PNG error: image too large (100 x 100 pixels)");
    // Within the limits, but a few bytes cannot inflate to 768 MB even at deflate's best.
    EXPECT_EQ(decodeError(pngClaiming(16000, 16000, someData)), "PNG error: IDAT stream too short");
    // No case may reach pixel allocation; each is refused from its header or from its stream
    // length.
    EXPECT_EQ(PixelMemory::peakLiveBytes(), before);

    // A flat picture compressed as far as zlib goes is no bomb: it opens.
    const std::uint32_t side = 1024;
    // Each row is 1 filter byte plus 3 bytes per pixel, all zero: 1024 · 3073 = 3146752 bytes of
    // black.
    Bytes rows(static_cast<std::size_t>(side) * (1 + 3 * side), 0);
    const Bytes flat = pngClaiming(side, side, zlibCompress(rows, 9));
    // The compression ratio must be above 1000, so it shows that a high ratio alone is not
    // refused.
    ASSERT_LT(flat.size() * 1000, rows.size());
    EXPECT_EQ(decodePng(flat), Bitmap(side, side));
}

TEST(PngRead, AncillaryChunksAreNotRead)
{
    // 64 MiB of text packed into 64 KB, beyond the decoder's chunk limits: the pixels do not
    // depend on it, so it is never inflated, and the picture opens.
    Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    // The compressed text follows the keyword, its terminating zero and the compression-method
    // byte, the layout both zTXt and iCCP use.
    const Bytes packed = zlibCompress(Bytes(std::size_t{64} << 20, 'a'), 9);
    text.insert(text.end(), packed.begin(), packed.end());
    PngLayout layout = layoutOf(kinds[20], 8, 8, 0);
    layout.extraChunks = {{"zTXt", text}, {"iCCP", text}};
    // If either chunk were inflated, its 64 MiB would go past the decoder's limits and the decode
    // would fail.
    EXPECT_EQ(decodePng(assemblePng(layout)), expectedPicture(layout));
}

TEST(PngWrite, RoundTripsExactlyAndOtherReadersAgree)
{
    // The sizes include one-pixel pictures, odd sizes, and very wide and very tall pictures.
    for (auto [width, height] : {std::pair{1, 1}, {2, 3}, {3, 2}, {5, 4}, {4096, 300}, {300, 4000}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        // The seed depends on the size, so each picture gets different noise.
        const Bitmap picture = test::noise(width, height, static_cast<std::uint32_t>(width * 31 + height));
        const Bytes file = encodePng(picture);
        EXPECT_EQ(decodePng(file), picture);
        // libpng reads the same file into an identical bitmap, so the output is standard PNG and
        // not just readable by our own decoder.
        EXPECT_EQ(decodeWithLibpng(file), picture);
    }
}

TEST(PngWrite, FileLayout)
{
    Bitmap picture(3, 2);
    picture.setPixel(0, 0, makeRgb(1, 2, 3));
    picture.setPixel(2, 1, makeRgb(250, 5, 9));
    const Bytes file = encodePng(picture);
    // The smallest possible file: the signature, IHDR, an IDAT with no data (12 bytes) and IEND
    // (12 bytes).
    ASSERT_GT(file.size(), 8u + 25 + 12 + 12);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), pngSignature());
    // 8-bit RGB (type 2), without interlacing.
    EXPECT_EQ(Bytes(file.begin() + 8, file.begin() + 33), pngChunk("IHDR", pngHeader(3, 2, 8, 2, 0)));
    EXPECT_EQ(Bytes(file.end() - 12, file.end()), pngChunk("IEND", {}));
    // One IDAT holding a zlib stream of the rows with the Up filter, red first.
    const std::size_t length = static_cast<std::size_t>(file[33] << 24 | file[34] << 16 | file[35] << 8 | file[36]);
    ASSERT_EQ(std::string(file.begin() + 37, file.begin() + 41), "IDAT");
    // IDAT is the only chunk between IHDR and IEND: 41 bytes, then the data, its 4-byte CRC, and
    // the 12-byte IEND.
    ASSERT_EQ(41 + length + 4 + 12, file.size());
    // Two rows, each 1 filter byte plus 3 · 3 sample bytes.
    Bytes rows(2 * 10);
    uLongf size = static_cast<uLongf>(rows.size());
    ASSERT_EQ(uncompress(rows.data(), &size, file.data() + 41, static_cast<uLong>(length)), Z_OK);
    EXPECT_EQ(size, rows.size());
    // With Up (2), the first row is stored as is. The second row holds its differences from the
    // first modulo 256: 0 − 1 = 255, 0 − 2 = 254 and 0 − 3 = 253, while (250, 5, 9) sits under
    // zeros and stays.
    EXPECT_EQ(rows, (Bytes{2, 1, 2, 3, 0, 0, 0, 0, 0, 0, /**/ 2, 255, 254, 253, 0, 0, 0, 250, 5, 9}));
    // Its length and checksum.
    EXPECT_EQ(Bytes(file.begin() + 33, file.end() - 12), pngChunk("IDAT", Bytes(file.begin() + 41, file.end() - 16)));
}

TEST(PngWrite, SameFileWithAnyThreadCount)
{
    const Bitmap picture = test::noise(1500, 2100, 5);
    parallel::setThreadCount(1);
    const Bytes alone = encodePng(picture);
    parallel::setThreadCount(7);
    const Bytes several = encodePng(picture);
    parallel::setThreadCount(0);
    // The files must match byte for byte, so splitting the work across threads must not change the
    // compressed stream.
    EXPECT_EQ(alone, several);
    EXPECT_EQ(decodePng(several), picture);
}

// A default-constructed bitmap has no pixels, and writing it fails with this message.
TEST(PngWrite, EmptyPictureIsRefused) { EXPECT_EQ(test::failureOf([] { encodePng(Bitmap()); }), "PNG error: no picture to write"); }
