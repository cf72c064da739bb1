#pragma once

#include "image/bitmap.h"

#include <array>
#include <cstdint>

namespace cpx::effects {

// A symmetric blur kernel: the taps -size ... +size of the single-precision weights are used.
struct GaussKernel {
    static constexpr int maxSize = 10;

    std::uint8_t size = 1;
    std::array<float, 2 * maxSize + 1> weights{}; // indexed -10 ... +10 through weight()

    float weight(int n) const { return weights[static_cast<std::size_t>(n + maxSize)]; }
    float& weight(int n) { return weights[static_cast<std::size_t>(n + maxSize)]; }
};

// The Gaussian of standard deviation |radius| sampled at -10 ... +10, normalised, cut where
// the dropped tails reach granularity / (2 * maxData) and normalised again. Weights are held in
// single precision, sums in double precision. A radius of 0 raises "Floating point division by
// zero".
GaussKernel buildGaussKernel(double radius, double maxData, double granularity);

// Value if it lies in lower ... upper, otherwise the nearer bound.
int clampIndex(int lower, int upper, int value);
// Trunc(x) if lower <= x < upper, upper if x >= upper, otherwise lower.
int clampTruncate(int lower, int upper, double x);

// One pass of the kernel along `count` pixels (3 bytes each) of line, repeating the end pixels
// beyond either end; the truncated results go through scratch (count pixels) back into line.
void blurLine(std::uint8_t* line, int count, const GaussKernel& kernel, std::uint8_t* scratch);

// Blurs the picture in place: a pass along every row, then along every column of the result,
// both with the kernel of buildGaussKernel(radius, 255, 1). Edges are repeated, not wrapped.
// A radius of 0 raises "Floating point division by zero" before any pixel changes.
void gaussianBlur(Bitmap& picture, double radius);

} // namespace cpx::effects
