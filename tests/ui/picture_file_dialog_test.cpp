/*
 * Drives the picture file dialogs through a real main window: each test registers a handler with
 * test::whenDialogShows before the call that opens a dialog, and the handler inspects and answers
 * the dialog while that call is blocked in it. The handler leaves its results in captured locals,
 * which are checked once the call returns. fileIndex finds a file's row in the dialog's list, so
 * the test can click it as a user would. The tests cover the asynchronous preview pane, the
 * filters each dialog kind opens with, PNG open and save, and how Save As treats typed names.
 */
#include "app/main_window.h"
#include "codecs/picture_file.h"
#include "codecs/png.h"
#include "widgets/picture_file_dialog.h"
#include "../support/bmp_builder.h"
#include "ui_helpers.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace cpx;

namespace {

// Looks only at column 0 of the rows directly under the view's root index and compares display
// text exactly. A missing view, a missing model or no match gives an invalid index, which callers
// treat as not listed yet and poll again.
QModelIndex fileIndex(QListView* list, const QString& name)
{
    if (!list || !list->model())
        return {};
    QAbstractItemModel* model = list->model();
    QModelIndex root = list->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        QModelIndex index = model->index(row, 0, root);
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

} // namespace

class PictureFileDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Every test function runs between test::watchDialogs here and test::checkEveryDialogAnswered
    // in cleanup.
    void init() { test::watchDialogs(); }
    void cleanup() { test::checkEveryDialogAnswered(); }

    void openShowsAPreviewAndLoadsThePicture()
    {
        QTemporaryDir folder;
        Bitmap picture(64, 40);
        picture.fill(colors::red);
        QString path = folder.filePath("red.bmp");
        writePictureFile(path.toStdString(), picture, PictureFormat::Bmp);

        MainWindow window;
        window.show();
        QString caption;
        bool hadPixmap = false;
        // A failed QVERIFY or QCOMPARE inside the handler returns from the lambda only, so the
        // checks after open() rely on the values it leaves in caption and hadPixmap.
        test::whenDialogShows([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            QVERIFY(files);
            QCOMPARE(files->objectName(), QString("OpenPictureDialog1"));
            // Changing the folder starts a fresh listing that the file system model fills in
            // later, so the lookup below has to be polled.
            files->setDirectory(folder.path());
            // Pick the file in the list as a user would.
            auto* list = dialog->findChild<QListView*>("listView");
            QModelIndex item;
            QVERIFY(test::waitFor([&] { return (item = fileIndex(list, "red.bmp")).isValid(); }));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
            // The picture is decoded off the GUI thread: the click returns before it is shown.
            auto* label = dialog->findChild<QLabel*>("lblPreview");
            // Read straight after the click: an empty caption here is what shows the decode did
            // not run inside the click.
            QVERIFY(label->text().isEmpty());
            QVERIFY(test::waitFor([&] { return !label->text().isEmpty(); }));
            caption = label->text();
            // Captured inside the handler because the dialog and its labels are gone once open()
            // returns.
            hadPixmap = !dialog->findChild<QLabel*>("imPreview")->pixmap().isNull();
            QCOMPARE(files->selectedFiles(), QStringList{path});
            QMetaObject::invokeMethod(files, "accept");
        });
        window.editor().open();
        window.refresh();
        QCOMPARE(caption, QString("64 x 40"));
        QVERIFY(hadPixmap);
        QCOMPARE(window.editor().doc().work.width(), 64);
        QCOMPARE(window.findChild<QLabel*>("lWidth")->text(), QString("64"));
        QCOMPARE(window.findChild<QLabel*>("lHeight")->text(), QString("40"));
    }

    // A file claiming a picture larger than the preview decodes shows the claimed size alone,
    // and a preview still being decoded when the selection moves on is dropped.
    void previewIsBoundedAndFollowsTheSelection()
    {
        QTemporaryDir folder;
        // 1,080 bytes of run-length code claiming 16384 x 16384.
        testing::BmpLayout bomb;
        // The header is set for an 8-bit run-length bitmap (compression 1) with a full 256-entry
        // palette, while the pixel data is only the end-of-bitmap code, so almost nothing follows
        // the header.
        bomb.width = 16384;
        bomb.height = 16384;
        bomb.bitCount = 8;
        bomb.compression = 1;
        bomb.palette.assign(256, {0, 0, 0});
        bomb.pixels = testing::rle::endOfBitmap();
        const testing::Bytes bombFile = testing::assembleBmp(bomb);
        QCOMPARE(bombFile.size(), std::size_t{1080});
        // Written byte for byte with std::ofstream, so the header's claimed size reaches the
        // dialog unchanged.
        std::ofstream(folder.filePath("bomb.bmp").toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bombFile.data()), static_cast<std::streamsize>(bombFile.size()));
        // large.bmp is the one whose decode gets cut short; small.bmp ends the test with its 64 x
        // 40 caption.
        writePictureFile(folder.filePath("large.bmp").toStdString(), Bitmap(3000, 2000), PictureFormat::Bmp);
        writePictureFile(folder.filePath("small.bmp").toStdString(), Bitmap(64, 40), PictureFormat::Bmp);

        MainWindow window;
        window.show();
        QString bombCaption;
        // Starts true so that, if the handler never reached the capture, the !bombPixmap check
        // fails.
        bool bombPixmap = true;
        QStringList captions;
        test::whenDialogShows([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            files->setDirectory(folder.path());
            auto* list = dialog->findChild<QListView*>("listView");
            auto* caption = dialog->findChild<QLabel*>("lblPreview");
            auto* picture = dialog->findChild<QLabel*>("imPreview");
            auto click = [&](const char* name) {
                QModelIndex item;
                QVERIFY(test::waitFor([&] { return (item = fileIndex(list, name)).isValid(); }));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
            };
            click("bomb.bmp");
            QVERIFY(test::waitFor([&] { return !caption->text().isEmpty(); }));
            bombCaption = caption->text();
            bombPixmap = !picture->pixmap().isNull();

            // Every caption the pane shows, looked at on each turn of the event loop.
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                // Appends only when the text differs from the last entry, so captions holds each
                // caption in the order shown, with no repeats in a row.
                if (captions.isEmpty() || captions.last() != caption->text())
                    captions << caption->text();
            });
            // With an interval of 0 the timer fires on every pass of the event loop that the
            // handler's waits let run.
            watch.start(0);
            // The large picture's decode has started once it opens the file; it is far from
            // its end when the selection moves on.
            const int opens = inotify_init1(IN_CLOEXEC);
            QVERIFY(opens >= 0);
            QVERIFY(inotify_add_watch(opens, QFile::encodeName(folder.filePath("large.bmp")).constData(), IN_OPEN) >= 0);
            click("large.bmp");
            pollfd opened{opens, POLLIN, 0};
            // poll returns 1 once the open event is readable; after test::patienceMs with no event
            // it returns 0 and started is false.
            const bool started = poll(&opened, 1, test::patienceMs) == 1;
            close(opens);
            QVERIFY2(started, "the large picture was never opened");
            click("small.bmp");
            // One decode runs at a time: the large picture's has ended when the small one shows.
            QVERIFY(test::waitFor([&] { return caption->text() == "64 x 40"; }));
            QMetaObject::invokeMethod(files, "reject");
        });
        window.editor().open();
        QCOMPARE(bombCaption, QString("16384 x 16384"));
        QVERIFY(!bombPixmap);
        // If no 3000 x 2000 caption was ever recorded, the superseded preview was never shown; the
        // failure message lists every caption seen.
        QVERIFY2(!captions.contains("3000 x 2000"), qPrintable(captions.join(", ")));
    }

    void everyPictureShowsWithTheFilterADialogOpensWith()
    {
        struct Case {
            PictureDialogKind kind;
            QStringList filtersAfterTheFirst;
        };
        // Only the filters after the shared first one differ by kind: the Texture dialog lists two
        // where Open and Save list four, and its combined entry has a semicolon in its label.
        const Case cases[] = {
            {PictureDialogKind::Open,
             {"BMP,JPG(*.bmp,*.jpg) (*.jpg *.bmp)", "JPEG Image File (*.jpg) (*.jpg)", "Bitmaps (*.bmp) (*.bmp)", "PNG Image File (*.png) (*.png)"}},
            {PictureDialogKind::Save,
             {"JPG,BMP(*.jpg,*.bmp) (*.jpg *.bmp)", "JPEG Image File (*.jpg) (*.jpg)", "Bitmaps (*.bmp) (*.bmp)", "PNG Image File (*.png) (*.png)"}},
            {PictureDialogKind::Texture, {"BMP,JPG (*.bmp;*.jpg) (*.bmp *.jpg)", "PNG Image File (*.png) (*.png)"}},
        };
        QWidget parent;
        for (const Case& c : cases) {
            QStringList filters;
            QString selected;
            QStringList shownPatterns;
            test::whenDialogShows([&](QWidget* dialog) {
                auto* files = qobject_cast<QFileDialog*>(dialog);
                filters = files->nameFilters();
                selected = files->selectedNameFilter();
                // What the file list lets through.
                shownPatterns = dialog->findChild<QFileSystemModel*>()->nameFilters();
                QMetaObject::invokeMethod(files, "reject");
            });
            QVERIFY(!choosePictureFile(&parent, c.kind));
            QCOMPARE(filters, QStringList{"Pictures (*.bmp *.jpg *.jpeg *.png)"} + c.filtersAfterTheFirst);
            QCOMPARE(selected, filters.value(0));
            // QDir::match is case-insensitive by default, so E.JPEG passes the lower-case
            // patterns.
            for (const char* name : {"a.bmp", "b.jpg", "c.jpeg", "d.png", "E.JPEG"})
                QVERIFY2(QDir::match(shownPatterns, name), qPrintable(QString("%1 hidden by %2").arg(name, selected)));
            QVERIFY(!QDir::match(shownPatterns, "notes.txt"));
        }
    }

    void openAndSaveTakePngFiles()
    {
        QTemporaryDir folder;
        Bitmap picture(5, 3);
        // A single lime pixel in the far corner (4, 2) makes any row or column mix-up show in the
        // comparison.
        picture.setPixel(4, 2, colors::lime);
        const QString path = folder.filePath("tile.png");
        writePictureFile(path.toStdString(), picture, PictureFormat::Png);

        MainWindow window;
        window.show();
        test::whenDialogShows([&](QWidget* dialog) {
            test::chooseFileIn(qobject_cast<QFileDialog*>(dialog), path);
        });
        window.editor().open();
        QCOMPARE(window.editor().doc().work, picture);

        const QString saved = folder.filePath("copy.png");
        test::whenDialogShows([&](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(saved);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        window.editor().saveAs();
        // Compared as bytes with encodePng of the same picture, so Save As must write exactly that
        // encoding.
        QCOMPARE(readWholeFile(saved.toStdString()), encodePng(picture));
    }

    void saveDialogHasItsTitleAndAppendsNoExtension()
    {
        QTemporaryDir folder;
        MainWindow window;
        window.show();
        test::whenDialogShows([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            QVERIFY(files);
            QCOMPARE(files->windowTitle(), QString("Save File As..."));
            // An empty defaultSuffix means QFileDialog appends nothing; any extension comes from
            // the editor's own save path.
            QVERIFY(files->defaultSuffix().isEmpty());
            // Type the full name into the dialog's name field, as a user may.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            name->setText(folder.filePath("picture.Bmp"));
            QCOMPARE(files->selectedFiles(), QStringList{folder.filePath("picture.Bmp")});
            QMetaObject::invokeMethod(files, "accept");
        });
        window.editor().saveAs();
        QVERIFY(QFileInfo::exists(folder.filePath("picture.Bmp")));
        QCOMPARE(readPictureFile(folder.filePath("picture.Bmp").toStdString()).width(), 256);

        // With the filter of every kind selected, a name without a dot is a JPEG named .jpg.
        test::whenDialogShows([&](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(folder.filePath("plain"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        window.editor().saveAs();
        QVERIFY(!QFileInfo::exists(folder.filePath("plain")));
        QCOMPARE(pictureFormatOf(readWholeFile(folder.filePath("plain.jpg").toStdString())), PictureFormat::Jpeg);
    }
};

QTEST_MAIN(PictureFileDialogTest)
#include "picture_file_dialog_test.moc"
