#include "codecs/picture_file.h"

#include "codecs/bmp.h"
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

} // namespace

std::vector<std::uint8_t> readWholeFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        failFile("Cannot open file", path, errno);
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[1 << 16];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    bool failed = std::ferror(file) != 0;
    int error = errno;
    std::fclose(file);
    if (failed)
        failFile("Cannot read file", path, error);
    return bytes;
}

Bitmap readPictureFile(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty() && extension.front() == '.')
        extension.erase(0, 1);
    std::string kind = lower(extension);
    if (kind == "bmp")
        return decodeBmp(readWholeFile(path));
    throw Error("Unknown picture file extension (." + extension + ")");
}

void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    std::string pattern = (folder.empty() ? std::filesystem::path(".") : folder).string() + "/." + target.filename().string() + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        failFile("Cannot create file", path, errno);
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            ::close(fd);
            ::unlink(name.data());
            failFile("Cannot write file", path, error);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // mkstemp creates the file for the owner only; a saved picture gets the usual mode.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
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
    throw Error("JPEG writing is not available in this build");
}

SaveTarget saveTargetFor(const std::string& chosenName)
{
    bool dotAfterFirst = chosenName.size() > 1 && chosenName.find('.', 1) != std::string::npos;
    if (upper(chosenName).find(".BMP") != std::string::npos)
        return {dotAfterFirst ? chosenName : chosenName + ".bmp", PictureFormat::Bmp};
    return {dotAfterFirst ? chosenName : chosenName + ".jpg", PictureFormat::Jpeg};
}

} // namespace cpx
