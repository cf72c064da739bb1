/*
 * Test helpers that turn a Bitmap into rows of characters and back, so tests can write expected
 * pixels as a picture. charOf and colorOf map six colors to six characters, and rowsOf and
 * bitmapOf apply them to every pixel. A color outside the six becomes '?', which colorOf reads
 * back as black, the same as '.'.
 */
#pragma once

#include "image/bitmap.h"
#include "image/canvas.h"
#include "test_pictures.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cpx::test {

inline constexpr Rgb gray = 0x808080;
inline constexpr Rgb silver = 0xC0C0C0;

// Pictures as rows of characters, so that expected pixels read like the picture itself.
inline char charOf(Rgb color)
{
    switch (color) {
    case colors::black: return '.';
    case colors::white: return '#';
    case colors::red: return 'o';
    case colors::blue: return 'b';
    case gray: return 'g';
    case silver: return 's';
    default: return '?';
    }
}

// Anything other than the five listed characters gives black, so '.', '?' and a space all read as
// black.
inline Rgb colorOf(char c)
{
    switch (c) {
    case '#': return colors::white;
    case 'o': return colors::red;
    case 'b': return colors::blue;
    case 'g': return gray;
    case 's': return silver;
    default: return colors::black;
    }
}

// Builds one string per row, top row first, with one character per pixel from left to right.
inline std::vector<std::string> rowsOf(const Bitmap& bitmap)
{
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.height(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.width(); ++x)
            row += charOf(bitmap.pixel(x, y));
        rows.push_back(row);
    }
    return rows;
}

inline Bitmap bitmapOf(const std::vector<std::string>& rows)
{
    // The width comes from the first row, so rows must not be empty and every row needs at least
    // that many characters.
    Bitmap bitmap(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            bitmap.setPixel(x, y, colorOf(rows[y][x]));
    return bitmap;
}

} // namespace cpx::test
