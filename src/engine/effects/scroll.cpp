/*
 * Scrolls a picture with wrap-around. The direction and amount become one shift along the moved
 * side, and each result row is copied from an unchanged copy of the picture, either as a whole row
 * or as two byte blocks.
 */
#include "effects/scroll.h"

#include "image/rows.h"
#include "numeric/numeric.h"

#include <cstring>

namespace cpx::effects {

void scroll(Bitmap& picture, ScrollDirection direction, int amount)
{
    if (picture.isEmpty())
        return;
    const int width = picture.width();
    const int height = picture.height();
    const bool vertical = direction == ScrollDirection::Up || direction == ScrollDirection::Down;
    // The result reads the source `shift` rows further down (or columns further right),
    // wrapping around.
    const bool forward = direction == ScrollDirection::Up || direction == ScrollDirection::Left;
    // Negating in long long keeps an amount of INT_MIN from overflowing. Down by 1 on 4 rows gives
    // shift 3, so result row 0 reads source row 3.
    const long long signedAmount = forward ? static_cast<long long>(amount) : -static_cast<long long>(amount);
    const int shift = wrapInto(signedAmount, vertical ? height : width);
    if (shift == 0)
        return;

    const Bitmap source = picture;
    picture.detachForOverwrite();
    std::uint8_t* bits = picture.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(picture.stride());
    if (vertical) {
        forEachRow(height, width, [&](int y) {
            int from = y + shift;
            if (from >= height)
                from -= height;
            std::memcpy(bits + static_cast<std::size_t>(y) * stride, source.row(from), stride);
        });
    } else {
        const std::size_t band = static_cast<std::size_t>(3 * shift);
        // Width 5, shift 2: result columns 0 ... 2 take source columns 2 ... 4, and columns 3 and
        // 4 take source columns 0 and 1.
        const std::size_t rest = static_cast<std::size_t>(3 * (width - shift));
        forEachRow(height, width, [&](int y) {
            const std::uint8_t* in = source.row(y);
            std::uint8_t* out = bits + static_cast<std::size_t>(y) * stride;
            std::memcpy(out, in + band, rest);
            std::memcpy(out + rest, in, band);
        });
    }
}

} // namespace cpx::effects
