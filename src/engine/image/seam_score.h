#pragma once

#include "image/bitmap.h"

#include <atomic>
#include <optional>

namespace cpx {

// How visible the wrap seams of a tile are, 0 when nothing marks them out, larger the worse.
// The seam between the last and the first column is measured as if it were one of the
// picture's own column boundaries, and so is the seam between the last and the first row:
//   step: the mean absolute channel difference across it (a seam too rough, or too smooth as
//         where the last line repeats the first);
//   band: the mean of that difference over the four boundaries on either side (a blurred
//         band, or a sharpened one);
//   fold: how near the lines on either side are to mirror images of each other: the mean
//         difference of the mirrored pairs 2 to 4 away from the seam, or 1 to 4 away from
//         either edge line, the least of the three (a mirror fold).
// Each part is how far the seam's value lies outside the 5th to 95th percentile of the same
// measure at the inner boundaries (those at least 8 lines from the seam; for the fold, up to 32
// of them evenly spread), in units of their median; a fold only counts when too close to a
// mirror. The score is the sum of the six parts. A flat picture, and one with no inner
// neighbours, scores 0; a tile that repeats without artefacts about 0.
double seamScore(const Bitmap& picture);
// The same, for a caller on another thread: none once `abandoned` is set, which the work
// checks as it goes.
std::optional<double> seamScore(const Bitmap& picture, const std::atomic<bool>& abandoned);

} // namespace cpx
