#pragma once

#include "color.h"
#include "geometry.h"
#include "pixel_memory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace cpx {

// A 24-bit picture: rows top-down, pixel x of a row at byte 3x in the order blue, green, red,
// rows padded with zero bytes to a multiple of 4. Copies share their pixels until one side
// writes (copy on write), so showing a copy of a picture costs no pixel copy.
class Bitmap {
public:
    Bitmap() = default;
    // A black picture.
    Bitmap(int width, int height);
    // A picture whose pixels the caller writes in full before anything reads them; only the
    // row padding is zero. Fresh large pictures cost no clearing pass this way.
    static Bitmap forOverwrite(int width, int height);

    static int strideFor(int width) { return (width * 3 + 3) & ~3; }

    int width() const { return m_width; }
    int height() const { return m_height; }
    int stride() const { return m_stride; }
    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }
    std::size_t byteCount() const { return static_cast<std::size_t>(m_stride) * static_cast<std::size_t>(m_height); }

    const std::uint8_t* row(int y) const { return m_pixels->data() + static_cast<std::size_t>(y) * m_stride; }
    std::uint8_t* row(int y) { return mutableBits() + static_cast<std::size_t>(y) * m_stride; }
    const std::uint8_t* bits() const { return m_pixels ? m_pixels->data() : nullptr; }
    std::uint8_t* mutableBits();
    // Makes the pixels this bitmap's own; do this before handing rows to several threads.
    void detach() { mutableBits(); }
    // Makes the pixels this bitmap's own without copying them when they are shared: for a
    // caller that then writes every pixel. The content is undefined until then.
    void detachForOverwrite();
    bool sharesPixelsWith(const Bitmap& other) const { return m_pixels && m_pixels == other.m_pixels; }
    // Whether another bitmap holds these pixels too, so that writing would copy them first.
    bool sharesPixels() const { return m_pixels && m_pixels.use_count() > 1; }

    // A new size with black content.
    void reset(int width, int height);
    // A new size (or the same) with undefined content that the caller overwrites; the pixels
    // are kept and reused when they are this bitmap's own and of the right size.
    void resetForOverwrite(int width, int height);
    void clear() { *this = Bitmap(); }
    void fill(Rgb color);

    // Watching for changes (see ChangeLog): a watcher keeps changeStamp() with what it made from
    // the pixels, and later asks what changed since. Copies share the stamp with the pixels.
    ChangeStamp changeStamp() const { return m_pixels ? m_pixels->changes().stamp() : 0; }
    std::optional<Rect> changedSince(ChangeStamp stamp) const;
    // A drawing that notes where it writes: it takes drawingStamp(), writes only through
    // drawingBits(), and then notes an area holding every pixel it wrote. Every other write,
    // through row() or mutableBits(), counts as a change of the whole picture.
    ChangeStamp drawingStamp() const { return m_pixels ? m_pixels->changes().current() : 0; }
    std::uint8_t* drawingBits();
    void noteDrawn(ChangeStamp before, const Rect& area);

    // Single pixels, for tools and tests; effects walk rows instead.
    Rgb pixel(int x, int y) const;
    void setPixel(int x, int y, Rgb color);
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    // Same size and same pixels (padding is always zero, so whole rows compare).
    friend bool operator==(const Bitmap& a, const Bitmap& b);

private:
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    void allocate(int width, int height, PixelMemory::Content content);
    // Makes the pixels this bitmap's own, copying them if they are shared.
    void own();

    std::shared_ptr<PixelMemory> m_pixels;
};

// Makes target a 24-bit copy of source: same size, same pixels.
void copyTo24Bit(Bitmap& target, const Bitmap& source);

} // namespace cpx
