#pragma once

#include "image/bitmap.h"

#include <atomic>
#include <optional>

namespace cpx {

// How visible the wrap seams of a tile are: the mean absolute channel difference across the
// seams (last column against first, last row against first) divided by the mean absolute
// difference between neighbouring columns and rows inside the picture. 1 means the seams are
// as smooth as the inside, near 0 that no seam can be seen; a flat picture, and one with no
// neighbours at all, scores 0.
double seamScore(const Bitmap& picture);
// The same, for a caller on another thread: none once `abandoned` is set, which the work
// checks as it goes.
std::optional<double> seamScore(const Bitmap& picture, const std::atomic<bool>& abandoned);

} // namespace cpx
