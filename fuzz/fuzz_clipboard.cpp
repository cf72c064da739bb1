// The clipboard's way in: encoded data another program offers, read by Qt's readers after our
// size check, or an image of this program's own in any QImage format; either way the picture
// becomes 24 bits with transparency composited over white.

#include "codecs/picture_format.h"
#include "fuzz_reader.h"
#include "widgets/clipboard_picture.h"

#include <QCoreApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt finds its image format plugins through the application object.
    static QCoreApplication application(*argc, *argv);
    // Qt's readers warn about every damaged file; printing that costs more than reading it.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    QMimeData mime;
    if (data[0] & 1) {
        // Another program's data, recognised by its content.
        // Under the types of the formats of the table and of some the editor never writes.
        static const std::vector<QString> types = [] {
            std::vector<QString> all;
            for (std::string_view type : cpx::pictureMimeTypes())
                all.push_back(QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size())));
            all.insert(all.end(), {"image/gif", "image/x-portable-pixmap"});
            return all;
        }();
        mime.setImageData(QImage(1, 1, QImage::Format_RGB32));
        mime.setData(types[(data[0] >> 1) % types.size()], QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
    } else {
        // An image of our own: format, width and height from the next bytes, then the pixels;
        // a side of 0 makes a null image.
        if (size < 4)
            return 0;
        const auto format = static_cast<QImage::Format>(1 + data[1] % (QImage::NImageFormats - 1));
        QImage image(data[2] % 65, data[3] % 65, format);
        if (!image.isNull()) {
            const std::size_t available = size - 4;
            std::uint8_t* bits = image.bits();
            for (qsizetype i = 0; i < image.sizeInBytes(); ++i)
                bits[i] = available == 0 ? 0 : data[4 + static_cast<std::size_t>(i) % available];
            if (image.depth() <= 8) {
                // A colour table with its own alphas, shorter than the indices may reach.
                image.setColorCount(image.depth() == 1 ? 2 : 1 + data[2]);
                for (int i = 0; i < image.colorCount(); ++i)
                    image.setColor(i, qRgba(data[(4 + 4 * i) % size], data[(5 + 4 * i) % size], data[(6 + 4 * i) % size], data[(7 + 4 * i) % size]));
            }
        }
        mime.setImageData(image);
    }
    try {
        std::optional<cpx::Bitmap> picture = cpx::pictureFromMimeData(mime, fuzzPixelLimit);
        if (picture)
            checkPicture(*picture);
    } catch (const cpx::Error&) {
    }
    return 0;
}
