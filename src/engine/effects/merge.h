#pragma once

#include "image/bitmap.h"

#include <cstdint>

namespace cpx::effects {

// The percentage blend of Merge Gradient and Merge Buffer. With p = percent * 0.01 and
// q = 1 - p, each stored in single precision, every channel o of `overlay` becomes the low
// 8 bits of Round(o * p + w * q), w being the same channel of `picture` (same size as
// `overlay`). Inside 0 ... 100 percent the result stays in 0 ... 255; outside, only the low
// byte of the rounded value remains.
void mergeByPercent(Bitmap& overlay, const Bitmap& picture, std::int32_t percent);

} // namespace cpx::effects
