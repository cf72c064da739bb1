#pragma once

#include "codecs/byte_source.h"
#include "image/bitmap.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cpx {

// The picture formats, in the order the table lists them (every list of formats the program
// shows, writes or installs follows it).
enum class PictureFormat { Bmp, Jpeg, Png };

// How far a written file is flushed to the disk before it is renamed into place. The rename
// is atomic either way: other programs see the old file or the whole new one.
enum class Durability {
    // Always flushed: a crash right after the save leaves the old file or the whole new one.
    Flushed,
    // Flushed only when it replaces a file, so that a crash never costs a picture that was
    // there before; a new file is as safe as any copy the system makes (batch work that can
    // be run again).
    KeepOld,
};

// The width and height the headers at the start of a picture file claim; nothing when the
// bytes do not say. The pixels are not looked at, so the claim may be false.
struct ClaimedSize {
    std::int64_t width;
    std::int64_t height;
};

// Everything the program knows of one picture format. Adding a format is its codec and one
// row in picture_format.cpp; the file reader and writer, the command line, the dialogs and
// the installed desktop files follow from the rows.
struct PictureFormatRow {
    PictureFormat format;
    // As --format takes it.
    std::string_view name;
    // As texts name it: "a BMP, JPEG or PNG file".
    std::string_view title;
    // In lower case without the dot; the first is the one written.
    std::span<const std::string_view> extensions;
    // The first bytes of every file of the format.
    std::span<const std::uint8_t> signature;
    std::span<const std::string_view> mimeTypes;
    // False when the writer keeps only the 24 bits of colour (every format today).
    bool keepsAlpha;
    // Whether a picture written and read back is the same picture.
    bool lossless;
    // The name of the format's own filter in the file dialogs.
    std::string_view filterName;
    // The usage text's OUTPUT line: ".png writes a 24-bit PNG".
    std::string_view writtenAs;

    // A file whose signature is the format's; `pixelLimit` as for readPictureFile.
    Bitmap (*read)(FileSource& file, std::uint64_t pixelLimit);
    Bitmap (*decode)(std::span<const std::uint8_t> file, std::uint64_t pixelLimit);
    std::vector<std::uint8_t> (*encode)(const Bitmap& picture, int jpegQuality);
    // Writes the file as writePictureFile does.
    void (*write)(const std::string& path, const Bitmap& picture, Durability durability, int jpegQuality);
    // See storedBitsPerPixel and claimedPictureSize.
    int (*storedBits)(std::span<const std::uint8_t> file);
    std::optional<ClaimedSize> (*claimedSize)(std::span<const std::uint8_t> head);

    std::string_view writtenExtension() const { return extensions.front(); }
};

// What is written where nothing names a format (the command line's --output-dir).
inline constexpr PictureFormat defaultPictureFormat = PictureFormat::Bmp;

std::span<const PictureFormatRow> pictureFormats();
const PictureFormatRow& pictureFormatRow(PictureFormat format);
// The row --format names (exactly: bmp, jpeg, png); nothing for another name.
const PictureFormatRow* pictureFormatCalled(std::string_view name);
// The row an extension (without the dot, any letter case) belongs to; nothing for another.
const PictureFormatRow* pictureFormatWithExtension(std::string_view extension);
// The row whose signature starts `head`; nothing when none does.
const PictureFormatRow* pictureFormatRowOf(std::span<const std::uint8_t> head);

// The words of every row in the table's order: the names, the titles, every extension of
// every row, every MIME type.
std::vector<std::string_view> pictureFormatNames();
std::vector<std::string_view> pictureFormatTitles();
std::vector<std::string_view> pictureExtensions();
std::vector<std::string_view> pictureMimeTypes();
// "BMP, JPEG or PNG"; with `before` ".": ".bmp, .jpg, .jpeg or .png".
std::string oneOf(std::span<const std::string_view> words, std::string_view before = {});
// Each word between `before` and `after`, with `separator` between two: "*.bmp *.jpg".
std::string joined(std::span<const std::string_view> words, std::string_view before, std::string_view after,
                   std::string_view separator);

// The file dialogs' name filters: one that shows every format's files, "Pictures (*.bmp *.jpg
// *.jpeg *.png)", and a format's own, "PNG Image File (*.png) (*.png)" (its written extension).
std::string allPicturesFilter();
std::string ownPictureFilter(const PictureFormatRow& row);

} // namespace cpx
