#include "codecs/png.h"

#include "error.h"
#include "image/over_white.h"
#include "parallel/parallel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include <spng.h>
#include <zlib.h>

namespace cpx {

namespace {

constexpr std::array<std::uint8_t, 8> pngSignature = {137, 'P', 'N', 'G', 13, 10, 26, 10};

[[noreturn]] void fail(const std::string& reason) { throw Error("PNG error: " + reason); }

void check(int code)
{
    if (code != 0)
        fail(spng_strerror(code));
}

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 | static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

void putBigEndian32(std::uint8_t* p, std::uint32_t value)
{
    p[0] = static_cast<std::uint8_t>(value >> 24);
    p[1] = static_cast<std::uint8_t>(value >> 16);
    p[2] = static_cast<std::uint8_t>(value >> 8);
    p[3] = static_cast<std::uint8_t>(value);
}

// ---- Decoding

class Decoder {
public:
    Decoder() : m_context(spng_ctx_new(0))
    {
        if (!m_context)
            fail(spng_strerror(SPNG_EMEM));
    }
    ~Decoder() { spng_ctx_free(m_context); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    spng_ctx* get() const { return m_context; }

private:
    spng_ctx* m_context;
};

// Where the pixels of each Adam7 pass lie: first column and row, and the steps between them.
struct Pass {
    std::uint32_t x0, y0, dx, dy;
};
constexpr Pass adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass wholeRows = {0, 0, 1, 1};

int channelsOf(std::uint8_t colorType)
{
    switch (colorType) {
    case SPNG_COLOR_TYPE_TRUECOLOR:
        return 3;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
        return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// The bytes the image data inflates to: every stored row of every pass with its filter byte.
std::uint64_t filteredBytes(const spng_ihdr& header)
{
    const std::uint64_t bitsPerPixel = static_cast<std::uint64_t>(channelsOf(header.color_type)) * header.bit_depth;
    auto rowsOf = [&](std::uint64_t width, std::uint64_t height) { return width == 0 ? 0 : height * (1 + (width * bitsPerPixel + 7) / 8); };
    if (header.interlace_method == SPNG_INTERLACE_NONE)
        return rowsOf(header.width, header.height);
    std::uint64_t total = 0;
    for (const Pass& pass : adam7) {
        std::uint64_t width = header.width > pass.x0 ? (header.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
        std::uint64_t height = header.height > pass.y0 ? (header.height - pass.y0 + pass.dy - 1) / pass.dy : 0;
        total += rowsOf(width, height);
    }
    return total;
}

// The chunks the pixels depend on, as pieces of the file: the signature, IHDR, PLTE, tRNS, the
// IDAT chunks, IEND and any critical chunk the decoder does not know (which it refuses). The
// other ancillary chunks (text, colour profiles, Exif, ...) change nothing here, so the decoder
// never sees them: compressed text cannot cost time or memory. Only chunk lengths and types are
// read; the decoder checks everything else, and a chunk that runs past the end is passed on as
// far as it goes for the decoder to refuse.
class PixelChunks {
public:
    explicit PixelChunks(std::span<const std::uint8_t> file)
    {
        std::size_t at = std::min(file.size(), pngSignature.size());
        keep(file.subspan(0, at));
        while (at + 8 <= file.size()) {
            const std::uint64_t end = at + std::uint64_t{12} + bigEndian32(&file[at]);
            const std::uint8_t* type = &file[at + 4];
            const bool ancillary = (type[0] & 0x20) != 0;
            if (end > file.size())
                break;
            if (!ancillary || std::memcmp(type, "tRNS", 4) == 0)
                keep(file.subspan(at, static_cast<std::size_t>(end) - at));
            if (std::memcmp(type, "IDAT", 4) == 0)
                m_imageDataBytes += end - at - 12;
            at = static_cast<std::size_t>(end);
            if (std::memcmp(type, "IEND", 4) == 0)
                return;
        }
        keep(file.subspan(at));
    }

    // The compressed image data of the whole IDAT chunks.
    std::uint64_t imageDataBytes() const { return m_imageDataBytes; }

    static int read(spng_ctx*, void* user, void* destination, std::size_t length)
    {
        PixelChunks& chunks = *static_cast<PixelChunks*>(user);
        auto* into = static_cast<std::uint8_t*>(destination);
        while (length > 0) {
            if (chunks.m_next == chunks.m_pieces.size())
                return SPNG_IO_EOF;
            std::span<const std::uint8_t>& piece = chunks.m_pieces[chunks.m_next];
            const std::size_t take = std::min(length, piece.size());
            std::memcpy(into, piece.data(), take);
            into += take;
            length -= take;
            piece = piece.subspan(take);
            if (piece.empty())
                ++chunks.m_next;
        }
        return 0;
    }

private:
    void keep(std::span<const std::uint8_t> bytes)
    {
        if (bytes.empty())
            return;
        if (!m_pieces.empty() && m_pieces.back().data() + m_pieces.back().size() == bytes.data())
            m_pieces.back() = {m_pieces.back().data(), m_pieces.back().size() + bytes.size()};
        else
            m_pieces.push_back(bytes);
    }

    std::vector<std::span<const std::uint8_t>> m_pieces;
    std::size_t m_next = 0;
    std::uint64_t m_imageDataBytes = 0;
};

constexpr std::size_t largestKeptChunk = 16u << 20;
constexpr std::size_t keptChunksTotal = 32u << 20;

// Deflate codes at most 258 bytes in two bits, so no stream expands more than this.
constexpr std::uint64_t deflateHighestRatio = 1032;

enum class Conversion {
    Direct, // 1 to 8 bits without transparency: RGB straight into the picture's rows
    Alpha8, // 1 to 8 bits with transparency: RGBA rows composited over white
    Deep,   // 16 bits: RGBA rows of 16 bits composited over white and rounded
};

void swapRedAndBlue(std::uint8_t* p, std::uint32_t width)
{
    for (std::uint32_t x = 0; x < width; ++x, p += 3)
        std::swap(p[0], p[2]);
}

// The pixels of a pass in a decoded row, composited over white into the picture's row.
template <typename Sample, typename Composite>
void compositePass(const Sample* rgba, std::uint8_t* target, const Pass& pass, std::uint32_t width, Composite composite)
{
    if (pass.x0 < width)
        composite(rgba + 4 * static_cast<std::size_t>(pass.x0), target + 3 * static_cast<std::size_t>(pass.x0), (width - pass.x0 + pass.dx - 1) / pass.dx, pass.dx);
}

// ---- Encoding

// Groups of rows are compressed on their own, so the file does not depend on the thread count.
constexpr std::size_t groupBytes = 1u << 20;

std::uint32_t chunkCrc(const std::uint8_t* typeAndData, std::size_t length)
{
    uLong crc = crc32(0, typeAndData, static_cast<uInt>(4));
    // zlib's crc32 takes at most 4 GiB at once; a group is far smaller.
    crc = crc32(crc, typeAndData + 4, static_cast<uInt>(length));
    return static_cast<std::uint32_t>(crc);
}

std::vector<std::uint8_t> chunk(const char* type, std::span<const std::uint8_t> data)
{
    std::vector<std::uint8_t> out(12 + data.size());
    putBigEndian32(out.data(), static_cast<std::uint32_t>(data.size()));
    std::memcpy(out.data() + 4, type, 4);
    std::copy(data.begin(), data.end(), out.begin() + 8);
    putBigEndian32(out.data() + 8 + data.size(), chunkCrc(out.data() + 4, data.size()));
    return out;
}

struct Group {
    std::vector<std::uint8_t> idat; // length, type, data; the checksum is added at the end
    uLong adler = 1;
    std::size_t filtered = 0;
};

// Filters rows [begin, end) with the Up filter in RGB order and deflates them as one piece of
// the stream: the first group starts the zlib stream, the last one finishes it.
void compressGroup(const Bitmap& picture, int begin, int end, bool first, bool last, Group& group)
{
    const std::size_t width = static_cast<std::size_t>(picture.width());
    const std::size_t rowBytes = 1 + 3 * width;
    std::vector<std::uint8_t> filtered(rowBytes);
    filtered[0] = 2; // Up

    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        fail("zlib error");
    const std::size_t input = rowBytes * static_cast<std::size_t>(end - begin);
    group.idat.reserve(8 + 2 + deflateBound(&stream, static_cast<uLong>(input)) + 16 + 4 + 4);
    group.idat.resize(8);
    std::memcpy(group.idat.data() + 4, "IDAT", 4);
    if (first) {
        group.idat.push_back(0x78); // deflate, 32 KiB window
        group.idat.push_back(0x01); // fastest, no dictionary; (0x78 << 8 | 0x01) % 31 == 0
    }
    bool failed = false;
    // Deflates what is given until the output has room to spare, which means it took everything.
    auto pump = [&](int flush) {
        do {
            if (group.idat.size() == group.idat.capacity())
                group.idat.reserve(group.idat.capacity() * 2);
            const std::size_t used = group.idat.size();
            const std::size_t room = std::min<std::size_t>(group.idat.capacity() - used, 1u << 16);
            group.idat.resize(used + room);
            stream.next_out = group.idat.data() + used;
            stream.avail_out = static_cast<uInt>(room);
            failed = deflate(&stream, flush) == Z_STREAM_ERROR;
            group.idat.resize(used + room - stream.avail_out);
        } while (!failed && stream.avail_out == 0);
    };
    for (int y = begin; y < end && !failed; ++y) {
        const std::uint8_t* row = picture.row(y);
        std::uint8_t* out = filtered.data() + 1;
        if (y == 0) {
            for (std::size_t x = 0; x < width; ++x, row += 3, out += 3) {
                out[0] = row[2];
                out[1] = row[1];
                out[2] = row[0];
            }
        } else {
            const std::uint8_t* above = picture.row(y - 1);
            for (std::size_t x = 0; x < width; ++x, row += 3, above += 3, out += 3) {
                out[0] = static_cast<std::uint8_t>(row[2] - above[2]);
                out[1] = static_cast<std::uint8_t>(row[1] - above[1]);
                out[2] = static_cast<std::uint8_t>(row[0] - above[0]);
            }
        }
        group.adler = adler32(group.adler, filtered.data(), static_cast<uInt>(rowBytes));
        stream.next_in = filtered.data();
        stream.avail_in = static_cast<uInt>(rowBytes);
        pump(y + 1 < end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH);
    }
    deflateEnd(&stream);
    if (failed)
        fail("zlib error");
    group.filtered = input;
}

} // namespace

Bitmap decodePng(std::span<const std::uint8_t> file, std::uint64_t pixelLimit)
{
    Decoder decoder;
    spng_ctx* context = decoder.get();
    PixelChunks chunks(file);
    check(spng_set_png_stream(context, PixelChunks::read, &chunks));
    check(spng_set_image_limits(context, maxPictureSide, maxPictureSide));
    // Only what gets past the chunk filter: a limit for unknown critical chunks.
    check(spng_set_chunk_limits(context, largestKeptChunk, keptChunksTotal));

    spng_ihdr header{};
    check(spng_get_ihdr(context, &header));
    if (!pictureSizeAllowed(header.width, header.height, pixelLimit))
        fail("image too large (" + std::to_string(header.width) + " x " + std::to_string(header.height) + " pixels)");
    if (filteredBytes(header) / deflateHighestRatio > chunks.imageDataBytes())
        fail(spng_strerror(SPNG_EIDAT_TOO_SHORT));

    spng_trns transparency{};
    const int trnsStatus = spng_get_trns(context, &transparency); // reads the chunks up to the image data
    if (trnsStatus != 0 && trnsStatus != SPNG_ECHUNKAVAIL)
        check(trnsStatus);
    const bool hasTransparency =
        header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA || header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA || trnsStatus == 0;
    const Conversion conversion = header.bit_depth == 16 ? Conversion::Deep : hasTransparency ? Conversion::Alpha8 : Conversion::Direct;
    const int format = conversion == Conversion::Direct ? SPNG_FMT_RGB8 : conversion == Conversion::Alpha8 ? SPNG_FMT_RGBA8 : SPNG_FMT_RGBA16;
    check(spng_decode_image(context, nullptr, 0, format, SPNG_DECODE_PROGRESSIVE | (hasTransparency ? SPNG_DECODE_TRNS : 0)));

    const std::uint32_t width = header.width;
    const bool interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
    Bitmap picture = Bitmap::forOverwrite(static_cast<int>(width), static_cast<int>(header.height));
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (conversion == Conversion::Direct ? 3 : conversion == Conversion::Alpha8 ? 4 : 8);
    // Rows to composite; 16-bit samples are read as such, bytes may be read from any storage.
    std::vector<std::uint16_t> scratch(conversion == Conversion::Direct ? 0 : rowBytes / 2);
    int status = 0;
    do {
        spng_row_info row{};
        status = spng_get_row_info(context, &row);
        if (status != 0)
            break;
        std::uint8_t* target = picture.row(static_cast<int>(row.row_num));
        void* into = conversion == Conversion::Direct ? static_cast<void*>(target) : scratch.data();
        status = spng_decode_row(context, into, rowBytes);
        if (status != 0 && status != SPNG_EOI)
            break;
        const Pass& pass = interlaced ? adam7[row.pass] : wholeRows;
        if (conversion == Conversion::Direct) {
            if (!interlaced)
                swapRedAndBlue(target, width);
        } else if (conversion == Conversion::Alpha8) {
            compositePass(reinterpret_cast<const std::uint8_t*>(scratch.data()), target, pass, width, rgba8OverWhite);
        } else {
            compositePass(scratch.data(), target, pass, width, rgba16OverWhite);
        }
    } while (status == 0);
    if (status != SPNG_EOI)
        check(status);
    // The rest: the checksum of the last IDAT chunk, which the rows did not need. A file that
    // ends before IEND has all its pixels and opens.
    if (int rest = spng_decode_chunks(context); rest != 0 && rest != SPNG_IO_EOF && rest != SPNG_EOF)
        check(rest);
    if (conversion == Conversion::Direct && interlaced)
        parallel::forBands(picture.height(), 64, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
                swapRedAndBlue(picture.row(y), width);
        });
    return picture;
}

std::vector<std::vector<std::uint8_t>> encodePngPieces(const Bitmap& picture)
{
    if (picture.isEmpty())
        fail("no picture to write");
    std::array<std::uint8_t, 13> header{};
    putBigEndian32(header.data(), static_cast<std::uint32_t>(picture.width()));
    putBigEndian32(header.data() + 4, static_cast<std::uint32_t>(picture.height()));
    header[8] = 8;                         // bits per sample
    header[9] = SPNG_COLOR_TYPE_TRUECOLOR; // RGB
    // Compression, filter and interlace methods 0: deflate, the five filters, no interlacing.

    const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(picture.width());
    const int rowsPerGroup = static_cast<int>(std::max<std::size_t>(1, groupBytes / rowBytes));
    const int groupCount = (picture.height() + rowsPerGroup - 1) / rowsPerGroup;
    std::vector<Group> groups(static_cast<std::size_t>(groupCount));
    parallel::forBands(groupCount, 1, [&](int begin, int end) {
        for (int g = begin; g < end; ++g) {
            const int firstRow = g * rowsPerGroup;
            compressGroup(picture, firstRow, std::min(picture.height(), firstRow + rowsPerGroup), g == 0, g + 1 == groupCount,
                          groups[static_cast<std::size_t>(g)]);
        }
    });

    uLong adler = groups[0].adler;
    for (std::size_t g = 1; g < groups.size(); ++g)
        adler = adler32_combine(adler, groups[g].adler, static_cast<z_off_t>(groups[g].filtered));
    std::vector<std::vector<std::uint8_t>> pieces;
    pieces.reserve(groups.size() + 2);
    std::vector<std::uint8_t> head(pngSignature.begin(), pngSignature.end());
    const std::vector<std::uint8_t> ihdr = chunk("IHDR", header);
    head.insert(head.end(), ihdr.begin(), ihdr.end());
    pieces.push_back(std::move(head));
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::vector<std::uint8_t>& idat = groups[g].idat;
        if (g + 1 == groups.size()) {
            std::uint8_t trailer[4];
            putBigEndian32(trailer, static_cast<std::uint32_t>(adler));
            idat.insert(idat.end(), trailer, trailer + 4);
        }
        const std::size_t length = idat.size() - 8;
        putBigEndian32(idat.data(), static_cast<std::uint32_t>(length));
        std::uint8_t crc[4];
        putBigEndian32(crc, chunkCrc(idat.data() + 4, length));
        idat.insert(idat.end(), crc, crc + 4);
        pieces.push_back(std::move(idat));
    }
    pieces.push_back(chunk("IEND", {}));
    return pieces;
}

std::vector<std::uint8_t> encodePng(const Bitmap& picture)
{
    std::vector<std::vector<std::uint8_t>> pieces = encodePngPieces(picture);
    std::size_t size = 0;
    for (const auto& piece : pieces)
        size += piece.size();
    std::vector<std::uint8_t> file;
    file.reserve(size);
    for (const auto& piece : pieces)
        file.insert(file.end(), piece.begin(), piece.end());
    return file;
}

} // namespace cpx
