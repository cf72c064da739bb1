/*
 * Tests pasting from the clipboard: Ctrl+V replacing the picture, the paste commands when the
 * clipboard holds text, the floating paste overlay and the Transparent Paste dialog. A floating
 * paste appears on the pPaste overlay above the picture. The test drives it with mouse events sent
 * straight to its imPaste view. After a press and release, the next movement commits the paste,
 * while Escape drops it. While the paste floats, the overlay's Timer1 writes its position into the
 * window title, and dialogs are answered by handlers registered before the action that opens them.
 */
#include "compose/paste_overlay.h"
#include "compose/transparent_paste_dialog.h"
#include "compose_helpers.h"
#include "widgets/picture_view.h"

#include "ui_helpers.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace cpx;
using test::testPattern;

class PasteUiTest : public test::WindowFixture {
    Q_OBJECT

private:

    // Mouse events on the overlay's picture at a screen position, as the window system sends
    // them: during a drag they keep going to the picture that was pressed.
    void mouseOnOverlay(QEvent::Type type, QPoint global, Qt::MouseButtons held)
    {
        // Converts the screen position into imPaste's coordinates, so a grab given on screen hits
        // the right spot even after the overlay has moved.
        auto* imPaste = child<PictureView>("imPaste");
        const QPointF local = imPaste->mapFromGlobal(QPointF(global));
        // A move carries no button of its own, only the held ones; press and release name the left
        // button.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, QPointF(global), button, held, Qt::NoModifier);
        // Sent straight to imPaste rather than through the window, so the view keeps receiving the
        // events as during a grab.
        QApplication::sendEvent(imPaste, &event);
    }
    // Radio buttons and check boxes take clicks on their indicator and text only.
    static void clickIndicator(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2)); }
    // The picture panel's top-left corner on screen, the reference for the overlay's place and for
    // where pasted pixels land.
    QPoint pictureOriginOnScreen() { return child<QWidget>("pnlSine")->mapToGlobal(QPoint(0, 0)); }

private slots:
    // With the Edit menu open, Ctrl+V replaces the picture at the clipboard's size. Negative then
    // Reset returns to the pasted picture, so it became the original. Undo brings back the negated
    // picture, whose corner is the pasted pixel XOR 0xFFFFFF.
    void replaceImageWithCtrlV()
    {
        test::putPictureOnClipboard(testPattern(300, 200));
        test::openMenu(child<QMenu>("Edit1"));
        QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text("lWidth"), QString("300"));
        QCOMPARE(text("lHeight"), QString("200"));
        QCOMPARE(child<QWidget>("pnlSine")->size(), QSize(300, 200));
        QCOMPARE(child<PictureView>("imSine")->picture(), testPattern(300, 200));
        action("Negative1")->trigger();
        action("Reset1")->trigger();
        QCOMPARE(doc().work, testPattern(300, 200));
        action("Undo1")->trigger();
        QCOMPARE(text("lWidth"), QString("300"));
        QCOMPARE(doc().work.pixel(0, 0), testPattern(300, 200).pixel(0, 0) ^ 0xFFFFFF);
    }

    // With only text on the clipboard, all three commands leave the picture alone, show no overlay
    // and open no modal dialog.
    void pasteCommandsDoNothingWithoutAPicture()
    {
        test::putTextOnClipboard("text");
        setPicture(testPattern(10, 10));
        for (const char* name : {"ReplaceImage1", "Transparent1", "AsSelection1"})
            action(name)->trigger();
        QVERIFY(!child<QWidget>("pPaste")->isVisible());
        QCOMPARE(doc().work, testPattern(10, 10));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void floatingPasteFollowsTheMouseShowsItsPlaceAndCommitsAfterRelease()
    {
        const Bitmap pasted = testPattern(64, 64, 50);
        test::putPictureOnClipboard(pasted);
        setPicture(Bitmap(256, 256));
        action("AsSelection1")->trigger();

        auto* overlay = child<QWidget>("pPaste");
        auto* imPaste = child<PictureView>("imPaste");
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->size(), QSize(64, 64));
        QCOMPARE(overlay->mapToGlobal(QPoint(0, 0)), pictureOriginOnScreen());
        QCOMPARE(imPaste->cursor().shape(), Qt::PointingHandCursor);
        // The focus frame is drawn on the overlay's picture, not on the picture.
        QCOMPARE(imPaste->picture().pixel(0, 0), pasted.pixel(0, 0) ^ 0xFFFFFF);
        // Nothing is pasted yet, so the picture's corner is still black.
        QCOMPARE(doc().work.pixel(0, 0), colors::black);
        auto* timer = child<QTimer>("Timer1", overlay);
        QVERIFY(timer->isActive());
        // The timer ticks every 100 ms. waitForPasteTick waits for a tick, after which the title
        // shows the overlay's offset from the picture's origin.
        QCOMPARE(timer->interval(), 100);
        QVERIFY(test::waitForPasteTick(overlay));
        QCOMPARE(window->windowTitle(), QString("Left: 0 Top: 0"));

        // Movement before the grab does nothing.
        const QPoint grab = pictureOriginOnScreen() + QPoint(20, 30);
        mouseOnOverlay(QEvent::MouseMove, grab, Qt::NoButton);
        QVERIFY(overlay->isVisible());

        // Grab, drag by (10, 5), release.
        mouseOnOverlay(QEvent::MouseButtonPress, grab, Qt::LeftButton);
        mouseOnOverlay(QEvent::MouseMove, grab + QPoint(4, 2), Qt::LeftButton);
        mouseOnOverlay(QEvent::MouseMove, grab + QPoint(10, 5), Qt::LeftButton);
        // The overlay has moved by the whole travel since the press, (10, 5), not by the last step
        // of (6, 3).
        QCOMPARE(overlay->mapToGlobal(QPoint(0, 0)), pictureOriginOnScreen() + QPoint(10, 5));
        QVERIFY(test::waitForPasteTick(overlay));
        QCOMPARE(window->windowTitle(), QString("Left: 10 Top: 5"));
        QCOMPARE(doc().work.pixel(10, 5), colors::black); // nothing pasted while dragging
        mouseOnOverlay(QEvent::MouseButtonRelease, grab + QPoint(10, 5), Qt::NoButton);
        QVERIFY(overlay->isVisible());

        // The first one-pixel move after the release commits the paste. The overlay hides, the
        // timer stops and the title returns to the application name. The 64x64 block lands at (10,
        // 5), and column 9 stays black.
        mouseOnOverlay(QEvent::MouseMove, grab + QPoint(11, 5), Qt::NoButton);
        QVERIFY(!overlay->isVisible());
        QVERIFY(!timer->isActive());
        QCOMPARE(window->windowTitle(), QString("Chromaplex"));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                QCOMPARE(doc().work.pixel(x + 10, y + 5), pasted.pixel(x, y));
        QCOMPARE(doc().work.pixel(9, 5), colors::black);
        QCOMPARE(child<PictureView>("imSine")->picture(), doc().work);
        // One Undo removes the committed paste, so the paste took its own snapshot.
        action("Undo1")->trigger();
        QCOMPARE(doc().work.pixel(10, 5), colors::black);
    }

    // A press and release at one point, then a move, commit the paste at its starting place, the
    // picture's origin. It covers (0..63, 0..63) of the 100x100 pattern, and every other pixel is
    // unchanged.
    void floatingPasteGrabbedWithoutMovingPastesAtTheOrigin()
    {
        const Bitmap pasted = testPattern(64, 64, 9);
        test::putPictureOnClipboard(pasted);
        setPicture(testPattern(100, 100));
        action("AsSelection1")->trigger();
        const QPoint grab = pictureOriginOnScreen() + QPoint(32, 32);
        mouseOnOverlay(QEvent::MouseButtonPress, grab, Qt::LeftButton);
        mouseOnOverlay(QEvent::MouseButtonRelease, grab, Qt::NoButton);
        mouseOnOverlay(QEvent::MouseMove, grab + QPoint(1, 0), Qt::NoButton);
        Bitmap expected = testPattern(100, 100);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                expected.setPixel(x, y, pasted.pixel(x, y));
        QCOMPARE(doc().work, expected);
        QCOMPARE(window->windowTitle(), QString("Chromaplex"));
    }

    void floatingPasteOnAScrolledPictureIsPlacedInViewAndScrollsWithThePicture()
    {
        test::putPictureOnClipboard(testPattern(1200, 1000));
        action("ReplaceImage1")->trigger();
        const Bitmap pasted = testPattern(64, 64, 7);
        test::putPictureOnClipboard(pasted);
        auto* area = child<QScrollArea>("sbPicture");
        // Waits for the layout to give the scroll bars ranges big enough for the values set next.
        // Those values then serve as the expected overlay offset.
        QVERIFY(test::waitFor([area] { return area->horizontalScrollBar()->maximum() >= 546 && area->verticalScrollBar()->maximum() >= 358; }));
        area->horizontalScrollBar()->setValue(546);
        area->verticalScrollBar()->setValue(358);
        // Pasting while the view is scrolled puts the overlay at the viewport's top-left, so its
        // offset in the picture equals the scroll values.
        action("AsSelection1")->trigger();

        // The overlay's corner is the corner of the picture's part in view.
        auto* overlay = child<QWidget>("pPaste");
        QCOMPARE(overlay->mapToGlobal(QPoint(0, 0)), area->viewport()->mapToGlobal(QPoint(0, 0)));
        QCOMPARE(overlay->mapToGlobal(QPoint(0, 0)), pictureOriginOnScreen() + QPoint(546, 358));
        QVERIFY(!overlay->visibleRegion().isEmpty());
        QVERIFY(test::waitForPasteTick(overlay));
        QCOMPARE(window->windowTitle(), QString("Left: 546 Top: 358"));

        // Scrolling carries it along with the picture.
        area->verticalScrollBar()->setValue(300);
        area->horizontalScrollBar()->setValue(500);
        QCOMPARE(overlay->mapToGlobal(QPoint(0, 0)), pictureOriginOnScreen() + QPoint(546, 358));
        QVERIFY(test::waitForPasteTick(overlay));
        QCOMPARE(window->windowTitle(), QString("Left: 546 Top: 358"));

        // Dropped where it lies after a drag.
        const QPoint grab = overlay->mapToGlobal(QPoint(30, 30));
        mouseOnOverlay(QEvent::MouseButtonPress, grab, Qt::LeftButton);
        mouseOnOverlay(QEvent::MouseMove, grab + QPoint(7, 3), Qt::LeftButton);
        mouseOnOverlay(QEvent::MouseButtonRelease, grab + QPoint(7, 3), Qt::NoButton);
        mouseOnOverlay(QEvent::MouseMove, grab + QPoint(8, 3), Qt::NoButton);
        QVERIFY(!overlay->isVisible());
        QCOMPARE(doc().work.pixel(553 + 5, 361 + 9), pasted.pixel(5, 9));
        QCOMPARE(doc().work.pixel(552, 361), testPattern(1200, 1000).pixel(552, 361));
    }

    void escapeDropsTheFloatingPaste()
    {
        test::putPictureOnClipboard(testPattern(16, 16, 3));
        setPicture(testPattern(40, 40));
        QApplication::setActiveWindow(window.get());
        action("AsSelection1")->trigger();
        auto* overlay = child<QWidget>("pPaste");
        QVERIFY(overlay->isVisible());
        // Grabbed, too: the next movement would paste it.
        const QPoint grab = pictureOriginOnScreen() + QPoint(4, 4);
        mouseOnOverlay(QEvent::MouseButtonPress, grab, Qt::LeftButton);
        mouseOnOverlay(QEvent::MouseButtonRelease, grab, Qt::NoButton);
        auto* penSize = child<QLineEdit>("ePenSize");
        penSize->setFocus();
        // Escape, pressed while focus is in the pen size field, drops the grabbed paste: the
        // overlay hides, the timer stops and the title is restored. A later move pastes nothing,
        // and the field still reads 2.
        QTest::keyClick(penSize, Qt::Key_Escape);
        QVERIFY(!overlay->isVisible());
        QVERIFY(!child<QTimer>("Timer1", overlay)->isActive());
        QCOMPARE(window->windowTitle(), QString("Chromaplex"));
        mouseOnOverlay(QEvent::MouseMove, grab + QPoint(1, 0), Qt::NoButton);
        QCOMPARE(doc().work, testPattern(40, 40));
        QCOMPARE(penSize->text(), QString("2"));
    }

    void transparentDialogLayoutAndOptions()
    {
        Bitmap pasted(4, 4);
        pasted.fill(colors::white);
        // (0, 3) is the lower-left pixel of a 4x4 picture, the colour Normal mode treats as
        // transparent.
        pasted.setPixel(0, 3, makeRgb(10, 20, 30));
        test::putPictureOnClipboard(pasted);
        window->editor().setPenColor(colors::red);
        window->refresh();

        int colorDialogs = 0;
        // The first visit checks the dialog's texts and defaults, Normal and ReSize. The swatch
        // must show the clipboard's lower-left colour under Normal, the pen's red under Pen, and
        // black under Custom. Then ReSize is unticked and Cancel is pressed.
        test::whenDialogShows("fTrans", [&](QWidget* dialog) {
            auto* trans = qobject_cast<TransparentPasteDialog*>(dialog);
            QVERIFY(trans);
            QCOMPARE(dialog->windowTitle(), QString("Transparent Paste Options"));
            QCOMPARE(dialog->size(), QSize(288, 239));
            QCOMPARE(child<QGroupBox>("GroupBox1", dialog)->title(), QString("Transparent Color Selection"));
            auto* rbNorm = child<QRadioButton>("rbNorm", dialog);
            auto* rbPen = child<QRadioButton>("rbPen", dialog);
            auto* rbCustom = child<QRadioButton>("rbCustom", dialog);
            QCOMPARE(rbNorm->text(), QString("Normal (Lower left pixel is transparent color)"));
            QCOMPARE(rbPen->text(), QString("Use Pen Color for transparent color"));
            QCOMPARE(rbCustom->text(), QString("Custom Color..."));
            QCOMPARE(child<QLabel>("lblTrans", dialog)->text(), QString("Transparent Color"));
            auto* cbReSize = child<QCheckBox>("cbReSize", dialog);
            QCOMPARE(cbReSize->text(), QString("ReSize Clipboard Image before paste"));
            QVERIFY(rbNorm->isChecked());
            QVERIFY(cbReSize->isChecked());
            auto* shape1 = child<QWidget>("Shape1", dialog);
            QCOMPARE(shape1->cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(trans->swatchColor(), makeRgb(10, 20, 30));
            QCOMPARE(shape1->palette().color(QPalette::Window), QColor(10, 20, 30));

            clickIndicator(rbPen);
            QCOMPARE(trans->swatchColor(), colors::red);
            // The swatch chooses nothing unless Custom is checked.
            QTest::mouseClick(shape1, Qt::LeftButton);
            // With Pen checked, a click on the swatch opens no colour dialog, and the options
            // dialog stays the active modal.
            QCOMPARE(QApplication::activeModalWidget(), dialog);

            clickIndicator(rbCustom);
            QCOMPARE(trans->swatchColor(), colors::black);
            test::whenDialogShows("ColorDialog1", [&colorDialogs](QWidget* colors) {
                ++colorDialogs;
                auto* chooser = qobject_cast<QColorDialog*>(colors);
                QVERIFY(chooser);
                QCOMPARE(chooser->currentColor(), QColor(Qt::black));
                chooser->setCurrentColor(QColor(0, 255, 0));
                chooser->accept();
            });
            QTest::mouseClick(shape1, Qt::LeftButton);
            QCOMPARE(trans->swatchColor(), colors::lime);
            // Unticked before Cancel; the second visit shows that this choice is kept too.
            clickIndicator(cbReSize);
            QTest::mouseClick(child<QPushButton>("btnCancel", dialog), Qt::LeftButton);
        });
        setPicture(testPattern(4, 4));
        action("Transparent1")->trigger();
        // Only the click made under Custom opened the colour dialog, and Cancel left the picture
        // as it was.
        QCOMPARE(colorDialogs, 1);
        QCOMPARE(doc().work, testPattern(4, 4));

        // The choices stay; OK now pastes with the custom colour left out.
        pasted.setPixel(1, 1, colors::lime);
        test::putPictureOnClipboard(pasted);
        test::whenDialogShows("fTrans", [this](QWidget* dialog) {
            QVERIFY(child<QRadioButton>("rbCustom", dialog)->isChecked());
            QVERIFY(!child<QCheckBox>("cbReSize", dialog)->isChecked());
            QCOMPARE(qobject_cast<TransparentPasteDialog*>(dialog)->swatchColor(), colors::lime);
            QTest::mouseClick(child<QPushButton>("btnOK", dialog), Qt::LeftButton);
        });
        action("Transparent1")->trigger();
        // With lime transparent and no resizing, (1, 1) shows the picture beneath and the white
        // pixels cover it. The (10, 20, 30) corner pixel is not transparent under Custom, so it is
        // pasted.
        QCOMPARE(doc().work.pixel(1, 1), testPattern(4, 4).pixel(1, 1));
        QCOMPARE(doc().work.pixel(2, 2), colors::white);
        QCOMPARE(doc().work.pixel(0, 3), makeRgb(10, 20, 30));
        // The displayed picture matches the committed one.
        QCOMPARE(doc().shown, doc().work);
    }

    // ReSize is on by default, so the 128x128 paste is scaled to the 256x256 picture. Picture
    // pixel (x, y) takes pasted pixel (x/2, y/2), checked on a 13-by-17 grid and at the far
    // corner.
    void transparentPasteResizesToThePicture()
    {
        Bitmap pasted = testPattern(128, 128, 4);
        test::putPictureOnClipboard(pasted);
        test::whenDialogShows("fTrans", [this](QWidget* dialog) {
            clickIndicator(child<QRadioButton>("rbPen", dialog)); // blue occurs nowhere
            QTest::mouseClick(child<QPushButton>("btnOK", dialog), Qt::LeftButton);
        });
        action("Transparent1")->trigger();
        QCOMPARE(doc().work.width(), 256);
        for (int y = 0; y < 256; y += 17)
            for (int x = 0; x < 256; x += 13)
                QCOMPARE(doc().work.pixel(x, y), pasted.pixel(x / 2, y / 2));
        QCOMPARE(doc().work.pixel(255, 255), pasted.pixel(127, 127));
    }
};

QTEST_MAIN(PasteUiTest)
#include "paste_test.moc"
