/*
 * Converts any QImage into a 24-bit Bitmap. It picks a Qt format from the image's alpha channel
 * and depth, lets Qt convert to it, then copies each scan line into the bitmap, compositing rows
 * that carry alpha over white. Images deeper than 32 bits keep 16 bits a channel until they are
 * blended.
 */
#include "widgets/qt_bitmap.h"

#include "image/over_white.h"

#include <cstring>

namespace cpx {

Bitmap bitmapFromImage(const QImage& image)
{
    // A null image gives an empty bitmap, and so does a conversion that fails below.
    if (image.isNull())
        return {};
    // Transparent pixels are composited over white, as those of picture files are.
    const QImage::Format format = !image.hasAlphaChannel() ? QImage::Format_BGR888
                                  : image.depth() > 32     ? QImage::Format_RGBA64
                                                           : QImage::Format_RGBA8888;
    const QImage converted = image.convertToFormat(format);
    if (converted.isNull())
        return {};
    Bitmap picture = Bitmap::forOverwrite(converted.width(), converted.height());
    const auto width = static_cast<std::size_t>(picture.width());
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* row = converted.constScanLine(y);
        // Opaque rows are already BGR888, the layout imageView reads the bitmap's rows as, so they
        // are copied byte for byte at 3 bytes a pixel.
        if (format == QImage::Format_BGR888)
            std::memcpy(picture.row(y), row, width * 3);
        else if (format == QImage::Format_RGBA64)
            rgba16OverWhite(reinterpret_cast<const std::uint16_t*>(row), picture.row(y), width);
        else
            rgba8OverWhite(row, picture.row(y), width);
    }
    return picture;
}

} // namespace cpx
