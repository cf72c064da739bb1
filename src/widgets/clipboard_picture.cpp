#include "widgets/clipboard_picture.h"

#include "widgets/qt_bitmap.h"

#include "codecs/limits.h"
#include "error.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <limits>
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

// The size a reader's header gives; a top-down BMP gives its height as a negative number.
QSize claimedSize(QImageReader& reader)
{
    const QSize size = reader.size();
    if (size.width() > 0 && size.height() < 0)
        return QSize(size.width(), -std::max(size.height(), -std::numeric_limits<int>::max()));
    return size;
}

// Qt's readers allocate up to their own limit (128 MiB in Qt 6.4) before we see the decoded
// size, for a picture whose header gives none we can check. For a pixel limit far below the
// editor's the limit is lowered, while one reader reads, to what the largest picture allowed
// takes in Qt's widest format (16 bytes a pixel). It is one setting for the whole process, so
// it is put back at once; it is never raised.
class AllocationLimit {
public:
    explicit AllocationLimit(std::uint64_t pixelLimit)
        : old(QImageReader::allocationLimit())
    {
        constexpr std::uint64_t pixelsPerMiB = (std::uint64_t{1} << 20) / 16;
        // At least 1: a limit of 0 would lift Qt's limit altogether.
        const std::uint64_t mib = std::max<std::uint64_t>(1, pixelLimit / pixelsPerMiB + (pixelLimit % pixelsPerMiB != 0));
        lowered = mib < static_cast<std::uint64_t>(old == 0 ? std::numeric_limits<int>::max() : old);
        if (lowered)
            QImageReader::setAllocationLimit(static_cast<int>(mib));
    }
    ~AllocationLimit()
    {
        if (lowered)
            QImageReader::setAllocationLimit(old);
    }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int old;
    bool lowered;
};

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
        const QSize size = claimedSize(reader);
        if (size.isValid() && !pictureSizeAllowed(size.width(), size.height(), pixelLimit))
            tooLarge(size);
        const AllocationLimit allocationLimit(pixelLimit);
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
