#pragma once

#include "image/bitmap.h"
#include "image/pixel_memory.h"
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
    std::int32_t at(int x, int y) const { return values()[static_cast<std::size_t>(y) * m_stride + static_cast<std::size_t>(x)]; }
    const std::int32_t* row(int y) const { return values() + static_cast<std::size_t>(y) * m_stride; }

    // Reseeds `random` from the clock and fills the field with grain `graininess` (taken as
    // unsigned): random displacements up to (grain - 1) >> depth at each level of subdivision
    // of the four quarters, whose shared edges are copied across so that the field tiles. With
    // an even width the last column equals the first, with an even height the last row the
    // first; with an odd one the last column or row stays 0.
    void generate(std::int32_t graininess, RandomGenerator& random);

private:
    std::int32_t* values() { return reinterpret_cast<std::int32_t*>(m_values->data()); }
    const std::int32_t* values() const { return reinterpret_cast<const std::int32_t*>(m_values->data()); }

    int m_width;
    int m_height;
    int m_stride;     // the generated width, at least 2
    int m_rows;       // the generated height, at least 2
    // Picture memory: a large field needs no page-by-page faulting, and fresh memory comes
    // cleared, so generate() clears it only when it was used before.
    std::unique_ptr<PixelMemory> m_values;
    bool m_clear = false;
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
