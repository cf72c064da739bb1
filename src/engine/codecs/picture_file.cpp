#include "codecs/picture_file.h"

#include "codecs/bmp.h"
#include "codecs/byte_source.h"
#include "codecs/jpeg.h"
#include "codecs/limits.h"
#include "codecs/png.h"
#include "codecs/temporary_files.h"
#include "error.h"
#include "parallel/parallel.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace cpx {

namespace {

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

[[noreturn]] void failFile(const std::string& what, const std::string& path, int error)
{
    throw FileError(what + " " + path + ": " + std::strerror(error));
}

// Read without changing it where the kernel tells it, so that no other thread ever creates a
// file under a cleared mask.
mode_t currentUmask()
{
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask);
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Fills the pieces from the file at `offset` on, across short reads. Returns 0, an errno, or
// -1 when the file ends first.
int readPieces(int fd, std::vector<iovec>& pieces, off_t offset)
{
    std::size_t first = 0;
    while (first < pieces.size()) {
        const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - first, IOV_MAX));
        const ssize_t got = ::preadv(fd, pieces.data() + first, count, offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return -1;
        offset += got;
        auto left = static_cast<std::size_t>(got);
        while (left > 0 && left >= pieces[first].iov_len)
            left -= pieces[first++].iov_len;
        if (left > 0) {
            pieces[first].iov_base = static_cast<std::uint8_t*>(pieces[first].iov_base) + left;
            pieces[first].iov_len -= left;
        }
    }
    return 0;
}

// Writes the pieces in order, across short writes. Returns 0 or an errno.
int writePieces(int fd, std::vector<iovec>& pieces)
{
    std::size_t first = 0;
    while (first < pieces.size()) {
        const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - first, IOV_MAX));
        const ssize_t written = ::writev(fd, pieces.data() + first, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        auto left = static_cast<std::size_t>(written);
        while (first < pieces.size() && left >= pieces[first].iov_len)
            left -= pieces[first++].iov_len;
        if (left > 0) {
            pieces[first].iov_base = static_cast<std::uint8_t*>(pieces[first].iov_base) + left;
            pieces[first].iov_len -= left;
        }
    }
    return 0;
}

// An uncompressed 24-bit BMP is read straight into the picture's rows, a band of rows per
// thread; every other file is decoded from the bytes its headers say it needs.
Bitmap readBmpFile(FileSource& file, std::uint64_t pixelLimit)
{
    const std::optional<BmpRowLayout> layout = plain24BitRows(file.fetch(0, bmpHeadBytes), file.size(), pixelLimit);
    if (!layout)
        return decodeBmp(file, pixelLimit);

    Bitmap picture = Bitmap::forOverwrite(layout->width, layout->height);
    const std::size_t pixelBytes = 3 * static_cast<std::size_t>(layout->width);
    const std::size_t padding = static_cast<std::size_t>(layout->rowBytes) - pixelBytes;
    std::uint8_t* bits = picture.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(picture.stride());
    const int height = layout->height;
    parallel::forBands(height, 256, [&](int begin, int end) {
        // Row padding in the file is read into a sink: the picture's own padding stays zero.
        std::uint8_t sink[4];
        std::vector<iovec> pieces;
        pieces.reserve(2 * static_cast<std::size_t>(end - begin));
        for (int i = begin; i < end; ++i) {
            const int y = layout->topDown ? i : height - 1 - i;
            pieces.push_back({bits + static_cast<std::size_t>(y) * stride, pixelBytes});
            if (padding > 0 && i + 1 < height)
                pieces.push_back({sink, padding});
        }
        const auto offset = static_cast<off_t>(layout->pixelStart + static_cast<std::uint64_t>(begin) * layout->rowBytes);
        if (int error = readPieces(file.descriptor(), pieces, offset); error > 0)
            file.failRead(error);
        else if (error < 0)
            throw Error(messages::invalidBitmap); // the file shrank while it was read
    });
    return picture;
}

} // namespace

std::vector<std::uint8_t> readWholeFile(const std::string& path, std::uint64_t maxBytes)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        failFile("Cannot open file", path, errno);
    return readAllFrom(file.get(), path, maxBytes);
}

std::vector<std::uint8_t> readAllFrom(int fd, const std::string& name, std::uint64_t maxBytes)
{
    std::vector<std::uint8_t> bytes;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(status.st_size), maxBytes)));
    // Reads into the reserved room first; past it (a pipe, a device, a growing file) in chunks.
    std::uint8_t chunk[1 << 16];
    while (bytes.size() < maxBytes) {
        std::size_t have = bytes.size();
        std::uint64_t room = maxBytes - have;
        std::size_t spare = bytes.capacity() - have;
        std::uint8_t* into = chunk;
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, room));
        if (spare > 0) {
            want = static_cast<std::size_t>(std::min<std::uint64_t>(spare, room));
            bytes.resize(have + want);
            into = bytes.data() + have;
        }
        ssize_t got = ::read(fd, into, want);
        int error = errno;
        if (into != chunk)
            bytes.resize(have + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got < 0) {
            if (error == EINTR)
                continue;
            failFile("Cannot read file", name, error);
        }
        if (got == 0)
            break;
        if (into == chunk)
            bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

namespace {

const char* const notAPicture = "Not a BMP, JPEG or PNG picture";

// The first bytes that tell the formats apart (a PNG's signature is the longest).
constexpr std::uint64_t signatureBytes = 8;

// The most bytes any of the formats takes for a pixel: 16-bit RGBA rows of a PNG (a JPEG of
// noise at the highest quality takes about half).
constexpr std::uint64_t mostBytesPerPixel = 8;

} // namespace

std::vector<std::uint8_t> readPictureFrom(int fd, const std::string& name)
{
    std::vector<std::uint8_t> file = readAllFrom(fd, name, signatureBytes);
    if (!pictureFormatOf(file))
        throw Error(notAPicture);
    // Reads on until the file holds `size` bytes; false when the stream ended first.
    auto readOn = [&](std::uint64_t size) {
        const std::uint64_t wanted = size - std::min<std::uint64_t>(size, file.size());
        const std::vector<std::uint8_t> more = readAllFrom(fd, name, wanted);
        file.insert(file.end(), more.begin(), more.end());
        return more.size() == wanted;
    };
    // A JPEG's frame header may follow a good deal of metadata.
    std::optional<ClaimedSize> claim;
    for (std::uint64_t head = bmpHeadBytes; !(claim = claimedPictureSize(file)) && file.size() < pictureFileRoom; head *= 2)
        if (!readOn(std::min(head, pictureFileRoom)))
            return file;
    if (claim && pictureSizeAllowed(claim->width, claim->height)) {
        const auto pixels = static_cast<std::uint64_t>(claim->width) * static_cast<std::uint64_t>(claim->height);
        readOn(std::min(maxPictureFileBytes, pixels * mostBytesPerPixel + pictureFileRoom));
    }
    return file;
}

void writeAllTo(int fd, const std::string& name, std::span<const std::uint8_t> bytes)
{
    std::vector<iovec> pieces{{const_cast<std::uint8_t*>(bytes.data()), bytes.size()}};
    if (int error = writePieces(fd, pieces); error != 0)
        failFile("Cannot write file", name, error);
}

std::string pictureExtensionOf(const std::string& path)
{
    std::size_t nameStart = path.find_last_of('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        return {};
    return path.substr(dot + 1);
}

std::optional<PictureFormat> pictureFormatNamed(const std::string& path)
{
    const std::string kind = lower(pictureExtensionOf(path));
    if (kind == "bmp")
        return PictureFormat::Bmp;
    if (kind == "jpg" || kind == "jpeg")
        return PictureFormat::Jpeg;
    if (kind == "png")
        return PictureFormat::Png;
    return std::nullopt;
}

namespace {

Bitmap readPicture(const std::string& path, std::uint64_t pixelLimit)
{
    const std::optional<PictureFormat> format = pictureFormatNamed(path);
    if (!format)
        throw Error("Unknown picture file extension (." + pictureExtensionOf(path) + ")");
    FileSource file(path);
    switch (*format) {
    case PictureFormat::Bmp:
        return readBmpFile(file, pixelLimit);
    case PictureFormat::Jpeg:
        return decodeJpeg(file, pixelLimit);
    case PictureFormat::Png:
        // A longer file holds nothing a picture within the pixel limit needs.
        return decodePng(file.fetch(0, static_cast<std::size_t>(std::min(file.size(), maxPictureFileBytes))), pixelLimit);
    }
    throw Error("Unknown picture file extension (." + pictureExtensionOf(path) + ")");
}

} // namespace

Bitmap readPictureFile(const std::string& path, std::uint64_t pixelLimit)
{
    try {
        return readPicture(path, pixelLimit);
    } catch (const FileError&) {
        throw; // names the file
    } catch (Error& error) {
        // The decoders' messages say what is wrong, not with which file.
        error.setFile(path);
        throw;
    }
}

namespace {

// The file a path names once symbolic links are followed, so that a save writes through a
// link and leaves the link as it is. A link to nowhere names the file it would point to.
std::string throughLinks(const std::string& path)
{
    std::string at = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (::lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return at;
        std::vector<char> link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : PATH_MAX) + 1);
        const ssize_t length = ::readlink(at.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<std::size_t>(length) >= link.size())
            failFile("Cannot create file", path, length < 0 ? errno : ENAMETOOLONG);
        const std::string target(link.data(), static_cast<std::size_t>(length));
        if (target.starts_with('/')) {
            at = target;
        } else {
            const std::size_t slash = at.find_last_of('/');
            at = slash == std::string::npos ? target : at.substr(0, slash + 1) + target;
        }
    }
    failFile("Cannot create file", path, ELOOP);
}

// Copies the first `size` bytes of `from` to the start of `to`.
int copyWhole(int from, int to, off_t size)
{
    off_t at = 0;
    while (at < size) {
        const ssize_t copied = ::sendfile(to, from, &at, static_cast<std::size_t>(size - at));
        if (copied < 0 && errno != EINTR)
            return errno;
        if (copied == 0)
            return EIO;
    }
    return 0;
}

// A writable file in a folder where no temporary file can be made is written where it is. The
// content is made in memory first and the room for it taken on disk, so that a file too large
// or a full disk fails before the old file is touched; only an I/O error or a kill while
// copying can leave it damaged.
void writeInPlace(const std::string& target, const std::string& path, const std::function<int(int fd)>& writeContent)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        failFile("Cannot create file", path, errno);
    const int staged = ::memfd_create("chromaplex-save", MFD_CLOEXEC);
    int error = staged < 0 ? errno : writeContent(staged);
    const off_t size = error == 0 ? ::lseek(staged, 0, SEEK_CUR) : 0;
    if (error == 0 && size < 0)
        error = errno;
    // Filesystems that cannot reserve room are written without.
    if (error == 0 && size > 0 && ::fallocate(fd, 0, 0, size) != 0 && errno != EOPNOTSUPP)
        error = errno;
    if (error == 0)
        error = copyWhole(staged, fd, size);
    if (error == 0 && (::ftruncate(fd, size) != 0 || ::fsync(fd) != 0))
        error = errno;
    if (staged >= 0)
        ::close(staged);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        failFile("Cannot write file", path, error);
}

} // namespace

void writeFileAtomically(const std::string& path, const std::function<int(int fd)>& writeContent, Durability durability)
{
    handleSaveSignals();
    const std::string target = throughLinks(path);
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode))
        throw FileError("Cannot create file " + path + ": " + notARegularFile(old.st_mode));
    // The rename would replace a file the user may not write; the system decides who may (root
    // may), as it does for the folder.
    if (replacing && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        failFile("Cannot create file", path, errno);

    const std::filesystem::path targetPath(target);
    const std::string folder = targetPath.parent_path().string();
    removeStaleTemporaryFiles(folder);
    const std::string pattern = temporaryFilePattern(folder, targetPath.filename().string());
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (replacing && (error == EACCES || error == EPERM)) {
            writeInPlace(target, path, writeContent);
            return;
        }
        failFile("Cannot create file", path, error);
    }
    const TemporaryFileWatch watch(name.data());
    auto abandon = [&](const char* what, int error) {
        ::close(fd);
        ::unlink(name.data());
        failFile(what, path, error);
    };
    if (int error = writeContent(fd); error != 0)
        abandon("Cannot write file", error);
    // mkstemp creates the file for the owner only: a replaced file keeps its mode, a new one
    // gets the usual mode.
    if (replacing) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        ::fchmod(fd, 0666 & ~currentUmask());
    }
    // On disk before the rename, so that a crash leaves the old file or the whole new one.
    const bool flush = durability == Durability::Flushed || (durability == Durability::KeepOld && replacing);
    if (flush && ::fsync(fd) != 0)
        abandon("Cannot write file", errno);
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(name.data());
        failFile("Cannot write file", path, error);
    }
    if (std::rename(name.data(), target.c_str()) != 0) {
        int error = errno;
        ::unlink(name.data());
        failFile("Cannot create file", path, error);
    }
}

void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, Durability durability)
{
    writeFileAtomically(
        path,
        [bytes](int fd) {
            std::vector<iovec> pieces{{const_cast<std::uint8_t*>(bytes.data()), bytes.size()}};
            return writePieces(fd, pieces);
        },
        durability);
}

std::optional<PictureFormat> pictureFormatOf(std::span<const std::uint8_t> head)
{
    auto startsWith = [head](std::initializer_list<std::uint8_t> magic) {
        return head.size() >= magic.size() && std::equal(magic.begin(), magic.end(), head.begin());
    };
    if (startsWith({'B', 'M'}))
        return PictureFormat::Bmp;
    if (startsWith({0xFF, 0xD8, 0xFF}))
        return PictureFormat::Jpeg;
    if (startsWith({137, 'P', 'N', 'G', 13, 10, 26, 10}))
        return PictureFormat::Png;
    return std::nullopt;
}

namespace {

// Where a JPEG file's frame header starts: its marker, found by walking the markers from the
// start of image on; nothing when the bytes end first.
std::optional<std::size_t> jpegFrameAt(std::span<const std::uint8_t> file)
{
    std::size_t at = 2;
    while (at + 4 <= file.size() && file[at] == 0xFF) {
        const int marker = file[at + 1];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return at;
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        at += 2 + static_cast<std::size_t>(file[at + 2] << 8 | file[at + 3]);
    }
    return std::nullopt;
}

} // namespace

int storedBitsPerPixel(std::span<const std::uint8_t> file)
{
    auto byteAt = [file](std::size_t at) { return at < file.size() ? file[at] : 0; };
    auto u16At = [&](std::size_t at, bool bigEndian) {
        return bigEndian ? (byteAt(at) << 8) | byteAt(at + 1) : byteAt(at) | (byteAt(at + 1) << 8);
    };
    const std::optional<PictureFormat> format = pictureFormatOf(file);
    if (!format)
        return 0;
    switch (*format) {
    case PictureFormat::Bmp: {
        // The bit count follows the width, height and planes: 16-bit fields in the 12-byte
        // OS/2 header, a 32-bit width and height in the others.
        const bool core = (byteAt(14) | (byteAt(15) << 8)) == 12;
        return u16At(core ? 24 : 28, false);
    }
    case PictureFormat::Jpeg: {
        // The frame header: precision, height, width, then the number of components.
        const std::optional<std::size_t> at = jpegFrameAt(file);
        return at ? byteAt(*at + 4) * byteAt(*at + 9) : 0;
    }
    case PictureFormat::Png: {
        // The header chunk comes first: width, height, bit depth, colour type.
        static constexpr int samplesOf[] = {1, 0, 3, 1, 2, 0, 4}; // by colour type
        const int colorType = byteAt(25);
        return colorType < 7 ? byteAt(24) * samplesOf[colorType] : 0;
    }
    }
    return 0;
}

std::optional<ClaimedSize> claimedPictureSize(std::span<const std::uint8_t> head)
{
    auto byteAt = [head](std::size_t at) -> std::uint32_t { return at < head.size() ? head[at] : 0; };
    auto u16At = [&](std::size_t at, bool bigEndian) {
        return bigEndian ? (byteAt(at) << 8) | byteAt(at + 1) : byteAt(at) | (byteAt(at + 1) << 8);
    };
    auto u32At = [&](std::size_t at, bool bigEndian) {
        return bigEndian ? (u16At(at, true) << 16) | u16At(at + 2, true) : u16At(at, false) | (u16At(at + 2, false) << 16);
    };
    const std::optional<PictureFormat> format = pictureFormatOf(head);
    if (!format)
        return std::nullopt;
    switch (*format) {
    case PictureFormat::Bmp: {
        if (head.size() < 26)
            return std::nullopt;
        // 16-bit fields in the 12-byte OS/2 header; a signed 32-bit width and height in the
        // others, a negative height for rows stored top-down.
        if (u32At(14, false) == 12)
            return ClaimedSize{u16At(18, false), u16At(20, false)};
        const auto height = static_cast<std::int32_t>(u32At(22, false));
        return ClaimedSize{static_cast<std::int32_t>(u32At(18, false)), height < 0 ? -std::int64_t{height} : height};
    }
    case PictureFormat::Jpeg: {
        // The frame header: precision, height, width.
        const std::optional<std::size_t> at = jpegFrameAt(head);
        if (!at || *at + 9 > head.size())
            return std::nullopt;
        return ClaimedSize{u16At(*at + 7, true), u16At(*at + 5, true)};
    }
    case PictureFormat::Png:
        // The header chunk comes first.
        if (head.size() < 24)
            return std::nullopt;
        return ClaimedSize{u32At(16, true), u32At(20, true)};
    }
    return std::nullopt;
}

Bitmap decodePicture(std::span<const std::uint8_t> file)
{
    std::optional<PictureFormat> format = pictureFormatOf(file);
    if (!format)
        throw Error(notAPicture);
    switch (*format) {
    case PictureFormat::Bmp:
        return decodeBmp(file);
    case PictureFormat::Jpeg:
        return decodeJpeg(file);
    case PictureFormat::Png:
        break;
    }
    return decodePng(file);
}

std::vector<std::uint8_t> encodePicture(const Bitmap& picture, PictureFormat format, int jpegQuality)
{
    switch (format) {
    case PictureFormat::Bmp:
        return encodeBmp(picture);
    case PictureFormat::Jpeg:
        return encodeJpeg(picture, jpegQuality);
    case PictureFormat::Png:
        break;
    }
    return encodePng(picture);
}

void writePictureFile(const std::string& path, const Bitmap& picture, PictureFormat format, Durability durability, int jpegQuality)
{
    if (format == PictureFormat::Jpeg) {
        writeFileAtomically(path, encodeJpeg(picture, jpegQuality), durability);
        return;
    }
    if (format == PictureFormat::Png) {
        std::vector<std::vector<std::uint8_t>> file = encodePngPieces(picture);
        writeFileAtomically(
            path,
            [&](int fd) {
                std::vector<iovec> pieces;
                for (std::vector<std::uint8_t>& piece : file)
                    pieces.push_back({piece.data(), piece.size()});
                return writePieces(fd, pieces);
            },
            durability);
        return;
    }
    // The rows go to the file as they lie in memory, bottom row first, with no file image.
    const std::array<std::uint8_t, 54> headers = bmpHeaders(picture);
    writeFileAtomically(
        path,
        [&](int fd) {
            std::vector<iovec> pieces;
            pieces.reserve(static_cast<std::size_t>(picture.height()) + 1);
            pieces.push_back({const_cast<std::uint8_t*>(headers.data()), headers.size()});
            const std::size_t stride = static_cast<std::size_t>(picture.stride());
            for (int y = picture.height() - 1; y >= 0; --y)
                pieces.push_back({const_cast<std::uint8_t*>(picture.row(y)), stride});
            return writePieces(fd, pieces);
        },
        durability);
}

SaveTarget saveTargetFor(const std::string& chosenName)
{
    bool dotAfterFirst = chosenName.size() > 1 && chosenName.find('.', 1) != std::string::npos;
    // A PNG name gets PNG data, not the JPEG or BMP data the other rules would put under it.
    if (lower(pictureExtensionOf(chosenName)) == "png")
        return {chosenName, PictureFormat::Png};
    if (upper(chosenName).find(".BMP") != std::string::npos)
        return {dotAfterFirst ? chosenName : chosenName + ".bmp", PictureFormat::Bmp};
    return {dotAfterFirst ? chosenName : chosenName + ".jpg", PictureFormat::Jpeg};
}

} // namespace cpx
