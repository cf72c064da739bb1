/*
 * Tests the buffer through the main window that test::WindowFixture provides. Its menu entries
 * enable as the buffer or the clipboard comes to hold a picture. Copy, paste, merge and load move
 * pictures among the work picture, the buffer and the system clipboard. Input that is refused
 * shows an error and leaves the buffer empty. The helpers build PNG and BMP files by hand, so a
 * header can claim a size its data lacks; this tests the size checks that are made from the header
 * before any decoding.
 */
#include "codecs/picture_file.h"
#include "compose_helpers.h"
#include "error.h"
#include "widgets/clipboard_picture.h"
#include "widgets/picture_view.h"

#include "ui_helpers.h"
#include "window_fixture.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QImageReader>
#include <QMimeData>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

using namespace cpx;
using test::testPattern;

namespace {

// The CRC-32 that PNG chunks carry, computed bit by bit. 0u - (crc & 1u) is all ones only when the
// low bit is set, so the polynomial is XORed in only then, with no branch.
std::uint32_t crc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= static_cast<std::uint8_t>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its numbers big-endian.
void appendBigEndian(QByteArray& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(static_cast<char>((value >> shift) & 0xFF));
}

// A PNG chunk: the length of the data alone, then the type and the data, then a CRC over type and
// data but not over the length.
void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    QByteArray chunk = QByteArray(type) + data;
    png.append(chunk);
    appendBigEndian(png, crc32(chunk));
}

// A PNG file whose header claims width x height pixels, with hardly any pixel data.
QByteArray pngClaiming(std::uint32_t width, std::uint32_t height)
{
    // The eight-byte PNG signature.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header.append("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, no interlace
    appendChunk(png, "IHDR", header);
    // A tiny data chunk, so the file claims a huge size while being only a few dozen bytes long.
    appendChunk(png, "IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    appendChunk(png, "IEND", {});
    return png;
}

// BMP stores its numbers little-endian.
void appendLittleEndian(QByteArray& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(static_cast<char>((value >> shift) & 0xFF));
}

// A top-down 24-bit BMP file (its height negative) of width x height pixels, with the rows
// given (maybe fewer than it claims).
QByteArray topDownBmp(std::uint32_t width, std::uint32_t height, const QByteArray& rows)
{
    QByteArray bmp("BM", 2);
    // The file size is the 14-byte file header plus the 40-byte info header (54 in all), plus the
    // rows.
    appendLittleEndian(bmp, static_cast<std::uint32_t>(54 + rows.size()));
    appendLittleEndian(bmp, 0);
    appendLittleEndian(bmp, 54);
    appendLittleEndian(bmp, 40);
    appendLittleEndian(bmp, width);
    // Unsigned wraparound stores minus height; for example 2000 becomes 0xFFFFF830, which marks
    // the rows as running top down.
    appendLittleEndian(bmp, 0u - height);
    bmp.append("\x01\x00\x18\x00", 4); // one plane, 24 bits
    // The six remaining info-header fields are zero, starting with compression, which is none.
    for (int field = 0; field < 6; ++field)
        appendLittleEndian(bmp, 0);
    return bmp + rows;
}

} // namespace

class BufferUiTest : public test::WindowFixture {
    Q_OBJECT

private:

private slots:
    // The menus update which entries are enabled when they open, so after each clipboard change
    // the test opens them again before checking.
    void menusFollowTheClipboardWhenTheyOpen()
    {
        QMenu* edit = child<QMenu>("Edit1");
        QMenu* buffer = child<QMenu>("Buffer1");
        QMenu* paste = child<QMenu>("Paste1");
        test::putTextOnClipboard("only text");
        test::openMenu(edit);
        test::openMenu(buffer);
        QVERIFY(!paste->isEnabled());
        QVERIFY(!action("PasteClipboardtoBuffer1")->isEnabled());

        test::putPictureOnClipboard(testPattern(8, 8));
        test::openMenu(edit);
        test::openMenu(buffer);
        QVERIFY(paste->isEnabled());
        QVERIFY(action("PasteClipboardtoBuffer1")->isEnabled());

        // An empty clipboard disables pasting into the buffer again.
        QApplication::clipboard()->clear();
        test::openMenu(buffer);
        QVERIFY(!action("PasteClipboardtoBuffer1")->isEnabled());
    }

    void copyImageToBufferFillsTheThumbnailAndEnablesTheEntries()
    {
        for (const char* name : {"PasteBuffertoImage1", "MergeBufferwithImage1", "CopyBuffertoClipboard1"})
            QVERIFY2(!action(name)->isEnabled(), name);
        setPicture(testPattern(30, 20));
        action("CopyImagetoBuffer1")->trigger();
        for (const char* name : {"PasteBuffertoImage1", "MergeBufferwithImage1", "CopyBuffertoClipboard1"})
            QVERIFY2(action(name)->isEnabled(), name);
        auto* thumbnail = child<PictureView>("imBuffer");
        QCOMPARE(thumbnail->picture(), testPattern(30, 20));
        // The thumbnail keeps a fixed 61 × 61 size, whatever the size of the picture in it.
        QCOMPARE(thumbnail->size(), QSize(61, 61));
        QCOMPARE(doc().buffer, testPattern(30, 20));
    }

    void copyEditAndBufferReachTheSystemClipboard()
    {
        setPicture(testPattern(12, 9));
        // Ctrl+C copies the work picture.
        QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(test::clipboardBitmap(), testPattern(12, 9));

        // fillBuffer works below the interface, so refresh is needed for the thumbnail and the
        // menu entries to follow it.
        window->editor().fillBuffer(testPattern(5, 7, 30));
        window->refresh();
        action("CopyBuffertoClipboard1")->trigger();
        QCOMPARE(test::clipboardBitmap(), testPattern(5, 7, 30));
        QCOMPARE(child<PictureView>("imBuffer")->picture(), testPattern(5, 7, 30));

        // The buffer is overwritten first, so getting 5 × 7 back proves it came from the
        // clipboard.
        window->editor().fillBuffer(testPattern(2, 2));
        action("PasteClipboardtoBuffer1")->trigger();
        QCOMPARE(doc().buffer, testPattern(5, 7, 30));
        QCOMPARE(child<PictureView>("imBuffer")->picture(), testPattern(5, 7, 30));
    }

    void loadBufferFromFileThenPasteItAsThePicture()
    {
        QTemporaryDir folder;
        QString path = folder.filePath("wide.bmp");
        writePictureFile(path.toStdString(), testPattern(100, 50), PictureFormat::Bmp);
        test::answerFileDialog("OpenPictureDialog1", path);
        action("LoadBufferfromFile1")->trigger();
        QCOMPARE(doc().buffer, testPattern(100, 50));
        // Loading into the buffer leaves the work picture at its 256 width.
        QCOMPARE(text("lWidth"), QString("256"));

        action("PasteBuffertoImage1")->trigger();
        QCOMPARE(text("lWidth"), QString("100"));
        QCOMPARE(text("lHeight"), QString("50"));
        QCOMPARE(child<QWidget>("pnlSine")->size(), QSize(100, 50));
        QCOMPARE(child<PictureView>("imSine")->picture(), testPattern(100, 50));
        // Reset brings back the 256-pixel picture, and (99, 49) is black, not the pasted pattern.
        action("Reset1")->trigger();
        QCOMPARE(text("lWidth"), QString("256"));
        QCOMPARE(doc().work.pixel(99, 49), colors::black);
    }

    void transparentClipboardPicturesAreCompositedOverWhite()
    {
        // Half-transparent, transparent and opaque, in 8 and 16 bits a sample.
        QImage straight(3, 1, QImage::Format_ARGB32);
        straight.setPixel(0, 0, qRgba(200, 100, 0, 128));
        straight.setPixel(1, 0, qRgba(10, 20, 30, 0));
        straight.setPixel(2, 0, qRgba(10, 20, 30, 255));
        QImage deep = straight.convertToFormat(QImage::Format_RGBA64);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(deep.save(&buffer, "PNG"));
        Bitmap expected(3, 1);
        // Green is 100·128/255 + 255·127/255 = 177.2 and blue 0 + 127 = 127, both rounded down.
        expected.setPixel(0, 0, makeRgb(227, 177, 127)); // 200·128/255 + 255·127/255 = 227.4, ...
        expected.setPixel(1, 0, colors::white);
        expected.setPixel(2, 0, makeRgb(10, 20, 30));

        // Another program's encoded picture comes first; the image beside it marks the data as
        // a picture, as the system clipboard does.
        auto offer = [&](int way) {
            auto* data = new QMimeData;
            data->setImageData(way == 0 ? QImage(1, 1, QImage::Format_RGB32) : way == 1 ? straight : deep);
            if (way == 0)
                data->setData("image/png", png);
            return data;
        };
        for (int way : {0, 1, 2}) {
            // The clipboard takes ownership of the QMimeData.
            QApplication::clipboard()->setMimeData(offer(way));
            action("PasteClipboardtoBuffer1")->trigger();
            QVERIFY2(doc().buffer == expected, std::to_string(way).c_str());
        }
    }

    void loadBufferFromAnUnreadableFileShowsTheError()
    {
        QTemporaryDir folder;
        QString path = folder.filePath("broken.bmp");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a bitmap");
        file.close();
        test::answerFileDialog("OpenPictureDialog1", path);
        QString message;
        test::whenDialogShows("ErrorBox", [&message](QWidget* box) {
            message = qobject_cast<QMessageBox*>(box)->text();
            test::clickMessageBoxButton(box, QMessageBox::Ok);
        });
        action("LoadBufferfromFile1")->trigger();
        // The file is refused with this exact message, the buffer stays empty, and pasting stays
        // disabled.
        QCOMPARE(message, QString("Bitmap image is not valid."));
        QVERIFY(doc().buffer.isEmpty());
        QVERIFY(!action("PasteBuffertoImage1")->isEnabled());
    }

    void aClipboardPictureOverTheLimitIsRefusedBeforeItIsRead()
    {
        auto* data = new QMimeData;
        // A small image sits beside a PNG that claims 70000 × 70000. The refusal must come from
        // the PNG header rather than the fallback image being used.
        data->setImageData(imageView(testPattern(2, 2)).copy());
        data->setData("image/png", pngClaiming(70000, 70000));
        QApplication::clipboard()->setMimeData(data);
        QString message;
        test::whenDialogShows("ErrorBox", [&message](QWidget* box) {
            message = qobject_cast<QMessageBox*>(box)->text();
            test::clickMessageBoxButton(box, QMessageBox::Ok);
        });
        action("PasteClipboardtoBuffer1")->trigger();
        QCOMPARE(message, QString("The clipboard picture is too large (70000 x 70000 pixels)"));
        QVERIFY(doc().buffer.isEmpty());
        QVERIFY(!action("CopyBuffertoClipboard1")->isEnabled());

        // Replacing the image from the same clipboard is refused as well, and the work picture
        // keeps its width of 256.
        test::whenDialogShows("ErrorBox", [](QWidget* box) { test::clickMessageBoxButton(box, QMessageBox::Ok); });
        action("ReplaceImage1")->trigger();
        QCOMPARE(doc().work.width(), 256);
    }

    void aTopDownClipboardPictureIsMeasuredByItsHeader()
    {
        // A top-down BMP's height is negative in its header. Under a small limit Qt's readers
        // may allocate only about what the limit allows, so a picture over it must be refused
        // by its header, with the error, not fail in Qt and let the fallback image through.
        QMimeData data;
        data.setImageData(imageView(testPattern(2, 2)).copy());
        // Only 12 bytes of rows follow a header that claims 3000 × 2000, so the size must be
        // judged from the header.
        data.setData("image/bmp", topDownBmp(3000, 2000, QByteArray(12, '\x7F')));
        try {
            // Throws Error when the picture goes over the given limit.
            pictureFromMimeData(data, 4096);
            QFAIL("a picture over the limit was taken");
        } catch (const Error& error) {
            QCOMPARE(QString(error.what()), QString("The clipboard picture is too large (3000 x 2000 pixels)"));
        }

        // Blue above red, each row padded to four bytes.
        data.setData("image/bmp", topDownBmp(1, 2, QByteArray("\xFF\x00\x00\x00\x00\x00\xFF\x00", 8)));
        const int allocationLimit = QImageReader::allocationLimit();
        // Under a limit of only 2 this 1 × 2 picture is still taken, and because the rows run top
        // down, the first row comes out as the top pixel.
        const std::optional<Bitmap> picture = pictureFromMimeData(data, 2);
        QVERIFY(picture);
        QCOMPARE(picture->width(), 1);
        QCOMPARE(picture->height(), 2);
        QCOMPARE(picture->pixel(0, 0), makeRgb(0, 0, 255));
        QCOMPARE(picture->pixel(0, 1), makeRgb(255, 0, 0));
        // Lowered while Qt read, and put back: the limit is one for the whole process.
        QCOMPARE(QImageReader::allocationLimit(), allocationLimit);
    }

    void mergeBufferWithImageSelectsTheEffect()
    {
        window->editor().fillBuffer(testPattern(128, 128));
        window->editor().settings().val(504) = 100;
        window->refresh();
        action("MergeBufferwithImage1")->trigger();
        QCOMPARE(text("lblEfct"), QString("Merge Buffer"));
        QCOMPARE(text("lblMain"), QString("% of Buffer"));
        // Each shown pixel (x, y) equals buffer pixel (x / 2, y / 2): the 128-pixel buffer is
        // stretched over the 256-pixel picture, so (255, 255) maps to (127, 127) and (2, 3) to (1,
        // 1).
        QCOMPARE(doc().shown.pixel(255, 255), testPattern(128, 128).pixel(127, 127));
        QCOMPARE(doc().shown.pixel(2, 3), testPattern(128, 128).pixel(1, 1));
    }
};

// Creates the application and runs each private slot, with the fixture's window set up around it.
QTEST_MAIN(BufferUiTest)
#include "buffer_test.moc"
