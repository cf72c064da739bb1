/*
 * Tests the BMP reader and writer by building BMP files in memory and checking what decodeBmp and
 * encodeBmp produce. Small grids of palette indices are the source of truth. pictureOf turns a
 * grid into the expected Bitmap, and valuesOf turns it into raw pixel values. The layout builders
 * fill a BmpLayout, the with* helpers change one field of a copy, and assembleBmp turns the layout
 * into file bytes. everyKind encodes one picture in many BMP variants, all of which must decode to
 * it. The other tests cover 16-bit scaling, RLE escapes, palette overruns, truncation, damaged
 * headers, size limits and the 24-bit writer; every refused file must throw Error with one fixed
 * message.
 */
#include "codecs/bmp.h"
#include "error.h"

#include "../support/bmp_builder.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace cpx;
using namespace cpx::testing;

namespace {

using Grid = std::vector<std::vector<std::uint32_t>>;

// Channels all different, so swapped channels or indices show.
const std::vector<BmpColor> four = {{200, 10, 30}, {0, 120, 250}, {90, 255, 5}, {17, 34, 51}};
// Two-entry palette for the 1-bit cases, which can only address indices 0 and 1.
const std::vector<BmpColor> two = {{255, 255, 0}, {1, 2, 3}};
// Expected palette when the file keeps only the first two table entries: indices 2 and 3 then
// decode to black.
const std::vector<BmpColor> blackAfterTwo = {four[0], four[1], {0, 0, 0}, {0, 0, 0}};

// Indices top-down; an odd width pads the rows at every depth.
const Grid grid = {{0, 1, 2, 3, 1}, {3, 2, 1, 0, 0}, {1, 1, 3, 2, 0}};
// Uses only indices 0 and 1, so the same grid can be packed at 1 bit per pixel.
const Grid grid2 = {{0, 1, 1, 0, 1}, {1, 0, 0, 0, 1}, {1, 1, 0, 1, 0}};

Rgb rgbOf(BmpColor c) { return makeRgb(c.red, c.green, c.blue); }

// Width comes from the first row, so the grid must be non-empty and rectangular. Grid row y
// becomes picture row y, so grids are read top-down.
Bitmap pictureOf(const Grid& indices, const std::vector<BmpColor>& palette)
{
    Bitmap picture(static_cast<int>(indices[0].size()), static_cast<int>(indices.size()));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, rgbOf(palette[indices[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]]));
    return picture;
}

// Packs blue in the low byte, green above it and red in bits 16 to 23, leaving the top byte zero;
// {17, 34, 51} gives 0x112233. Red is widened before its shift so the result stays unsigned.
std::uint32_t bgr(BmpColor c) { return c.blue | c.green << 8 | static_cast<std::uint32_t>(c.red) << 16; }

// The picture's colours as raw pixel values.
Grid valuesOf(const Grid& indices, const std::vector<BmpColor>& palette, std::uint32_t (*value)(BmpColor))
{
    // Copying the grid keeps its shape; each index is then replaced in place by the packed value
    // of its palette colour.
    Grid out = indices;
    for (auto& row : out)
        for (auto& v : row)
            v = value(palette[v]);
    return out;
}

// Pads a palette to count entries with filler colours {i, 255 - i, i}. The grids never use these
// entries, so they only lengthen the table and do not change the picture.
std::vector<BmpColor> filled(std::vector<BmpColor> head, std::size_t count)
{
    while (head.size() < count) {
        auto i = static_cast<std::uint8_t>(head.size());
        head.push_back({i, static_cast<std::uint8_t>(255 - i), i});
    }
    return head;
}

// A negative height marks top-down rows, as in the BMP header. Header size 40 is BITMAPINFOHEADER
// and 12 the core header; 52, 56, 108 and 124 are the V2 to V5 headers used below.
BmpLayout indexedLayout(int bits, const Grid& indices, std::vector<BmpColor> palette, std::uint32_t headerSize = 40, bool topDown = false)
{
    BmpLayout layout;
    layout.headerSize = headerSize;
    layout.width = static_cast<std::int32_t>(indices[0].size());
    layout.height = static_cast<std::int32_t>(indices.size()) * (topDown ? -1 : 1);
    layout.bitCount = static_cast<std::uint16_t>(bits);
    layout.palette = std::move(palette);
    layout.pixels = packRows(indices, bits, topDown);
    return layout;
}

// Same as indexedLayout but with no palette; each grid entry is a raw pixel value packed at the
// given depth.
BmpLayout directLayout(int bits, const Grid& values, std::uint32_t headerSize = 40, bool topDown = false)
{
    BmpLayout layout;
    layout.headerSize = headerSize;
    layout.width = static_cast<std::int32_t>(values[0].size());
    layout.height = static_cast<std::int32_t>(values.size()) * (topDown ? -1 : 1);
    layout.bitCount = static_cast<std::uint16_t>(bits);
    layout.pixels = packRows(values, bits, topDown);
    return layout;
}

// Each with* helper takes the layout by value, so calls can nest without touching the layout
// passed in.
BmpLayout withColorsUsed(BmpLayout layout, std::uint32_t count)
{
    layout.colorsUsed = count;
    return layout;
}

// Compression 3 is BI_BITFIELDS. Masks are given red, green, blue, as the cases show: bgr values
// pair with {0xFF0000, 0xFF00, 0xFF}.
BmpLayout withBitfields(BmpLayout layout, std::array<std::uint32_t, 3> masks)
{
    layout.compression = 3;
    layout.masks = masks;
    return layout;
}

// Sets bfOffBits, the file offset of the pixel data; the offset cases in everyKind use zero, a gap
// and a cut table.
BmpLayout withOffBits(BmpLayout layout, std::uint32_t offBits)
{
    layout.offBits = offBits;
    return layout;
}

// Puts 0xA5 in the top byte, which a plain 32-bit decode must ignore to give the same picture.
std::uint32_t bgrWithAlpha(BmpColor c) { return bgr(c) | 0xA5000000u; }
// Red in the low byte and blue in bits 16 to 23, matching masks {0xFF, 0xFF00, 0xFF0000}.
std::uint32_t rgbx(BmpColor c) { return c.red | c.green << 8 | static_cast<std::uint32_t>(c.blue) << 16; }
// 10 bits a channel: the top 8 bits are the colour, the low 2 must be dropped.
std::uint32_t tenBits(BmpColor c) { return (static_cast<std::uint32_t>(c.red) << 22 | c.green << 12 | c.blue << 2) | 0x00100401u; }

// The grid as an RLE8 stream: runs, odd and even absolute runs, ends of line and of bitmap.
Bytes gridRle8()
{
    using namespace rle;
    // Rows go bottom-up, so the grid's last row comes first. The absolute runs of 3 and 4 entries
    // cover both an odd length, which needs a padding byte, and an even one.
    return join({run(2, 1), absolute8({3, 2, 0}), endOfLine(),          // bottom row 1 1 3 2 0
                 absolute8({3, 2, 1}), run(2, 0), endOfLine(),          // 3 2 1 0 0
                 run(1, 0), absolute8({1, 2, 3, 1}), endOfLine(), endOfBitmap()}); // 0 1 2 3 1
}

// In RLE4 a run alternates the two nibbles of its byte. The middle row is built as run(2, 0x32)
// giving 3 2, then run(1, 0x10) giving 1, then run(2, 0x00) giving 0 0, which makes 3 2 1 0 0.
Bytes gridRle4()
{
    using namespace rle;
    return join({run(2, 0x11), absolute4({3, 2, 0}), endOfLine(),
                 run(2, 0x32), run(1, 0x10), run(2, 0x00), endOfLine(),
                 absolute4({0, 1, 2, 3, 1}), endOfLine(), endOfBitmap()});
}

// Compression 1 is RLE8 and 2 is RLE4. colorsUsed is set to the palette size so a short table is
// read exactly. Height stays positive because the damaged-file cases refuse top-down RLE. The
// default 5 x 3 size matches grid.
BmpLayout rleLayout(int bits, Bytes stream, std::vector<BmpColor> palette, int width = 5, int height = 3)
{
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitCount = static_cast<std::uint16_t>(bits);
    layout.compression = bits == 8 ? 1 : 2;
    layout.palette = std::move(palette);
    layout.colorsUsed = static_cast<std::uint32_t>(layout.palette.size());
    layout.pixels = std::move(stream);
    return layout;
}

// One decode case: a label for SCOPED_TRACE, the assembled file, and the picture it must decode
// to.
struct Case {
    std::string name;
    Bytes file;
    Bitmap expected;
};

// Builds every variant from grid or grid2, so each case's expected result is one of two pictures,
// or blackAfterTwo where the table is cut.
std::vector<Case> everyKind()
{
    const Bitmap picture = pictureOf(grid, four);
    const Bitmap picture2 = pictureOf(grid2, two);
    // 24-bit pixel values of grid, shared by the 24-bit variants.
    const Grid values24 = valuesOf(grid, four, bgr);
    std::vector<Case> cases = {
        {"1-bit", assembleBmp(indexedLayout(1, grid2, two)), picture2},
        {"1-bit core header", assembleBmp(indexedLayout(1, grid2, two, 12)), picture2},
        {"4-bit full table", assembleBmp(indexedLayout(4, grid, filled(four, 16))), picture},
        {"4-bit short table", assembleBmp(withColorsUsed(indexedLayout(4, grid, four), 4)), picture},
        {"4-bit core header", assembleBmp(indexedLayout(4, grid, filled(four, 16), 12)), picture},
        {"8-bit full table", assembleBmp(indexedLayout(8, grid, filled(four, 256))), picture},
        {"8-bit short table", assembleBmp(withColorsUsed(indexedLayout(8, grid, four), 4)), picture},
        {"8-bit top-down", assembleBmp(withColorsUsed(indexedLayout(8, grid, four, 40, true), 4)), picture},
        {"8-bit core header", assembleBmp(indexedLayout(8, grid, filled(four, 256), 12)), picture},
        {"8-bit V2 header", assembleBmp(withColorsUsed(indexedLayout(8, grid, four, 52), 4)), picture},
        {"8-bit V3 header", assembleBmp(withColorsUsed(indexedLayout(8, grid, four, 56), 4)), picture},
        {"8-bit V4 header", assembleBmp(withColorsUsed(indexedLayout(8, grid, four, 108), 4)), picture},
        {"8-bit V5 header", assembleBmp(withColorsUsed(indexedLayout(8, grid, four, 124), 4)), picture},
        {"24-bit", assembleBmp(directLayout(24, values24)), picture},
        {"24-bit top-down", assembleBmp(directLayout(24, values24, 40, true)), picture},
        {"24-bit core header", assembleBmp(directLayout(24, values24, 12)), picture},
        {"24-bit V5 header", assembleBmp(directLayout(24, values24, 124)), picture},
        {"24-bit with an unused colour table", assembleBmp([&] {
             // A 24-bit file that still carries a four-entry colour table, which the decoder must
             // pass over to reach the pixels.
             BmpLayout layout = directLayout(24, values24);
             layout.palette = four;
             layout.colorsUsed = 4;
             return layout;
         }()),
         picture},
        {"32-bit, alpha ignored", assembleBmp(directLayout(32, valuesOf(grid, four, bgrWithAlpha))), picture},
        {"32-bit top-down", assembleBmp(directLayout(32, valuesOf(grid, four, bgrWithAlpha), 40, true)), picture},
        {"32-bit bit fields, usual masks", assembleBmp(withBitfields(directLayout(32, valuesOf(grid, four, bgrWithAlpha)), {0xFF0000, 0xFF00, 0xFF})), picture},
        {"32-bit bit fields, red low", assembleBmp(withBitfields(directLayout(32, valuesOf(grid, four, rgbx)), {0xFF, 0xFF00, 0xFF0000})), picture},
        {"32-bit bit fields, 10 bits", assembleBmp(withBitfields(directLayout(32, valuesOf(grid, four, tenBits)), {0x3FF00000, 0xFFC00, 0x3FF})), picture},
        {"32-bit bit fields in a V4 header", assembleBmp(withBitfields(directLayout(32, valuesOf(grid, four, rgbx), 108), {0xFF, 0xFF00, 0xFF0000})), picture},
        {"32-bit bit fields in a V3 header", assembleBmp(withBitfields(directLayout(32, valuesOf(grid, four, rgbx), 56), {0xFF, 0xFF00, 0xFF0000})), picture},
        {"RLE8", assembleBmp(rleLayout(8, gridRle8(), four)), picture},
        {"RLE4", assembleBmp(rleLayout(4, gridRle4(), four)), picture},
        {"RLE8 in a V5 header", assembleBmp([] {
             // The RLE8 stream behind a V5 header, so its larger header size changes where the
             // table and pixels start.
             BmpLayout layout = rleLayout(8, gridRle8(), four);
             layout.headerSize = 124;
             return layout;
         }()),
         picture},
        // Offsets: zero means the pixels follow the table; a gap is skipped; an offset inside the
        // table cuts it short.
        {"bfOffBits zero", assembleBmp(withOffBits(withColorsUsed(indexedLayout(8, grid, four), 4), 0)), picture},
        {"bfOffBits zero, full table", assembleBmp(withOffBits(indexedLayout(4, grid, filled(four, 16)), 0)), picture},
        {"bfOffBits past a gap", assembleBmp(withOffBits(withColorsUsed(indexedLayout(8, grid, four), 4), 54 + 16 + 30)), picture},
        {"bfOffBits cuts the table", assembleBmp(indexedLayout(8, grid, four)), picture},
        {"bfOffBits cuts a core table", assembleBmp(indexedLayout(8, grid, four, 12)), picture},
        {"bfOffBits cuts the table, indices past it black", assembleBmp(indexedLayout(8, grid, {four[0], four[1]})), pictureOf(grid, blackAfterTwo)},
        {"bfOffBits cuts a core table, indices past it black", assembleBmp(indexedLayout(4, grid, {four[0], four[1]}, 12)), pictureOf(grid, blackAfterTwo)},
        {"bfOffBits zero, RLE", assembleBmp(withOffBits(rleLayout(8, gridRle8(), four), 0)), picture},
    };
    // A plain 8-bit header with four entries and no colorsUsed implies 256 entries; the "cuts the
    // table" cases expect the pixel offset to end the table after the entries actually written.
    return cases;
}

} // namespace

// ASSERT_NO_THROW ends the whole test at the first case that throws; the later checks compare size
// and then every pixel.
TEST(BmpRead, EveryKindGivesTheSamePicture)
{
    for (const Case& c : everyKind()) {
        SCOPED_TRACE(c.name);
        Bitmap decoded;
        ASSERT_NO_THROW(decoded = decodeBmp(c.file));
        EXPECT_EQ(decoded.width(), c.expected.width());
        EXPECT_EQ(decoded.height(), c.expected.height());
        EXPECT_TRUE(decoded == c.expected);
    }
}

// The 8-bit, 24-bit and 32-bit files of one grid must decode to equal pictures, so no depth swaps
// channels or rows.
TEST(BmpRead, EightAndThirtyTwoBitsGiveTheColoursOfTwentyFourBits)
{
    const Bitmap from24 = decodeBmp(assembleBmp(directLayout(24, valuesOf(grid, four, bgr))));
    EXPECT_TRUE(decodeBmp(assembleBmp(indexedLayout(8, grid, filled(four, 256)))) == from24);
    EXPECT_TRUE(decodeBmp(assembleBmp(directLayout(32, valuesOf(grid, four, bgrWithAlpha)))) == from24);
    // Pixel (3, 0) is grid[0][3] = 3, which is {17, 34, 51}; pixel (0, 2) is grid[2][0] = 1, which
    // is {0, 120, 250}. This pins down the top-down, x-then-y mapping.
    EXPECT_EQ(from24.pixel(3, 0), makeRgb(17, 34, 51));
    EXPECT_EQ(from24.pixel(0, 2), makeRgb(0, 120, 250));
}

// Each 5- or 6-bit channel must be scaled so its maximum maps to 255. A 5-bit 16 gives 132, a
// 5-bit 1 gives 8, a 6-bit 1 gives 4, and a 6-bit 32 gives 130. A plain (compression 0) 16-bit
// file uses the 555 layout, so 0x8000 sets only the unused top bit and decodes to black.
TEST(BmpRead, SixteenBitChannelsAreScaledToTheFullRange)
{
    struct Sixteen {
        const char* name;
        std::uint32_t compression;
        std::uint32_t headerSize;
        std::array<std::uint32_t, 3> masks;
        Grid values;
        std::vector<Rgb> expected; // row by row
    };
    const std::vector<Sixteen> cases = {
        {"555 plain", 0, 40, {}, {{0x7FFF, 0x7C00, 0x03E0}, {0x001F, 0x4210, 0x8000}},
         {colors::white, makeRgb(255, 0, 0), makeRgb(0, 255, 0), makeRgb(0, 0, 255), makeRgb(132, 132, 132), colors::black}},
        {"555 bit fields", 3, 40, {0x7C00, 0x03E0, 0x001F}, {{0x7FFF, 0x7C00, 0x03E0}, {0x001F, 0x4210, 0x0421}},
         {colors::white, makeRgb(255, 0, 0), makeRgb(0, 255, 0), makeRgb(0, 0, 255), makeRgb(132, 132, 132), makeRgb(8, 8, 8)}},
        {"565 bit fields", 3, 40, {0xF800, 0x07E0, 0x001F}, {{0xFFFF, 0xF800, 0x07E0}, {0x001F, 0x8410, 0x0020}},
         {colors::white, makeRgb(255, 0, 0), makeRgb(0, 255, 0), makeRgb(0, 0, 255), makeRgb(132, 130, 132), makeRgb(0, 4, 0)}},
        {"565 in a V5 header", 3, 124, {0xF800, 0x07E0, 0x001F}, {{0xFFFF, 0xF800, 0x07E0}, {0x001F, 0x8410, 0x0020}},
         {colors::white, makeRgb(255, 0, 0), makeRgb(0, 255, 0), makeRgb(0, 0, 255), makeRgb(132, 130, 132), makeRgb(0, 4, 0)}},
        {"555 plain ignores V4 masks", 0, 108, {0xF800, 0x07E0, 0x001F}, {{0x7FFF, 0x7C00, 0x03E0}, {0x001F, 0x4210, 0x8000}},
         {colors::white, makeRgb(255, 0, 0), makeRgb(0, 255, 0), makeRgb(0, 0, 255), makeRgb(132, 132, 132), colors::black}},
    };
    for (const Sixteen& c : cases) {
        SCOPED_TRACE(c.name);
        // The 16-bit grid is 3 x 2 and the builder's defaults are overridden with each case's
        // compression and masks. A plain V4 header carries masks that must be ignored.
        BmpLayout layout = directLayout(16, c.values, c.headerSize);
        layout.compression = c.compression;
        layout.masks = c.masks;
        Bitmap decoded = decodeBmp(assembleBmp(layout));
        ASSERT_EQ(decoded.width(), 3);
        ASSERT_EQ(decoded.height(), 2);
        // Index i walks expected row by row: x is i % 3 and y is i / 3.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(decoded.pixel(i % 3, i / 3), c.expected[static_cast<std::size_t>(i)]) << "pixel " << i;
    }
}

// After run(1, 1) the cursor is at x 1, and delta(2, 1) moves it to x 3 one row up, where run(1,
// 2) lands. A run longer than the width is cut at the right edge, a delta past the top ends
// decoding quietly, and a stream without an end-of-bitmap code is still taken.
TEST(BmpRead, RleEscapesAndSkippedPixels)
{
    using namespace rle;
    // 4 x 3, written bottom-up; skipped pixels take palette index 0.
    struct RleCase {
        const char* name;
        int bits;
        Bytes stream;
        // Given top-down, like the other grids, although the streams write the bottom row first.
        Grid expected; // top-down indices
    };
    const std::vector<RleCase> cases = {
        {"delta", 8, join({run(1, 1), delta(2, 1), run(1, 2), endOfBitmap()}), {{0, 0, 0, 0}, {0, 0, 0, 2}, {1, 0, 0, 0}}},
        {"early end of line", 8, join({run(1, 3), endOfLine(), run(4, 2), endOfBitmap()}), {{0, 0, 0, 0}, {2, 2, 2, 2}, {3, 0, 0, 0}}},
        {"runs clipped at the right edge", 8, join({run(7, 1), endOfLine(), absolute8({2, 3, 2, 3, 2}), endOfLine(), run(4, 3), endOfBitmap()}),
         {{3, 3, 3, 3}, {2, 3, 2, 3}, {1, 1, 1, 1}}},
        {"delta past the top", 8, join({run(4, 1), delta(0, 9)}), {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}}},
        {"no end of bitmap after the last row", 8, join({run(4, 1), endOfLine(), run(4, 2), endOfLine(), run(4, 3), endOfLine()}),
         {{3, 3, 3, 3}, {2, 2, 2, 2}, {1, 1, 1, 1}}},
        {"RLE4 runs alternate nibbles", 4, join({run(3, 0x12), endOfLine(), run(4, 0x30), endOfBitmap()}), {{0, 0, 0, 0}, {3, 0, 3, 0}, {1, 2, 1, 0}}},
        {"RLE4 absolute runs and their padding", 4, join({absolute4({1, 2, 3}), endOfLine(), absolute4({3, 2, 1, 3, 2}), endOfLine(), run(2, 0x22), endOfBitmap()}),
         {{2, 2, 0, 0}, {3, 2, 1, 3}, {1, 2, 3, 0}}},
        {"RLE4 delta", 4, join({delta(1, 0), run(2, 0x33), delta(0, 2), run(1, 0x10), endOfBitmap()}), {{0, 0, 0, 1}, {0, 0, 0, 0}, {0, 3, 3, 0}}},
    };
    for (const RleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every RLE case decodes against the four-entry table and is compared with the picture
        // built from its expected indices.
        Bitmap decoded = decodeBmp(assembleBmp(rleLayout(c.bits, c.stream, four, 4, 3)));
        EXPECT_TRUE(decoded == pictureOf(c.expected, four));
    }
}

// Indices with no table entry decode to black instead of failing.
TEST(BmpRead, IndicesPastTheTableAreBlack)
{
    // Two entries given; indices 2 and 3 have none.
    Bitmap decoded = decodeBmp(assembleBmp(withColorsUsed(indexedLayout(8, grid, {four[0], four[1]}), 2)));
    // Row 0 of grid is 0 1 2 3 1, so x 2 and x 3 use the missing entries.
    EXPECT_EQ(decoded.pixel(0, 0), rgbOf(four[0]));
    EXPECT_EQ(decoded.pixel(1, 0), rgbOf(four[1]));
    EXPECT_EQ(decoded.pixel(2, 0), colors::black);
    EXPECT_EQ(decoded.pixel(3, 0), colors::black);
    // The same in run-length data, and a table claimed longer than 256 entries.
    Bitmap rle = decodeBmp(assembleBmp(rleLayout(8, rle::join({rle::run(2, 200), rle::endOfBitmap()}), {four[0]}, 2, 1)));
    EXPECT_EQ(rle.pixel(1, 0), colors::black);
    // A table claimed at 300 entries still decodes grid correctly, so the entries past 256 are
    // passed over before the pixels.
    Bitmap oversized = decodeBmp(assembleBmp(withColorsUsed(indexedLayout(8, grid, filled(four, 300)), 300)));
    EXPECT_TRUE(oversized == pictureOf(grid, four));
}

TEST(BmpRead, LastRowMayLackItsPadding)
{
    // At 24 bits, width 5 gives rows of 15 bytes plus 1 padding byte. The last row in the file is
    // the top row.
    Bytes file = assembleBmp(directLayout(24, valuesOf(grid, four, bgr)));
    file.pop_back(); // 15 pixel bytes + 1 padding in the last row
    EXPECT_TRUE(decodeBmp(file) == pictureOf(grid, four));
    // A second byte removed cuts into the pixels themselves, which must be refused.
    file.pop_back();
    EXPECT_THROW(decodeBmp(file), Error);
}

TEST(BmpRead, DamagedFilesAreRefused)
{
    const Bytes good8 = assembleBmp(withColorsUsed(indexedLayout(8, grid, four), 4));
    const Bytes good24 = assembleBmp(directLayout(24, valuesOf(grid, four, bgr)));
    // Writes value little-endian in the given number of bytes at a byte offset. The file is
    // copied, so good8 and good24 stay intact for later cases. Offsets follow the BMP header: 10
    // bfOffBits, 14 biSize, 18 width, 22 height, 28 bit count, 30 compression, 46 colours used.
    auto patched = [](Bytes file, std::size_t at, std::uint64_t value, int bytes) {
        setLe(file, at, value, bytes);
        return file;
    };
    auto cut = [](Bytes file, std::size_t size) {
        file.resize(size);
        return file;
    };
    // An RLE8 file of 4 x 3 with the four-entry table, so its stream starts at 54 + 16.
    auto rle8 = [](Bytes stream) { return assembleBmp(rleLayout(8, std::move(stream), four, 4, 3)); };
    using namespace rle;
    // Compression 4 and 5 are JPEG and PNG. A 70000-wide picture of height 1 is refused, so the
    // per-side limit lies below 70000. Cutting at 60 leaves 6 of the 12 mask bytes after a 40-byte
    // header. The cut at 54 + 16 + 5 keeps run(4, 1), the end of line and one byte of the next
    // run. {0, 4, 1, 2} claims an absolute run of 4 but gives 2 indices, and {0, 2, 1} is a delta
    // without its second byte.
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"empty", {}},
        {"not BM", patched(good24, 0, 'M', 1)},
        {"header cut short", cut(good24, 30)},
        {"file header only", cut(good24, 14)},
        {"unknown header size 64", patched(good24, 14, 64, 4)},
        {"unknown header size 16", patched(good24, 14, 16, 4)},
        {"bit count 0", patched(good24, 28, 0, 2)},
        {"bit count 2", patched(good8, 28, 2, 2)},
        {"bit count 7", patched(good8, 28, 7, 2)},
        {"JPEG compression", patched(good24, 30, 4, 4)},
        {"PNG compression", patched(good24, 30, 5, 4)},
        {"RLE8 with 24 bits", patched(good24, 30, 1, 4)},
        {"RLE4 with 8 bits", patched(good8, 30, 2, 4)},
        {"RLE top-down", patched(rle8(join({run(4, 1), endOfBitmap()})), 22, static_cast<std::uint32_t>(-3), 4)},
        {"bit fields with 24 bits", patched(good24, 30, 3, 4)},
        {"bit fields with 8 bits", patched(good8, 30, 3, 4)},
        {"core header with 32 bits", assembleBmp(directLayout(32, valuesOf(grid, four, bgr), 12))},
        {"width 0", patched(good24, 18, 0, 4)},
        {"height 0", patched(good24, 22, 0, 4)},
        {"negative width", patched(good24, 18, static_cast<std::uint32_t>(-5), 4)},
        {"height INT32_MIN", patched(good24, 22, 0x80000000u, 4)},
        {"width above the side limit", patched(patched(good24, 18, 70000, 4), 22, 1, 4)},
        {"pixel rows cut short", cut(good24, good24.size() - 5)},
        {"no pixels at all", cut(good24, 54)},
        {"bfOffBits inside the info header", patched(good24, 10, 40, 4)},
        {"bfOffBits inside the file header", patched(good24, 10, 4, 4)},
        {"bfOffBits past the end", patched(good24, 10, static_cast<std::uint32_t>(good24.size()), 4)},
        {"bfOffBits far past the end", patched(good24, 10, 0xFFFFFFF0u, 4)},
        {"bfOffBits zero with a table claimed too long", patched(patched(good8, 10, 0, 4), 46, 0x40000000, 4)},
        {"bit fields masks missing", cut(assembleBmp(withBitfields(directLayout(16, {{1}}), {0x7C00, 0x03E0, 0x1F})), 60)},
        {"bit fields mask not contiguous", assembleBmp(withBitfields(directLayout(16, {{1}}), {0x7C01, 0x03E0, 0x1C}))},
        {"bit fields mask wider than the pixel", assembleBmp(withBitfields(directLayout(16, {{1}}), {0x1F800, 0x07E0, 0x1F}))},
        {"RLE ends before the last row", rle8(join({run(4, 1), endOfLine(), run(4, 2)}))},
        {"RLE ends inside a command", cut(rle8(join({run(4, 1), endOfLine(), run(4, 2)})), 54 + 16 + 5)},
        {"RLE absolute run cut short", rle8(join({run(4, 1), endOfLine(), Bytes{0, 4, 1, 2}}))},
        {"RLE delta cut short", rle8(join({run(4, 1), Bytes{0, 2, 1}}))},
        {"RLE stream empty", cut(rle8(join({endOfBitmap()})), 54 + 16)},
    };
    // Accepting any file fails the case, and the message must be exactly the shared one. An
    // exception other than Error is not caught here.
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        try {
            decodeBmp(file);
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), "Bitmap image is not valid");
        }
    }
}

// 16000 x 16000 at 3 bytes a pixel would need 768,000,000 pixel bytes against the few given, so
// the claim must be refused from the file size.
TEST(BmpRead, HugeClaimsAreRefusedBeforeAllocating)
{
    // 16000 x 16000 is within the pixel limit, but the file holds a few bytes of its 768 MB.
    BmpLayout layout = directLayout(24, {{1, 2, 3}});
    layout.width = 16000;
    layout.height = 16000;
    EXPECT_THROW(decodeBmp(assembleBmp(layout)), Error);
    layout.width = 30000;
    layout.height = 30000;
    EXPECT_THROW(decodeBmp(assembleBmp(layout)), Error);
    // A caller's lower limit holds for run-length data too, whose few bytes may fill any size.
    BmpLayout runs = rleLayout(8, rle::endOfBitmap(), four, 2000, 2000);
    // The second argument is a pixel limit, and 2000 x 2000 is 4,000,000 pixels. A limit of
    // 1,000,000 refuses the file and a limit of exactly 4,000,000 takes it, so the limit is
    // inclusive.
    EXPECT_THROW(decodeBmp(assembleBmp(runs), 1'000'000), Error);
    Bitmap filledWithIndex0 = decodeBmp(assembleBmp(runs), 4'000'000);
    // The stream holds only end of bitmap, so every pixel keeps index 0, up to the last corner.
    EXPECT_EQ(filledWithIndex0.pixel(1999, 1999), rgbOf(four[0]));
}

// 4096 x 1025 is 4,198,400 pixels, just above 2^22 = 4,194,304, so RLE8 needs 16400 bytes and RLE4
// 8200. One byte fewer is refused. 2048 x 2048 is exactly 2^22, so the check starts strictly above
// it.
TEST(BmpRead, RunLengthDataMustBeAShareOfTheClaim)
{
    // Above 2^22 pixels the stream must hold a byte for every 256 pixels (RLE8) or 512 (RLE4);
    // bytes after the end-of-bitmap code count, as the file holds them.
    struct Claim {
        int bits;
        int width, height;
        std::size_t streamBytes;
        bool taken;
    };
    const Claim claims[] = {
        {8, 4096, 1025, 4096 * 1025 / 256, true},
        {8, 4096, 1025, 4096 * 1025 / 256 - 1, false},
        {4, 4096, 1025, 4096 * 1025 / 512, true},
        {4, 4096, 1025, 4096 * 1025 / 512 - 1, false},
        {8, 2048, 2048, 2, true}, // small enough to take whatever its data
        {4, 65535, 4096, 64, false},
        {8, 16384, 16384, 1000, false},
    };
    for (const Claim& c : claims) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits " + std::to_string(c.width) + " x " + std::to_string(c.height) + ", " +
                     std::to_string(c.streamBytes) + " bytes");
        // The stream starts with end of bitmap, and resize pads it with zero bytes after that
        // code; those bytes still count toward the share.
        Bytes stream = rle::endOfBitmap();
        stream.resize(c.streamBytes);
        const Bytes file = assembleBmp(rleLayout(c.bits, stream, four, c.width, c.height));
        if (c.taken) {
            const Bitmap picture = decodeBmp(file);
            EXPECT_EQ(picture.pixel(c.width - 1, c.height - 1), rgbOf(four[0]));
        } else {
            EXPECT_THROW(decodeBmp(file), Error);
        }
    }
    // A picture of long runs, the tightest real run-length data, is taken.
    Bytes rows;
    // Each row of 4096 takes 16 runs of 255 and one of 16, plus an end of line: 36 bytes a row and
    // 36900 in all, above the 16400 needed. Index 1 + y % 2 alternates 1 and 2 per written row.
    for (int y = 0; y < 1025; ++y) {
        for (int x = 0; x < 4096; x += 255) {
            const Bytes run = rle::run(std::min(255, 4096 - x), static_cast<std::uint8_t>(1 + y % 2));
            rows.insert(rows.end(), run.begin(), run.end());
        }
        rows.push_back(0); // end of line
        rows.push_back(0);
    }
    const Bitmap striped = decodeBmp(assembleBmp(rleLayout(8, rows, four, 4096, 1025)));
    // Row y 0 is written first and is the bottom row, pixel y 1024, with index 1. The row above
    // it, pixel y 1023, has index 2.
    EXPECT_EQ(striped.pixel(4095, 1024), rgbOf(four[1]));
    EXPECT_EQ(striped.pixel(0, 1023), rgbOf(four[2]));
}

TEST(BmpWrite, HeaderFieldsAndRowsAreAValid24BitFile)
{
    // A 3-wide, 24-bit row is 9 bytes padded to 12, so the file is 54 + 2 * 12 = 78 bytes. Unset
    // pixels are expected to be written as zeros.
    Bitmap picture(3, 2);
    picture.setPixel(0, 0, makeRgb(1, 2, 3));
    picture.setPixel(2, 0, makeRgb(4, 5, 6));
    picture.setPixel(1, 1, makeRgb(7, 8, 9));
    Bytes file = encodeBmp(picture);
    // Reads little-endian fields; the top byte is widened before its shift so the value stays
    // unsigned.
    auto u32 = [&](std::size_t at) { return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<std::uint32_t>(file[at + 3]) << 24; };
    auto u16 = [&](std::size_t at) { return file[at] | file[at + 1] << 8; };
    ASSERT_EQ(file.size(), 54u + 2 * 12);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(u32(2), file.size());  // bfSize
    EXPECT_EQ(u32(6), 0u);           // reserved
    EXPECT_EQ(u32(10), 54u);         // bfOffBits
    EXPECT_EQ(u32(14), 40u);         // biSize
    EXPECT_EQ(u32(18), 3u);          // biWidth
    EXPECT_EQ(u32(22), 2u);          // biHeight, positive: bottom-up
    EXPECT_EQ(u16(26), 1);           // biPlanes
    EXPECT_EQ(u16(28), 24);          // biBitCount
    EXPECT_EQ(u32(30), 0u);          // BI_RGB
    EXPECT_EQ(u32(34), 24u);         // biSizeImage
    for (std::size_t at = 38; at < 54; at += 4)
        EXPECT_EQ(u32(at), 0u) << "field at " << at; // resolution, colours used and important
    // Bottom row first, blue-green-red, padded with zeros to 12 bytes.
    const Bytes rows = {0, 0, 0, 9, 8, 7, 0, 0, 0, 0, 0, 0,
                        3, 2, 1, 0, 0, 0, 6, 5, 4, 0, 0, 0};
    // File row one is picture row 1, holding (7, 8, 9) at x 1; file row two is picture row 0,
    // holding (1, 2, 3) and (4, 5, 6).
    EXPECT_EQ(Bytes(file.begin() + 54, file.end()), rows);
}

TEST(BmpWrite, RoundTripsEveryRowPadding)
{
    // Widths 1 to 5 give 3, 6, 9, 12 and 15 row bytes, needing 1, 2, 3, 0 and 1 padding bytes, so
    // every padding length round-trips.
    for (int width = 1; width <= 5; ++width) {
        SCOPED_TRACE(width);
        Bitmap picture(width, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                picture.setPixel(x, y, makeRgb(x * 40 + y, 255 - x, y * 70));
        EXPECT_TRUE(decodeBmp(encodeBmp(picture)) == picture);
    }
    // A default Bitmap has nothing to write, and encoding it must throw Error.
    EXPECT_THROW(encodeBmp(Bitmap()), Error);
}
