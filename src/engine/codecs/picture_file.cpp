#include "codecs/picture_file.h"

#include "codecs/bmp.h"
#include "codecs/jpeg.h"
#include "codecs/limits.h"
#include "error.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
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
    throw Error(what + " " + path + ": " + std::strerror(error));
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

} // namespace

std::vector<std::uint8_t> readWholeFile(const std::string& path, std::uint64_t maxBytes)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        failFile("Cannot open file", path, errno);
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
            ::close(fd);
            failFile("Cannot read file", path, error);
        }
        if (got == 0)
            break;
        if (into == chunk)
            bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    return bytes;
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

Bitmap readPictureFile(const std::string& path)
{
    std::string extension = pictureExtensionOf(path);
    std::string kind = lower(extension);
    // A longer file holds nothing a picture within the pixel limit needs, so reading stops there.
    if (kind == "bmp")
        return decodeBmp(readWholeFile(path, maxPictureFileBytes));
    if (kind == "jpg" || kind == "jpeg")
        return decodeJpeg(readWholeFile(path, maxPictureFileBytes));
    throw Error("Unknown picture file extension (." + extension + ")");
}

void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    // The temporary name must stay within the name length limit whatever the target's length.
    std::string base = target.filename().string().substr(0, 200);
    std::string pattern = (folder.empty() ? std::filesystem::path(".") : folder).string() + "/." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        failFile("Cannot create file", path, errno);
    auto abandon = [&](const char* what, int error) {
        ::close(fd);
        ::unlink(name.data());
        failFile(what, path, error);
    };
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            abandon("Cannot write file", errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // mkstemp creates the file for the owner only: a replaced file keeps its mode, a new one
    // gets the usual mode.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        ::fchmod(fd, 0666 & ~currentUmask());
    }
    // On disk before the rename, so that a crash leaves the old file or the whole new one.
    if (::fsync(fd) != 0)
        abandon("Cannot write file", errno);
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(name.data());
        failFile("Cannot write file", path, error);
    }
    if (std::rename(name.data(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(name.data());
        failFile("Cannot create file", path, error);
    }
}

void writePictureFile(const std::string& path, const Bitmap& picture, PictureFormat format)
{
    if (format == PictureFormat::Bmp) {
        writeFileAtomically(path, encodeBmp(picture));
        return;
    }
    writeFileAtomically(path, encodeJpeg(picture));
}

SaveTarget saveTargetFor(const std::string& chosenName)
{
    bool dotAfterFirst = chosenName.size() > 1 && chosenName.find('.', 1) != std::string::npos;
    if (upper(chosenName).find(".BMP") != std::string::npos)
        return {dotAfterFirst ? chosenName : chosenName + ".bmp", PictureFormat::Bmp};
    return {dotAfterFirst ? chosenName : chosenName + ".jpg", PictureFormat::Jpeg};
}

} // namespace cpx
