#pragma once

#include "image/bitmap.h"
#include "image/color.h"

#include <cstdint>

namespace cpx {

// The colour at a real position of `source`, interpolated between four pixels and wrapped
// around the picture's edges. Positions strictly between -1 and 0 read the first two columns
// (rows) with the fraction's weights mirrored, as the warps always have. The weights and the
// colour sums are single-precision values.
Rgb sampleWrappedBilinear(const Bitmap& source, float sx, float sy);

// The same at `count` positions (x and y of each in turn), written to out three bytes a pixel
// in the picture's byte order, as the warps sample their rows. Uses AVX2 where the processor
// has it, with the same pixels.
void sampleWrappedBilinearRow(const Bitmap& source, const float* positions, int count, std::uint8_t* out);

} // namespace cpx
