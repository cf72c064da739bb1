#include "bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace cpx {

Bitmap::Bitmap(int width, int height)
{
    reset(width, height);
}

void Bitmap::reset(int width, int height)
{
    if (width <= 0 || height <= 0) {
        *this = Bitmap();
        return;
    }
    m_width = width;
    m_height = height;
    m_stride = strideFor(width);
    m_pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(m_stride) * static_cast<std::size_t>(height), 0);
}

std::uint8_t* Bitmap::mutableBits()
{
    if (!m_pixels)
        return nullptr;
    if (m_pixels.use_count() > 1)
        m_pixels = std::make_shared<std::vector<std::uint8_t>>(*m_pixels);
    return m_pixels->data();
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
    for (int y = 1; y < m_height; ++y)
        std::memcpy(row(y), first, static_cast<std::size_t>(m_stride));
}

Rgb Bitmap::pixel(int x, int y) const
{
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
    if (a.m_pixels == b.m_pixels)
        return true;
    return *a.m_pixels == *b.m_pixels;
}

void copyTo24Bit(Bitmap& target, const Bitmap& source)
{
    target = source;
}

} // namespace cpx
