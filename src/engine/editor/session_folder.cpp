/*
 * Makes and cleans up per-session folders under the user's cache root. Every step works through
 * descriptors, relative to a folder already checked to be a real folder owned by the effective
 * user. The constructor creates the root and a randomly named session-XXXXXX folder, and holds a
 * shared flock on it while the object lives. createFile writes only new files through that
 * descriptor. removeOldSessionFolders walks the root, skips any folder whose shared lock is held,
 * and empties expired ones with removeContents.
 */
#include "editor/session_folder.h"

#include "codecs/picture_file.h"
#include "error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cpx {

namespace {

// A session folder's name is this prefix followed by randomLength characters from nameLetters,
// fourteen characters in all, and isSessionFolderName accepts exactly that form.
constexpr std::string_view sessionPrefix = "session-";
constexpr std::size_t randomLength = 6;
constexpr std::string_view nameLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Our folders hold only files; deeper trees are not walked to the end.
constexpr int deepestFolder = 16;

bool isSessionFolderName(std::string_view name)
{
    if (name.size() != sessionPrefix.size() + randomLength || !name.starts_with(sessionPrefix))
        return false;
    return name.substr(sessionPrefix.size()).find_first_not_of(nameLetters) == std::string_view::npos;
}

// Opens a folder that must be a real folder of this user, not a link to one; -1 with the
// reason when it is not.
int openOwnFolder(int at, const char* name, std::string& refusal)
{
    // O_NOFOLLOW makes the open fail on a symbolic link, and O_DIRECTORY fails it on anything else
    // that is not a folder; the fstatat below only picks the reason to report.
    const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved first because fstatat may overwrite it.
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
    // A folder that opened is still refused unless its owner is the effective user.
    if (::fstat(fd, &status) != 0 || status.st_uid != ::geteuid()) {
        ::close(fd);
        refusal = "it belongs to another user";
        return -1;
    }
    return fd;
}

std::vector<std::string> namesIn(int folder)
{
    std::vector<std::string> names;
    // A second descriptor is opened because closedir closes the one handed to fdopendir, and the
    // caller's descriptor must stay open. Any failure yields an empty list.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(entries))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    ::closedir(entries);
    return names;
}

// Removes what the open folder holds, walking into the folders in it by their descriptors, so
// that a link is removed as a link and never followed.
void removeContents(int folder, int depth)
{
    for (const std::string& name : namesIn(folder)) {
        struct stat status {};
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Anything but a folder, links included, is unlinked itself.
        if (!S_ISDIR(status.st_mode)) {
            ::unlinkat(folder, name.c_str(), 0);
            continue;
        }
        const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0)
            continue;
        // Past deepestFolder levels the contents are left, so the AT_REMOVEDIR below fails on the
        // non-empty folder and it stays.
        if (depth < deepestFolder)
            removeContents(inner, depth + 1);
        ::close(inner);
        ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    }
}

} // namespace

std::string cacheRoot()
{
    // Only an absolute XDG_CACHE_HOME counts; an empty or relative value falls back to HOME.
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
    // Missing parents are made with errors ignored, and mkdir accepts an existing root;
    // openOwnFolder then decides whether it may be used.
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
    // Names are drawn until mkdirat succeeds. Only EEXIST retries, and after attempts 0 through
    // 100, 101 in all, the error is raised.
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
    // The new folder is checked the same way as the root, through the root's descriptor, before
    // that descriptor is closed.
    m_fd = openOwnFolder(rootFd, name.c_str(), refusal);
    ::close(rootFd);
    m_path = root + "/" + name;
    if (m_fd < 0)
        throw Error("Cannot use the cache folder " + m_path + ": " + refusal);
    // Held while the editor runs, so that no other editor's clean-up removes the folder.
    ::flock(m_fd, LOCK_SH);
}

SessionFolder::~SessionFolder()
{
    ::close(m_fd);
}

bool SessionFolder::createFile(const std::string& name, std::span<const std::uint8_t> bytes)
{
    const std::string path = m_path + "/" + name;
    // O_CREAT with O_EXCL fails with EEXIST whenever the name exists, even as a dangling link, so
    // nothing existing is opened or overwritten. The 0666 mode is narrowed by the umask.
    const int fd = ::openat(m_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            return false;
        throw FileError("Cannot create file " + path + ": " + std::strerror(errno));
    }
    // A failed write removes the partial file before the error goes on.
    try {
        writeAllTo(fd, path, bytes);
    } catch (...) {
        ::close(fd);
        removeFile(name);
        throw;
    }
    // An error reported by close is treated as a failed write too.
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
    // Made on first use; if the constructor throws, the pointer stays empty and the next call
    // tries again.
    static std::unique_ptr<SessionFolder> folder;
    if (!folder)
        folder = std::make_unique<SessionFolder>(cacheRoot());
    return *folder;
}

void removeOldSessionFolders(const std::string& root, std::time_t now)
{
    std::string refusal;
    const int rootFd = openOwnFolder(AT_FDCWD, root.c_str(), refusal);
    if (rootFd < 0)
        return;
    for (const std::string& name : namesIn(rootFd)) {
        struct stat status {};
        // An entry is only considered when it has a session name, is a real folder, and its
        // modification time is strictly earlier than now minus sessionFolderLifetime (2,592,000
        // seconds).
        if (!isSessionFolderName(name) || ::fstatat(rootFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode) ||
            status.st_mtime >= now - sessionFolderLifetime)
            continue;
        const int folder = openOwnFolder(rootFd, name.c_str(), refusal);
        if (folder < 0)
            continue;
        // The non-blocking exclusive lock fails while any editor still holds its shared lock, so a
        // folder in use is skipped rather than waited for.
        if (::flock(folder, LOCK_EX | LOCK_NB) == 0) {
            removeContents(folder, 0);
            ::unlinkat(rootFd, name.c_str(), AT_REMOVEDIR);
        }
        ::close(folder);
    }
    ::close(rootFd);
}

} // namespace cpx
