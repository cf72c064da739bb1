/*
 * Checks clipboard exchange with xclip on a real X server. One test copies from the work picture
 * and from the buffer and reads each back through xclip as PNG. The other test lets xclip own the
 * clipboard with a PNG file and pastes it into the buffer and then into the work picture. Pictures
 * are compared pixel for pixel against testPattern, and each test gets a fresh main window.
 */
#include "app/main_window.h"
#include "widgets/qt_bitmap.h"

#include "../ui_helpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace cpx;

namespace {

// Each pixel's colour depends on its coordinates, so a swapped axis, an offset or a wrong size
// shows up. For example, pixel (2, 1) gets makeRgb(18, 13, 13), since 2*5 + 1*3 = 13.
Bitmap testPattern(int width, int height)
{
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, makeRgb(x * 9, y * 13, (x * 5 + y * 3) & 0xFF));
    return picture;
}

} // namespace

// The system clipboard between this program and another one (xclip) on a real X server.
class ClipboardX11Test : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window;

    QAction* action(const char* name) { return window->findChild<QAction*>(name); }

private slots:
    void init()
    {
        window = std::make_unique<MainWindow>();
        window->show();
        QVERIFY(test::waitExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    void ourCopyPastesIntoAnotherProgram()
    {
        // The picture is put into the document directly and shown, then copied to the clipboard.
        window->editor().doc().work = testPattern(40, 30);
        window->editor().doc().showWork();
        action("Copy1")->trigger();

        // This program serves the clipboard, so its event loop runs while xclip reads.
        QProcess xclip;
        // -o writes the clipboard's image/png target to standard output.
        xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
        QVERIFY(xclip.waitForStarted(test::patienceMs));
        // waitFor keeps processing events while polling, whereas a blocking waitForFinished would
        // stall the clipboard owner that xclip is reading from.
        QVERIFY(test::waitFor([&] { return xclip.state() == QProcess::NotRunning; }));
        QCOMPARE(xclip.exitCode(), 0);
        QImage image;
        QVERIFY(image.loadFromData(xclip.readAllStandardOutput(), "PNG"));
        // PNG is lossless, so the decoded image must equal the pattern exactly.
        QCOMPARE(bitmapFromImage(image), testPattern(40, 30));

        // A buffer of a different size shows that the second copy takes the buffer and not the
        // work picture.
        window->editor().fillBuffer(testPattern(7, 5));
        window->refresh();
        action("CopyBuffertoClipboard1")->trigger();
        // The same QProcess is reused, since the first run has already stopped.
        xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
        QVERIFY(xclip.waitForStarted(test::patienceMs));
        QVERIFY(test::waitFor([&] { return xclip.state() == QProcess::NotRunning; }));
        QVERIFY(image.loadFromData(xclip.readAllStandardOutput(), "PNG"));
        QCOMPARE(bitmapFromImage(image), testPattern(7, 5));
    }

    void anotherProgramsPicturePastesIntoTheBuffer()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("picture.png");
        QVERIFY(imageView(testPattern(33, 21)).save(path, "PNG"));

        // Clearing first means ownsClipboard turns false only because xclip has taken the
        // clipboard.
        QApplication::clipboard()->clear();
        // xclip keeps offering the picture in the foreground until it is stopped.
        QProcess xclip;
        xclip.start("xclip", {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i", path});
        QVERIFY(xclip.waitForStarted(test::patienceMs));
        // Waits until xclip owns the clipboard and the host also sees a picture on it.
        QVERIFY(test::waitFor([&] { return !QApplication::clipboard()->ownsClipboard() && window->host().clipboardHasPicture(); }));

        action("PasteClipboardtoBuffer1")->trigger();
        QCOMPARE(window->editor().doc().buffer, testPattern(33, 21));
        // Replacing the image moves the pasted buffer into the work picture.
        action("ReplaceImage1")->trigger();
        QCOMPARE(window->editor().doc().work, testPattern(33, 21));

        // xclip -quiet never exits by itself, so it is stopped here.
        xclip.terminate();
        QVERIFY(xclip.waitForFinished(test::patienceMs));
    }
};

QTEST_MAIN(ClipboardX11Test)
#include "clipboard_x11_test.moc"
