/*
 * Tests the drawing tools of the main window by sending real mouse and key events to the picture
 * view `imSine` and reading the editor's tool state and document bitmaps. It covers the tool
 * buttons and their cursors, the pen-mode menu, shapes, free hand, flood fill, the eyedropper, the
 * selection dialog, and the Text Designer with its floating text overlay. The helpers choose
 * tools, colours (confirmed in a colour dialog handled through `whenDialogShows`) and pen size,
 * and they send drags and clicks. Tests take each picture as starting all black, and compare
 * pixels of `work` or `shown`, often through the set of colours they contain. Every handler for a
 * modal dialog is registered before the event that opens it, since that event returns only after
 * the dialog has closed.
 */
#include "app/main_window.h"
#include "editor/tool_kinds.h"
#include "tools/color_grid.h"
#include "tools/text_designer_dialog.h"
#include "tools/text_overlay.h"
#include "tools/tool_table.h"
#include "widgets/cursors.h"
#include "ui_helpers.h"
#include "widgets/picture_view.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <map>
#include <set>
#include <variant>

using namespace cpx;

class ToolsTest : public test::WindowFixture {
    Q_OBJECT

private:
    // The picture view that receives every drawing event.
    QWidget* imSine() { return child<QWidget>("imSine"); }
    // Both come from the editor's document: `shown` is what the view displays and `work` is the
    // picture being edited.
    const Bitmap& shown() { return window->editor().doc().shown; }
    const Bitmap& work() { return window->editor().doc().work; }

    // A click at the button's centre, which checks it and picks its tool.
    void chooseTool(const char* button) { QTest::mouseClick(child<QToolButton>(button), Qt::LeftButton); }
    // The new text replaces the whole edit, and no Enter is sent, so the value is read only when a
    // tool uses it. A bad number is therefore reported on the next drag.
    void setPenSize(const QString& size)
    {
        auto* edit = child<QLineEdit>("ePenSize");
        edit->selectAll();
        QTest::keyClicks(edit, size);
    }
    // Opens the colour dialog with `button` and confirms `color` in it.
    void chooseColor(const char* button, QColor color)
    {
        // The handler confirms the colour itself, so the dialog never waits for a person.
        test::whenDialogShows([color](QWidget* dialog) {
            auto* colorDialog = qobject_cast<QColorDialog*>(dialog);
            QVERIFY(colorDialog);
            colorDialog->setCurrentColor(color);
            colorDialog->accept();
        });
        QTest::mouseClick(child<QToolButton>(button), Qt::LeftButton);
    }
    // QTest takes the point (0, 0) for the widget's centre, so tests press elsewhere.
    void drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(imSine(), button, {}, from);
        // The move to the midpoint gives the tool one position between the press and the end
        // before the release.
        QTest::mouseMove(imSine(), (from + to) / 2);
        QTest::mouseMove(imSine(), to);
        QTest::mouseRelease(imSine(), button, {}, to);
    }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        // A press and a release at one point, with no move between them.
        QTest::mousePress(imSine(), button, {}, at);
        QTest::mouseRelease(imSine(), button, {}, at);
    }
    // The whole picture one colour, through the flood fill.
    void fillPicture(QColor color)
    {
        chooseColor("bBrush", color);
        chooseTool("bFill");
        // This covers the whole picture only while it is all one colour, as at each test's start.
        click({1, 1});
    }
    std::set<Rgb> colorsOf(const Bitmap& picture)
    {
        // Distinct colours only; comparing with a one-colour set proves the picture is uniform.
        std::set<Rgb> found;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                found.insert(picture.pixel(x, y));
        return found;
    }
    // Places a text through the Text Designer at `at`; `design` sets the dialog up.
    void placeText(QPoint at, const std::function<void(TextDesignerDialog*)>& design)
    {
        // The text tool is chosen first so that the press opens the Text Designer, whose handler
        // below sets up the dialog and confirms it.
        chooseTool("bText");
        test::whenDialogShows([design](QWidget* dialog) {
            auto* designer = qobject_cast<TextDesignerDialog*>(dialog);
            QVERIFY(designer);
            design(designer);
            QTest::mouseClick(designer->findChild<QPushButton*>("bOK"), Qt::LeftButton);
        });
        QTest::mousePress(imSine(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(imSine(), Qt::LeftButton, {}, at);
    }
    // Large letters, so that some pixels are the pure text colour.
    void largeFont(TextDesignerDialog* designer)
    {
        auto* sizes = designer->findChild<QComboBox*>("cbFontSize");
        // Picks "24" from the size list by its text.
        sizes->setCurrentIndex(sizes->findText("24"));
    }
    void typeText(TextDesignerDialog* designer, const QString& typed)
    {
        // A click on the preview label opens the in-place edit with its text selected, so
        // Backspace clears it before the new text is typed.
        QTest::mouseClick(designer->findChild<QLabel*>("lText"), Qt::LeftButton);
        auto* edit = designer->findChild<QLineEdit*>("eText");
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        // Return commits the typed text to the label.
        QTest::keyClick(edit, Qt::Key_Return);
    }

private slots:
    void toolButtonsSetTheToolStateHintAndCursor()
    {
        struct Case {
            const char* button;
            const char* hint;
            DrawTool tool;
            bool fillMode;
            bool textMode;
            std::variant<Qt::CursorShape, CursorId> cursor;
        };
        // Each button starts from the text tool, which shows that only the fill keeps TextMode.
        const Case cases[] = {
            {"bFree", "Draw using Pen Color and Mode", DrawTool::FreeHand, false, false, CursorId::Brush},
            {"bEllip", "Draw Ellipse with Pen Color", DrawTool::Ellipse, false, false, CursorId::Ellipse},
            {"bRect", "Draw Rectangle with Pen Color", DrawTool::Rectangle, false, false, CursorId::Rect},
            {"bLine", "Draw a Line using Pen Color and Mode", DrawTool::Line, false, false, CursorId::Line},
            {"bFill", "Flood Fill with Brush Color", DrawTool::FloodFill, true, true, Qt::CrossCursor},
            {"bText", "Draw Text", DrawTool::Text, false, true, Qt::IBeamCursor},
            {"bSelect", "Selection Tool for Copy/Crop", DrawTool::Selection, false, false, CursorId::Crop},
            {"bEyeDrop", "Click Image to set Pen Color", DrawTool::EyeDropper, false, false, CursorId::EyeDrop},
        };
        const auto* bar = child<QWidget>("tbDraw");
        const ToolState& state = window->editor().tools();
        // Starts below any x position, so the first button always passes the order check.
        int left = -1;
        for (const Case& c : cases) {
            auto* button = child<QToolButton>(c.button);
            QVERIFY2(button->parentWidget() == bar && button->x() > left, c.button); // tool bar order
            left = button->x();
            QCOMPARE(button->toolTip(), QString(c.hint));
            QVERIFY2(!button->icon().isNull(), c.button);
            // Switching from the text tool to each button in turn shows which tools keep TextMode
            // set.
            chooseTool("bText");
            chooseTool(c.button);
            QVERIFY2(button->isChecked(), c.button);
            QVERIFY2(state.drawTool == c.tool, c.button);
            QVERIFY2(state.fillMode == c.fillMode, c.button);
            QVERIFY2(state.textMode == c.textMode, c.button);
            const QCursor shown = imSine()->cursor();
            // Standard shapes are compared directly; bitmap cursors are compared by hot spot and
            // image, since their shapes are all `Qt::BitmapCursor`.
            if (const auto* shape = std::get_if<Qt::CursorShape>(&c.cursor)) {
                QVERIFY2(shown.shape() == *shape, c.button);
            } else {
                const QCursor expected = toolCursor(std::get<CursorId>(c.cursor));
                QVERIFY2(shown.shape() == Qt::BitmapCursor, c.button);
                QVERIFY2(shown.hotSpot() == expected.hotSpot(), c.button);
                QVERIFY2(shown.bitmap().toImage() == expected.bitmap().toImage(), c.button);
            }
        }
        chooseTool("bSelect");
        // Hot spots of three of the bitmap cursors, by their values.
        QCOMPARE(imSine()->cursor().hotSpot(), QPoint(9, 9));
        chooseTool("bEyeDrop");
        QCOMPARE(imSine()->cursor().hotSpot(), QPoint(6, 26));
        chooseTool("bLine");
        QCOMPARE(imSine()->cursor().hotSpot(), QPoint(13, 11));
    }

    // Every tool's engine row has one button, which chooses that tool and shows its cursor.
    void toolBarHasOneButtonPerToolRow()
    {
        std::map<DrawTool, int> buttons;
        for (const ToolEntry& entry : toolTable()) {
            // Counts the buttons for each tool, so a tool named twice in the table ends with a
            // count above 1.
            ++buttons[entry.tool];
            chooseTool(entry.objectName);
            QVERIFY2(window->editor().tools().drawTool == entry.tool, entry.objectName);
            const QCursor expected = entry.cursor();
            QVERIFY2(imSine()->cursor().shape() == expected.shape(), entry.objectName);
            QVERIFY2(imSine()->cursor().hotSpot() == expected.hotSpot(), entry.objectName);
        }
        // Equal sizes mean the table names no tool without a row in `toolKinds`, and the counts
        // check one button for each row.
        QCOMPARE(buttons.size(), toolKinds().size());
        for (const ToolKind& row : toolKinds())
            QVERIFY2(buttons[row.tool] == 1, row.name);
    }

    void penMenuItemsChooseThePenModeInOrder()
    {
        // Each pair is an action's object name and its caption, in menu order.
        const char* const items[][2] = {
            {"Normal1", "Normal"},           {"MaskNotPen1", "MaskNotPen"},   {"MaskPen1", "MaskPen"},
            {"MaskPenNot1", "MaskPenNot"},   {"MergeNotPen1", "MergeNotPen"}, {"MergePen1", "MergePen"},
            {"MergePenNot1", "MergePenNot"}, {"NotCopyPen1", "NotCopyPen"},   {"NotMaskPen1", "NotMaskPen"},
            {"NotMergePen1", "NotMergePen"}, {"NotXORPen1", "NotXORPen"},     {"XORPen1", "XORPen"},
        };
        const QList<QAction*> shown = child<QMenu>("Pen1")->actions();
        QCOMPARE(shown.size(), 12);
        // From the last item back, so that every index is reached from another one.
        for (int i = 11; i >= 0; --i) {
            QCOMPARE(shown[i]->objectName(), QString(items[i][0]));
            QCOMPARE(shown[i]->text(), QString(items[i][1]));
            shown[i]->trigger();
            // The pen-mode index is the item's position in the menu.
            QCOMPARE(window->editor().tools().penModeIndex, i);
        }
    }

    void movingShowsThePositionAndDrawsNothing()
    {
        QTest::mouseMove(imSine(), {37, 201});
        // The position labels show the view's own coordinates, unscaled.
        QCOMPARE(text("lX"), QString("37"));
        QCOMPARE(text("lY"), QString("201"));
        // Moving without a button pressed leaves the picture black.
        QCOMPARE(colorsOf(shown()), std::set<Rgb>{colors::black});
    }

    void eyedropperWithEitherButtonTakesThePixelsColour()
    {
        fillPicture(Qt::red);
        chooseTool("bEyeDrop");
        // The undo snapshot is painted blue so the test can see that the press replaces it.
        window->editor().doc().undo.fill(colors::blue);
        // The right button picks colours too: red goes into the pen swatch `sPen`, and the picture
        // stays red.
        click({30, 40}, Qt::RightButton);
        QCOMPARE(child<QWidget>("sPen")->palette().color(QPalette::Window), QColor(Qt::red));
        QCOMPARE(window->editor().doc().undo.pixel(0, 0), colors::red); // the press replaced the snapshot
        QCOMPARE(colorsOf(work()), std::set<Rgb>{colors::red});
    }

    void rightButtonFillsButDrawsNoShapes()
    {
        chooseTool("bEllip");
        // A right-button drag with the ellipse tool draws nothing.
        drag({10, 10}, {50, 30}, Qt::RightButton);
        QCOMPARE(colorsOf(work()), std::set<Rgb>{colors::black});
        chooseTool("bFill");
        click({5, 5}, Qt::RightButton);
        // A right-button click with the fill tool fills the picture with white.
        QCOMPARE(colorsOf(work()), std::set<Rgb>{colors::white});
    }

    void ellipseFilledAndOutlined()
    {
        chooseTool("bEllip");
        drag({10, 10}, {50, 30});
        // By default the ellipse is filled white inside a blue outline, which is at least two
        // pixels thick at the top, as rows 10 and 11 show.
        QCOMPARE(work().pixel(30, 20), colors::white);
        QCOMPARE(work().pixel(30, 10), colors::blue);
        QCOMPARE(work().pixel(30, 11), colors::blue);
        QCOMPARE(work().pixel(10, 20), colors::blue);
        // The corner of the dragged box stays black, and so does x = 50, which shows the shape
        // stops short of the end point.
        QCOMPARE(work().pixel(10, 10), colors::black);
        QCOMPARE(work().pixel(50, 20), colors::black);
        QCOMPARE(colorsOf(work()), (std::set<Rgb>{colors::black, colors::white, colors::blue}));

        // Unchecking Fill leaves only the outline, so the inside of the next ellipse stays black.
        QTest::mouseClick(child<QCheckBox>("cFill"), Qt::LeftButton);
        drag({100, 100}, {140, 120});
        QCOMPARE(work().pixel(120, 110), colors::black);
        QCOMPARE(work().pixel(120, 100), colors::blue);
    }

    void shapesIgnoreThePenModeAndReversedDragsMatch()
    {
        // The rectangle comes out in the same blue and white even with XOR chosen, so shapes are
        // drawn without the pen mode.
        child<QAction>("XORPen1")->trigger();
        chooseTool("bRect");
        drag({10, 10}, {50, 30});
        const Bitmap forwards = work();
        QCOMPARE(forwards.pixel(10, 10), colors::blue);
        QCOMPARE(forwards.pixel(20, 20), colors::white);
        // Undo returns the picture to all black before the reversed drag.
        child<QAction>("Undo1")->trigger();
        QCOMPARE(colorsOf(work()), std::set<Rgb>{colors::black});
        drag({50, 30}, {10, 10});
        // Dragging from the opposite corner gives the same pixels.
        QCOMPARE(work(), forwards);
    }

    void freeHandInXorWithAWhitePenInverts()
    {
        fillPicture(Qt::red);
        chooseColor("bPen", Qt::white);
        child<QAction>("XORPen1")->trigger();
        setPenSize("1");
        chooseTool("bFree");
        drag({10, 100}, {60, 100});
        // White XOR red gives (0, 255, 255). The line runs from x = 10 to 59, so the end point at
        // x = 60 is not drawn.
        QCOMPARE(work().pixel(10, 100), makeRgb(0, 255, 255));
        QCOMPARE(work().pixel(59, 100), makeRgb(0, 255, 255));
        QCOMPARE(work().pixel(60, 100), colors::red);
        // With pen size 1 the row below is untouched.
        QCOMPARE(work().pixel(30, 101), colors::red);
        drag({10, 100}, {60, 100});
        // XOR applied twice turns every pixel back to red.
        QCOMPARE(colorsOf(work()), std::set<Rgb>{colors::red});
    }

    void floodFillStopsAtADiagonal()
    {
        chooseColor("bPen", Qt::white);
        setPenSize("1");
        chooseTool("bLine");
        // The drag ends at (-1, 41) because the end point is not drawn, leaving the last pixel at
        // (0, 40).
        drag({40, 0}, {-1, 41}); // (40, 0) ... (0, 40)
        QCOMPARE(work().pixel(0, 40), colors::white);
        QCOMPARE(work().pixel(20, 20), colors::white);
        // Filling from (1, 1) spreads only through pixels that share an edge, so it stays above
        // the line and does not pass its diagonal steps: (20, 19) turns red while (21, 20) stays
        // black.
        fillPicture(Qt::red);
        QCOMPARE(work().pixel(0, 0), colors::red);
        QCOMPARE(work().pixel(20, 19), colors::red);
        QCOMPARE(work().pixel(21, 20), colors::black);
        QCOMPARE(work().pixel(255, 255), colors::black);
    }

    void aPenSizeThatIsNoNumberIsReported()
    {
        setPenSize("2.5");
        QString message;
        test::whenDialogShows([&message](QWidget* box) {
            message = qobject_cast<QMessageBox*>(box)->text();
            test::clickMessageBoxButton(box, QMessageBox::Ok);
        });
        chooseTool("bRect");
        drag({10, 10}, {50, 30});
        // The pen size is checked when the drag draws, and the bad number is reported then.
        QCOMPARE(message, QString("'2.5' is not a valid integer value."));
        // After the refusal nothing is drawn.
        QCOMPARE(colorsOf(work()), std::set<Rgb>{colors::black});
    }

    void cropAndUndo()
    {
        chooseColor("bPen", Qt::white);
        setPenSize("1");
        chooseTool("bLine");
        // The line runs from (1, 1) to (255, 255) and passes through (10, 10), the crop's top-left
        // corner, so that corner can be found after the crop.
        drag({1, 1}, {256, 256}); // a diagonal marks the crop's corner
        chooseTool("bSelect");
        QString caption;
        test::whenDialogShows([&caption](QWidget* dialog) {
            caption = dialog->windowTitle();
            QCOMPARE(dialog->findChild<QPushButton*>("bCopy2")->geometry(), QRect(8, 8, 97, 25));
            QTest::mouseClick(dialog->findChild<QPushButton*>("bCrop2"), Qt::LeftButton);
        });
        // Dragging up and left still selects the box from (10, 10) to (110, 60), which is 100 x
        // 50.
        drag({110, 60}, {10, 10});
        QCOMPARE(caption, QString("Selection Action"));
        QCOMPARE(work().width(), 100);
        QCOMPARE(work().height(), 50);
        // (10, 10) and (59, 59) on the diagonal land at (0, 0) and (49, 49) in the cropped
        // picture, and (11, 10) lands at (1, 0) and is black.
        QCOMPARE(work().pixel(0, 0), colors::white);
        QCOMPARE(work().pixel(49, 49), colors::white);
        QCOMPARE(work().pixel(1, 0), colors::black);
        QCOMPARE(text("lWidth"), QString("100"));
        QCOMPARE(text("lHeight"), QString("50"));
        // The view and its panel are resized to the cropped picture.
        QCOMPARE(imSine()->size(), QSize(100, 50));
        QCOMPARE(child<QWidget>("pnlSine")->size(), QSize(100, 50));

        child<QAction>("Undo1")->trigger();
        QCOMPARE(work().width(), 256);
        QCOMPARE(text("lWidth"), QString("256"));
        // Undo restores the 256-wide picture, its size labels and the view size.
        QCOMPARE(imSine()->size(), QSize(256, 256));
    }

    void selectionCopyToBufferAndCancel()
    {
        chooseTool("bSelect");
        test::whenDialogShows([](QWidget* dialog) { dialog->close(); }); // the close box cancels
        drag({10, 10}, {60, 40});
        // Closing the selection dialog copies nothing, so pasting stays disabled and the picture
        // is unchanged.
        QVERIFY(!child<QAction>("PasteBuffertoImage1")->isEnabled());
        QCOMPARE(colorsOf(shown()), std::set<Rgb>{colors::black});

        test::whenDialogShows([](QWidget* dialog) { QTest::mouseClick(dialog->findChild<QPushButton*>("bCopyBufr2"), Qt::LeftButton); });
        drag({10, 10}, {60, 40});
        QVERIFY(child<QAction>("PasteBuffertoImage1")->isEnabled());
        QVERIFY(child<QAction>("CopyBuffertoClipboard1")->isEnabled());
        // The copied buffer is the 50 x 30 box dragged, and it is shown in `imBuffer`.
        QCOMPARE(window->editor().doc().buffer.width(), 50);
        QCOMPARE(window->editor().doc().buffer.height(), 30);
        QCOMPARE(child<PictureView>("imBuffer")->picture().width(), 50);
    }

    void textIsPlacedFollowsAndIsStampedAnywhere()
    {
        fillPicture(Qt::red);
        placeText({20, 30}, [this](TextDesignerDialog* designer) {
            typeText(designer, "Hi there");
            largeFont(designer);
            // The grid cell at (70, 70) is white.
            QTest::mouseClick(designer->findChild<ColorGrid*>("ColorGrid1"), Qt::LeftButton, {}, {70, 70}); // white
        });
        auto* overlay = child<TextOverlay>("imText");
        QVERIFY(overlay->isVisible());
        // The overlay appears at the point that was pressed.
        QCOMPARE(overlay->pos(), QPoint(20, 30));
        const QImage image = overlay->image();
        // A pixel in the bottom-left corner is fully transparent, so the black background is not
        // part of the overlay.
        QCOMPARE(image.pixelColor(0, image.height() - 1).alpha(), 0); // the black background is left out
        bool ink = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink = ink || image.pixelColor(x, y) == QColor(Qt::white);
        QVERIFY(ink);
        // The overlay image has the height of the text overlay held in the tool state.
        QCOMPARE(image.height(), window->editor().tools().textOverlay.height());

        QTest::mouseMove(imSine(), {100, 120});
        // While the mouse moves, the overlay is centred on the pointer and the X label reports the
        // overlay's left edge rather than the pointer.
        QCOMPARE(overlay->pos(), QPoint(100 - image.width() / 2, 120 - image.height() / 2));
        QCOMPARE(text("lX"), QString::number(100 - image.width() / 2));
        // While the text follows the mouse, nothing is drawn into the picture.
        QCOMPARE(colorsOf(work()), std::set<Rgb>{colors::red});

        // The next press anywhere in the window stamps the text, while it lies on the picture.
        QTest::mouseClick(child<QLabel>("lWidth"), Qt::LeftButton);
        QVERIFY(!overlay->isVisible());
        // The stamp adds white ink but no black, which shows the background is left out.
        const std::set<Rgb> stamped = colorsOf(work());
        QVERIFY(stamped.count(colors::white));
        QVERIFY(!stamped.count(colors::black));
        const QPoint at = overlay->pos();
        // Every pixel that changed lies inside the overlay's rectangle.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                if (work().pixel(x, y) != colors::red)
                    QVERIFY(x >= at.x() && x < at.x() + image.width() && y >= at.y() && y < at.y() + image.height());

        child<QAction>("Undo1")->trigger();
        // One undo removes the whole stamp.
        QCOMPARE(colorsOf(work()), std::set<Rgb>{colors::red});
    }

    // A press where the text cannot be seen keeps it following; Escape drops it.
    void aTextOutOfViewIsKeptAndEscapeDropsIt()
    {
        fillPicture(Qt::red);
        placeText({20, 30}, [this](TextDesignerDialog* designer) { largeFont(designer); });
        auto* overlay = child<TextOverlay>("imText");
        QVERIFY(overlay->isVisible());
        QWidget* menuBar = window->menuBar();
        QTest::mouseMove(menuBar, {20, menuBar->height() / 2});
        // A press on the menu bar, where the text cannot be seen, leaves it placed and following
        // the mouse.
        QTest::mouseClick(menuBar, Qt::LeftButton, {}, {20, menuBar->height() / 2});
        QVERIFY(window->editor().tools().textPlaced);
        QCOMPARE(colorsOf(work()), std::set<Rgb>{colors::red});

        QTest::mouseMove(imSine(), {60, 70});
        QCOMPARE(overlay->pos(), QPoint(60 - overlay->width() / 2, 70 - overlay->height() / 2));
        // Escape is sent to a focused widget, which needs the window to be active.
        QApplication::setActiveWindow(window.get());
        auto* penSize = child<QLineEdit>("ePenSize");
        penSize->setFocus();
        QTest::keyClick(penSize, Qt::Key_Escape);
        QVERIFY(!overlay->isVisible());
        // Escape hides the overlay, clears the placed state, and leaves both bitmaps red.
        QVERIFY(!window->editor().tools().textPlaced);
        QCOMPARE(colorsOf(work()), std::set<Rgb>{colors::red});
        QCOMPARE(colorsOf(shown()), std::set<Rgb>{colors::red});

        // The mouse is free again: a press on the picture opens the designer anew.
        bool designed = false;
        test::whenDialogShows([&designed](QWidget* dialog) {
            designed = true;
            qobject_cast<QDialog*>(dialog)->reject();
        });
        // With the text dropped, a press on the picture opens the designer again; rejecting it
        // here leaves the picture unchanged.
        click({40, 40});
        QVERIFY(designed);
        QCOMPARE(colorsOf(work()), std::set<Rgb>{colors::red});
    }

    void blackTextLeavesNoWhite()
    {
        fillPicture(Qt::blue);
        placeText({5, 5}, [this](TextDesignerDialog* designer) { largeFont(designer); });
        // With no colour chosen the text is black, so the stamp on blue adds black and no white.
        click({5, 5});
        const std::set<Rgb> stamped = colorsOf(work());
        QVERIFY(stamped.count(colors::black));
        QVERIFY(!stamped.count(colors::white));
    }

    void emptyTextStampsChromaplexAndCancelPlacesNothing()
    {
        fillPicture(Qt::white);
        chooseTool("bText");
        // Cancel in the designer places no overlay.
        test::whenDialogShows([](QWidget* dialog) { QTest::mouseClick(dialog->findChild<QPushButton*>("bCancel"), Qt::LeftButton); });
        click({20, 30});
        QVERIFY(!child<TextOverlay>("imText")->isVisible());

        // Typing empty text makes the designer fall back to "Chromaplex", both in the label and in
        // the tool state.
        placeText({20, 30}, [this](TextDesignerDialog* designer) { typeText(designer, ""); });
        auto* designer = window->findChild<TextDesignerDialog*>();
        QCOMPARE(designer->findChild<QLabel*>("lText")->text(), QString("Chromaplex"));
        QCOMPARE(window->editor().tools().text.text, std::string("Chromaplex"));
        click({20, 30});
        // Stamping on an all-white picture adds at least one more colour, so the fallback text
        // really is drawn.
        QVERIFY(colorsOf(work()).size() > 1);
    }

    void textDesignerControls()
    {
        // The designer already exists as a child of the window before the text tool is first used.
        auto* designer = window->findChild<TextDesignerDialog*>();
        QVERIFY(designer);
        QCOMPARE(designer->windowTitle(), QString("Text Designer"));
        auto* names = designer->findChild<QComboBox*>("cbFontName");
        QCOMPARE(names->currentText(), QString("MS Sans Serif"));
        QVERIFY(names->findText("Default") >= 0);
        // Font names are in case-insensitive order.
        for (int i = 1; i < names->count(); ++i)
            QVERIFY(names->itemText(i - 1).compare(names->itemText(i), Qt::CaseInsensitive) <= 0);
        // One entry a family, under its own name: the database lists a family made by two
        // foundries twice, as "C059 [UKWN]" and "C059 [urw]".
        QStringList items;
        for (int i = 0; i < names->count(); ++i)
            items << names->itemText(i);
        QCOMPARE(QSet<QString>(items.begin(), items.end()).size(), items.size());
        for (const QString& family : QFontDatabase::families()) {
            // Drops the foundry part in square brackets, giving the plain family name.
            const QString plain = family.section(" [", 0, 0);
            QVERIFY2(items.contains(plain), qPrintable(plain));
            // A bracketed name may appear in the list only where it has no plain form.
            QVERIFY2(plain == family || !items.contains(family), qPrintable(family));
        }
        auto* sizes = designer->findChild<QComboBox*>("cbFontSize");
        QCOMPARE(sizes->currentText(), QString("8"));
        // The default size is 8, and the 26 sizes run up to 56.
        QCOMPARE(sizes->count(), 26);
        QCOMPARE(sizes->itemText(25), QString("56"));
        auto* label = designer->findChild<QLabel*>("lText");
        auto* edit = designer->findChild<QLineEdit*>("eText");
        auto* grid = designer->findChild<ColorGrid*>("ColorGrid1");
        auto* custom = designer->findChild<QToolButton*>("bCust");
        QCOMPARE(label->text(), QString("Chromaplex"));
        QCOMPARE(label->palette().color(QPalette::Window), QColor(Qt::white));
        // The custom colour button is disabled until Custom is checked.
        QVERIFY(!custom->isEnabled());

        chooseTool("bText");
        // Runs once the press below opens the designer.
        test::whenDialogShows([&](QWidget*) {
            QVERIFY(grid->isVisible());
            QTest::mouseClick(designer->findChild<QCheckBox*>("cBold"), Qt::LeftButton);
            QVERIFY(label->font().bold());
            QTest::mouseClick(designer->findChild<QCheckBox*>("cItal"), Qt::LeftButton);
            QVERIFY(label->font().italic() && label->font().bold());

            sizes->setCurrentIndex(sizes->findText("24"));
            // 24 points is shown in the preview as a 32-pixel font.
            QCOMPARE(label->font().pixelSize(), 32);
            QString message;
            test::whenDialogShows([&message](QWidget* box) {
                message = qobject_cast<QMessageBox*>(box)->text();
                test::clickMessageBoxButton(box, QMessageBox::Ok);
            });
            // A size that is not a number raises a message and the preview keeps its 32 pixels.
            sizes->setEditText("big");
            QCOMPARE(message, QString("'big' is not a valid integer value."));
            QCOMPARE(label->font().pixelSize(), 32);

            QTest::mouseClick(grid, Qt::LeftButton, {}, {70, 70}); // white: the preview turns black behind it
            QCOMPARE(label->palette().color(QPalette::Window), QColor(Qt::black));
            QTest::mouseClick(grid, Qt::LeftButton, {}, {70, 30}); // silver
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(192, 192, 192));
            // Any colour other than white keeps the preview's white background.
            QCOMPARE(label->palette().color(QPalette::Window), QColor(Qt::white));

            QTest::mouseClick(designer->findChild<QCheckBox*>("cCust"), Qt::LeftButton);
            QVERIFY(custom->isEnabled());
            // Checking Custom hides the colour grid and enables the custom button.
            QVERIFY(!grid->isVisible());
            test::whenDialogShows([](QWidget* dialog) {
                auto* colorDialog = qobject_cast<QColorDialog*>(dialog);
                QVERIFY(colorDialog);
                QCOMPARE(colorDialog->objectName(), QString("ColorDialog1"));
                // The colour dialog opens at the colour chosen before it, silver.
                QCOMPARE(colorDialog->currentColor(), QColor(192, 192, 192));
                colorDialog->setCurrentColor(Qt::white);
                colorDialog->accept();
            });
            QTest::mouseClick(custom, Qt::LeftButton);
            // A custom white darkens the preview background too, just as white from the grid did.
            QCOMPARE(label->palette().color(QPalette::Window), QColor(Qt::black));

            // In-place editing: a click on the label opens the edit; OK takes the typed text.
            QTest::mouseClick(label, Qt::LeftButton);
            QVERIFY(edit->isVisible());
            QCOMPARE(edit->text(), QString("Chromaplex"));
            // The in-place edit opens holding the label's text, all selected, so the typing below
            // replaces it.
            QCOMPARE(edit->selectedText(), QString("Chromaplex"));
            QTest::keyClicks(edit, "Typed");
            QTest::mouseClick(designer->findChild<QPushButton*>("bOK"), Qt::LeftButton);
        });
        // This press opens the designer, whose handler runs every step above, and then places the
        // text.
        click({40, 50});
        QVERIFY(!edit->isVisible());
        QCOMPARE(label->text(), QString("Typed"));
        const TextDesign design = window->editor().tools().text;
        QCOMPARE(design.text, std::string("Typed"));
        QCOMPARE(design.style.pointSize, 24);
        QVERIFY(design.style.bold && design.style.italic);
        QCOMPARE(design.style.color, colors::white);
        // A right-button press on `pnlInput` drops the placed text.
        QTest::mouseClick(child<QWidget>("pnlInput"), Qt::RightButton);
        QVERIFY(!child<TextOverlay>("imText")->isVisible());
    }
};

QTEST_MAIN(ToolsTest)
#include "tools_test.moc"
