#include "app/main_window.h"
#include "app/seam_status.h"
#include "compose_helpers.h"
#include "image/seam_score.h"
#include "tools/text_designer_dialog.h"
#include "tools/text_overlay.h"
#include "ui_helpers.h"
#include "window_fixture.h"
#include "widgets/picture_view.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using namespace cpx;

namespace {

// Where a test puts the pointer for a picture pixel: a view point inside it.
using PixelPoint = std::function<QPoint(int x, int y)>;

// The status bar's colour field for a colour.
QString colorText(Rgb color)
{
    return QString("#%1%2%3  %4, %5, %6")
        .arg(redOf(color), 2, 16, QChar('0'))
        .arg(greenOf(color), 2, 16, QChar('0'))
        .arg(blueOf(color), 2, 16, QChar('0'))
        .toUpper()
        .arg(redOf(color))
        .arg(greenOf(color))
        .arg(blueOf(color));
}

} // namespace

class ViewTest : public test::WindowFixture {
    Q_OBJECT

private:
    PictureView* imSine() { return child<PictureView>("imSine"); }
    void chooseTool(const char* button) { QTest::mouseClick(child<QToolButton>(button), Qt::LeftButton); }
    void drag(const PixelPoint& at, std::initializer_list<QPoint> path)
    {
        const QPoint first = *path.begin();
        const QPoint last = *(path.end() - 1);
        QTest::mousePress(imSine(), Qt::LeftButton, {}, at(first.x(), first.y()));
        for (QPoint p : path)
            QTest::mouseMove(imSine(), at(p.x(), p.y()));
        QTest::mouseRelease(imSine(), Qt::LeftButton, {}, at(last.x(), last.y()));
    }
    void click(const PixelPoint& at, int x, int y)
    {
        QTest::mousePress(imSine(), Qt::LeftButton, {}, at(x, y));
        QTest::mouseRelease(imSine(), Qt::LeftButton, {}, at(x, y));
    }
    void scrollToOrigin()
    {
        auto* area = child<QScrollArea>("sbPicture");
        area->horizontalScrollBar()->setValue(0);
        area->verticalScrollBar()->setValue(0);
    }
    // The colour the view shows at a point of imSine.
    QColor shownAt(QPoint at) { return imSine()->grab(QRect(at, QSize(1, 1))).toImage().pixelColor(0, 0); }

private slots:
    void viewMenuComesAfterHelpAndStepsByTwo()
    {
        const QList<QAction*> menus = window->menuBar()->actions();
        QCOMPARE(menus.last()->menu()->objectName(), QString("View1"));
        QCOMPARE(menus[menus.size() - 2]->menu()->objectName(), QString("Help1"));
        QStringList items;
        for (QAction* item : menus.last()->menu()->actions())
            items << item->text() + "\t" + item->shortcuts().value(0).toString() + " " + item->shortcuts().value(1).toString();
        QCOMPARE(items, QStringList({"Zoom &In\tCtrl++ Ctrl+=", "Zoom &Out\tCtrl+- ", "&Fit to Window\tCtrl+0 ", "&Actual Size\tCtrl+1 ",
                                     "\t ", "&Tiled\tCtrl+Shift+T ", "\t ", "&History\t "}));

        QCOMPARE(text("lblZoom"), QString("100 %"));
        const char* zoomedIn[] = {"200 %", "400 %", "800 %", "1600 %", "3200 %", "3200 %"};
        for (const char* percent : zoomedIn) {
            QTest::keyClick(window.get(), Qt::Key_Equal, Qt::ControlModifier);
            QCOMPARE(text("lblZoom"), QString(percent));
        }
        QCOMPARE(imSine()->size(), QSize(256 * 32, 256 * 32));
        QTest::keyClick(window.get(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(text("lblZoom"), QString("100 %"));
        const char* zoomedOut[] = {"50 %", "25 %", "12.5 %", "6.25 %", "6.25 %"};
        for (const char* percent : zoomedOut) {
            QTest::keyClick(window.get(), Qt::Key_Minus, Qt::ControlModifier);
            QCOMPARE(text("lblZoom"), QString(percent));
        }
        QCOMPARE(imSine()->size(), QSize(16, 16));
        QTest::keyClick(window.get(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(text("lblZoom"), QString("12.5 %"));

        // Zoom In and Zoom Out stop at their limits.
        QVERIFY(action("ZoomIn1")->isEnabled());
        QVERIFY(action("ZoomOut1")->isEnabled());
        for (int i = 0; i < 4; ++i)
            action("ZoomOut1")->trigger();
        QCOMPARE(text("lblZoom"), QString("6.25 %"));
        QVERIFY(!action("ZoomOut1")->isEnabled());
        QVERIFY(action("ZoomIn1")->isEnabled());
        for (int i = 0; i < 9; ++i)
            action("ZoomIn1")->trigger();
        QCOMPARE(text("lblZoom"), QString("3200 %"));
        QVERIFY(!action("ZoomIn1")->isEnabled());
        QVERIFY(action("ZoomOut1")->isEnabled());
    }

    // Fit takes the largest zoom at which the whole picture shows, at any factor; Zoom In and
    // Zoom Out go on from there to the next step up or down. A picture smaller than the area
    // sits in its middle, and the pixel under the pointer is found through the offset.
    void fitTakesAnyZoomAndSmallPicturesAreCentred()
    {
        auto* area = child<QScrollArea>("sbPicture");
        QCOMPARE(area->maximumViewportSize(), QSize(492, 445));
        setPicture(test::testPattern(256, 256));
        action("FitToWindow1")->trigger();
        QCOMPARE(text("lblZoom"), QString("173.83 %")); // 445 / 256
        QCOMPARE(imSine()->size(), QSize(445, 445));
        QCOMPARE(imSine()->mapTo(area->viewport(), QPoint(0, 0)), QPoint(24, 0));
        QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(area->verticalScrollBar()->maximum(), 0);
        action("ZoomIn1")->trigger();
        QCOMPARE(text("lblZoom"), QString("200 %"));
        action("FitToWindow1")->trigger();
        action("ZoomOut1")->trigger();
        QCOMPARE(text("lblZoom"), QString("100 %"));
        QCOMPARE(imSine()->mapTo(area->viewport(), QPoint(0, 0)), QPoint(118, 94));

        // At 173.83 % view pixel p shows picture pixel floor(p * 256 / 445): the pointer, the
        // status bar, X and Y and the tools agree on it.
        action("FitToWindow1")->trigger();
        const Bitmap picture = test::testPattern(256, 256);
        chooseTool("bEyeDrop");
        struct Case {
            QPoint inArea;
            Point pixel;
        };
        for (const Case& c : {Case{{24 + 100, 444}, {57, 255}}, Case{{24 + 1, 1}, {0, 0}}, Case{{24 + 444, 2}, {255, 1}}, Case{{24 + 223, 221}, {128, 127}}}) {
            QTest::mouseMove(area->viewport(), c.inArea);
            QCOMPARE(text("lblPosition"), QString("%1, %2").arg(c.pixel.x).arg(c.pixel.y));
            QCOMPARE(text("lX"), QString::number(c.pixel.x));
            QCOMPARE(text("lY"), QString::number(c.pixel.y));
            QTest::mouseClick(imSine(), Qt::LeftButton, {}, imSine()->mapFrom(area->viewport(), c.inArea));
            QCOMPARE(window->editor().penColor(), picture.pixel(c.pixel.x, c.pixel.y));
        }

        // From 800 % on, the grid marks the first view pixel of each picture pixel, at any zoom.
        Bitmap white(40, 40);
        white.fill(colors::white);
        setPicture(white);
        action("FitToWindow1")->trigger();
        QCOMPARE(text("lblZoom"), QString("1112.5 %"));
        const QPoint corner = imSine()->viewAt({3, 3}); // ceil(3 * 89 / 8)
        QCOMPARE(corner, QPoint(34, 34));
        QCOMPARE(shownAt(corner + QPoint(0, 4)), QColor(255 - 64, 255 - 64, 255 - 64));
        QCOMPARE(shownAt(corner + QPoint(-1, 4)), QColor(Qt::white));
        QCOMPARE(shownAt(corner + QPoint(1, 4)), QColor(Qt::white));
    }

    // A middle-button drag, or a left drag with the space bar held, moves the view and draws
    // nothing; the space bar is the focused box's while the pointer is elsewhere.
    void middleDragAndSpaceDragPan()
    {
        setPicture(test::testPattern(600, 500));
        chooseTool("bFree");
        auto* area = child<QScrollArea>("sbPicture");
        const Bitmap before = doc().work;
        const Bitmap undo = doc().undo;
        QTest::mousePress(imSine(), Qt::MiddleButton, {}, {300, 300});
        QTest::mouseMove(imSine(), {250, 270});
        QTest::mouseRelease(imSine(), Qt::MiddleButton, {}, {250, 270});
        QCOMPARE(QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()), QPoint(50, 30));
        QCOMPARE(text("lblPosition"), QString("300, 300")); // now under the still pointer
        QCOMPARE(doc().work, before);
        QCOMPARE(doc().undo, undo);

        QTest::mouseMove(imSine(), {300, 300});
        QTest::keyPress(window.get(), Qt::Key_Space);
        QTest::mousePress(imSine(), Qt::LeftButton, {}, {300, 300});
        QTest::mouseMove(imSine(), {310, 320});
        QTest::mouseRelease(imSine(), Qt::LeftButton, {}, {310, 320});
        QTest::keyRelease(window.get(), Qt::Key_Space);
        QCOMPARE(QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()), QPoint(40, 10));
        QCOMPARE(doc().work, before);
        QVERIFY(!QApplication::overrideCursor());
        // Let go, the left button draws again.
        drag([](int x, int y) { return QPoint(x, y); }, {{100, 100}, {150, 120}});
        QVERIFY(!(doc().work == before));

        // The hand shows while the space bar is held, closed while panning, in any order.
        QTest::mousePress(imSine(), Qt::MiddleButton, {}, {300, 300});
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
        QTest::keyPress(window.get(), Qt::Key_Space);
        QTest::mouseRelease(imSine(), Qt::MiddleButton, {}, {300, 300});
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::OpenHandCursor);
        QTest::keyRelease(window.get(), Qt::Key_Space);
        QVERIFY(!QApplication::overrideCursor());

        auto* penSize = child<QLineEdit>("ePenSize");
        penSize->setFocus();
        QTest::mouseMove(penSize, {2, 2});
        QTest::keyClick(penSize, Qt::Key_Space);
        QVERIFY(penSize->text().contains(" "));
    }

    void zoomedOutShowsTheMeanAndZoomedInAGrid()
    {
        Bitmap picture(64, 64);
        picture.fill(colors::white);
        picture.setPixel(0, 0, colors::black);
        setPicture(picture);
        child<QAction>("ZoomOut1")->trigger();
        QCOMPARE(shownAt({0, 0}), QColor(191, 191, 191)); // the mean of its block
        child<QAction>("ActualSize1")->trigger();
        for (int i = 0; i < 3; ++i)
            child<QAction>("ZoomIn1")->trigger();
        QCOMPARE(text("lblZoom"), QString("800 %"));
        QCOMPARE(shownAt({8 + 3, 8 + 3}), QColor(Qt::white));
        QCOMPARE(shownAt({8, 8 + 3}), QColor(255 - 64, 255 - 64, 255 - 64)); // the grid
        QCOMPARE(shownAt({3, 3}), QColor(Qt::black));
        child<QAction>("ZoomOut1")->trigger();
        QCOMPARE(shownAt({4, 4 + 1}), QColor(Qt::white)); // no grid at 400 %
    }

    // Every tool, the selection and the text: the same pixels at 100 % as at 400 %, where the
    // pointer may lie anywhere in the pixel's 4 x 4 block.
    void toolsDrawTheSamePixelsAt100And400Percent()
    {
        struct Case {
            const char* name;
            std::function<void(ViewTest&, const PixelPoint&)> run;
        };
        const Case cases[] = {
            {"free hand", [](ViewTest& t, const PixelPoint& at) { t.chooseTool("bFree"); t.drag(at, {{10, 10}, {40, 13}, {41, 60}, {3, 30}}); }},
            {"line", [](ViewTest& t, const PixelPoint& at) { t.chooseTool("bLine"); t.drag(at, {{5, 85}, {105, 7}}); }},
            {"rectangle", [](ViewTest& t, const PixelPoint& at) { t.chooseTool("bRect"); t.drag(at, {{20, 30}, {90, 77}}); }},
            {"ellipse", [](ViewTest& t, const PixelPoint& at) { t.chooseTool("bEllip"); t.drag(at, {{100, 20}, {31, 80}}); }},
            {"flood fill",
             [](ViewTest& t, const PixelPoint& at) {
                 t.chooseTool("bRect");
                 t.drag(at, {{20, 30}, {90, 77}});
                 t.chooseTool("bFill");
                 t.click(at, 2, 1);
             }},
            {"eyedropper",
             [](ViewTest& t, const PixelPoint& at) {
                 t.chooseTool("bEyeDrop");
                 t.click(at, 77, 33);
                 t.chooseTool("bLine");
                 t.drag(at, {{1, 1}, {109, 89}});
             }},
            {"selection crop",
             [](ViewTest& t, const PixelPoint& at) {
                 t.chooseTool("bSelect");
                 test::whenDialogShows([](QWidget* dialog) { QTest::mouseClick(dialog->findChild<QPushButton*>("bCrop2"), Qt::LeftButton); });
                 t.drag(at, {{100, 60}, {13, 17}});
             }},
            {"text",
             [](ViewTest& t, const PixelPoint& at) {
                 t.chooseTool("bText");
                 test::whenDialogShows([](QWidget* dialog) {
                     auto* sizes = dialog->findChild<QComboBox*>("cbFontSize");
                     sizes->setCurrentIndex(sizes->findText("24"));
                     QTest::mouseClick(dialog->findChild<QPushButton*>("bOK"), Qt::LeftButton);
                 });
                 t.click(at, 30, 40);
                 QTest::mouseMove(t.imSine(), at(60, 50));
                 t.click(at, 60, 50);
             }},
        };
        // QTest takes the point (0, 0) for the widget's centre: no case presses there. Small
        // enough to lie wholly in view at 400 %, as the pointer goes where the picture is.
        const Bitmap start = test::testPattern(110, 90);
        for (const Case& c : cases) {
            Bitmap results[2];
            for (int zoomed = 0; zoomed < 2; ++zoomed) {
                openWindow();
                setPicture(start);
                if (zoomed) {
                    child<QAction>("ZoomIn1")->trigger();
                    child<QAction>("ZoomIn1")->trigger();
                    scrollToOrigin();
                    QCOMPARE(imSine()->size(), QSize(440, 360));
                    QVERIFY(child<QScrollArea>("sbPicture")->viewport()->rect().contains(imSine()->geometry()));
                }
                int corner = 0;
                // At 400 % the pointer visits the corners of the pixel's block in turn.
                const PixelPoint at = [zoomed, &corner](int x, int y) {
                    if (!zoomed)
                        return QPoint(x, y);
                    ++corner;
                    return QPoint(4 * x + 3 * (corner & 1), 4 * y + 3 * ((corner >> 1) & 1));
                };
                c.run(*this, at);
                results[zoomed] = doc().work;
                if (QTest::currentTestFailed())
                    return;
            }
            QVERIFY2(results[0] == results[1], c.name);
            QVERIFY2(!(results[0] == start), c.name);
        }
    }

    void statusBarShowsThePixelUnderThePointerAndThePicture()
    {
        setPicture(test::testPattern(100, 80));
        QCOMPARE(text("lblSize"), QString("100 × 80"));
        QVERIFY(text("lblSeam").startsWith("Seam "));
        child<QAction>("ZoomIn1")->trigger();
        child<QAction>("ZoomIn1")->trigger();
        scrollToOrigin();
        QTest::mouseMove(imSine(), {4 * 10 + 3, 4 * 20 + 1});
        const Rgb color = test::testPattern(100, 80).pixel(10, 20);
        QCOMPARE(text("lblPosition"), QString("10, 20"));
        QCOMPARE(text("lblColor"), colorText(color));
        QCOMPARE(text("lX"), QString("10"));
        QCOMPARE(text("lY"), QString("20"));
        // The fields keep their places when the pointer leaves the picture; those of the
        // pointer stay, empty.
        auto places = [this] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QList<int> lefts;
            for (const char* field : {"lblPosition", "lblColor", "lblZoom", "lblSize", "lblSeam"})
                lefts << child<QLabel>(field)->x();
            return lefts;
        };
        const QList<int> over = places();
        QTest::mouseMove(child<QScrollArea>("sbPicture")->viewport(), {2, 435});
        QCOMPARE(text("lblPosition"), QString());
        QCOMPARE(text("lblColor"), QString());
        QVERIFY(child<QLabel>("lblPosition")->isVisible());
        QCOMPARE(places(), over);
        QTest::mouseMove(imSine(), {4 * 10 + 3, 4 * 20 + 1});
        // Zoomed under a still pointer, X, Y and the status show the pixel now under it.
        child<QAction>("ZoomOut1")->trigger();
        const Point under = imSine()->pictureAt(imSine()->mapFromGlobal(QCursor::pos()));
        QVERIFY(under.x != 10 || under.y != 20);
        QCOMPARE(text("lX"), QString::number(under.x));
        QCOMPARE(text("lY"), QString::number(under.y));
        QCOMPARE(text("lblPosition"), QString("%1, %2").arg(under.x).arg(under.y));
        // A flat picture has no seam at all.
        Bitmap flat(30, 20);
        flat.fill(colors::white);
        setPicture(flat);
        QCOMPARE(text("lblSeam"), QString("Seam 0.0000"));
        QCOMPARE(text("lblSize"), QString("30 × 20"));
    }

    // The score is made once for each state of the picture and follows every change: an
    // effect, its undo, a stroke. A large picture is scored on a thread, "Seam …" meanwhile, and
    // a score that is still being made when the picture changes is never shown.
    void seamScoreFollowsEffectsUndoAndStrokes()
    {
        auto scoreOf = [](const Bitmap& picture) { return QString("Seam %1").arg(seamScore(picture), 0, 'f', 4); };
        Bitmap ramp(64, 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                ramp.setPixel(x, y, makeRgb(4 * x, 128, 255 - 5 * y));
        setPicture(ramp);
        const QString rampScore = text("lblSeam");
        QCOMPARE(rampScore, scoreOf(ramp));
        QVERIFY(rampScore != "Seam 0.0000");
        // The fold of 4 Way Flip shows as a seam.
        child<QAction>("N4WayFlip1")->trigger();
        QCOMPARE(text("lblSeam"), scoreOf(doc().shown));
        QVERIFY(text("lblSeam") != "Seam 0.0000");
        QVERIFY(text("lblSeam") != rampScore);
        child<QAction>("Undo1")->trigger();
        QCOMPARE(text("lblSeam"), rampScore);
        chooseTool("bFree");
        drag([](int x, int y) { return QPoint(x, y); }, {{1, 2}, {1, 45}});
        QVERIFY(!(doc().shown == ramp));
        QCOMPARE(text("lblSeam"), scoreOf(doc().shown));
        QVERIFY(text("lblSeam") != rampScore);

        const int side = 2100;
        static_assert(2100LL * 2100 > SeamStatus::scoredAtOnceUpTo);
        Bitmap large = test::testPattern(side, side, 1);
        for (int y = 0; y < side; ++y)
            large.setPixel(0, y, colors::white);
        setPicture(test::testPattern(side, side, 2));
        QCOMPARE(text("lblSeam"), QString("Seam …"));
        setPicture(large);
        QCOMPARE(text("lblSeam"), QString("Seam …"));
        const QString largeScore = scoreOf(large);
        QVERIFY(test::waitFor([&] { return text("lblSeam") == largeScore; }));
        // The first picture's score, had its job not been dropped, was posted before.
        QVERIFY(test::waitForPosted(child<QLabel>("lblSeam")->findChild<SeamStatus*>()));
        QCOMPARE(text("lblSeam"), largeScore);
    }

    void ctrlWheelZoomsAboutThePointer()
    {
        setPicture(test::testPattern(600, 500));
        auto* area = child<QScrollArea>("sbPicture");
        const QPoint anchor(123, 77);
        auto wheel = [&](int delta) {
            QWheelEvent event(anchor, area->viewport()->mapToGlobal(anchor), {}, {0, delta}, Qt::NoButton, Qt::ControlModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(area->viewport(), &event);
        };
        auto pixelUnderAnchor = [&] { return imSine()->pictureAt(imSine()->mapFrom(area->viewport(), anchor)); };
        const Point before = pixelUnderAnchor();
        wheel(120);
        QCOMPARE(text("lblZoom"), QString("200 %"));
        QCOMPARE(pixelUnderAnchor(), before);
        wheel(120);
        QCOMPARE(pixelUnderAnchor(), before);
        wheel(-120);
        wheel(-120);
        QCOMPARE(text("lblZoom"), QString("100 %"));
        QCOMPARE(pixelUnderAnchor(), before);
        // Without Ctrl the wheel scrolls as before.
        QWheelEvent plain(anchor, area->viewport()->mapToGlobal(anchor), {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &plain);
        QCOMPARE(text("lblZoom"), QString("100 %"));
        QVERIFY(area->verticalScrollBar()->value() > 0);
    }

    void tiledViewShowsThePictureAtItsEightNeighboursAndFollowsDrawing()
    {
        setPicture(test::testPattern(40, 30));
        child<QAction>("Tiled1")->trigger();
        QCOMPARE(imSine()->size(), QSize(120, 90));
        // Every pixel of the centre copy and of its eight neighbours is the picture's.
        const Bitmap picture = test::testPattern(40, 30);
        const QImage view = imSine()->grab().toImage();
        for (int dy : {-1, 0, 1})
            for (int dx : {-1, 0, 1})
                for (int y = 0; y < 30; ++y)
                    for (int x = 0; x < 40; ++x) {
                        const Rgb color = picture.pixel(x, y);
                        QCOMPARE(view.pixelColor(40 + 40 * dx + x, 30 + 30 * dy + y), QColor(redOf(color), greenOf(color), blueOf(color)));
                    }

        // The centre copy is the picture the tools draw on; the copies follow.
        child<QToolButton>("bFill")->click();
        QTest::mouseClick(imSine(), Qt::LeftButton, {}, {40 + 13, 30 + 7});
        QCOMPARE(doc().work.pixel(13, 7), colors::white);
        const QImage drawn = imSine()->grab().toImage();
        for (QPoint copy : {QPoint(0, 0), QPoint(80, 60), QPoint(0, 60)})
            QCOMPARE(drawn.pixelColor(copy + QPoint(13, 7)), QColor(Qt::white));
        // Zoomed, too.
        child<QAction>("ZoomIn1")->trigger();
        QCOMPARE(imSine()->size(), QSize(240, 180));
        QCOMPARE(imSine()->pictureAt(QPointF(80 + 26, 60 + 15)), (Point{13, 7}));
        child<QAction>("Tiled1")->trigger();
        QCOMPARE(imSine()->size(), QSize(80, 60));
    }

    // Over a neighbour copy the status bar and X, Y name the pixel that copy shows, with its
    // colour; the tools still draw with the centre copy's coordinates.
    void tiledViewNamesThePixelEachCopyShows()
    {
        const Bitmap picture = test::testPattern(40, 30);
        setPicture(picture);
        child<QAction>("Tiled1")->trigger();
        struct Case {
            QPoint inView;
            Point pixel;
        };
        for (const Case& c : {Case{{13, 7}, {13, 7}}, Case{{40 + 13, 30 + 7}, {13, 7}}, Case{{80 + 39, 60 + 29}, {39, 29}}, Case{{5, 60 + 2}, {5, 2}}}) {
            QTest::mouseMove(imSine(), c.inView);
            QCOMPARE(text("lblPosition"), QString("%1, %2").arg(c.pixel.x).arg(c.pixel.y));
            QCOMPARE(text("lblColor"), colorText(picture.pixel(c.pixel.x, c.pixel.y)));
            QCOMPARE(text("lX"), QString::number(c.pixel.x));
            QCOMPARE(text("lY"), QString::number(c.pixel.y));
        }
        // A line from the centre copy into its left neighbour goes on at the right edge.
        chooseTool("bLine");
        drag([](int x, int y) { return QPoint(x, y); }, {{40 + 10, 30 + 10}, {40 - 10, 30 + 10}});
        QCOMPARE(doc().work.pixel(0, 10), colors::blue);
        QCOMPARE(doc().work.pixel(39, 10), colors::blue);
        QCOMPARE(doc().work.pixel(32, 10), colors::blue);
        QCOMPARE(doc().work.pixel(25, 10), picture.pixel(25, 10));
        QCOMPARE(text("lX"), QString("30"));
    }

    // A frame marks the centre copy, over the view and not in it: the picture and the view's
    // pixels stay the picture's. A drag wholly on a neighbour copy draws where that copy shows,
    // and Undo takes back that drag.
    void tiledViewMarksTheCentreCopyAndDrawsFromEveryCopy()
    {
        const Bitmap picture = test::testPattern(40, 30);
        setPicture(picture);
        auto* mark = child<QWidget>("liveCopy");
        QVERIFY(!mark->isVisible());
        child<QAction>("Tiled1")->trigger();
        QVERIFY(mark->isVisible());
        QCOMPARE(mark->geometry(), QRect(imSine()->mapTo(mark->parentWidget(), QPoint(39, 29)), QSize(42, 32)));
        QCOMPARE(doc().shown, picture);
        const QImage view = imSine()->grab().toImage();
        QCOMPARE(view.pixelColor(39, 29), QColor(redOf(picture.pixel(39, 29)), greenOf(picture.pixel(39, 29)), blueOf(picture.pixel(39, 29))));
        // The window shows the frame where the view shows the neighbour's edge pixels.
        const QImage shown = window->grab().toImage();
        const QPoint corner = imSine()->mapTo(window.get(), QPoint(39, 29));
        const QColor inWindow = shown.pixelColor(corner);
        QVERIFY(inWindow == QColor(Qt::white) || inWindow == QColor(Qt::black));
        // The mouse goes through the frame to the picture.
        chooseTool("bLine");
        drag([](int x, int y) { return QPoint(x, y); }, {{5, 5}, {15, 5}});
        const Bitmap afterFirst = doc().work;
        QCOMPARE(afterFirst.pixel(5, 5), colors::blue);
        drag([](int x, int y) { return QPoint(x, y); }, {{80 + 10, 60 + 20}, {80 + 20, 60 + 20}});
        QCOMPARE(doc().work.pixel(10, 20), colors::blue);
        QCOMPARE(doc().work.pixel(19, 20), colors::blue);
        action("Undo1")->trigger();
        QCOMPARE(doc().work, afterFirst);
        child<QAction>("Tiled1")->trigger();
        QVERIFY(!mark->isVisible());
    }

    void floatingPasteAndPlacedTextFollowTheZoom()
    {
        setPicture(test::testPattern(256, 256));
        child<QAction>("ZoomIn1")->trigger();
        const Bitmap pasted = test::testPattern(20, 10, 5);
        test::putPictureOnClipboard(pasted);
        child<QAction>("AsSelection1")->trigger();
        auto* overlay = child<QWidget>("pPaste");
        QCOMPARE(overlay->size(), QSize(40, 20));
        // It starts on the first whole picture pixel in view and keeps to it.
        const Point place = imSine()->pictureAt(imSine()->mapFromGlobal(overlay->mapToGlobal(QPoint(0, 0))));
        QCOMPARE(imSine()->mapToGlobal(imSine()->viewAt(place)), overlay->mapToGlobal(QPoint(0, 0)));
        QVERIFY(test::waitForPasteTick(overlay));
        QCOMPARE(window->windowTitle(), QString("Left: %1 Top: %2").arg(place.x).arg(place.y));
        child<QAction>("ZoomIn1")->trigger();
        QCOMPARE(overlay->size(), QSize(80, 40));
        QCOMPARE(overlay->mapToGlobal(QPoint(0, 0)), imSine()->mapToGlobal(imSine()->viewAt(place)));

        // Dropped where it lies after a drag of ten view pixels: two picture pixels and a half.
        const QPoint grab = overlay->mapToGlobal(QPoint(5, 5));
        auto* imPaste = child<PictureView>("imPaste");
        auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons held) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, imPaste->mapFromGlobal(QPointF(global)), QPointF(global), button, held, Qt::NoModifier);
            QApplication::sendEvent(imPaste, &event);
        };
        send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
        send(QEvent::MouseMove, grab + QPoint(10, 4), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, grab + QPoint(10, 4), Qt::NoButton);
        send(QEvent::MouseMove, grab + QPoint(11, 4), Qt::NoButton);
        QVERIFY(!overlay->isVisible());
        QCOMPARE(doc().work.pixel(place.x + 2, place.y + 1), pasted.pixel(0, 0));
        QCOMPARE(doc().work.pixel(place.x + 2 + 19, place.y + 1 + 9), pasted.pixel(19, 9));
    }
};

QTEST_MAIN(ViewTest)
#include "view_test.moc"
