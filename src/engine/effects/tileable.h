#pragma once

#include "image/bitmap.h"

#include <cstdint>

namespace cpx::effects {

// The ranges Make Tileable takes its band and patch in; values outside are brought inside.
constexpr int tileableBandMin = 4;
constexpr int tileableBandMax = 256;
constexpr int tileablePatchMin = 8;
constexpr int tileablePatchMax = 512;

// Makes the picture repeat without seams by rebuilding the band of `band` pixels across each
// wrap seam (the last and first band / 2 columns, then rows) from patches of the picture
// itself: image quilting on the torus. Each patch, `band` across and `patch` along the seam,
// is the window of the picture whose edges best match what surrounds its place (searched
// coarse to fine, so that large structures line up), and it meets its neighbours along
// minimum-error cuts in the band's outer quarter and in the overlap with the patch before.
// Nothing outside the band changes and no two layers are blended. The seed picks among
// near-equal windows; the pixels depend on it alone, not on the thread count. A band wider
// than half the picture is narrowed to fit; a picture under 4 pixels each way stays as it is.
void makeTileable(Bitmap& picture, int band, int patch, std::uint32_t seed);

} // namespace cpx::effects
