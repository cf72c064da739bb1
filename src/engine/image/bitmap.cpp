/*
 * Implements the copy-on-write 24-bit picture. The pixels live in a shared PixelMemory block. Each
 * path to writable bytes (mutableBits, drawingBits, and through them row and setPixel) first calls
 * own(), which copies the block when another Bitmap holds it. It then tells the block's change log
 * whether the write will be noted or counts as a whole-picture change. allocate is where a new
 * size takes effect, and it keeps the row padding zero, which fill and operator== rely on.
 */
#include "bitmap.h"

#include "parallel/parallel.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace cpx {

namespace {

// A large copy is split over the threads: a single thread does not reach the memory's speed.
void copyBytes(std::uint8_t* to, const std::uint8_t* from, std::size_t bytes)
{
    constexpr std::size_t chunk = std::size_t{1} << 20;
    // Rounds up, so 2.5 MiB gives 3 chunks, the last copying the remaining half MiB through the
    // min below; 0 bytes gives no chunk.
    const int chunks = static_cast<int>((bytes + chunk - 1) / chunk);
    parallel::forBands(chunks, 2, [&](int begin, int end) {
        const std::size_t first = static_cast<std::size_t>(begin) * chunk;
        const std::size_t last = std::min(bytes, static_cast<std::size_t>(end) * chunk);
        std::memcpy(to + first, from + first, last - first);
    });
}

} // namespace

Bitmap::Bitmap(int width, int height)
{
    reset(width, height);
}

Bitmap Bitmap::forOverwrite(int width, int height)
{
    Bitmap picture;
    picture.allocate(width, height, PixelMemory::Content::Uninitialized);
    return picture;
}

void Bitmap::allocate(int width, int height, PixelMemory::Content content)
{
    // A non-positive size leaves the empty bitmap with no pixel block, which bits() and
    // changeStamp() report as null and 0.
    if (width <= 0 || height <= 0) {
        *this = Bitmap();
        return;
    }
    // The old pixels go first, so that their block can be reused for the new ones.
    m_pixels.reset();
    m_width = width;
    m_height = height;
    // Width 5 needs 15 bytes, rounded up to 16, so each row has 1 padding byte.
    m_stride = strideFor(width);
    m_pixels = std::make_shared<PixelMemory>(byteCount(), content);
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    const std::size_t padding = static_cast<std::size_t>(m_stride) - rowBytes;
    // Only an uninitialized block needs its padding cleared; a zeroed one already has zeros there.
    if (padding > 0 && !m_pixels->zeroed()) {
        std::uint8_t* bits = m_pixels->data();
        for (int y = 0; y < height; ++y)
            std::memset(bits + static_cast<std::size_t>(y) * m_stride + rowBytes, 0, padding);
    }
}

void Bitmap::reset(int width, int height)
{
    allocate(width, height, PixelMemory::Content::Zeroed);
}

void Bitmap::resetForOverwrite(int width, int height)
{
    // The block is reused only when no other Bitmap holds it; otherwise the other holder would see
    // its pixels change.
    if (m_pixels && m_pixels.use_count() == 1 && width == m_width && height == m_height)
        return;
    allocate(width, height, PixelMemory::Content::Uninitialized);
}

void Bitmap::own()
{
    if (m_pixels.use_count() > 1) {
        auto own = std::make_shared<PixelMemory>(byteCount(), PixelMemory::Content::Uninitialized);
        copyBytes(own->data(), m_pixels->data(), byteCount());
        // The change log travels with the copy, so stamps taken before the copy still answer
        // changedSince.
        own->changes().copyOf(m_pixels->changes());
        m_pixels = std::move(own);
    }
}

std::uint8_t* Bitmap::mutableBits()
{
    if (!m_pixels)
        return nullptr;
    own();
    // An unnoted write makes the whole picture count as changed for watchers.
    m_pixels->changes().unnotedWrite();
    return m_pixels->data();
}

std::uint8_t* Bitmap::drawingBits()
{
    if (!m_pixels)
        return nullptr;
    own();
    // Marked as a noted write: the caller reports its area afterwards through noteDrawn.
    m_pixels->changes().notedWrite();
    return m_pixels->data();
}

void Bitmap::noteDrawn(ChangeStamp before, const Rect& area)
{
    if (m_pixels)
        m_pixels->changes().note(before, area);
}

std::optional<Rect> Bitmap::changedSince(ChangeStamp stamp) const
{
    if (!m_pixels)
        return std::nullopt;
    return m_pixels->changes().changedSince(stamp);
}

void Bitmap::detachForOverwrite()
{
    // Unshared pixels are kept as they are; shared ones are swapped for a fresh block without
    // copying.
    if (m_pixels && m_pixels.use_count() > 1) {
        Bitmap fresh = forOverwrite(m_width, m_height);
        m_pixels = std::move(fresh.m_pixels);
    }
}

void Bitmap::fill(Rgb color)
{
    if (isEmpty())
        return;
    std::uint8_t* first = row(0);
    std::uint8_t b = static_cast<std::uint8_t>(blueOf(color));
    std::uint8_t g = static_cast<std::uint8_t>(greenOf(color));
    std::uint8_t r = static_cast<std::uint8_t>(redOf(color));
    for (int x = 0; x < m_width; ++x) {
        first[3 * x] = b;
        first[3 * x + 1] = g;
        first[3 * x + 2] = r;
    }
    // Each row is copied whole from row 0, padding included, which is zero there.
    for (int y = 1; y < m_height; ++y)
        std::memcpy(row(y), first, static_cast<std::size_t>(m_stride));
}

Rgb Bitmap::pixel(int x, int y) const
{
    // No bounds check; callers test contains first.
    const std::uint8_t* p = row(y) + 3 * x;
    return makeRgb(p[2], p[1], p[0]);
}

void Bitmap::setPixel(int x, int y, Rgb color)
{
    std::uint8_t* p = row(y) + 3 * x;
    p[0] = static_cast<std::uint8_t>(blueOf(color));
    p[1] = static_cast<std::uint8_t>(greenOf(color));
    p[2] = static_cast<std::uint8_t>(redOf(color));
}

bool operator==(const Bitmap& a, const Bitmap& b)
{
    if (a.m_width != b.m_width || a.m_height != b.m_height)
        return false;
    // The same block, or both without one, is equal without reading bytes.
    if (a.m_pixels == b.m_pixels)
        return true;
    // True only when both lack a block.
    if (!a.m_pixels || !b.m_pixels)
        return !a.m_pixels && !b.m_pixels;
    // Compares the padding too, which is always zero.
    return std::memcmp(a.m_pixels->data(), b.m_pixels->data(), a.byteCount()) == 0;
}

void copyTo24Bit(Bitmap& target, const Bitmap& source)
{
    // Assignment shares the pixel block, so no bytes are copied until one side writes.
    target = source;
}

} // namespace cpx
