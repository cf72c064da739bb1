/*
 * Provides the byte sources that decoders read from. MemorySource hands out views into a span the
 * caller owns. FileSource opens only regular files and reads each requested range with pread into
 * one buffer that it reuses, so a fetch's bytes last only until the next fetch. notARegularFile
 * words the reason a file of another kind is refused.
 */
#include "codecs/byte_source.h"

#include "error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cpx {

std::span<const std::uint8_t> MemorySource::fetch(std::uint64_t offset, std::size_t length)
{
    // An offset at or past the end gives an empty span; otherwise the view is cut at the end: size
    // 10, offset 8, length 5 gives 2 bytes.
    if (offset >= m_bytes.size())
        return {};
    return m_bytes.subspan(static_cast<std::size_t>(offset), std::min<std::uint64_t>(length, m_bytes.size() - offset));
}

namespace {

[[noreturn]] void failFile(const char* what, const std::string& path, const std::string& reason)
{
    throw FileError(std::string(what) + " " + path + ": " + reason);
}

} // namespace

std::string notARegularFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return std::strerror(EISDIR);
    if (S_ISFIFO(mode))
        return "Not a regular file (a named pipe)";
    if (S_ISSOCK(mode))
        return "Not a regular file (a socket)";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "Not a regular file (a device)";
    return "Not a regular file";
}

FileSource::FileSource(const std::string& path) : m_path(path)
{
    // Opening a named pipe without O_NONBLOCK waits for a writer, maybe for ever.
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0)
        failFile("Cannot open file", path, std::strerror(errno));
    struct stat status {};
    if (::fstat(m_fd, &status) != 0) {
        // errno is saved before close can change it.
        const int error = errno;
        ::close(m_fd);
        failFile("Cannot open file", path, std::strerror(error));
    }
    // The descriptor is closed by hand before throwing, because the destructor does not run when a
    // constructor throws.
    if (!S_ISREG(status.st_mode)) {
        ::close(m_fd);
        failFile("Cannot read file", path, notARegularFile(status.st_mode));
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    // Reads never go past the size taken here, even if the file later grows.
    m_size = static_cast<std::uint64_t>(status.st_size);
}

FileSource::~FileSource() { ::close(m_fd); }

void FileSource::failRead(int error) const { failFile("Cannot read file", m_path, std::strerror(error)); }

std::span<const std::uint8_t> FileSource::fetch(std::uint64_t offset, std::size_t length)
{
    if (offset >= m_size)
        return {};
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, m_size - offset));
    // The buffer only grows; a smaller request reuses it, which ends the validity of earlier
    // spans.
    if (wanted > m_capacity) {
        // The old buffer is freed before the new one is allocated, so the two are never held at
        // the same time.
        m_buffer.reset();
        m_buffer = std::make_unique_for_overwrite<std::uint8_t[]>(wanted);
        m_capacity = wanted;
    }
    std::size_t got = 0;
    // pread may return fewer bytes than asked, so the loop continues until wanted bytes arrive,
    // retries after EINTR, and stops early at end of file, leaving a shorter span.
    while (got < wanted) {
        const ssize_t n = ::pread(m_fd, m_buffer.get() + got, wanted - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failRead(errno);
        }
        if (n == 0)
            break; // the file shrank since it was opened
        got += static_cast<std::size_t>(n);
    }
    return {m_buffer.get(), got};
}

} // namespace cpx
