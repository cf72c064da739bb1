#include "effects/merge.h"

#include "image/rows.h"
#include "numeric/numeric.h"

#include <vector>

namespace cpx::effects {

void mergeByPercent(Bitmap& overlay, const Bitmap& picture, std::int32_t percent)
{
    const float p = static_cast<float>(static_cast<long double>(percent) * 0.01L);
    const float q = static_cast<float>(1.0L - p);

    // Every result depends only on the two channel values, so one table of 256 x 256 answers
    // reproduces the extended-precision rule exactly.
    std::vector<std::uint8_t> table(256 * 256);
    for (int o = 0; o < 256; ++o) {
        const long double overlayPart = static_cast<long double>(o) * p;
        for (int w = 0; w < 256; ++w)
            table[static_cast<std::size_t>(o * 256 + w)] =
                static_cast<std::uint8_t>(roundHalfEven(overlayPart + static_cast<long double>(w) * q) & 0xFF);
    }

    const std::size_t bytes = static_cast<std::size_t>(overlay.width()) * 3;
    transformRows(overlay, [&](const std::uint8_t* in, std::uint8_t* out, int y) {
        const std::uint8_t* w = picture.row(y);
        for (std::size_t i = 0; i < bytes; ++i)
            out[i] = table[static_cast<std::size_t>(in[i]) * 256 + w[i]];
    });
}

} // namespace cpx::effects
