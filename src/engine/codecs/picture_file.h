#pragma once

#include "codecs/jpeg.h"
#include "codecs/picture_format.h"
#include "image/bitmap.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cpx {

// Reads a BMP, JPEG or PNG file, chosen by the file's extension in any letter case (bmp; jpg, jpeg; png),
// as a 24-bit picture. Raises "Unknown picture file extension (.ext)", the decoders' errors, or
// the file error when it cannot be read; an error that is not the file error holds the path as
// its file(). A picture above `pixelLimit` raises the decoder's error before it is allocated.
Bitmap readPictureFile(const std::string& path, std::uint64_t pixelLimit = maxPicturePixels);

// Writes through a temporary file in the same folder that is renamed over the target, so a
// failed write leaves an existing file as it was.
void writePictureFile(const std::string& path, const Bitmap& picture, PictureFormat format,
                      Durability durability = Durability::Flushed, int jpegQuality = jpegSaveQuality);
void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, Durability durability = Durability::Flushed);
// The pieces are written one after another.
void writePiecesAtomically(const std::string& path, std::span<const std::span<const std::uint8_t>> pieces, Durability durability);
// The content is written by writeContent(fd), which returns 0 or an errno.
void writeFileAtomically(const std::string& path, const std::function<int(int fd)>& writeContent, Durability durability);
// Reads a file, at most its first maxBytes bytes.
std::vector<std::uint8_t> readWholeFile(const std::string& path, std::uint64_t maxBytes = UINT64_MAX);
// Reads what an open descriptor gives (a pipe too) until it ends, at most maxBytes; `name`
// stands for it in messages.
std::vector<std::uint8_t> readAllFrom(int fd, const std::string& name, std::uint64_t maxBytes = UINT64_MAX);
// Reads a picture file from an open descriptor that may be a pipe or a device: its first bytes
// must show a picture format ("Not a BMP, JPEG or PNG picture" when not), then its headers,
// then only as much as a picture of the size they claim can need. A claim above the pixel
// limit gets nothing past the headers, which the decoder then refuses. `name` stands for it in
// messages.
std::vector<std::uint8_t> readPictureFrom(int fd, const std::string& name);
// Writes all the bytes to an open descriptor across short writes, or raises the file error.
void writeAllTo(int fd, const std::string& name, std::span<const std::uint8_t> bytes);

// The kind of a picture file by its first bytes, whatever its name says; nothing when no
// format claims them.
std::optional<PictureFormat> pictureFormatOf(std::span<const std::uint8_t> head);
// The bits a pixel takes in the file as stored: 1, 4, 8, 16, 24 or 32 for a BMP; 8 per
// component of a JPEG (8 grey, 24 colour, 32 CMYK); the bit depth times the samples of a PNG
// (1 to 64); 0 when the header does not say.
int storedBitsPerPixel(std::span<const std::uint8_t> file);
// The width and height the headers at the start of a picture file claim (see ClaimedSize).
std::optional<ClaimedSize> claimedPictureSize(std::span<const std::uint8_t> head);
// Decodes a whole picture file held in memory, of the kind its content shows.
Bitmap decodePicture(std::span<const std::uint8_t> file, std::uint64_t pixelLimit = maxPicturePixels);
// The whole file of a picture in a format (a JPEG at the given quality).
std::vector<std::uint8_t> encodePicture(const Bitmap& picture, PictureFormat format, int jpegQuality = jpegSaveQuality);
// The text after the last '.' of the file name (not of a folder), as written; empty if none.
std::string pictureExtensionOf(const std::string& path);
// The format the file name's extension names in any letter case (bmp; jpg, jpeg; png);
// nothing for another or none.
std::optional<PictureFormat> pictureFormatNamed(const std::string& path);

// Save As naming: a file name whose extension is png in any letter case (or another format's
// than BMP's and JPEG's) writes that format; otherwise
// ".BMP" anywhere in the upper-cased name writes BMP, and anything else JPEG. The extension is
// appended only when no '.' follows the first character.
struct SaveTarget {
    std::string path;
    PictureFormat format;
};
SaveTarget saveTargetFor(const std::string& chosenName);

} // namespace cpx
