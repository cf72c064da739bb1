#include "editor/session_folder.h"

#include "codecs/picture_file.h"
#include "error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace cpx {

namespace {

constexpr std::string_view sessionPrefix = "session-";
constexpr std::size_t randomLength = 6;
constexpr std::string_view nameLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Opens a folder that must be a real folder of this user, not a link to one; -1 with the
// reason when it is not.
int openOwnFolder(int at, const char* name, std::string& refusal)
{
    const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat status {};
        if (::fstatat(at, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode))
            refusal = "it is a symbolic link";
        else if (error == ENOTDIR)
            refusal = "it is not a folder";
        else
            refusal = std::strerror(error);
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_uid != ::geteuid()) {
        ::close(fd);
        refusal = "it belongs to another user";
        return -1;
    }
    return fd;
}

} // namespace

std::string cacheRoot()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache == '/')
        return std::string(cache) + "/chromaplex";
    const char* home = std::getenv("HOME");
    if (!home || *home != '/')
        throw Error("Cannot find the cache folder: neither XDG_CACHE_HOME nor HOME is set");
    return std::string(home) + "/.cache/chromaplex";
}

SessionFolder::SessionFolder(const std::string& root)
{
    auto refuse = [&root](const std::string& reason) { return Error("Cannot use the cache folder " + root + ": " + reason); };
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(root).parent_path(), ignored);
    if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST)
        throw refuse(std::strerror(errno));
    std::string refusal;
    const int rootFd = openOwnFolder(AT_FDCWD, root.c_str(), refusal);
    if (rootFd < 0)
        throw refuse(refusal);

    std::random_device random;
    std::uniform_int_distribution<std::size_t> letter(0, nameLetters.size() - 1);
    std::string name;
    for (int attempt = 0;; ++attempt) {
        name = sessionPrefix;
        for (std::size_t i = 0; i < randomLength; ++i)
            name += nameLetters[letter(random)];
        if (::mkdirat(rootFd, name.c_str(), 0700) == 0)
            break;
        if (errno != EEXIST || attempt == 100) {
            const int error = errno;
            ::close(rootFd);
            throw Error("Cannot make a folder in " + root, std::strerror(error));
        }
    }
    m_fd = openOwnFolder(rootFd, name.c_str(), refusal);
    ::close(rootFd);
    m_path = root + "/" + name;
    if (m_fd < 0)
        throw Error("Cannot use the cache folder " + m_path + ": " + refusal);
}

SessionFolder::~SessionFolder()
{
    ::close(m_fd);
}

bool SessionFolder::createFile(const std::string& name, std::span<const std::uint8_t> bytes)
{
    const std::string path = m_path + "/" + name;
    const int fd = ::openat(m_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            return false;
        throw FileError("Cannot create file " + path + ": " + std::strerror(errno));
    }
    try {
        writeAllTo(fd, path, bytes);
    } catch (...) {
        ::close(fd);
        removeFile(name);
        throw;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        removeFile(name);
        throw FileError("Cannot write file " + path + ": " + std::strerror(error));
    }
    return true;
}

void SessionFolder::removeFile(const std::string& name)
{
    ::unlinkat(m_fd, name.c_str(), 0);
}

SessionFolder& sessionCacheFolder()
{
    static std::unique_ptr<SessionFolder> folder;
    if (!folder)
        folder = std::make_unique<SessionFolder>(cacheRoot());
    return *folder;
}

} // namespace cpx
