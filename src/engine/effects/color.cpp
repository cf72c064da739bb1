#include "effects/color.h"

#include "numeric/numeric.h"

#include <cmath>

namespace cpx::effects {

namespace {

// Applies one 256-entry table to every channel.
void mapChannels(Bitmap& picture, const std::array<std::uint8_t, 256>& table)
{
    const int height = picture.height();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.row(y);
        std::uint8_t* end = p + 3 * picture.width();
        for (; p != end; ++p)
            *p = table[*p];
    }
}

} // namespace

std::array<std::uint16_t, 256> buildLightenTable()
{
    std::array<std::uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        long double base = static_cast<long double>(i) * (1.0L / 255.0L);
        long double power = base > 0 ? std::exp(0.85L * std::log(base)) : 0.0L;
        table[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(roundHalfEven(255.0L * power));
    }
    return table;
}

void colorRotate(Bitmap& picture)
{
    const int height = picture.height();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < picture.width(); ++x, p += 3) {
            std::uint32_t c = static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
            c = ((c << 1) & 0xFFFFFFu) | (c >> 23);
            p[2] = static_cast<std::uint8_t>(c);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[0] = static_cast<std::uint8_t>(c >> 16);
        }
    }
}

void negative(Bitmap& picture)
{
    const int height = picture.height();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.row(y);
        std::uint8_t* end = p + 3 * picture.width();
        for (; p != end; ++p)
            *p = static_cast<std::uint8_t>(~*p);
    }
}

void brighten(Bitmap& picture)
{
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(clampByte(c + static_cast<int>(roundHalfEven(c * 0.03L))));
    mapChannels(picture, table);
}

void lighten(Bitmap& picture, const std::array<std::uint16_t, 256>& lightenTable)
{
    std::array<std::uint8_t, 256> table{};
    for (std::size_t c = 0; c < 256; ++c)
        table[c] = static_cast<std::uint8_t>(lightenTable[c] & 0xFF);
    mapChannels(picture, table);
}

void tintPixels(Bitmap& picture, int tintRed, int tintGreen, int tintBlue)
{
    // Each result depends only on the tint channel and the brightest channel M, so three
    // tables of Round(tint * M * (1/255)) give the exact extended-precision result.
    std::array<std::uint8_t, 256> red{}, green{}, blue{};
    for (int m = 0; m < 256; ++m) {
        long double v = m * (1.0L / 255.0L);
        red[static_cast<std::size_t>(m)] = static_cast<std::uint8_t>(roundHalfEven(tintRed * v));
        green[static_cast<std::size_t>(m)] = static_cast<std::uint8_t>(roundHalfEven(tintGreen * v));
        blue[static_cast<std::size_t>(m)] = static_cast<std::uint8_t>(roundHalfEven(tintBlue * v));
    }
    const int height = picture.height();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < picture.width(); ++x, p += 3) {
            std::uint8_t m = p[0] > p[1] ? p[0] : p[1];
            if (p[2] > m)
                m = p[2];
            p[2] = red[m];
            p[1] = green[m];
            p[0] = blue[m];
        }
    }
}

void grayScale(Bitmap& picture)
{
    const int height = picture.height();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < picture.width(); ++x, p += 3) {
            // In hundredths the weighted sum is exact; only a sum ending in exactly .50 sits
            // close enough to a half for the extended-precision error to decide the rounding.
            int hundredths = 30 * p[2] + 59 * p[1] + 11 * p[0];
            std::uint8_t grey;
            if (hundredths % 100 == 50)
                grey = static_cast<std::uint8_t>(roundHalfEven(0.3L * p[2] + 0.59L * p[1] + 0.11L * p[0]));
            else
                grey = static_cast<std::uint8_t>((hundredths + 50) / 100);
            p[0] = p[1] = p[2] = grey;
        }
    }
}

void exchangeColor(Bitmap& picture, Rgb penColor, Rgb brushColor, std::uint16_t tolerance)
{
    const int t = tolerance;
    const int redLow = clampByte(redOf(penColor) - t), redHigh = clampByte(redOf(penColor) + t);
    const int greenLow = clampByte(greenOf(penColor) - t), greenHigh = clampByte(greenOf(penColor) + t);
    const int blueLow = clampByte(blueOf(penColor) - t), blueHigh = clampByte(blueOf(penColor) + t);
    const auto newRed = static_cast<std::uint8_t>(redOf(brushColor));
    const auto newGreen = static_cast<std::uint8_t>(greenOf(brushColor));
    const auto newBlue = static_cast<std::uint8_t>(blueOf(brushColor));
    const int height = picture.height();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < picture.width(); ++x, p += 3) {
            if (p[2] >= redLow && p[2] <= redHigh && p[1] >= greenLow && p[1] <= greenHigh && p[0] >= blueLow && p[0] <= blueHigh) {
                p[2] = newRed;
                p[1] = newGreen;
                p[0] = newBlue;
            }
        }
    }
}

} // namespace cpx::effects
