/*
 * Displaces the columns or rows of a picture along a sine wave. sineDivisor turns a peak count or
 * wavelength into a divisor D, and sineOffsets samples Round(amplitude * sin(t / D)) once per
 * column or row. shiftColumns or shiftRows then rebuild the picture in `scratch` from those
 * offsets, wrapping or repeating end pixels. sineWaveBoth does both in one wrapping pass.
 */
#include "effects/sine_wave.h"

#include "error.h"
#include "image/rows.h"
#include "numeric/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace cpx::effects {

namespace {

constexpr long double oneOverPi = 0.318309886183790671537767526745028724L;


// Holds a source index to 0 ... n - 1, and takes 64-bit values so that a row plus an unwrapped
// start cannot overflow.
int clampInto(std::int64_t value, int n)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, n - 1));
}

// A table of row starts, so that a pixel of any source row is one index away inside the per-pixel
// loops.
std::vector<const std::uint8_t*> rowPointers(const Bitmap& picture)
{
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y)
        rows[static_cast<std::size_t>(y)] = picture.row(y);
    return rows;
}

void copyPixel(std::uint8_t* to, const std::uint8_t* from)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

} // namespace

long double sineDivisor(int length, float wave, WaveParameter parameter)
{
    if (parameter == WaveParameter::Wavelength)
        return wave;
    // Length 101 with 2 peaks gives D = 50 / pi, so t = 25 reaches sin(pi / 2) and t = 100 ends at
    // sin(2 pi), after two half-waves.
    long double numerator = static_cast<long double>(length - 1) * oneOverPi;
    // Zero peaks fail here. A one-pixel line has a zero numerator and so fails as 0 / 0 instead,
    // while a wavelength of 0 is returned unchanged and fails in sineOffsets.
    if (wave == 0) {
        if (numerator == 0)
            failInvalidOperation();
        failDivisionByZero();
    }
    return numerator / wave;
}

std::vector<int> sineOffsets(int length, int amplitude, long double divisor)
{
    std::vector<int> offsets(static_cast<std::size_t>(std::max(length, 0)));
    if (length > 0 && divisor == 0)
        failInvalidOperation();
    for (int t = 0; t < length; ++t) {
        const std::int64_t offset = roundHalfEven(amplitude * std::sin(t / divisor));
        // Only -2^31 * -1 leaves the int range.
        offsets[static_cast<std::size_t>(t)] = static_cast<int>(std::min<std::int64_t>(offset, std::numeric_limits<int>::max()));
    }
    return offsets;
}

int clampAmplitude(int amplitude, int dimension)
{
    // std::clamp needs -dimension <= dimension, so the dimension must not be negative.
    return std::clamp(amplitude, -dimension, dimension);
}

void shiftColumns(Bitmap& picture, Bitmap& scratch, std::span<const int> offsets, WaveEdges edges)
{
    const int width = picture.width();
    const int height = picture.height();
    if (picture.isEmpty())
        return;
    // Per column, the source row of result row 0; row y reads that plus y, wrapped or held.
    std::vector<std::int64_t> start(static_cast<std::size_t>(width));
    // Column x reads source row y - offsets[x], which moves the column down by its offset. With
    // height 5, offset 2 and Wrap, start is 3, so row 0 reads row 3 and row 2 reads row 0; with
    // Repeat, rows 0 ... 2 all read row 0.
    for (int x = 0; x < width; ++x) {
        std::int64_t first = -static_cast<std::int64_t>(offsets[static_cast<std::size_t>(x)]);
        start[static_cast<std::size_t>(x)] = edges == WaveEdges::Wrap ? wrapInto(first, height) : first;
    }
    const std::vector<const std::uint8_t*> source = rowPointers(picture);
    scratch.resetForOverwrite(width, height);
    std::uint8_t* bits = scratch.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(scratch.stride());
    forEachRow(height, width, [&](int y) {
        std::uint8_t* out = bits + static_cast<std::size_t>(y) * stride;
        if (edges == WaveEdges::Wrap) {
            for (int x = 0; x < width; ++x, out += 3) {
                // The wrapped start lies in 0 ... height - 1, so one subtraction brings start + y
                // back into range.
                std::int64_t sy = start[static_cast<std::size_t>(x)] + y;
                if (sy >= height)
                    sy -= height;
                copyPixel(out, source[static_cast<std::size_t>(sy)] + 3 * x);
            }
        } else {
            for (int x = 0; x < width; ++x, out += 3)
                copyPixel(out, source[static_cast<std::size_t>(clampInto(start[static_cast<std::size_t>(x)] + y, height))] + 3 * x);
        }
    });
    picture = scratch;
}

void shiftRows(Bitmap& picture, Bitmap& scratch, std::span<const int> offsets, WaveEdges edges)
{
    const int width = picture.width();
    const int height = picture.height();
    if (picture.isEmpty())
        return;
    scratch.resetForOverwrite(width, height);
    std::uint8_t* bits = scratch.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(scratch.stride());
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    const Bitmap& source = picture;
    forEachRow(height, width, [&](int y) {
        const std::uint8_t* in = source.row(y);
        std::uint8_t* out = bits + static_cast<std::size_t>(y) * stride;
        const std::int64_t offset = offsets[static_cast<std::size_t>(y)];
        if (edges == WaveEdges::Wrap) {
            // A rotation to the right by m: two block copies.
            const std::size_t m = 3 * static_cast<std::size_t>(wrapInto(offset, width));
            std::memcpy(out + m, in, rowBytes - m);
            std::memcpy(out, in + rowBytes - m, m);
        } else {
            // Columns whose source lies inside the row are one block; the rest repeat an end pixel.
            const int from = clampInto(offset, width + 1);            // first x with x - offset >= 0
            const int to = clampInto(width + offset, width + 1);      // first x with x - offset >= width
            for (int x = 0; x < from; ++x)
                copyPixel(out + 3 * x, in);
            if (to > from)
                std::memcpy(out + 3 * static_cast<std::size_t>(from), in + 3 * static_cast<std::size_t>(from - offset),
                            3 * static_cast<std::size_t>(to - from));
            for (int x = std::max(to, from); x < width; ++x)
                copyPixel(out + 3 * x, in + rowBytes - 3);
        }
    });
    picture = scratch;
}

void sineWaveUpDown(Bitmap& picture, Bitmap& scratch, int amplitude, float wave, WaveParameter parameter, WaveEdges edges)
{
    long double divisor = sineDivisor(picture.width(), wave, parameter);
    std::vector<int> offsets = sineOffsets(picture.width(), clampAmplitude(amplitude, picture.height()), divisor);
    shiftColumns(picture, scratch, offsets, edges);
}

void sineWaveLeftRight(Bitmap& picture, Bitmap& scratch, int amplitude, float wave, WaveParameter parameter, WaveEdges edges)
{
    long double divisor = sineDivisor(picture.height(), wave, parameter);
    std::vector<int> offsets = sineOffsets(picture.height(), clampAmplitude(amplitude, picture.width()), divisor);
    shiftRows(picture, scratch, offsets, edges);
}

void sineWaveBoth(Bitmap& picture, Bitmap& scratch, int amplitudeUD, int amplitudeLR, float peaksUD, float peaksLR)
{
    const int width = picture.width();
    const int height = picture.height();
    // An empty picture returns before the divisors are made, so zero peaks on an empty picture do
    // not fail here.
    if (picture.isEmpty())
        return;
    amplitudeLR = clampAmplitude(amplitudeLR, width);
    amplitudeUD = clampAmplitude(amplitudeUD, height);
    long double divisorV = sineDivisor(width, peaksUD, WaveParameter::Peaks);
    long double divisorH = sineDivisor(height, peaksLR, WaveParameter::Peaks);
    // The first pixel divides by both divisors, the vertical one first.
    std::vector<int> offUD = sineOffsets(width, amplitudeUD, divisorV);
    std::vector<int> offLR = sineOffsets(height, amplitudeLR, divisorH);

    std::vector<int> sourceRowOfColumn(static_cast<std::size_t>(width)); // for row 0
    // Unlike shiftColumns, row y of column x reads source row y + offUD[x]. With width 4, height
    // 3, offUD[1] = 1 and offLR[0] = 2, pixel (1, 0) reads source pixel (3, 1).
    for (int x = 0; x < width; ++x)
        sourceRowOfColumn[static_cast<std::size_t>(x)] = wrapInto(offUD[static_cast<std::size_t>(x)], height);
    const std::vector<const std::uint8_t*> source = rowPointers(picture);
    scratch.resetForOverwrite(width, height);
    std::uint8_t* bits = scratch.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(scratch.stride());
    forEachRow(height, width, [&](int y) {
        std::uint8_t* out = bits + static_cast<std::size_t>(y) * stride;
        // sx starts at the wrapped row offset and steps one column per pixel, wrapping to 0 at the
        // width instead of dividing.
        int sx = wrapInto(offLR[static_cast<std::size_t>(y)], width);
        for (int x = 0; x < width; ++x, out += 3) {
            int sy = sourceRowOfColumn[static_cast<std::size_t>(x)] + y;
            if (sy >= height)
                sy -= height;
            copyPixel(out, source[static_cast<std::size_t>(sy)] + 3 * sx);
            if (++sx == width)
                sx = 0;
        }
    });
    picture = scratch;
}

} // namespace cpx::effects
