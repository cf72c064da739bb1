#include "effects/texture.h"

#include "image/rows.h"
#include "numeric/numeric.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cpx::effects {

void mapTexture(Bitmap& picture, const Bitmap& texture, const std::array<float, 256>& sineTable)
{
    // The result depends only on the channel and the texture value: a 256 x 256 table of the
    // extended-precision answers (an 8-bit by 24-bit product is exact) serves every pixel.
    std::vector<std::uint8_t> table(256 * 256);
    for (int t = 0; t < 256; ++t) {
        const long double factor = sineTable[static_cast<std::size_t>(t)];
        for (int c = 0; c < 256; ++c) {
            const std::int64_t value = roundHalfEven(static_cast<long double>(c) * factor);
            table[static_cast<std::size_t>(t * 256 + c)] = static_cast<std::uint8_t>(value > 255 ? 255 : (value < 0 ? 0 : value));
        }
    }

    const std::size_t bytes = static_cast<std::size_t>(picture.width()) * 3;
    transformRows(picture, [&](const std::uint8_t* in, std::uint8_t* out, int y) {
        const std::uint8_t* t = texture.row(y);
        for (std::size_t i = 0; i < bytes; ++i)
            out[i] = table[static_cast<std::size_t>(t[i]) * 256 + in[i]];
    });
}

} // namespace cpx::effects
