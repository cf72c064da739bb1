#include "codecs/picture_file.h"

#include "codecs/bmp.h"
#include "codecs/byte_source.h"
#include "codecs/limits.h"
#include "codecs/temporary_files.h"
#include "error.h"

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

std::string notAPicture()
{
    return "Not a " + oneOf(pictureFormatTitles()) + " picture";
}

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
        throw Error(notAPicture());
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
    const PictureFormatRow* row = pictureFormatWithExtension(pictureExtensionOf(path));
    return row ? std::optional(row->format) : std::nullopt;
}

namespace {

Bitmap readPicture(const std::string& path, std::uint64_t pixelLimit)
{
    const std::optional<PictureFormat> format = pictureFormatNamed(path);
    if (!format)
        throw Error("Unknown picture file extension (." + pictureExtensionOf(path) + ")");
    FileSource file(path);
    return pictureFormatRow(*format).read(file, pixelLimit);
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

void writePiecesAtomically(const std::string& path, std::span<const std::span<const std::uint8_t>> pieces, Durability durability)
{
    writeFileAtomically(
        path,
        [pieces](int fd) {
            std::vector<iovec> slices;
            slices.reserve(pieces.size());
            for (std::span<const std::uint8_t> piece : pieces)
                slices.push_back({const_cast<std::uint8_t*>(piece.data()), piece.size()});
            return writePieces(fd, slices);
        },
        durability);
}

std::optional<PictureFormat> pictureFormatOf(std::span<const std::uint8_t> head)
{
    const PictureFormatRow* row = pictureFormatRowOf(head);
    return row ? std::optional(row->format) : std::nullopt;
}

int storedBitsPerPixel(std::span<const std::uint8_t> file)
{
    const PictureFormatRow* row = pictureFormatRowOf(file);
    return row ? row->storedBits(file) : 0;
}

std::optional<ClaimedSize> claimedPictureSize(std::span<const std::uint8_t> head)
{
    const PictureFormatRow* row = pictureFormatRowOf(head);
    return row ? row->claimedSize(head) : std::nullopt;
}

Bitmap decodePicture(std::span<const std::uint8_t> file, std::uint64_t pixelLimit)
{
    const PictureFormatRow* row = pictureFormatRowOf(file);
    if (!row)
        throw Error(notAPicture());
    return row->decode(file, pixelLimit);
}

std::vector<std::uint8_t> encodePicture(const Bitmap& picture, PictureFormat format, int jpegQuality)
{
    return pictureFormatRow(format).encode(picture, jpegQuality);
}

void writePictureFile(const std::string& path, const Bitmap& picture, PictureFormat format, Durability durability, int jpegQuality)
{
    pictureFormatRow(format).write(path, picture, durability, jpegQuality);
}

SaveTarget saveTargetFor(const std::string& chosenName)
{
    bool dotAfterFirst = chosenName.size() > 1 && chosenName.find('.', 1) != std::string::npos;
    // A PNG name (or one of any format newer than the rules' BMP and JPEG) gets its own
    // format's data, not the JPEG or BMP data the other rules would put under it.
    const PictureFormatRow* named = pictureFormatWithExtension(pictureExtensionOf(chosenName));
    if (named && named->format != PictureFormat::Bmp && named->format != PictureFormat::Jpeg)
        return {chosenName, named->format};
    if (upper(chosenName).find(".BMP") != std::string::npos)
        return {dotAfterFirst ? chosenName : chosenName + ".bmp", PictureFormat::Bmp};
    return {dotAfterFirst ? chosenName : chosenName + ".jpg", PictureFormat::Jpeg};
}

} // namespace cpx
