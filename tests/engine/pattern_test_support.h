/*
 * Helpers shared by the pattern-effect tests: a seeded source of noisy pictures, row and column
 * comparisons with the seam and mirror checks built on them, fixed lists of tiny sizes and extreme
 * parameter values, and a scoped guard that pins the shared random generator's clock. The picture
 * helpers build new bitmaps and leave their inputs alone, so a test can keep a source picture and
 * compare against it after an effect has run in place on a copy.
 */
#pragma once

#include "editor/editor.h"
#include "image/bitmap.h"
#include "numeric/random.h"
#include "editor_fixture.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace cpx::test {

// Fills all 3 * width channel bytes of every row from one running 32-bit multiply-add sequence, so
// the same seed always gives the same picture and a prediction made on one copy can be compared
// with an effect run on another.
inline Bitmap randomPicture(int width, int height, std::uint32_t seed)
{
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        // row(y) gives the raw bytes of one line; the loop below writes three bytes per pixel
        // across the width and nothing past it.
        std::uint8_t* p = picture.row(y);
        for (int i = 0; i < 3 * width; ++i) {
            // Unsigned arithmetic wraps modulo 2^32, which is defined, and each byte is taken from
            // the top 8 bits of the new seed.
            seed = seed * 1664525u + 1013904223u;
            p[i] = static_cast<std::uint8_t>(seed >> 24);
        }
    }
    return picture;
}

// Compares column xa of a with column xb of b pixel by pixel; pictures of different heights never
// match, which also keeps the loop inside both pictures.
inline bool sameColumn(const Bitmap& a, int xa, const Bitmap& b, int xb)
{
    if (a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (a.pixel(xa, y) != b.pixel(xb, y))
            return false;
    return true;
}

// Same as sameColumn but along a row: widths must agree before any pixel is compared.
inline bool sameRow(const Bitmap& a, int ya, const Bitmap& b, int yb)
{
    if (a.width() != b.width())
        return false;
    for (int x = 0; x < a.width(); ++x)
        if (a.pixel(x, ya) != b.pixel(x, yb))
            return false;
    return true;
}

// Placed side by side and one above the other, copies of the picture meet without a seam:
// the last column repeats the first and the last row repeats the first.
inline bool tilesWithoutSeam(const Bitmap& picture)
{
    // On a picture one pixel wide or high the column or row is compared with itself, so that
    // direction always passes.
    return sameColumn(picture, picture.width() - 1, picture, 0) && sameRow(picture, picture.height() - 1, picture, 0);
}

// Pixel x moves to width - 1 - x: on width 5, column 0 lands in column 4 and column 2 stays where
// it is.
inline Bitmap mirroredLeftRight(const Bitmap& picture)
{
    Bitmap result(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            result.setPixel(picture.width() - 1 - x, y, picture.pixel(x, y));
    return result;
}

// Row y moves to height - 1 - y, the same mapping as mirroredLeftRight turned on its side.
inline Bitmap mirroredUpDown(const Bitmap& picture)
{
    Bitmap result(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            result.setPixel(x, picture.height() - 1 - y, picture.pixel(x, y));
    return result;
}

// The picture sizes and parameter values every effect must survive.
inline const std::vector<std::pair<int, int>>& tinySizes()
{
    // On 1 x 1 every edge, corner and centre fall on the one pixel; 1 x 7 and 7 x 1 test each
    // direction alone.
    static const std::vector<std::pair<int, int>> sizes = {{1, 1}, {1, 7}, {7, 1}, {16, 9}};
    return sizes;
}

inline const std::vector<std::int32_t>& extremeValues()
{
    // The two int32 limits, zero, its neighbours and a mid value; in the pattern tests zero makes
    // gradientBars throw, and zero or below leaves the mosaic and buttonize untouched.
    static const std::vector<std::int32_t> values = {std::numeric_limits<std::int32_t>::min(), -1, 0, 1, 2, 1000,
                                                     std::numeric_limits<std::int32_t>::max()};
    return values;
}

// The shared generator reads a fixed clock for the test's duration.
class FixedClock {
public:
    // The destructor clears the clock to none rather than to an earlier setting, so an inner guard
    // would end an outer guard's fixed clock early; copying is deleted so each clock is cleared
    // once.
    explicit FixedClock(std::uint32_t milliseconds) { randomGenerator().setFixedClock(milliseconds); }
    ~FixedClock() { randomGenerator().setFixedClock(std::nullopt); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

} // namespace cpx::test
