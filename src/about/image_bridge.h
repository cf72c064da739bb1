#pragma once

#include "image/bitmap.h"
#include "image/color.h"

#include <QColor>
#include <QImage>

#include <cstring>

namespace cpx::qt {

inline Rgb toRgb(const QColor& color) { return makeRgb(color.red(), color.green(), color.blue()); }
inline QColor toQColor(Rgb color) { return QColor(redOf(color), greenOf(color), blueOf(color)); }

// A 24-bit copy of an image (alpha dropped); a null image gives an empty bitmap.
inline Bitmap toBitmap(const QImage& image)
{
    if (image.isNull())
        return Bitmap();
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    Bitmap bitmap(bgr.width(), bgr.height());
    for (int y = 0; y < bgr.height(); ++y)
        std::memcpy(bitmap.row(y), bgr.constScanLine(y), static_cast<std::size_t>(bgr.width()) * 3);
    return bitmap;
}

// An image over the bitmap's own pixels, valid while the bitmap is neither written nor freed.
inline QImage wrapBitmap(const Bitmap& bitmap)
{
    if (bitmap.isEmpty())
        return QImage();
    return QImage(bitmap.bits(), bitmap.width(), bitmap.height(), bitmap.stride(), QImage::Format_BGR888);
}

} // namespace cpx::qt
