#pragma once

#include "image/change_log.h"

#include <cstddef>
#include <cstdint>

namespace cpx {

// The pixel storage of one picture. Large pictures are mapped straight from the kernel in
// whole 2 MiB huge pages and faulted in with one call: touching fresh memory page by page is
// by far the largest cost of a big picture on a virtual machine, and a picture that is
// written from end to end anyway needs no clearing. Freed large blocks are kept for the next
// picture of about the same size, which then costs no page faults at all.
class PixelMemory {
public:
    enum class Content {
        Zeroed,        // every byte 0
        Uninitialized, // the caller writes every byte it reads later
    };

    PixelMemory(std::size_t size, Content content);
    ~PixelMemory();
    PixelMemory(const PixelMemory&) = delete;
    PixelMemory& operator=(const PixelMemory&) = delete;

    std::uint8_t* data() { return m_data; }
    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    // Whether the block is known to hold only zero bytes (fresh from the kernel or cleared).
    bool zeroed() const { return m_zeroed; }
    ChangeLog& changes() const { return m_changes; }

    // Drops the kept blocks (tests, and callers about to need much memory of another shape).
    static void releaseCache();
    // Bytes held in kept blocks right now.
    static std::size_t cachedBytes();
    // Bytes of all blocks in use right now, and the most there were since the last reset; the
    // benchmarks count picture copies with them.
    static std::size_t liveBytes();
    static std::size_t peakLiveBytes();
    static void resetPeak();

private:
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mapped = 0; // 0 for a block from the heap
    bool m_zeroed = false;
    mutable ChangeLog m_changes;
};

} // namespace cpx
