#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <sys/types.h>

namespace cpx {

// Why a file of this kind (from stat's st_mode) is not taken as a picture file: "Is a
// directory", "Not a regular file (a named pipe)", ...
std::string notARegularFile(mode_t mode);

// Where a decoder reads a picture file from: memory, or a file read a piece at a time, so that
// a decoder reads the header first and then only what the header says it needs.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // How many bytes there are; a decoder weighs what a header claims against it.
    virtual std::uint64_t size() const = 0;
    // `length` bytes from `offset` on, fewer where the source ends first. The bytes stay valid
    // until the next fetch.
    virtual std::span<const std::uint8_t> fetch(std::uint64_t offset, std::size_t length) = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    std::uint64_t size() const override { return m_bytes.size(); }
    std::span<const std::uint8_t> fetch(std::uint64_t offset, std::size_t length) override;

private:
    std::span<const std::uint8_t> m_bytes;
};

// A file opened for reading as a picture. Only a regular file is taken: a named pipe, a device
// or a folder is refused as soon as it is opened (which cannot block), before anything is read.
// Its size when opened bounds every read. Raises "Cannot open file PATH: reason" and "Cannot
// read file PATH: reason".
class FileSource final : public ByteSource {
public:
    explicit FileSource(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t size() const override { return m_size; }
    std::span<const std::uint8_t> fetch(std::uint64_t offset, std::size_t length) override;

    const std::string& path() const { return m_path; }
    int descriptor() const { return m_fd; }
    // Raises "Cannot read file PATH: reason" for an errno.
    [[noreturn]] void failRead(int error) const;

private:
    std::string m_path;
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_capacity = 0;
};

} // namespace cpx
