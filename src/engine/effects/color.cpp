/*
 * Per-pixel colour effects on 24-bit pictures, each a single transformRows pass that reads a row
 * through in and writes it through out, with bytes stored blue, green, red. Where a result depends
 * on one byte value alone, a 256-entry table is built once per call and looked up per channel or
 * per pixel. lighten needs a table from buildLightenTable, which the caller builds first and
 * passes in.
 */
#include "effects/color.h"

#include "image/rows.h"
#include "numeric/numeric.h"

#include <cmath>

namespace cpx::effects {

namespace {

// Applies one 256-entry table to every channel.
void mapChannels(Bitmap& picture, const std::array<std::uint8_t, 256>& table)
{
    // All three channels share one table here, so the row is handled as a flat run of 3 * width
    // bytes.
    const std::size_t bytes = 3 * static_cast<std::size_t>(picture.width());
    transformRows(picture, [&](const std::uint8_t* in, std::uint8_t* out, int) {
        for (std::size_t i = 0; i < bytes; ++i)
            out[i] = table[in[i]];
    });
}

} // namespace

std::array<std::uint16_t, 256> buildLightenTable()
{
    std::array<std::uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        long double base = static_cast<long double>(i) * (1.0L / 255.0L);
        // base^0.85 is computed as exp(0.85 * log(base)); base 0 is kept out of log and maps to 0,
        // while i = 255 gives base 1, power 1 and entry 255.
        long double power = base > 0 ? std::exp(0.85L * std::log(base)) : 0.0L;
        table[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(roundHalfEven(255.0L * power));
    }
    return table;
}

void colorRotate(Bitmap& picture)
{
    const int width = picture.width();
    transformRows(picture, [width](const std::uint8_t* in, std::uint8_t* out, int) {
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
            std::uint32_t c = static_cast<std::uint32_t>(in[0]) << 16 | static_cast<std::uint32_t>(in[1]) << 8 | in[2];
            // Rotating the 24-bit word left by one carries each byte's top bit into the byte below
            // it, and blue's top bit wraps to red's bottom. Example: blue 0x80, green 0, red 0x01
            // packs to 0x800001 and becomes 0x000003, so blue 0, green 0, red 3.
            c = ((c << 1) & 0xFFFFFFu) | (c >> 23);
            out[2] = static_cast<std::uint8_t>(c);
            out[1] = static_cast<std::uint8_t>(c >> 8);
            out[0] = static_cast<std::uint8_t>(c >> 16);
        }
    });
}

void negative(Bitmap& picture)
{
    const std::size_t bytes = 3 * static_cast<std::size_t>(picture.width());
    transformRows(picture, [bytes](const std::uint8_t* in, std::uint8_t* out, int) {
        for (std::size_t i = 0; i < bytes; ++i)
            out[i] = static_cast<std::uint8_t>(~in[i]);
    });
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
    const int width = picture.width();
    transformRows(picture, [&](const std::uint8_t* in, std::uint8_t* out, int) {
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
            // m is the brightest of the three channels and indexes all three tint tables.
            std::uint8_t m = in[0] > in[1] ? in[0] : in[1];
            if (in[2] > m)
                m = in[2];
            out[2] = red[m];
            out[1] = green[m];
            out[0] = blue[m];
        }
    });
}

void grayScale(Bitmap& picture)
{
    const int width = picture.width();
    transformRows(picture, [width](const std::uint8_t* in, std::uint8_t* out, int) {
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
            // In hundredths the weighted sum is exact; only a sum ending in exactly .50 sits
            // close enough to a half for the extended-precision error to decide the rounding.
            int hundredths = 30 * in[2] + 59 * in[1] + 11 * in[0];
            std::uint8_t grey;
            // Example: red 10, green 20, blue 0 gives 300 + 1180 = 1480 hundredths, and (1480 +
            // 50) / 100 = 15.
            if (hundredths % 100 == 50)
                grey = static_cast<std::uint8_t>(roundHalfEven(0.3L * in[2] + 0.59L * in[1] + 0.11L * in[0]));
            else
                grey = static_cast<std::uint8_t>((hundredths + 50) / 100);
            out[0] = out[1] = out[2] = grey;
        }
    });
}

void exchangeColor(Bitmap& picture, Rgb penColor, Rgb brushColor, std::uint16_t tolerance)
{
    const int t = tolerance;
    // Each bound is clamped to 0 ... 255, so with pen red 250 and tolerance 10 the red range is
    // 240 ... 255; tolerance 0 matches only the exact pen colour.
    const int redLow = clampByte(redOf(penColor) - t), redHigh = clampByte(redOf(penColor) + t);
    const int greenLow = clampByte(greenOf(penColor) - t), greenHigh = clampByte(greenOf(penColor) + t);
    const int blueLow = clampByte(blueOf(penColor) - t), blueHigh = clampByte(blueOf(penColor) + t);
    const auto newRed = static_cast<std::uint8_t>(redOf(brushColor));
    const auto newGreen = static_cast<std::uint8_t>(greenOf(brushColor));
    const auto newBlue = static_cast<std::uint8_t>(blueOf(brushColor));
    const int width = picture.width();
    transformRows(picture, [=](const std::uint8_t* in, std::uint8_t* out, int) {
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
            if (in[2] >= redLow && in[2] <= redHigh && in[1] >= greenLow && in[1] <= greenHigh && in[0] >= blueLow && in[0] <= blueHigh) {
                out[2] = newRed;
                out[1] = newGreen;
                out[0] = newBlue;
            } else {
                // A pixel outside the range is copied unchanged, so every output byte is still
                // written.
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        }
    });
}

} // namespace cpx::effects
