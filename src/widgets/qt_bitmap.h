#pragma once

#include "image/bitmap.h"

#include <QColor>
#include <QImage>

namespace cpx {

// A QImage over the bitmap's own rows (no copy); valid while the bitmap is unchanged.
inline QImage imageView(const Bitmap& picture)
{
    if (picture.isEmpty())
        return {};
    return QImage(picture.bits(), picture.width(), picture.height(), picture.stride(), QImage::Format_BGR888);
}

// A 24-bit copy of any QImage, transparent pixels composited over white; an empty bitmap when
// the image is null or cannot be converted.
Bitmap bitmapFromImage(const QImage& image);

inline QColor toQColor(Rgb color) { return QColor(redOf(color), greenOf(color), blueOf(color)); }
inline Rgb fromQColor(const QColor& color) { return makeRgb(color.red(), color.green(), color.blue()); }

} // namespace cpx
