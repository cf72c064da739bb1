/*
 * Tests the Map Texture dialog on a fixture main window. Each test registers handlers with
 * `whenDialogShows` before triggering the action that opens the dialog, because the dialog runs
 * modally and the triggering call returns only after it closes. A handler for a dialog opened from
 * inside another (the message box or the file chooser) is registered before the click that opens
 * it, either beside the first handler or inside it. The tests check the layout, the refusal to map
 * without a texture, and the grey texture preview from the buffer and from a file, and they
 * compare the mapped result with the fixture's document.
 */
#include "codecs/picture_file.h"
#include "compose/map_texture_dialog.h"
#include "compose_helpers.h"
#include "widgets/picture_view.h"

#include "ui_helpers.h"
#include "window_fixture.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace cpx;
using test::testPattern;

class TextureUiTest : public test::WindowFixture {
    Q_OBJECT

private:
    // A picture of the given size with every pixel in one colour, used both as input and as the
    // expected result.
    static Bitmap filled(int width, int height, Rgb color)
    {
        Bitmap picture(width, height);
        picture.fill(color);
        return picture;
    }

private slots:
    void dialogLayout()
    {
        // Runs once a dialog named "fTexture" appears.
        test::whenDialogShows("fTexture", [](QWidget* dialog) {
            QVERIFY(qobject_cast<MapTextureDialog*>(dialog));
            QCOMPARE(dialog->windowTitle(), QString("Map Texture"));
            QCOMPARE(dialog->size(), QSize(303, 203));
            QCOMPARE(dialog->palette().color(QPalette::Window), QColor(Qt::black));
            struct Place {
                const char* name;
                QRect rect;
            };
            // Geometries are in the dialog's coordinates.
            for (const Place& place : {Place{"bLoadTexur", {16, 8, 129, 25}}, Place{"bUseBufr", {16, 40, 129, 25}},
                                       Place{"Label2", {14, 72, 130, 78}}, Place{"Bevel1", {160, 8, 121, 121}},
                                       Place{"imTexture", {168, 16, 105, 105}}, Place{"BitBtn1", {58, 160, 75, 25}},
                                       Place{"BitBtn2", {170, 160, 75, 25}}})
                QCOMPARE(test::childNamed<QWidget>(dialog, place.name)->geometry(), place.rect);
            QCOMPARE(test::childNamed<QPushButton>(dialog, "bLoadTexur")->text(), QString("Load New Texture..."));
            QCOMPARE(test::childNamed<QPushButton>(dialog, "bUseBufr")->text(), QString("Use Buffer as Texture"));
            QCOMPARE(test::childNamed<QLabel>(dialog, "Label2")->text(),
                     QString("Textures must be grayscaled.  The image you select will be automatically converted to gray scale "
                             "and sized to match the current Image."));
            QCOMPARE(test::childNamed<QLabel>(dialog, "Label1")->text(), QString("Texture"));
            QCOMPARE(test::childNamed<QLabel>(dialog, "Label1")->pos(), QPoint(200, 136));
            // The preview is empty while neither the buffer nor a file has been used.
            QVERIFY(test::childNamed<PictureView>(dialog, "imTexture")->picture().isEmpty());
            // The dialog is closed here with BitBtn2, without mapping anything.
            QTest::mouseClick(test::childNamed<QPushButton>(dialog, "BitBtn2"), Qt::LeftButton);
        });
        // Ctrl+F2 opens the dialog, and the call returns only after the handler has closed it.
        QTest::keyClick(window.get(), Qt::Key_F2, Qt::ControlModifier);
        // The Map Texture effect becomes current even though the dialog was left without mapping.
        QCOMPARE(window->editor().curEffect(), 213);
        QCOMPARE(child<QLabel>("lblEfct")->text(), QString("Map Texture"));
    }

    void okWithoutATextureSaysWhy()
    {
        setPicture(filled(8, 8, colors::white));
        QString message;
        test::whenDialogShows("fTexture", [](QWidget* dialog) {
            QTest::mouseClick(test::childNamed<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
        });
        // The message box opens from the OK press inside the first handler, so its handler is
        // registered before anything is triggered.
        test::whenDialogShows("MessageBox", [&message](QWidget* box) {
            message = qobject_cast<QMessageBox*>(box)->text();
            test::clickMessageBoxButton(box, QMessageBox::Ok);
        });
        child<QAction>("MapTexture1")->trigger();
        QCOMPARE(message, QString("There is no texture to map.  Load a texture or use the Buffer as texture, then try again."));
        // After the refusal the picture is still all white.
        QCOMPARE(doc().work, filled(8, 8, colors::white));
    }

    void theBufferInGreyAndALoadedFile()
    {
        setPicture(filled(2, 1, makeRgb(100, 100, 100)));
        Bitmap buffer(2, 1);
        buffer.setPixel(0, 0, makeRgb(0, 255, 0));
        buffer.setPixel(1, 0, colors::white);
        // The buffer is filled, and the window refreshed, before the dialog opens, so the dialog
        // finds the buffer when it shows.
        window->editor().fillBuffer(buffer);
        window->refresh();

        QTemporaryDir folder;
        const QString path = folder.filePath("blue.png");
        // The file lives in the temporary folder, which is deleted when `folder` goes out of scope
        // at the end of the test.
        writePictureFile(path.toStdString(), filled(2, 1, makeRgb(0, 0, 255)), PictureFormat::Png);

        Bitmap first, afterLoad, afterUseBuffer;
        test::whenDialogShows("fTexture", [&](QWidget* dialog) {
            // When the dialog opens, its preview already shows the buffer in grey.
            first = test::childNamed<PictureView>(dialog, "imTexture")->picture();
            QTest::mouseClick(test::childNamed<QPushButton>(dialog, "bUseBufr"), Qt::LeftButton);
            afterUseBuffer = test::childNamed<PictureView>(dialog, "imTexture")->picture();
            QString filter;
            // The file chooser is handled from inside this handler, before the click that opens
            // it.
            test::whenDialogShows("OPD1", [&filter, &path](QWidget* files) {
                filter = qobject_cast<QFileDialog*>(files)->nameFilters().join("|");
                test::chooseFileIn(files, path);
            });
            QTest::mouseClick(test::childNamed<QPushButton>(dialog, "bLoadTexur"), Qt::LeftButton);
            // A loaded file replaces the buffer's texture in the preview.
            afterLoad = test::childNamed<PictureView>(dialog, "imTexture")->picture();
            QCOMPARE(filter, QString("Pictures (*.bmp *.jpg *.jpeg *.png)|BMP,JPG (*.bmp;*.jpg) (*.bmp *.jpg)|PNG Image File (*.png) (*.png)"));
            QTest::mouseClick(test::childNamed<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
        });
        child<QAction>("MapTexture1")->trigger();
        Bitmap greyBuffer(2, 1);
        greyBuffer.setPixel(0, 0, makeRgb(150, 150, 150));
        greyBuffer.setPixel(1, 0, colors::white);
        // In the grey texture, the buffer's green pixel becomes 150 and its white pixel stays
        // white.
        QCOMPARE(first, greyBuffer);
        QCOMPARE(afterUseBuffer, greyBuffer);
        // The all-blue file turns into a grey of 28 on every pixel.
        QCOMPARE(afterLoad, filled(2, 1, makeRgb(28, 28, 28)));
        // The loaded file is the texture: 100 x sin(28 / 255) x 1.8 = 19.7.
        QCOMPARE(doc().work, filled(2, 1, makeRgb(20, 20, 20)));
        // The picture view shows the mapped result.
        QCOMPARE(child<PictureView>("imSine")->picture(), doc().work);
    }
};

QTEST_MAIN(TextureUiTest)
#include "texture_test.moc"
