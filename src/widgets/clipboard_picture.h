#pragma once

#include "image/bitmap.h"
#include "image/picture_limits.h"

#include <QMimeData>

#include <optional>

namespace cpx {

// The picture that clipboard data holds, as a 24-bit bitmap: the first image format another
// program offers that a reader knows, or else an image of this program's own; nothing when
// there is none. It is outside input: a picture above `pixelLimit` (the limit for files) is
// refused with "The clipboard picture is too large (W x H pixels)" before it is decoded.
// Transparent pixels are composited over white.
std::optional<Bitmap> pictureFromMimeData(const QMimeData& data, std::uint64_t pixelLimit = maxPicturePixels);

} // namespace cpx
