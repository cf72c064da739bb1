#include "effects/filters.h"

#include "error.h"
#include "image/rows.h"
#include "numeric/numeric.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace cpx::effects {

namespace {

void copyPixel(std::uint8_t* target, const std::uint8_t* source)
{
    target[0] = source[0];
    target[1] = source[1];
    target[2] = source[2];
}

// Makes bordered a (W + 2) x (H + 2) copy of source whose outer ring holds the pixels across
// the wrap, so that the pass needs no edge tests. Each corner of the ring repeats the source
// corner next to it instead of the diagonally opposite one.
void buildBorderedCopy(const Bitmap& source, Bitmap& bordered)
{
    const int width = source.width();
    const int height = source.height();
    // Every pixel byte is overwritten below, so a scratch picture of the right size is reused
    // as it is.
    bordered.resetForOverwrite(width + 2, height + 2);
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    const int lastPixel = 3 * (width - 1);
    auto fillRow = [&](int v, const std::uint8_t* middle, const std::uint8_t* left, const std::uint8_t* right) {
        std::uint8_t* t = bordered.row(v);
        copyPixel(t, left);
        std::memcpy(t + 3, middle, rowBytes);
        copyPixel(t + 3 + rowBytes, right);
    };
    const std::uint8_t* first = source.row(0);
    const std::uint8_t* last = source.row(height - 1);
    bordered.detach();
    fillRow(0, last, first, first + lastPixel);
    forEachRow(height, width, [&](int y) {
        const std::uint8_t* p = source.row(y);
        fillRow(y + 1, p, p + lastPixel, p);
    });
    fillRow(height + 1, first, last, last + lastPixel);
}

// Pads target into scratch, then filters each target row from the three bordered rows around
// it. filterRow(above, own, below, out, count) handles count bytes: since every channel reads
// only its own channel, a row is a run of bytes whose taps lie 0, 3 and 6 bytes on.
template <typename RowFilter>
void convolveRows(Bitmap& target, Bitmap& scratch, RowFilter filterRow)
{
    if (target.isEmpty())
        return;
    buildBorderedCopy(std::as_const(target), scratch);
    const Bitmap& bordered = scratch;
    const int height = target.height();
    const int count = 3 * target.width();
    // Every pixel is written from the bordered copy, so shared pixels are not copied first.
    target.detachForOverwrite();
    std::uint8_t* bits = target.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(target.stride());
    forEachRow(height, target.width(), [&](int y) {
        filterRow(bordered.row(y), bordered.row(y + 1), bordered.row(y + 2), bits + static_cast<std::size_t>(y) * stride, count);
    });
}

// A kernel known at compile time: zero weights vanish, the weights fold into shifts and adds
// and the loop vectorizes. The weights are small, so the sums cannot overflow; a negative sum
// clamps to 0 whichever way its quotient is truncated, so only positive sums are divided.
template <ConvolutionKernel Kernel>
void filterRowFixed(const std::uint8_t* __restrict above, const std::uint8_t* __restrict own,
                    const std::uint8_t* __restrict below, std::uint8_t* __restrict out, int count)
{
    constexpr std::array<std::int32_t, 9> k = Kernel.weights;
    constexpr unsigned divisor = Kernel.divisor;
    static_assert(divisor != 0);
    for (int i = 0; i < count; ++i) {
        const int sum = k[0] * above[i] + k[1] * above[i + 3] + k[2] * above[i + 6]
                      + k[3] * own[i] + k[4] * own[i + 3] + k[5] * own[i + 6]
                      + k[6] * below[i] + k[7] * below[i + 3] + k[8] * below[i + 6];
        const unsigned quotient = sum > 0 ? static_cast<unsigned>(sum) / divisor : 0u;
        out[i] = static_cast<std::uint8_t>(std::min(quotient, 255u));
    }
}

template <ConvolutionKernel Kernel>
void convolveFixed(Bitmap& target, Bitmap& scratch)
{
    convolveRows(target, scratch, filterRowFixed<Kernel>);
}

} // namespace

void convolve3x3(const std::array<std::int32_t, 9>& weights, std::uint16_t divisor, Bitmap& target, Bitmap& scratch)
{
    if (divisor == 0)
        throw Error("Division by zero");
    std::array<std::uint32_t, 9> k{};
    for (std::size_t i = 0; i < k.size(); ++i)
        k[i] = static_cast<std::uint32_t>(weights[i]);
    const std::int32_t d = divisor;
    convolveRows(target, scratch, [&k, d](const std::uint8_t* __restrict above, const std::uint8_t* __restrict own,
                                          const std::uint8_t* __restrict below, std::uint8_t* __restrict out, int count) {
        for (int i = 0; i < count; ++i) {
            // 32-bit sums that wrap like the machine's, without signed overflow.
            const std::uint32_t sum = k[0] * above[i] + k[1] * above[i + 3] + k[2] * above[i + 6]
                                    + k[3] * own[i] + k[4] * own[i + 3] + k[5] * own[i + 6]
                                    + k[6] * below[i] + k[7] * below[i + 3] + k[8] * below[i + 6];
            out[i] = static_cast<std::uint8_t>(clampByte(static_cast<std::int32_t>(sum) / d));
        }
    });
}

void softenMore(Bitmap& picture, Bitmap& scratch) { convolveFixed<kernels::softenMore>(picture, scratch); }
void softenLess(Bitmap& picture, Bitmap& scratch) { convolveFixed<kernels::softenLess>(picture, scratch); }
void edgeEnhanceMore(Bitmap& picture, Bitmap& scratch) { convolveFixed<kernels::edgeEnhanceMore>(picture, scratch); }
void edgeEnhanceLess(Bitmap& picture, Bitmap& scratch) { convolveFixed<kernels::edgeEnhanceLess>(picture, scratch); }
void edgeEmbossMore(Bitmap& picture, Bitmap& scratch) { convolveFixed<kernels::edgeEmbossMore>(picture, scratch); }
void edgeEmbossLess(Bitmap& picture, Bitmap& scratch) { convolveFixed<kernels::edgeEmbossLess>(picture, scratch); }
void hiPass(Bitmap& picture, Bitmap& scratch) { convolveFixed<kernels::hiPass>(picture, scratch); }
void sharpen(Bitmap& picture, Bitmap& scratch) { convolveFixed<kernels::sharpen>(picture, scratch); }
void laplace(Bitmap& picture, Bitmap& scratch) { convolveFixed<kernels::laplace>(picture, scratch); }
void blur(Bitmap& picture, Bitmap& scratch) { convolveFixed<kernels::blur>(picture, scratch); }
void findEdges(Bitmap& picture, Bitmap& scratch) { convolveFixed<kernels::findEdges>(picture, scratch); }
void gaussianSoft(Bitmap& picture, Bitmap& scratch) { convolveFixed<kernels::gaussianSoft>(picture, scratch); }

void classicEmboss(Bitmap& picture, int lightness, Bitmap& scratch)
{
    copyTo24Bit(scratch, picture);
    if (picture.isEmpty())
        return;
    // A difference of two channels lies in -255 ... 255, so any offset beyond -256 ... 510
    // clamps the same way; limiting it keeps the sums small.
    const int offset = std::clamp(lightness / 2, -256, 510);
    const Bitmap& source = scratch;
    const int width = source.width();
    const int height = source.height();
    // Pixels up to W - 3 find their partner two pixels on in the same row; the last two wrap.
    const int unwrapped = std::max(width - 2, 0);
    picture.detachForOverwrite();
    std::uint8_t* bits = picture.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(picture.stride());
    forEachRow(height, width, [&](int y) {
        const std::uint8_t* __restrict own = source.row(y);
        const std::uint8_t* __restrict ahead = source.row((y + 2) % height);
        std::uint8_t* __restrict out = bits + static_cast<std::size_t>(y) * stride;
        for (int i = 0; i < 3 * unwrapped; ++i)
            out[i] = static_cast<std::uint8_t>(clampByte(ahead[i + 6] + offset - own[i]));
        for (int x = unwrapped; x < width; ++x) {
            const int partner = 3 * ((x + 2) % width);
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = static_cast<std::uint8_t>(clampByte(ahead[partner + c] + offset - own[3 * x + c]));
        }
    });
}

} // namespace cpx::effects
