#pragma once

#include "image/bitmap.h"

#include <array>

namespace cpx::effects {

// Every channel c of `picture` becomes ClampByte(Round(c * sineTable[t])), t being the same
// channel of the texture pixel at the same place. The texture has the picture's size.
void mapTexture(Bitmap& picture, const Bitmap& texture, const std::array<float, 256>& sineTable);

} // namespace cpx::effects
