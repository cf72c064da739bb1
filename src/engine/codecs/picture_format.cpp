/*
 * Holds the table of picture formats, one row per format, giving its names, extensions, signature,
 * MIME types and the functions that read, decode, encode and write its files and inspect its
 * headers. The lookups by enum, name, extension or leading bytes walk that table in its order. The
 * list builders flatten its words for usage texts and dialog filters. BMP gets its own read path
 * that scatters file rows straight into the picture; JPEG and PNG hand the work to their codecs. A
 * compile-time check keeps each row at its enum's index, so pictureFormatRow can index the table
 * directly.
 */
#include "codecs/picture_format.h"

#include "codecs/bmp.h"
#include "codecs/jpeg.h"
#include "codecs/limits.h"
#include "codecs/picture_file.h"
#include "codecs/png.h"
#include "error.h"
#include "parallel/parallel.h"
#include "text_case.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <sys/uio.h>
#include <unistd.h>

namespace cpx {

namespace {

// Fills the pieces from the file at `offset` on, across short reads. Returns 0, an errno, or
// -1 when the file ends first.
int readPieces(int fd, std::vector<iovec>& pieces, off_t offset)
{
    // Pieces before `first` are full; `first` is the next one still waiting for bytes.
    std::size_t first = 0;
    while (first < pieces.size()) {
        // One preadv call takes at most IOV_MAX pieces, so a long band is read in batches and the
        // rest wait for a later turn of the loop.
        const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - first, IOV_MAX));
        const ssize_t got = ::preadv(fd, pieces.data() + first, count, offset);
        if (got < 0) {
            // A signal that interrupts the call before any byte arrives is not an error: the same
            // read is simply tried again.
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Zero bytes while pieces remain means the file ended before them.
        if (got == 0)
            return -1;
        offset += got;
        auto left = static_cast<std::size_t>(got);
        // Drops every piece this read filled completely. Example: pieces of 6 and 2 bytes and 7
        // bytes read: the first is dropped with 1 left over, and that 1 goes into the second
        // piece.
        while (left > 0 && left >= pieces[first].iov_len)
            left -= pieces[first++].iov_len;
        // A partly filled piece is advanced and shortened in place, so the next call continues
        // inside it; this changes the caller's vector.
        if (left > 0) {
            pieces[first].iov_base = static_cast<std::uint8_t*>(pieces[first].iov_base) + left;
            pieces[first].iov_len -= left;
        }
    }
    return 0;
}

// Header fields, 0 past the end of the bytes.
struct HeadBytes {
    std::span<const std::uint8_t> bytes;
    // Bytes past the end read as 0, so a short header yields zeros instead of reading outside the
    // span.
    std::uint32_t at(std::size_t offset) const { return offset < bytes.size() ? bytes[offset] : 0; }
    std::uint32_t u16(std::size_t offset, bool bigEndian) const
    {
        // Example: bytes 0x12 0x34 give 0x1234 big-endian and 0x3412 little-endian.
        return bigEndian ? (at(offset) << 8) | at(offset + 1) : at(offset) | (at(offset + 1) << 8);
    }
    std::uint32_t u32(std::size_t offset, bool bigEndian) const
    {
        return bigEndian ? (u16(offset, true) << 16) | u16(offset + 2, true) : u16(offset, false) | (u16(offset + 2, false) << 16);
    }
};

// ---------------------------------------------------------------------------------------------
// BMP

// An uncompressed 24-bit BMP is read straight into the picture's rows, a band of rows per
// thread; every other file is decoded from the bytes its headers say it needs.
Bitmap readBmp(FileSource& file, std::uint64_t pixelLimit)
{
    // Any layout the fast path does not handle, or any size it refuses, falls back to the general
    // decoder below.
    const std::optional<BmpRowLayout> layout = plain24BitRows(file.fetch(0, bmpHeadBytes), file.size(), pixelLimit);
    if (!layout)
        return decodeBmp(file, pixelLimit);

    Bitmap picture = Bitmap::forOverwrite(layout->width, layout->height);
    const std::size_t pixelBytes = 3 * static_cast<std::size_t>(layout->width);
    // File rows are padded to their stored length. Example: width 5 gives 15 pixel bytes in a
    // 16-byte row, so the padding is 1.
    const std::size_t padding = static_cast<std::size_t>(layout->rowBytes) - pixelBytes;
    std::uint8_t* bits = picture.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(picture.stride());
    const int height = layout->height;
    // Each band fills only its own picture rows and reads from its own file offset, so bands never
    // write the same memory.
    parallel::forBands(height, 256, [&](int begin, int end) {
        // Row padding in the file is read into a sink: the picture's own padding stays zero.
        std::uint8_t sink[4];
        std::vector<iovec> pieces;
        pieces.reserve(2 * static_cast<std::size_t>(end - begin));
        for (int i = begin; i < end; ++i) {
            // In a bottom-up file, file row i is picture row height-1-i. Example: with height 3,
            // file row 0 lands in picture row 2.
            const int y = layout->topDown ? i : height - 1 - i;
            pieces.push_back({bits + static_cast<std::size_t>(y) * stride, pixelBytes});
            // No padding is asked for after the file's last row, so a file that ends right after
            // its last pixel still reads in full.
            if (padding > 0 && i + 1 < height)
                pieces.push_back({sink, padding});
        }
        // Bands count file rows, so a band starts at pixelStart plus begin rows. Example:
        // pixelStart 54, rowBytes 16 and begin 256 give offset 4150.
        const auto offset = static_cast<off_t>(layout->pixelStart + static_cast<std::uint64_t>(begin) * layout->rowBytes);
        // A positive result is an errno for the source to report; a negative one means the file
        // ended early.
        if (int error = readPieces(file.descriptor(), pieces, offset); error > 0)
            file.failRead(error);
        else if (error < 0)
            throw Error(messages::invalidBitmap); // the file shrank while it was read
    });
    return picture;
}

// The rows go to the file as they lie in memory, bottom row first, with no file image.
void writeBmp(const std::string& path, const Bitmap& picture, Durability durability, int)
{
    const std::array<std::uint8_t, 54> headers = bmpHeaders(picture);
    std::vector<std::span<const std::uint8_t>> pieces;
    pieces.reserve(static_cast<std::size_t>(picture.height()) + 1);
    pieces.emplace_back(headers);
    const std::size_t stride = static_cast<std::size_t>(picture.stride());
    // Each piece spans the full stride, padding included, so the file's row length is the
    // picture's stride.
    for (int y = picture.height() - 1; y >= 0; --y)
        pieces.emplace_back(picture.row(y), stride);
    writePiecesAtomically(path, pieces, durability);
}

int bmpStoredBits(std::span<const std::uint8_t> file)
{
    // The bit count follows the width, height and planes: 16-bit fields in the 12-byte OS/2
    // header, a 32-bit width and height in the others.
    const HeadBytes head{file};
    // The header size at offset 14 is 12 only for the OS/2 core header. There the bit count sits
    // at 24; in the others it sits at 28.
    const bool core = head.u16(14, false) == 12;
    return static_cast<int>(head.u16(core ? 24 : 28, false));
}

std::optional<ClaimedSize> bmpClaimedSize(std::span<const std::uint8_t> bytes)
{
    // 26 bytes reach the end of the 32-bit height at offset 22.
    if (bytes.size() < 26)
        return std::nullopt;
    // 16-bit fields in the 12-byte OS/2 header; a signed 32-bit width and height in the others,
    // a negative height for rows stored top-down.
    const HeadBytes head{bytes};
    if (head.u32(14, false) == 12)
        return ClaimedSize{head.u16(18, false), head.u16(20, false)};
    const auto height = static_cast<std::int32_t>(head.u32(22, false));
    // The height is widened before it is negated, so -2147483648 becomes 2147483648 without
    // overflow. Example: 0xFFFFFF9C reads as -100 and gives a height of 100. The width keeps its
    // sign.
    return ClaimedSize{static_cast<std::int32_t>(head.u32(18, false)), height < 0 ? -std::int64_t{height} : height};
}

// ---------------------------------------------------------------------------------------------
// JPEG

// Where a JPEG file's frame header starts: its marker, found by walking the markers from the
// start of image on; nothing when the bytes end first.
std::optional<std::size_t> jpegFrameAt(std::span<const std::uint8_t> file)
{
    // Skips the two-byte start-of-image marker.
    std::size_t at = 2;
    while (at + 4 <= file.size() && file[at] == 0xFF) {
        const int marker = file[at + 1];
        // The start-of-frame markers C0 to CF, leaving out C4 (Huffman tables), C8 (reserved) and
        // CC (arithmetic conditioning).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return at;
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        // Any other segment is skipped by its marker and its big-endian length, which counts
        // itself. Example: at 2 with length 0x0010, the next marker is at 20.
        at += 2 + static_cast<std::size_t>(file[at + 2] << 8 | file[at + 3]);
    }
    return std::nullopt;
}

void writeJpeg(const std::string& path, const Bitmap& picture, Durability durability, int quality)
{
    writeFileAtomically(path, encodeJpeg(picture, quality), durability);
}

int jpegStoredBits(std::span<const std::uint8_t> file)
{
    // The frame header: precision, height, width, then the number of components.
    const std::optional<std::size_t> at = jpegFrameAt(file);
    const HeadBytes head{file};
    // Precision times component count. Example: 8-bit precision with 3 components gives 24. With
    // no frame header the result is 0.
    return at ? static_cast<int>(head.at(*at + 4) * head.at(*at + 9)) : 0;
}

std::optional<ClaimedSize> jpegClaimedSize(std::span<const std::uint8_t> bytes)
{
    // The frame header: precision, height, width.
    const std::optional<std::size_t> at = jpegFrameAt(bytes);
    // The width ends at *at+8, so at least *at+9 bytes are needed.
    if (!at || *at + 9 > bytes.size())
        return std::nullopt;
    const HeadBytes head{bytes};
    // The width is at +7 and the height at +5, both big-endian.
    return ClaimedSize{head.u16(*at + 7, true), head.u16(*at + 5, true)};
}

// ---------------------------------------------------------------------------------------------
// PNG

Bitmap readPng(FileSource& file, std::uint64_t pixelLimit)
{
    // A longer file holds nothing a picture within the pixel limit needs.
    return decodePng(file.fetch(0, static_cast<std::size_t>(std::min(file.size(), maxPictureFileBytes))), pixelLimit);
}

void writePng(const std::string& path, const Bitmap& picture, Durability durability, int)
{
    // The spans point into `file`, which lives until the write returns.
    const std::vector<std::vector<std::uint8_t>> file = encodePngPieces(picture);
    writePiecesAtomically(path, std::vector<std::span<const std::uint8_t>>(file.begin(), file.end()), durability);
}

int pngStoredBits(std::span<const std::uint8_t> file)
{
    // The header chunk comes first: width, height, bit depth, colour type.
    static constexpr int samplesOf[] = {1, 0, 3, 1, 2, 0, 4}; // by colour type
    const HeadBytes head{file};
    // IHDR data starts at 16, after the 8-byte signature and the chunk's length and type: width at
    // 16, height at 20, depth at 24, colour type at 25. Colour types 1 and 5 map to 0 samples, as
    // does any type above 6. Example: depth 8 with type 6 gives 32.
    const std::uint32_t colorType = head.at(25);
    return colorType < 7 ? static_cast<int>(head.at(24)) * samplesOf[colorType] : 0;
}

std::optional<ClaimedSize> pngClaimedSize(std::span<const std::uint8_t> bytes)
{
    // The header chunk comes first.
    if (bytes.size() < 24)
        return std::nullopt;
    const HeadBytes head{bytes};
    // Width at 16 and height at 20, both big-endian; 24 bytes cover both.
    return ClaimedSize{head.u32(16, true), head.u32(20, true)};
}

// ---------------------------------------------------------------------------------------------

constexpr std::string_view bmpExtensions[] = {"bmp"};
constexpr std::string_view jpegExtensions[] = {"jpg", "jpeg"};
constexpr std::string_view pngExtensions[] = {"png"};
constexpr std::uint8_t bmpSignature[] = {'B', 'M'};
constexpr std::uint8_t jpegSignature[] = {0xFF, 0xD8, 0xFF};
constexpr std::uint8_t pngSignature[] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
constexpr std::string_view bmpMime[] = {"image/bmp"};
constexpr std::string_view jpegMime[] = {"image/jpeg"};
constexpr std::string_view pngMime[] = {"image/png"};

// Row order must match the PictureFormat values; the check below enforces it.
constexpr PictureFormatRow rows[] = {
    {.format = PictureFormat::Bmp,
     .name = "bmp",
     .title = "BMP",
     .extensions = bmpExtensions,
     .signature = bmpSignature,
     .mimeTypes = bmpMime,
     .keepsAlpha = false,
     .lossless = true,
     .filterName = "Bitmaps",
     .writtenAs = "a 24-bit BMP",
     .read = readBmp,
     .decode = [](std::span<const std::uint8_t> file, std::uint64_t pixelLimit) { return decodeBmp(file, pixelLimit); },
     .encode = [](const Bitmap& picture, int) { return encodeBmp(picture); },
     .write = writeBmp,
     .storedBits = bmpStoredBits,
     .claimedSize = bmpClaimedSize},
    {.format = PictureFormat::Jpeg,
     .name = "jpeg",
     .title = "JPEG",
     .extensions = jpegExtensions,
     .signature = jpegSignature,
     .mimeTypes = jpegMime,
     .keepsAlpha = false,
     .lossless = false,
     .filterName = "JPEG Image File",
     .writtenAs = "a JPEG",
     .read = [](FileSource& file, std::uint64_t pixelLimit) { return decodeJpeg(file, pixelLimit); },
     .decode = [](std::span<const std::uint8_t> file, std::uint64_t pixelLimit) { return decodeJpeg(file, pixelLimit); },
     .encode = encodeJpeg,
     .write = writeJpeg,
     .storedBits = jpegStoredBits,
     .claimedSize = jpegClaimedSize},
    {.format = PictureFormat::Png,
     .name = "png",
     .title = "PNG",
     .extensions = pngExtensions,
     .signature = pngSignature,
     .mimeTypes = pngMime,
     .keepsAlpha = false,
     .lossless = true,
     .filterName = "PNG Image File",
     .writtenAs = "a 24-bit PNG",
     .read = readPng,
     .decode = [](std::span<const std::uint8_t> file, std::uint64_t pixelLimit) { return decodePng(file, pixelLimit); },
     .encode = [](const Bitmap& picture, int) { return encodePng(picture); },
     .write = writePng,
     .storedBits = pngStoredBits,
     .claimedSize = pngClaimedSize},
};

constexpr bool rowsFollowTheEnum()
{
    for (std::size_t i = 0; i < std::size(rows); ++i)
        if (static_cast<std::size_t>(rows[i].format) != i)
            return false;
    return true;
}
static_assert(rowsFollowTheEnum(), "a row's place in the table is its PictureFormat");

} // namespace

std::span<const PictureFormatRow> pictureFormats()
{
    return rows;
}

const PictureFormatRow& pictureFormatRow(PictureFormat format)
{
    // Indexing directly is valid for every enumerator because of the static_assert; a value cast
    // from outside the enum is not checked.
    return rows[static_cast<std::size_t>(format)];
}

const PictureFormatRow* pictureFormatCalled(std::string_view name)
{
    // Exact and case-sensitive, unlike the extension lookup.
    for (const PictureFormatRow& row : rows)
        if (row.name == name)
            return &row;
    return nullptr;
}

const PictureFormatRow* pictureFormatWithExtension(std::string_view extension)
{
    // The table's extensions are lower case, so "JPG" matches once lowered.
    const std::string lowered = lowerCase(extension);
    for (const PictureFormatRow& row : rows)
        if (std::find(row.extensions.begin(), row.extensions.end(), lowered) != row.extensions.end())
            return &row;
    return nullptr;
}

const PictureFormatRow* pictureFormatRowOf(std::span<const std::uint8_t> head)
{
    // The signatures start with different bytes, so at most one row can match. A head shorter than
    // a row's signature never matches that row.
    for (const PictureFormatRow& row : rows)
        if (head.size() >= row.signature.size() && std::equal(row.signature.begin(), row.signature.end(), head.begin()))
            return &row;
    return nullptr;
}

std::vector<std::string_view> pictureFormatNames()
{
    std::vector<std::string_view> words;
    for (const PictureFormatRow& row : rows)
        words.push_back(row.name);
    return words;
}

std::vector<std::string_view> pictureFormatTitles()
{
    std::vector<std::string_view> words;
    for (const PictureFormatRow& row : rows)
        words.push_back(row.title);
    return words;
}

std::vector<std::string_view> pictureExtensions()
{
    std::vector<std::string_view> words;
    for (const PictureFormatRow& row : rows)
        words.insert(words.end(), row.extensions.begin(), row.extensions.end());
    return words;
}

std::vector<std::string_view> pictureMimeTypes()
{
    std::vector<std::string_view> words;
    for (const PictureFormatRow& row : rows)
        words.insert(words.end(), row.mimeTypes.begin(), row.mimeTypes.end());
    return words;
}

std::string oneOf(std::span<const std::string_view> words, std::string_view before)
{
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            text += i + 1 == words.size() ? " or " : ", ";
        text.append(before).append(words[i]);
    }
    return text;
}

std::string joined(std::span<const std::string_view> words, std::string_view before, std::string_view after, std::string_view separator)
{
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            text += separator;
        text.append(before).append(words[i]).append(after);
    }
    return text;
}

std::string allPicturesFilter()
{
    return "Pictures (" + joined(pictureExtensions(), "*.", "", " ") + ")";
}

std::string ownPictureFilter(const PictureFormatRow& row)
{
    const std::string glob = "*." + std::string(row.writtenExtension());
    return std::string(row.filterName) + " (" + glob + ") (" + glob + ")";
}

} // namespace cpx
