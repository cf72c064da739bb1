#include "widgets/clipboard_picture.h"

#include "widgets/qt_bitmap.h"

#include "codecs/limits.h"
#include "error.h"

#include <QBuffer>
#include <QImageReader>

#include <string>

namespace cpx {

namespace {

[[noreturn]] void tooLarge(QSize size)
{
    throw Error("The clipboard picture is too large (" + std::to_string(size.width()) + " x " + std::to_string(size.height()) + " pixels)");
}

Bitmap converted(const QImage& image)
{
    Bitmap picture = bitmapFromImage(image);
    if (picture.isEmpty())
        tooLarge(image.size()); // the conversion could not get the memory
    return picture;
}

} // namespace

std::optional<Bitmap> pictureFromMimeData(const QMimeData& data, std::uint64_t pixelLimit)
{
    if (!data.hasImage())
        return std::nullopt;
    // The size is read from the encoded data and checked before anything of that size is made.
    for (const QString& format : data.formats()) {
        if (!format.startsWith("image/"))
            continue;
        QByteArray bytes = data.data(format);
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        if (!reader.canRead())
            continue;
        const QSize size = reader.size();
        if (size.isValid() && !pictureSizeAllowed(size.width(), size.height(), pixelLimit))
            tooLarge(size);
        const QImage image = reader.read();
        if (!image.isNull()) {
            if (!pictureSizeAllowed(image.width(), image.height(), pixelLimit))
                tooLarge(image.size());
            return converted(image);
        }
    }
    // A picture offered only in the application's own form (same process).
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (image.isNull())
        return std::nullopt;
    if (!pictureSizeAllowed(image.width(), image.height(), pixelLimit))
        tooLarge(image.size());
    return converted(image);
}

} // namespace cpx
