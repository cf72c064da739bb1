/*
 * Turns small grey shading maps into coloured pictures, with the channel arithmetic this needs.
 * colorizeShading reads each map pixel's shade and back share, then picks black, white, the back
 * colour, or the tint shifted by the shade and mixed toward the back colour. buildShadingMaps lays
 * out the fade label's four maps, which fadeLabelShadingMaps builds once and shares.
 */
#include "shade_colors.h"

#include "numeric/numeric.h"

#include <algorithm>

namespace cpx {

namespace {

int limitByte(int value) { return std::clamp(value, 0, 255); }

Rgb addToChannels(Rgb color, int amount)
{
    return makeRgb(limitByte(redOf(color) + amount), limitByte(greenOf(color) + amount), limitByte(blueOf(color) + amount));
}

// Rounds p times the distance to the target and steps from c toward t by that much. For example, c
// = 100, t = 200 and p = 0.5 gives 150, and so does c = 200, t = 100. Equal channels return c
// unchanged.
int mixChannel(int c, int t, float p)
{
    const long double fraction = p;
    if (t < c)
        return limitByte(c - static_cast<int>(roundHalfEven(fraction * (c - t))));
    return limitByte(c + static_cast<int>(roundHalfEven(fraction * (t - c))));
}

// A map pixel: red = green = shade, blue = share of the back colour.
void setMapPixel(Bitmap& map, int x, int y, int shade, int backShare)
{
    map.setPixel(x, y, makeRgb(shade, shade, backShare));
}

// In the top and fade maps each pixel's x is its back share. Column 0 is pure tint (or the dark
// shade), and column 255 is entirely the back colour.
ShadingMaps buildShadingMaps()
{
    ShadingMaps maps;
    maps.top.reset(256, 2);
    maps.bodyFade.reset(256, 5);
    for (int x = 0; x < 256; ++x) {
        setMapPixel(maps.top, x, 0, 0, x);
        setMapPixel(maps.top, x, 1, 128, x);
        for (int y = 0; y < 5; ++y)
            setMapPixel(maps.bodyFade, x, y, 128, x);
    }
    maps.edge.reset(2, 4);
    for (int y = 0; y < 4; ++y) {
        setMapPixel(maps.edge, 0, y, 0, 0);
        setMapPixel(maps.edge, 1, y, 128, 0);
    }
    maps.bodySolid.reset(4, 4);
    maps.bodySolid.fill(makeRgb(128, 128, 0));
    return maps;
}

} // namespace

Rgb lightenColor(Rgb color, int amount) { return addToChannels(color, amount); }

Rgb darkenColor(Rgb color, int amount) { return addToChannels(color, -amount); }

Rgb mixColors(Rgb color, Rgb target, int percent)
{
    if (color == target)
        return color;
    const float p = static_cast<float>(std::clamp(percent, 0, 100) * 0.01L);
    return makeRgb(mixChannel(redOf(color), redOf(target), p), mixChannel(greenOf(color), greenOf(target), p),
                   mixChannel(blueOf(color), blueOf(target), p));
}

void colorizeShading(const Bitmap& map, Bitmap& copy, Rgb tint, Rgb back)
{
    // When copy has a different size it becomes the map itself, so the pixels skipped below keep
    // the map's own values.
    if (copy.width() != map.width() || copy.height() != map.height())
        copy = map;
    for (int y = 0; y < map.height(); ++y) {
        const std::uint8_t* in = map.row(y);
        std::uint8_t* out = copy.row(y);
        for (int x = 0; x < map.width(); ++x, in += 3, out += 3) {
            // Each row holds 3 bytes per pixel, in blue, green, red order.
            const int b = in[0], g = in[1], r = in[2];
            if (r != g)
                continue;
            Rgb color;
            if (b == 0 && r == 0) {
                color = colors::black;
            } else if (b == 0 && r == 255) {
                color = colors::white;
            } else if (b == 255) {
                color = back;
            } else {
                Rgb base = tint;
                // A shade of 192 lightens the tint by 128 and a shade of 64 darkens it by 128; a
                // shade of exactly 128 leaves the tint as it is.
                if (r > 128)
                    base = lightenColor(tint, 2 * r - 256);
                else if (r < 128)
                    base = darkenColor(tint, 256 - 2 * r);
                color = base;
                if (b != 0) {
                    // A blue value of 128 gives 50.2, which rounds to a 50 percent mix toward the
                    // back colour.
                    const long double share = b * (1.0L / 255) * 100;
                    color = mixColors(base, back, static_cast<int>(roundHalfEven(share)));
                }
            }
            out[0] = static_cast<std::uint8_t>(blueOf(color));
            out[1] = static_cast<std::uint8_t>(greenOf(color));
            out[2] = static_cast<std::uint8_t>(redOf(color));
        }
    }
}

const ShadingMaps& fadeLabelShadingMaps()
{
    // Built on the first call only. The function-local static lives for the whole run, so the
    // returned reference stays valid.
    static const ShadingMaps maps = buildShadingMaps();
    return maps;
}

} // namespace cpx
