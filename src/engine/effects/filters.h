#pragma once

#include "image/bitmap.h"

#include <array>
#include <cstdint>

namespace cpx::effects {

// A 3 x 3 kernel in row-major order: weights[0..2] weigh the row above (left, own column,
// right), weights[3..5] the pixel's own row and weights[6..8] the row below.
struct ConvolutionKernel {
    std::array<std::int32_t, 9> weights;
    std::uint16_t divisor;
};

namespace kernels {
inline constexpr ConvolutionKernel softenMore{{2, 2, 2, 2, 0, 2, 2, 2, 2}, 16};
inline constexpr ConvolutionKernel softenLess{{0, 1, 0, 1, 2, 1, 0, 1, 0}, 6};
inline constexpr ConvolutionKernel edgeEnhanceMore{{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1};
inline constexpr ConvolutionKernel edgeEnhanceLess{{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1};
inline constexpr ConvolutionKernel edgeEmbossMore{{2, 0, 2, 0, 1, 0, 2, 0, -6}, 1};
inline constexpr ConvolutionKernel edgeEmbossLess{{1, 0, 1, 0, 0, 0, 1, 0, -2}, 1};
inline constexpr ConvolutionKernel hiPass{{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1};
inline constexpr ConvolutionKernel sharpen{{-1, -1, -1, -1, 16, -1, -1, -1, -1}, 8};
inline constexpr ConvolutionKernel laplace{{-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1};
inline constexpr ConvolutionKernel blur{{3, 3, 3, 3, 8, 3, 3, 3, 3}, 32};
inline constexpr ConvolutionKernel findEdges{{1, 1, 1, 1, -2, 1, -1, -1, -1}, 1};
inline constexpr ConvolutionKernel gaussianSoft{{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16};
} // namespace kernels

// Filters target in place with the kernel, treating the picture as a tile that wraps at its
// edges, except that at each of the four corner pixels the one tap that would wrap diagonally
// across the corner reads that corner pixel itself. Each channel of each pixel becomes the
// weighted sum of its nine taps (32-bit, wrapping) divided by the divisor with truncation
// toward zero, clamped to 0 ... 255. scratch is overwritten with the bordered copy of target
// the pass reads from: (W + 2) x (H + 2) pixels. A zero divisor is refused before anything
// changes.
void convolve3x3(const std::array<std::int32_t, 9>& weights, std::uint16_t divisor, Bitmap& target, Bitmap& scratch);

// The twelve kernel filters: convolve3x3 with the kernels above, compiled for each kernel.
void softenMore(Bitmap& picture, Bitmap& scratch);
void softenLess(Bitmap& picture, Bitmap& scratch);
void edgeEnhanceMore(Bitmap& picture, Bitmap& scratch);
void edgeEnhanceLess(Bitmap& picture, Bitmap& scratch);
void edgeEmbossMore(Bitmap& picture, Bitmap& scratch);
void edgeEmbossLess(Bitmap& picture, Bitmap& scratch);
void hiPass(Bitmap& picture, Bitmap& scratch);
void sharpen(Bitmap& picture, Bitmap& scratch);
void laplace(Bitmap& picture, Bitmap& scratch);
void blur(Bitmap& picture, Bitmap& scratch);
void findEdges(Bitmap& picture, Bitmap& scratch);
void gaussianSoft(Bitmap& picture, Bitmap& scratch);

// Shifted-difference emboss: each channel of (x, y) becomes
// ClampByte(S((x + 2) mod W, (y + 2) mod H) + lightness / 2 - S(x, y)), where S is the picture
// before the pass, kept in scratch; the halving truncates toward zero.
void classicEmboss(Bitmap& picture, int lightness, Bitmap& scratch);

} // namespace cpx::effects
