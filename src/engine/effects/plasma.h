#pragma once

#include "image/bitmap.h"
#include "numeric/random.h"

#include <cstdint>
#include <memory>

namespace cpx::effects {

// W x H signed 32-bit values made by recursive midpoint displacement; 0 means not set, every
// set value lies in 0 ... 255. The generator needs at least 2 x 2 values: a field one value
// wide or high is the first column or row of a field two wide or high, so nothing is ever
// addressed outside it.
class NoiseField {
public:
    NoiseField(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    std::int32_t at(int x, int y) const { return m_values[static_cast<std::size_t>(y) * m_stride + static_cast<std::size_t>(x)]; }
    const std::int32_t* row(int y) const { return m_values.get() + static_cast<std::size_t>(y) * m_stride; }

    // Reseeds `random` from the clock and fills the field with grain `graininess` (taken as
    // unsigned): random displacements up to (grain - 1) >> depth at each level of subdivision
    // of the four quarters, whose shared edges are copied across so that the field tiles. With
    // an even width the last column equals the first, with an even height the last row the
    // first; with an odd one the last column or row stays 0.
    void generate(std::int32_t graininess, RandomGenerator& random);

private:
    int m_width;
    int m_height;
    int m_stride;     // the generated width, at least 2
    int m_rows;       // the generated height, at least 2
    // Left unset until generate() clears it, so the large array is written once per use.
    std::unique_ptr<std::int32_t[]> m_values;
};

// Every pixel becomes the grey of a fresh noise field's value.
void plasma(Bitmap& picture, std::int32_t graininess, RandomGenerator& random);

// Every pixel (x, y) takes the pixel of the unchanged picture at
// (|Round(SinTab[N1] * (x - W div 2 - 1))| - 1, |Round(CosTab[N2] * (y - H div 2 - 1))| - 1),
// limited to the picture, with SinTab[i] = sin(i / turbulence) * scale and CosTab likewise
// held in single precision, and N1, N2 two noise fields generated one after the other. A
// turbulence of 0 (0 / 0) or a scale that is not finite fails with "Invalid floating point
// operation" before any pixel changes. `scratch` receives the unchanged picture.
void marble(Bitmap& picture, Bitmap& scratch, std::int32_t graininess, std::int32_t turbulence, float scale, RandomGenerator& random);

} // namespace cpx::effects
