#include "widgets/qt_bitmap.h"

#include <cstring>

namespace cpx {

Bitmap bitmapFromImage(const QImage& image)
{
    if (image.isNull())
        return {};
    QImage converted = image.convertToFormat(QImage::Format_BGR888);
    Bitmap picture(converted.width(), converted.height());
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(picture.row(y), converted.constScanLine(y), static_cast<std::size_t>(picture.width()) * 3);
    return picture;
}

} // namespace cpx
