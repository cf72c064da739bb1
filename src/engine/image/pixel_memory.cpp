#include "image/pixel_memory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace cpx {

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;
// Below this a block comes from the heap; above it the huge pages pay off. Under the address
// sanitizer every block comes from the heap, where overruns are caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t mappedFrom = SIZE_MAX;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t mappedFrom = SIZE_MAX;
#else
constexpr std::size_t mappedFrom = hugePage;
#endif
#else
constexpr std::size_t mappedFrom = hugePage;
#endif
// A few freed blocks are kept: enough for the editor's turn of pictures (the old undo
// snapshot becomes the next result), few enough to hold no memory worth mentioning.
constexpr std::size_t keptBlocksAtMost = 2;

struct Block {
    std::uint8_t* data;
    std::size_t mapped;
};

std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

void countIn(std::size_t size)
{
    const std::size_t now = live.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

// Never destroyed: pictures held by static objects are freed after every static destructor.
std::mutex& cacheMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::vector<Block>& cache()
{
    static auto* blocks = new std::vector<Block>;
    return *blocks;
}

std::size_t roundUpToHugePage(std::size_t size)
{
    return (size + hugePage - 1) & ~(hugePage - 1);
}

// A block of `mapped` bytes (a multiple of 2 MiB) aligned to 2 MiB, faulted in, or null.
std::uint8_t* mapBlock(std::size_t mapped)
{
    const std::size_t reserve = mapped + hugePage;
    void* area = ::mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (start + hugePage - 1) & ~(std::uintptr_t{hugePage} - 1);
    if (aligned > start)
        ::munmap(area, aligned - start);
    const std::uintptr_t end = start + reserve;
    if (end > aligned + mapped)
        ::munmap(reinterpret_cast<void*>(aligned + mapped), end - (aligned + mapped));
    auto* data = reinterpret_cast<std::uint8_t*>(aligned);
    // Both are advice: a kernel without them still gives working (if slower) memory.
    ::madvise(data, mapped, MADV_HUGEPAGE);
    ::madvise(data, mapped, MADV_POPULATE_WRITE);
    return data;
}

// The kept block that fits `mapped` best, if one is at most twice as large.
bool takeKeptBlock(std::size_t mapped, Block& taken)
{
    std::lock_guard lock(cacheMutex());
    std::vector<Block>& blocks = cache();
    auto best = blocks.end();
    for (auto it = blocks.begin(); it != blocks.end(); ++it)
        if (it->mapped >= mapped && it->mapped <= 2 * mapped && (best == blocks.end() || it->mapped < best->mapped))
            best = it;
    if (best == blocks.end())
        return false;
    taken = *best;
    blocks.erase(best);
    return true;
}

} // namespace

PixelMemory::PixelMemory(std::size_t size, Content content) : m_size(size)
{
    if (size < mappedFrom) {
        void* data = content == Content::Zeroed ? std::calloc(std::max<std::size_t>(size, 1), 1) : std::malloc(std::max<std::size_t>(size, 1));
        if (!data)
            throw std::bad_alloc();
        m_data = static_cast<std::uint8_t*>(data);
        m_zeroed = content == Content::Zeroed;
        countIn(size);
        return;
    }
    const std::size_t mapped = roundUpToHugePage(size);
    Block kept{};
    if (takeKeptBlock(mapped, kept)) {
        m_data = kept.data;
        m_mapped = kept.mapped;
        if (content == Content::Zeroed)
            std::memset(m_data, 0, m_size);
        m_zeroed = content == Content::Zeroed;
        countIn(size);
        return;
    }
    // Blocks that do not fit would only add to the peak while a new one is mapped.
    releaseCache();
    m_data = mapBlock(mapped);
    if (!m_data)
        throw std::bad_alloc();
    m_mapped = mapped;
    m_zeroed = true;
    countIn(size);
}

PixelMemory::~PixelMemory()
{
    live.fetch_sub(m_size, std::memory_order_relaxed);
    if (m_mapped == 0) {
        std::free(m_data);
        return;
    }
    {
        std::lock_guard lock(cacheMutex());
        std::vector<Block>& blocks = cache();
        if (blocks.size() < keptBlocksAtMost) {
            blocks.push_back({m_data, m_mapped});
            return;
        }
    }
    ::munmap(m_data, m_mapped);
}

void PixelMemory::releaseCache()
{
    std::vector<Block> blocks;
    {
        std::lock_guard lock(cacheMutex());
        blocks.swap(cache());
    }
    for (const Block& block : blocks)
        ::munmap(block.data, block.mapped);
}

std::size_t PixelMemory::liveBytes()
{
    return live.load(std::memory_order_relaxed);
}

std::size_t PixelMemory::peakLiveBytes()
{
    return peak.load(std::memory_order_relaxed);
}

void PixelMemory::resetPeak()
{
    peak.store(live.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

std::size_t PixelMemory::cachedBytes()
{
    std::lock_guard lock(cacheMutex());
    std::size_t total = 0;
    for (const Block& block : cache())
        total += block.mapped;
    return total;
}

} // namespace cpx
