/*
 * Decodes BMP files into 24-bit blue, green, red pictures and writes 24-bit uncompressed ones.
 * readLayout parses the file header, info header, masks and colour table from a file's first bytes
 * into a Layout, and refuses anything unsupported through invalid(). decodeBmp then either streams
 * run-length data through a StreamReader into decodeRle, or fetches just the bytes the
 * uncompressed rows need and passes them to decodeIndexedRows or decodeDirectRows. Both of those
 * walk the rows through convertRows. bmpHeaders builds the 54-byte header that encodeBmp puts
 * ahead of the rows, which it writes bottom-up.
 */
#include "codecs/bmp.h"

#include "error.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace cpx {

namespace {

// The compression codes of the info header; readLayout accepts only these four and refuses any
// other value.
constexpr std::uint32_t biRgb = 0;
constexpr std::uint32_t biRle8 = 1;
constexpr std::uint32_t biRle4 = 2;
constexpr std::uint32_t biBitfields = 3;

// The file header's 14 bytes come before every info header, so header fields are read from d + 14
// on.
constexpr std::size_t fileHeaderSize = 14;
constexpr std::uint32_t coreHeaderSize = 12;
constexpr std::uint32_t infoHeaderSize = 40;

// Little-endian: byte 0 is the lowest, so the bytes 36 00 00 00 read as 54.
std::uint32_t readU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t readU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The inverse of readU32: the lowest byte goes first.
void putU32(std::uint8_t* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void putU16(std::uint8_t* p, std::uint16_t value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

// Every malformed-input check ends here, and it never returns, so the code after a check can rely
// on it having passed.
[[noreturn]] void invalid() { throw Error(messages::invalidBitmap); }

// Colours by index in the picture's byte order (blue, green, red); entries the file does not
// give stay black.
using Palette = std::array<std::uint8_t, 256 * 3>;

// One colour channel of a bit-field pixel: byte = scale[((pixel & mask) >> shift) >> drop].
struct Channel {
    // With the default zero mask, shift and drop, of() reads scale[0], which is 0, so an absent
    // channel gives 0 for every pixel.
    std::uint32_t mask = 0;
    int shift = 0;
    int drop = 0;
    // Maps a channel value of at most 8 bits onto 0..255; 256 entries cover any index left after
    // drop.
    std::array<std::uint8_t, 256> scale{};

    std::uint8_t of(std::uint32_t pixel) const { return scale[((pixel & mask) >> shift) >> drop]; }
};

// Builds the lookup for one mask. Example: the 5-6-5 green mask 0x07E0 gives shift 5, bits 0x3F,
// width 6, drop 0 and top 63; scale[63] is 255 and scale[32] is (8160 + 31) / 63 = 130.
Channel channelFor(std::uint32_t mask, int bitCount)
{
    Channel channel;
    if (mask == 0)
        return channel; // an absent channel reads as 0
    // At 32 bits every mask fits, and a shift by 32 would be undefined, so the test runs only
    // below 32; at 16 bits a mask such as 0x10000 is refused.
    if (bitCount < 32 && (mask >> bitCount) != 0)
        invalid();
    int shift = std::countr_zero(mask);
    std::uint32_t bits = mask >> shift;
    // After the shift the lowest bit is set, so the mask is contiguous only if bits is 2^n - 1,
    // which adding 1 clears completely: 0x1F & 0x20 is 0, but 0x5 & 0x6 is 4.
    if ((bits & (bits + 1)) != 0)
        invalid(); // not contiguous
    int width = std::popcount(bits);
    channel.mask = mask;
    channel.shift = shift;
    // Wider channels shift out drop more low bits so that their index stays below 256: a 10-bit
    // channel gets drop 2 and top 255.
    channel.drop = width > 8 ? width - 8 : 0;
    // Rounds to the nearest value: with 5 bits, top is 31, v = 31 gives 255 and v = 16 gives (4080
    // + 15) / 31 = 132.
    int top = (1 << (width - channel.drop)) - 1;
    for (int v = 0; v <= top; ++v)
        channel.scale[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>((v * 255 + top / 2) / top);
    return channel;
}

// Calls convert(source row, target row) for every stored row, in file order.
template <class Convert>
void convertRows(Bitmap& picture, const std::uint8_t* data, std::size_t rowBytes, bool topDown, Convert convert)
{
    const int height = picture.height();
    // The source advances by the file's padded rowBytes and the target by the picture's stride;
    // the two need not match.
    const std::size_t stride = static_cast<std::size_t>(picture.stride());
    std::uint8_t* bits = picture.mutableBits();
    for (int i = 0; i < height; ++i) {
        // Stored rows run bottom-up unless topDown is set. With height 3, stored row 0 lands in
        // picture row 2.
        int y = topDown ? i : height - 1 - i;
        convert(data + static_cast<std::size_t>(i) * rowBytes, bits + static_cast<std::size_t>(y) * stride);
    }
}

// An index is at most 255, so it always stays within the 256-entry palette; the 3 bytes are copied
// already in the picture's order.
inline void putColor(std::uint8_t* target, const Palette& palette, unsigned index)
{
    const std::uint8_t* color = palette.data() + 3 * index;
    target[0] = color[0];
    target[1] = color[1];
    target[2] = color[2];
}

// Only 1, 4 and 8 bits reach this function, because readLayout lets no other depth through with a
// colour table, so the default case handles 8 bits.
void decodeIndexedRows(Bitmap& picture, const std::uint8_t* data, std::size_t rowBytes, bool topDown, int bitCount, const Palette& palette)
{
    const int width = picture.width();
    switch (bitCount) {
    case 1:
        convertRows(picture, data, rowBytes, topDown, [&](const std::uint8_t* source, std::uint8_t* target) {
            // Bits are packed with the most significant bit first: pixel x is bit 7 - x % 8 of
            // byte x / 8, so x = 10 reads bit 5 of byte 1.
            for (int x = 0; x < width; ++x, target += 3)
                putColor(target, palette, (source[x >> 3] >> (7 - (x & 7))) & 1u);
        });
        break;
    case 4:
        convertRows(picture, data, rowBytes, topDown, [&](const std::uint8_t* source, std::uint8_t* target) {
            // An even x takes the high nibble of byte x / 2 and an odd x the low nibble, so x = 3
            // reads the low nibble of byte 1.
            for (int x = 0; x < width; ++x, target += 3)
                putColor(target, palette, (x & 1) ? source[x >> 1] & 15u : source[x >> 1] >> 4u);
        });
        break;
    default:
        convertRows(picture, data, rowBytes, topDown, [&](const std::uint8_t* source, std::uint8_t* target) {
            for (int x = 0; x < width; ++x, target += 3)
                putColor(target, palette, source[x]);
        });
        break;
    }
}

// Handles 16, 24 and 32 bits. 24-bit rows already match the picture's byte order and are copied
// whole. 32-bit pixels with the default masks just drop their fourth byte. Every other case goes
// through one Channel lookup per colour.
void decodeDirectRows(Bitmap& picture, const std::uint8_t* data, std::size_t rowBytes, bool topDown, int bitCount, const std::array<std::uint32_t, 3>& masks)
{
    const int width = picture.width();
    const std::size_t pixelBytes = static_cast<std::size_t>(width) * 3;
    if (bitCount == 24) {
        convertRows(picture, data, rowBytes, topDown, [&](const std::uint8_t* source, std::uint8_t* target) { std::memcpy(target, source, pixelBytes); });
        return;
    }
    // With these masks a little-endian pixel keeps blue, green and red in bytes 0, 1 and 2, so no
    // lookup is needed.
    if (bitCount == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF) {
        convertRows(picture, data, rowBytes, topDown, [&](const std::uint8_t* source, std::uint8_t* target) {
            for (int x = 0; x < width; ++x, source += 4, target += 3) {
                target[0] = source[0];
                target[1] = source[1];
                target[2] = source[2];
            }
        });
        return;
    }
    // channelFor refuses a bad mask here, before any row is written.
    const Channel red = channelFor(masks[0], bitCount);
    const Channel green = channelFor(masks[1], bitCount);
    const Channel blue = channelFor(masks[2], bitCount);
    if (bitCount == 16) {
        convertRows(picture, data, rowBytes, topDown, [&](const std::uint8_t* source, std::uint8_t* target) {
            for (int x = 0; x < width; ++x, source += 2, target += 3) {
                // A 16-bit pixel is little-endian; with the default 5-5-5 masks, 0x7FFF gives 255
                // in each channel.
                std::uint32_t pixel = readU16(source);
                target[0] = blue.of(pixel);
                target[1] = green.of(pixel);
                target[2] = red.of(pixel);
            }
        });
        return;
    }
    convertRows(picture, data, rowBytes, topDown, [&](const std::uint8_t* source, std::uint8_t* target) {
        for (int x = 0; x < width; ++x, source += 4, target += 3) {
            std::uint32_t pixel = readU32(source);
            target[0] = blue.of(pixel);
            target[1] = green.of(pixel);
            target[2] = red.of(pixel);
        }
    });
}

// Hands out a stream's bytes from a source a piece at a time, so that only as much is read as
// the stream turns out to need.
class StreamReader {
public:
    // m_piece starts out empty, so the first take fetches. start and end bound the stream within
    // the source, and no fetch reaches past end.
    StreamReader(ByteSource& source, std::uint64_t start, std::uint64_t end) : m_source(source), m_offset(start), m_end(end) {}

    // The next `count` bytes in one piece; nothing when the stream ends first.
    const std::uint8_t* take(std::size_t count)
    {
        // When the current piece has too few unread bytes, m_offset moves past the bytes already
        // used, and a new piece is fetched from that point. The unread tail of the old piece is
        // fetched again as the start of the new one.
        if (m_piece.size() - m_used < count) {
            m_offset += m_used;
            m_used = 0;
            // Once m_offset reaches m_end this gives 0 rather than wrapping around.
            const std::uint64_t left = m_end - std::min(m_end, m_offset);
            // A piece holds at least count bytes and normally piece bytes, but never runs past
            // m_end. A fetch ends the validity of bytes from the previous one, so earlier pointers
            // must not be used after a later take.
            m_piece = m_source.fetch(m_offset, static_cast<std::size_t>(std::min<std::uint64_t>(left, std::max(piece, count))));
            // Fewer than count bytes remain before m_end or the end of the source.
            if (m_piece.size() < count)
                return nullptr;
        }
        const std::uint8_t* bytes = m_piece.data() + m_used;
        m_used += count;
        return bytes;
    }

private:
    static constexpr std::size_t piece = std::size_t{1} << 20;
    ByteSource& m_source;
    std::uint64_t m_offset;
    std::uint64_t m_end;
    std::span<const std::uint8_t> m_piece;
    // Bytes of m_piece already handed out; m_offset + m_used is the position in the stream.
    std::size_t m_used = 0;
};

// Run-length data is decoded a row at a time into palette indices, starting from index 0; rows
// only ever move upwards (the stream is bottom-up), so every picture row is written once.
void decodeRle(Bitmap& picture, StreamReader& stream, bool rle4, const Palette& palette)
{
    const int width = picture.width();
    const int height = picture.height();
    const std::size_t columns = static_cast<std::size_t>(width);
    // One row of palette indices. Pixels that no command writes stay at 0.
    std::vector<std::uint8_t> indices(columns, 0);
    int y = 0; // counted from the bottom
    std::size_t x = 0;

    // Sends the index row through the palette into picture row height - 1 - y, because y counts
    // from the bottom, then clears the row for the next one.
    auto finishRow = [&] {
        std::uint8_t* target = picture.row(height - 1 - y);
        for (std::size_t i = 0; i < columns; ++i, target += 3)
            putColor(target, palette, indices[i]);
        std::fill(indices.begin(), indices.end(), std::uint8_t{0});
        ++y;
    };
    // A stream that ends in the middle of a command is invalid.
    auto next = [&](std::size_t count) {
        const std::uint8_t* bytes = stream.take(count);
        if (!bytes)
            invalid();
        return bytes;
    };

    // Commands come in pairs: a nonzero first byte encodes a run of that many pixels of the second
    // byte; a zero first byte makes the second an escape code.
    while (y < height) {
        const std::uint8_t* command = next(2);
        unsigned count = command[0];
        unsigned value = command[1];
        if (count > 0) {
            // Pixels past the right edge are dropped: with width 10, x 8 and count 5, only 2
            // pixels are written.
            std::size_t n = std::min<std::size_t>(count, columns - x);
            if (rle4) {
                // An RLE4 run alternates between the high and low nibble of value, starting with
                // the high one: count 3 with value 0x12 gives 1, 2, 1.
                for (std::size_t k = 0; k < n; ++k)
                    indices[x + k] = static_cast<std::uint8_t>((k & 1) ? value & 15u : value >> 4);
            } else {
                std::memset(indices.data() + x, static_cast<int>(value), n);
            }
            x += n;
            continue;
        }
        switch (value) {
        case 0: // end of line
            finishRow();
            x = 0;
            break;
        case 1: // end of bitmap
            // Rows the stream never reached are still written, with index 0.
            while (y < height)
                finishRow();
            return;
        // Moves move[0] columns right, clipped at the edge, then finishes move[1] rows. The column
        // is kept across those rows.
        case 2: { // delta
            const std::uint8_t* move = next(2);
            x = std::min<std::size_t>(x + move[0], columns);
            unsigned down = move[1];
            for (unsigned k = 0; k < down && y < height; ++k)
                finishRow();
            break;
        }
        default: { // absolute run, padded to a 16-bit boundary
            // A literal run of value pixels takes one byte per pixel in RLE8, and one byte per two
            // pixels in RLE4, rounded up; RLE4 with value 5 takes 3 bytes.
            std::size_t bytes = rle4 ? (value + 1) / 2 : value;
            const std::uint8_t* p = next(bytes);
            std::size_t n = std::min<std::size_t>(value, columns - x);
            if (rle4) {
                for (std::size_t k = 0; k < n; ++k)
                    indices[x + k] = static_cast<std::uint8_t>((k & 1) ? p[k / 2] & 15u : p[k / 2] >> 4);
            } else {
                std::memcpy(indices.data() + x, p, n);
            }
            x += n;
            // The run's bytes are padded to an even count: RLE8 with value 3 reads 3 bytes and
            // then 1 byte of padding.
            if (bytes & 1)
                stream.take(1); // the padding, which the last run of a stream may lack
            break;
        }
        }
    }
}

} // namespace

namespace {

// What the headers say: the picture's shape, its pixel format, the colours and where the
// pixels start. The headers and the colour table must lie in `head`.
struct Layout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = biRgb;
    std::array<std::uint32_t, 3> masks{};
    Palette palette{};
    // File offset of the first pixel byte; readLayout keeps it below the file size.
    std::uint64_t pixelStart = 0;
};

// size is the whole file's size and head holds its first bytes. pixelLimit goes to
// pictureSizeAllowed together with the dimensions.
Layout readLayout(std::span<const std::uint8_t> head, std::uint64_t size, std::uint64_t pixelLimit)
{
    // The offset reads below rely on head holding the first bmpHeadBytes bytes, or the whole file
    // if that is shorter.
    if (head.size() < std::min(size, bmpHeadBytes))
        invalid(); // the file shrank while it was read
    const std::uint8_t* d = head.data();
    // The 26 bytes checked here cover the file header and a core header; the declared header size
    // is checked against the file size just below.
    if (size < fileHeaderSize + coreHeaderSize || d[0] != 'B' || d[1] != 'M')
        invalid();
    // offBits says where the pixels begin, and the header size selects the header kind.
    const std::uint32_t offBits = readU32(d + 10);
    const std::uint32_t headerSize = readU32(d + 14);
    const bool core = headerSize == coreHeaderSize;
    // A size of 12 selects the core layout with 16-bit fields; the other accepted sizes share the
    // first 40 bytes of the info header.
    if (!core && headerSize != infoHeaderSize && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        invalid();
    if (size < fileHeaderSize + headerSize)
        invalid();
    const std::uint8_t* header = d + fileHeaderSize;

    std::int64_t width;
    std::int64_t height;
    bool topDown = false;
    int bitCount;
    std::uint32_t compression = biRgb;
    std::uint32_t colorsUsed = 0;
    // A core header has unsigned 16-bit dimensions and no compression or colour count, so those
    // keep their defaults.
    if (core) {
        width = readU16(header + 4);
        height = readU16(header + 6);
        bitCount = readU16(header + 10);
    } else {
        // Read as signed, so that a negative height can mark top-down rows.
        width = static_cast<std::int32_t>(readU32(header + 4));
        height = static_cast<std::int32_t>(readU32(header + 8));
        bitCount = readU16(header + 14);
        compression = readU32(header + 16);
        colorsUsed = readU32(header + 32);
        // A height of -100 gives height 100 with topDown set.
        if (height < 0) {
            topDown = true;
            height = -height;
        }
    }

    bool known;
    // Run-length data must be bottom-up, and a core header, which always has compression 0, allows
    // neither 16 nor 32 bits.
    switch (compression) {
    case biRgb:
        known = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || (!core && (bitCount == 16 || bitCount == 32));
        break;
    case biRle8:
        known = bitCount == 8 && !topDown;
        break;
    case biRle4:
        known = bitCount == 4 && !topDown;
        break;
    case biBitfields:
        known = bitCount == 16 || bitCount == 32;
        break;
    default:
        known = false;
    }
    // Width and height are still 64-bit here; they are narrowed to int only after this check.
    if (!known || !pictureSizeAllowed(width, height, pixelLimit))
        invalid();

    std::uint64_t tableStart = fileHeaderSize + headerSize;
    // The 8-8-8 default serves 32 bits without bit fields, and 16 bits switches to 5-5-5 below.
    std::array<std::uint32_t, 3> masks{0xFF0000, 0xFF00, 0xFF};
    if (compression == biBitfields) {
        // The masks follow the first 40 info header bytes. In larger headers they lie inside the
        // header; after a plain 40-byte header they push the colour table back 12 bytes.
        const std::uint8_t* at = header + infoHeaderSize;
        if (headerSize == infoHeaderSize) {
            // The masks follow a plain info header, ahead of any colour table.
            if (size < tableStart + 12)
                invalid();
            tableStart += 12;
        }
        masks = {readU32(at), readU32(at + 4), readU32(at + 8)};
    } else if (bitCount == 16) {
        masks = {0x7C00, 0x03E0, 0x001F};
    }

    // Core table entries are 3 bytes; info table entries are 4 bytes, whose first 3 are the ones
    // copied.
    const std::uint64_t entrySize = core ? 3 : 4;
    std::uint64_t entries;
    // Up to 8 bits the table has 2^bitCount entries unless colorsUsed says otherwise: 4 bits with
    // colorsUsed 0 gives 16 entries, 64 bytes in an info file.
    if (bitCount <= 8)
        entries = core || colorsUsed == 0 ? std::uint64_t{1} << bitCount : colorsUsed;
    else
        entries = colorsUsed; // an optional table for display on palette devices, unused here
    std::uint64_t pixelStart = tableStart + entries * entrySize;
    if (offBits != 0) {
        if (offBits < tableStart)
            invalid();
        // An offset inside the table cuts it short: with tableStart 54, entry size 4 and offBits
        // 70, only 4 entries remain.
        if (offBits < pixelStart)
            entries = (offBits - tableStart) / entrySize;
        pixelStart = offBits;
    }
    // Pixels must start inside the file, which leaves decodeBmp at least one data byte.
    if (pixelStart >= size)
        invalid();

    Layout layout;
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    layout.topDown = topDown;
    layout.bitCount = bitCount;
    layout.compression = compression;
    layout.masks = masks;
    layout.pixelStart = pixelStart;
    if (bitCount <= 8) {
        // At most 2^bitCount entries are copied even when colorsUsed claims more, so the 256-entry
        // palette is never overrun.
        std::uint64_t used = std::min<std::uint64_t>(entries, std::uint64_t{1} << bitCount);
        const std::uint8_t* entry = d + tableStart;
        for (std::uint64_t i = 0; i < used; ++i, entry += entrySize)
            std::memcpy(layout.palette.data() + 3 * i, entry, 3);
    }
    return layout;
}

// The bytes of one uncompressed row, and how many the pixels need at least: the last row's
// padding may be missing.
std::uint64_t rowBytesOf(const Layout& layout)
{
    const std::uint64_t rowBits = static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.bitCount);
    // Rows are padded to a multiple of 4 bytes: width 5 at 24 bits is 120 bits, 15 bytes, padded
    // to 16.
    return (rowBits + 31) / 32 * 4;
}

std::uint64_t pixelBytesNeeded(const Layout& layout)
{
    const std::uint64_t rowBits = static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.bitCount);
    // Every row but the last counts at full padded length, the last only up to its final pixel
    // byte: width 5, height 3, 24 bits gives 16 × 2 + 15 = 47.
    return rowBytesOf(layout) * static_cast<std::uint64_t>(layout.height - 1) + (rowBits + 7) / 8;
}

} // namespace

// Reads the headers from the first bmpHeadBytes, then either streams the run-length data or
// fetches the uncompressed rows in one piece.
Bitmap decodeBmp(ByteSource& source, std::uint64_t pixelLimit)
{
    const std::uint64_t size = source.size();
    const Layout layout = readLayout(source.fetch(0, bmpHeadBytes), size, pixelLimit);
    // The bytes from the first pixel to the end of the file, at least 1 since readLayout kept
    // pixelStart below size.
    const std::uint64_t data = size - layout.pixelStart;
    if (layout.compression == biRle8 || layout.compression == biRle4) {
        // A run of 255 pixels takes two bytes; only end-of-bitmap and delta codes pack tighter,
        // and a picture that is mostly left out that way has no reason to be this big.
        const std::uint64_t pixels = static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.height);
        if (!dataBacksClaim(data, pixels, layout.compression == biRle4 ? 512 : 256))
            invalid();
        // The stream stops at the file's end or maxPictureFileBytes past the pixel start,
        // whichever comes first.
        StreamReader stream(source, layout.pixelStart, layout.pixelStart + std::min(data, maxPictureFileBytes));
        // decodeRle writes every row once through finishRow, whatever the stream holds.
        Bitmap picture(layout.width, layout.height);
        decodeRle(picture, stream, layout.compression == biRle4, layout.palette);
        return picture;
    }

    // The last row may lack its padding, so needed can be a few bytes short of rowBytes × height.
    const std::uint64_t needed = pixelBytesNeeded(layout);
    if (data < needed)
        invalid();
    // These bytes stay valid only until the source's next fetch, and no fetch happens before the
    // rows are converted.
    std::span<const std::uint8_t> pixels = source.fetch(layout.pixelStart, static_cast<std::size_t>(needed));
    if (pixels.size() < needed)
        invalid(); // the file shrank while it was read
    const std::uint64_t rowBytes = rowBytesOf(layout);
    Bitmap picture = Bitmap::forOverwrite(layout.width, layout.height);
    // Here bitCount is 1, 4 or 8 for indexed data, otherwise 16, 24 or 32.
    if (layout.bitCount <= 8)
        decodeIndexedRows(picture, pixels.data(), rowBytes, layout.topDown, layout.bitCount, layout.palette);
    else
        decodeDirectRows(picture, pixels.data(), rowBytes, layout.topDown, layout.bitCount, layout.masks);
    return picture;
}

// MemorySource hands out subspans of file, so the pixels are read straight from it.
Bitmap decodeBmp(std::span<const std::uint8_t> file, std::uint64_t pixelLimit)
{
    MemorySource source(file);
    return decodeBmp(source, pixelLimit);
}

// Parses the same headers as decodeBmp. Any kind other than uncompressed 24 bits gives nullopt,
// but readLayout still throws for a malformed or unsupported file.
std::optional<BmpRowLayout> plain24BitRows(std::span<const std::uint8_t> head, std::uint64_t fileSize, std::uint64_t pixelLimit)
{
    const Layout layout = readLayout(head, fileSize, pixelLimit);
    if (layout.compression != biRgb || layout.bitCount != 24)
        return std::nullopt;
    // The same minimum byte count that decodeBmp checks, so a short file is refused before a
    // caller reads rows from it.
    if (fileSize - layout.pixelStart < pixelBytesNeeded(layout))
        invalid();
    return BmpRowLayout{layout.width, layout.height, layout.topDown, layout.pixelStart, rowBytesOf(layout)};
}

std::array<std::uint8_t, 54> bmpHeaders(const Bitmap& picture)
{
    if (picture.isEmpty())
        invalid();
    const std::uint32_t headerSize = fileHeaderSize + infoHeaderSize;
    // encodeBmp sizes its pixel data with the same byteCount.
    const std::uint32_t imageSize = static_cast<std::uint32_t>(picture.byteCount());
    std::array<std::uint8_t, 54> headers{};
    std::uint8_t* h = headers.data();
    h[0] = 'B';
    h[1] = 'M';
    // The file size is the 54 header bytes plus the image bytes; the reserved field after it stays
    // 0.
    putU32(h + 2, headerSize + imageSize);
    putU32(h + 6, 0);
    // Pixels start right after the headers: there is no colour table.
    putU32(h + 10, headerSize);
    putU32(h + 14, infoHeaderSize);
    putU32(h + 18, static_cast<std::uint32_t>(picture.width()));
    // A positive height marks the rows as bottom-up, which is the order in which encodeBmp writes
    // them.
    putU32(h + 22, static_cast<std::uint32_t>(picture.height()));
    // One plane, 24 bits per pixel, no compression.
    putU16(h + 26, 1);
    putU16(h + 28, 24);
    putU32(h + 30, biRgb);
    putU32(h + 34, imageSize);
    // Resolution and colour counts stay 0.
    return headers;
}

std::vector<std::uint8_t> encodeBmp(const Bitmap& picture)
{
    const std::array<std::uint8_t, 54> headers = bmpHeaders(picture);
    const std::size_t stride = static_cast<std::size_t>(picture.stride());
    std::vector<std::uint8_t> out(headers.size() + picture.byteCount());
    std::memcpy(out.data(), headers.data(), headers.size());
    std::uint8_t* target = out.data() + headers.size();
    // Rows go out from the bottom picture row upwards, each as the stride bytes the picture holds.
    for (int y = picture.height() - 1; y >= 0; --y, target += stride)
        std::memcpy(target, picture.row(y), stride);
    return out;
}

} // namespace cpx
