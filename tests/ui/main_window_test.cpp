/*
 * Tests the main window through WindowFixture: its starting widgets and menus, the effect tree,
 * keyboard shortcuts, the save prompts of New and close, and the effect setting fields. The tests
 * press keys, click widgets and trigger actions by object name, then read the shown picture, the
 * current effect number, labels and field texts. Dialogs that an action opens are answered with
 * test::whenDialogShows, queued before the action because the dialog blocks until answered. The
 * start state checked first is a black 256 × 256 picture with no effect chosen.
 */
#include "app/effect_tree.h"
#include "app/main_window.h"
#include "ui_helpers.h"
#include "window_fixture.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace cpx;

class MainWindowTest : public test::WindowFixture {
    Q_OBJECT

private:
    // Reads the shown picture, the one on screen, rather than the work picture.
    Rgb shownPixel(int x, int y) { return window->editor().doc().shown.pixel(x, y); }

private slots:
    void startState()
    {
        QCOMPARE(window->windowTitle(), QString("Chromaplex"));
        QCOMPARE(window->editor().doc().shown.width(), 256);
        QCOMPARE(shownPixel(100, 100), colors::black);
        QCOMPARE(child<QWidget>("imSine")->size(), QSize(256, 256));
        QCOMPARE(child<QWidget>("pnlSine")->size(), QSize(256, 256));
        QCOMPARE(text("lWidth"), QString("256"));
        QCOMPARE(text("lHeight"), QString("256"));
        QCOMPARE(text("lX"), QString("128"));
        QCOMPARE(text("lY"), QString("128"));
        QCOMPARE(child<QWidget>("sPen")->palette().color(QPalette::Window), QColor(Qt::blue));
        QCOMPARE(child<QWidget>("sBrush")->palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(child<QCheckBox>("cFill")->isChecked());
        QCOMPARE(child<QLineEdit>("ePenSize")->text(), QString("2"));
        QVERIFY(child<QToolButton>("bFree")->isChecked());
        for (const char* other : {"bEllip", "bRect", "bLine", "bFill", "bText", "bSelect", "bEyeDrop"})
            QVERIFY(!child<QToolButton>(other)->isChecked());
        QCursor cursor = child<QWidget>("imSine")->cursor();
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        // A bitmap cursor whose hot spot is at (10, 23).
        QCOMPARE(cursor.hotSpot(), QPoint(10, 23));

        QVERIFY(child<QLabel>("lblHelp")->isVisible());
        QCOMPARE(text("lblHelp"), QString("Choose an effect..."));
        // The setting fields and their buttons stay hidden until an effect with settings is
        // chosen.
        for (const char* hidden : {"eAmtMain", "eAmtSecond", "ePeaks2", "eHeight2", "lblMain", "btnDefault", "udUD", "udLR", "ckbxWrap"})
            QVERIFY2(!child<QWidget>(hidden)->isVisible(), hidden);
        auto* tree = child<EffectTree>("TreeView1");
        // Five groups, all collapsed at first.
        QCOMPARE(tree->topLevelItemCount(), 5);
        for (int i = 0; i < 5; ++i)
            QVERIFY(!tree->topLevelItem(i)->isExpanded());
        QCOMPARE(child<QToolButton>("btnExpand")->text(), QString("E"));

        QVERIFY(!child<QAction>("PastetoImage1")->isEnabled());
        QVERIFY(!child<QAction>("MergewithImage1")->isEnabled());
        QVERIFY(!child<QAction>("PasteBuffertoImage1")->isEnabled());
        QVERIFY(!child<QAction>("MergeBufferwithImage1")->isEnabled());
        QVERIFY(!child<QAction>("CopyBuffertoClipboard1")->isEnabled());
        QVERIFY(child<QAction>("New1")->font().bold());
    }

    void penMenuHasExactlyOneTick()
    {
        QAction* normal = child<QAction>("Normal1");
        QVERIFY(normal->isChecked());
        QActionGroup* group = normal->actionGroup();
        QVERIFY(group && group->isExclusive());
        // Twelve pen modes share one exclusive group, so triggering one unticks the rest.
        QCOMPARE(group->actions().size(), 12);
        child<QAction>("XORPen1")->trigger();
        int ticked = 0;
        for (QAction* action : group->actions())
            ticked += action->isChecked() ? 1 : 0;
        QCOMPARE(ticked, 1);
        QVERIFY(child<QAction>("XORPen1")->isChecked());
    }

    void negativeShortcutThenUndo()
    {
        // Ctrl+N runs Negative, effect 301, on the black picture: black becomes white.
        QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(shownPixel(0, 0), colors::white);
        QCOMPARE(window->editor().curEffect(), 301);
        QCOMPARE(text("lblEfct"), QString("Negative"));
        // Negative has no settings, so the help label says so instead of showing fields.
        QCOMPARE(text("lblHelp"), QString("No User Settings"));
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(shownPixel(0, 0), colors::black);
    }

    void undoRightAfterStart()
    {
        child<QAction>("Undo1")->trigger();
        // Undo with nothing to undo leaves the black 256 × 256 start picture.
        QCOMPARE(shownPixel(10, 10), colors::black);
        QCOMPARE(text("lWidth"), QString("256"));
    }

    void newAnsweredCancelStillTakesTheSnapshot()
    {
        child<QAction>("Negative1")->trigger();
        test::whenDialogShows([](QWidget* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("SAVE?"));
            QCOMPARE(qobject_cast<QMessageBox*>(dialog)->text(), QString("Would You Like To Save Your Image?"));
            test::clickMessageBoxButton(dialog, QMessageBox::Cancel);
        });
        // Cancel keeps the white negative on screen.
        child<QAction>("New1")->trigger();
        QCOMPARE(shownPixel(0, 0), colors::white);
        child<QAction>("Undo1")->trigger();
        // Undo still yields white: New had already taken its snapshot of the white picture before
        // the prompt was cancelled.
        QCOMPARE(shownPixel(0, 0), colors::white);
    }

    void newAnsweredNoBlanksThePicture()
    {
        child<QAction>("Negative1")->trigger();
        test::whenDialogShows([](QWidget* dialog) { test::clickMessageBoxButton(dialog, QMessageBox::No); });
        child<QAction>("New1")->trigger();
        // No empties the shown picture while the picture widget stays 256 × 256; Undo then brings
        // back the negative.
        QVERIFY(window->editor().doc().shown.isEmpty());
        QCOMPARE(child<QWidget>("imSine")->size(), QSize(256, 256));
        child<QAction>("Undo1")->trigger();
        QCOMPARE(shownPixel(0, 0), colors::white);
    }

    void closingWithYesThenCancellingTheSaveStillCloses()
    {
        test::whenDialogShows([](QWidget* prompt) {
            // The file dialog's answer is queued inside the prompt's, before Yes is clicked,
            // because Yes opens the save dialog modally.
            test::whenDialogShows([](QWidget* fileDialog) { qobject_cast<QDialog*>(fileDialog)->reject(); });
            test::clickMessageBoxButton(prompt, QMessageBox::Yes);
        });
        // The window closes even though the save was cancelled.
        QVERIFY(window->close());
    }

    void closingWithCancelKeepsTheWindow()
    {
        test::whenDialogShows([](QWidget* prompt) { test::clickMessageBoxButton(prompt, QMessageBox::Cancel); });
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
    }

    void exitNeverAsks()
    {
        // No prompt answer is queued here; the window closes without asking.
        child<QAction>("Exit1")->trigger();
        QVERIFY(!window->isVisible());
    }

    void treeSelectsWithoutRunning()
    {
        // A press selects Rotate 90 Clockwise, effect 402, without running it.
        pressInTree("Rotate 90 Clockwise");
        QCOMPARE(window->editor().curEffect(), 402);
        QCOMPARE(text("lblEfct"), QString("Rotate 90 Clockwise"));
        child<QAction>("Rotate901")->trigger();
        // Running it from the menu sets the label to the menu caption, "Rotate 90".
        QCOMPARE(text("lblEfct"), QString("Rotate 90"));
        pressInTree("Distortions");
        // Pressing a group clears the choice: effect 0, the help text back and no effect name.
        QCOMPARE(window->editor().curEffect(), 0);
        QCOMPARE(text("lblHelp"), QString("Choose an effect..."));
        QCOMPARE(text("lblEfct"), QString(""));
        // A press right of every label selects the first node, which is a group.
        pressInTree("Twist");
        auto* tree = child<EffectTree>("TreeView1");
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, QPoint(tree->viewport()->width() - 3, tree->viewport()->height() - 3));
        QCOMPARE(window->editor().curEffect(), 0);
    }

    // Arrow keys select as a click does, Enter runs as a double click does, and the highlight
    // always marks the selected effect, however it was chosen.
    void treeByKeyboardAndHighlight()
    {
        auto* tree = child<EffectTree>("TreeView1");
        pressInTree("Color Rotate");
        QCOMPARE(tree->currentItem()->text(0), QString("Color Rotate"));
        // Down selects Negative, effect 301, without running it: the picture stays black.
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(window->editor().curEffect(), 301);
        QCOMPARE(text("lblEfct"), QString("Negative"));
        QCOMPARE(shownPixel(0, 0), colors::black);
        // Return runs the selected effect.
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(shownPixel(0, 0), colors::white);
        QCOMPARE(window->editor().curEffect(), 301);
        QTest::keyClick(tree, Qt::Key_Up);
        QTest::keyClick(tree, Qt::Key_Up);
        QCOMPARE(tree->currentItem()->text(0), QString("Color"));
        QCOMPARE(window->editor().curEffect(), 0);
        QCOMPARE(text("lblHelp"), QString("Choose an effect..."));
        // Enter with a group selected leaves the picture as it was.
        QTest::keyClick(tree, Qt::Key_Enter);
        QCOMPARE(shownPixel(0, 0), colors::white);

        child<QAction>("MirrorLeftRight1")->trigger();
        // Running an effect from the menu also moves the tree's current item to it.
        QCOMPARE(tree->currentItem()->text(0), QString("Mirror L/R"));
        QVERIFY(tree->currentItem()->isSelected());
        tree->collapseAll();
        // Ctrl+T selects Twist and expands its collapsed group.
        QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(tree->currentItem()->text(0), QString("Twist"));
        QVERIFY(tree->currentItem()->parent()->isExpanded());

        // A press right of a label selects the first node, and marks it.
        const QRect twist = tree->visualItemRect(tree->currentItem());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(tree->viewport()->width() - 3, twist.center().y()));
        QCOMPARE(window->editor().curEffect(), 0);
        QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    }

    void gaussianBlurAboveFiveShowsOne()
    {
        pressInTree("Gaussian Blur");
        QCOMPARE(child<QLineEdit>("eAmtMain")->text(), QString("2"));
        typeInto("eAmtMain", "9");
        execute();
        // Nine is above five, so both the field and stored setting 113 become 1.
        QCOMPARE(child<QLineEdit>("eAmtMain")->text(), QString("1"));
        QCOMPARE(window->editor().settings().val(113), 1);
    }

    void astroidKeepsTheTypedText()
    {
        pressInTree("Astroid");
        typeInto("eAmtMain", "4");
        execute();
        // The stored value is one more than typed here: 4 gives 5, and -2 below gives -1.
        QCOMPARE(window->editor().settings().val(206), 5);
        QCOMPARE(child<QLineEdit>("eAmtMain")->text(), QString("4"));
        typeInto("eAmtMain", "-2");
        QString message;
        test::whenDialogShows([&message](QWidget* box) {
            message = qobject_cast<QMessageBox*>(box)->text();
            test::clickMessageBoxButton(box, QMessageBox::Ok);
        });
        execute();
        QCOMPARE(message, QString("Floating point division by zero."));
        QCOMPARE(window->editor().settings().val(206), -1);
    }

    void fishEyeShowsTheSingleValue()
    {
        pressInTree("Fisheye");
        QCOMPARE(child<QLineEdit>("eAmtMain")->text(), QString("0.75"));
        typeInto("eAmtMain", "0.3");
        execute();
        pressInTree("Fisheye");
        // 0.3 is stored as a float and read back as 0.300000011920929, the single-precision value
        // printed to 15 significant digits.
        QCOMPARE(child<QLineEdit>("eAmtMain")->text(), QString("0.300000011920929"));
        // The box is narrower than the number: it must show the start, not "20929".
        QCOMPARE(child<QLineEdit>("eAmtMain")->cursorPosition(), 0);
    }

    void usePeaksAndDefaultButton()
    {
        pressInTree("SineWave U/D");
        QCOMPARE(text("lblMain"), QString("Peaks"));
        QCOMPARE(child<QLineEdit>("eAmtMain")->text(), QString("3"));
        QCOMPARE(child<QLineEdit>("eAmtSecond")->text(), QString("50"));
        QVERIFY(child<QWidget>("btnDefault")->isVisible());
        QTest::mouseClick(child<QCheckBox>("ckbxPeaks"), Qt::LeftButton);
        // Ticking the box switches the main field from peaks to wavelength, with its own value 32.
        QCOMPARE(text("lblMain"), QString("Wavelength"));
        QCOMPARE(child<QLineEdit>("eAmtMain")->text(), QString("32"));
        typeInto("eAmtSecond", "70");
        typeInto("eAmtMain", "20");
        execute();
        QTest::mouseClick(child<QToolButton>("btnDefault"), Qt::LeftButton);
        // Default resets the second field to 50 but leaves the main field's typed 20.
        QCOMPARE(child<QLineEdit>("eAmtSecond")->text(), QString("50"));
        QCOMPARE(child<QLineEdit>("eAmtMain")->text(), QString("20"));

        pressInTree("Marble");
        typeInto("eAmtMain", "5");
        typeInto("eAmtSecond", "7");
        typeInto("ePeaks2", "9");
        execute();
        QTest::mouseClick(child<QToolButton>("btnDefault"), Qt::LeftButton);
        // For Marble the defaults fill all three fields: 700, 2 and 120.
        QCOMPARE(child<QLineEdit>("eAmtMain")->text(), QString("700"));
        QCOMPARE(child<QLineEdit>("eAmtSecond")->text(), QString("2"));
        QCOMPARE(child<QLineEdit>("ePeaks2")->text(), QString("120"));
    }

    void lettersInTwistShowTheConversionError()
    {
        pressInTree("Twist");
        typeInto("eAmtMain", "abc");
        QString message;
        test::whenDialogShows([&message](QWidget* box) {
            message = qobject_cast<QMessageBox*>(box)->text();
            QCOMPARE(box->windowTitle(), QString("Chromaplex"));
            test::clickMessageBoxButton(box, QMessageBox::Ok);
        });
        execute();
        // Letters fail the integer conversion; the effect does not run and the picture stays
        // black.
        QCOMPARE(message, QString("'abc' is not a valid integer value."));
        QCOMPARE(shownPixel(0, 0), colors::black);
    }

    void scrollShortcutShowsTheAmountAndArrows()
    {
        // Ctrl+Alt+K selects Scroll, effect 407, showing its amount and arrows without running it.
        QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(window->editor().curEffect(), 407);
        QCOMPARE(text("lblMain"), QString("Scroll Amt"));
        QCOMPARE(child<QLineEdit>("eAmtMain")->text(), QString("64"));
        QVERIFY(child<QWidget>("udUD")->isVisible());
        QVERIFY(child<QWidget>("udLR")->isVisible());
        QCOMPARE(shownPixel(0, 0), colors::black);
    }

    void mergeWithImageIsGated()
    {
        // Both merge items are disabled from the start, so triggering them selects nothing.
        child<QAction>("MergewithImage1")->trigger();
        child<QAction>("MergeBufferwithImage1")->trigger();
        QCOMPARE(window->editor().curEffect(), 0);
        child<QAction>("MergeGradient1")->trigger();
        // Merge Gradient is only selected, effect 503; the picture stays black.
        QCOMPARE(window->editor().curEffect(), 503);
        QCOMPARE(text("lblEfct"), QString("Merge Gradient"));
        QCOMPARE(shownPixel(0, 0), colors::black);
    }

    void expandButtonToggles()
    {
        auto* button = child<QToolButton>("btnExpand");
        // The button toggles its caption between E and C, expanding and collapsing the groups,
        // here group 3.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(button->text(), QString("C"));
        QVERIFY(child<EffectTree>("TreeView1")->topLevelItem(3)->isExpanded());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(button->text(), QString("E"));
        QVERIFY(!child<EffectTree>("TreeView1")->topLevelItem(3)->isExpanded());
    }

    // Edit boxes claim Ctrl+Z, Ctrl+A, Ctrl+C, ... for their own text; the menus must win.
    void menuShortcutsReachTheirItemsFromEditBoxes()
    {
        // Shortcuts reach only the active window, so it is made active and waited for first.
        QApplication::setActiveWindow(window.get());
        QVERIFY(test::waitActive(window.get()));
        pressInTree("Twist");
        child<QAction>("Negative1")->trigger();
        auto* amount = child<QLineEdit>("eAmtMain");
        amount->setFocus();
        QTest::keyClick(amount, Qt::Key_End);
        QTest::keyClicks(amount, "7");
        // Twist's field held 100 and End then 7 make 1007.
        QCOMPARE(amount->text(), QString("1007"));
        QTest::keyClick(amount, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(shownPixel(0, 0), colors::black);
        // Ctrl+Z undoes the Negative instead of the field's last edit, which stays 1007.
        QCOMPARE(amount->text(), QString("1007"));
        QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A selects Astroid, effect 206, instead of selecting the field's text.
        QCOMPARE(window->editor().curEffect(), 206);

        // Every menu key, found by walking the menus, with the focus in the pen size box; a
        // small picture keeps the effects quick, and any dialog they open is closed.
        window->editor().doc().work = Bitmap(8, 8);
        window->editor().doc().showWork();
        window->refresh();
        QList<QAction*> keyed;
        // Walks submenus depth first and keeps every action with a shortcut.
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            for (QAction* item : menu->actions())
                if (item->menu())
                    walk(item->menu());
                else if (!item->shortcut().isEmpty())
                    keyed.append(item);
        };
        for (QAction* top : window->menuBar()->actions())
            walk(top->menu());
        QVERIFY(keyed.size() >= 50);
        // Closes each dialog a shortcut opens, so the loop never blocks.
        test::ClosingEveryDialog closer;
        auto* penSize = child<QLineEdit>("ePenSize");
        for (QAction* item : keyed) {
            // A closed dialog leaves no window active on the offscreen platform.
            QApplication::setActiveWindow(window.get());
            penSize->setFocus();
            penSize->setText("2");
            QSignalSpy triggered(item, &QAction::triggered);
            // Only the first key combination of each shortcut is pressed.
            const QKeyCombination key = item->shortcut()[0];
            QTest::keyClick(penSize, key.key(), key.keyboardModifiers());
            // Exactly one trigger per key, and the box's text "2" untouched.
            QVERIFY2(triggered.size() == 1, qPrintable(item->objectName()));
            QVERIFY2(penSize->text() == "2", qPrintable(item->objectName()));
        }
        // Keys no menu item answers to stay with the box.
        penSize->setFocus();
        QTest::keyClick(penSize, Qt::Key_End);
        // Ctrl+Left moves to the start of "2", so the typed "1" gives "12".
        QTest::keyClick(penSize, Qt::Key_Left, Qt::ControlModifier);
        QTest::keyClicks(penSize, "1");
        QCOMPARE(penSize->text(), QString("12"));
    }

    void effectsMenuHasEveryEntry()
    {
        struct Entry {
            const char* name;
            const char* caption;
            const char* shortcut;
        };
        // Spot checks of names, captions and keys; an empty shortcut means the item has none.
        const Entry entries[] = {{"SoftenMore1", "Soften More", "Ctrl+Alt+Y"}, {"HiPass1", "HiPass", "Ctrl+I"},
                                 {"SineWaveUpDown1", "Sine Wave Up/Down", "Ctrl+D"}, {"RoatetAngle1", "Rotate Angle", "Ctrl+Alt+R"},
                                 {"ExchangeColor1", "Exchange Color", ""}, {"Plasma1", "Plasma Cloud", "Ctrl+F4"},
                                 {"MapTexture1", "Map Texture", "Ctrl+F2"}};
        for (const Entry& entry : entries) {
            QAction* action = child<QAction>(entry.name);
            QCOMPARE(action->text(), QString(entry.caption));
            QCOMPARE(action->shortcut(), QKeySequence(entry.shortcut));
        }
    }
};

// QTEST_MAIN creates the application and runs every private slot; the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
