/*
 * Tests the history panel and the step back and step forward actions of the main window, driven
 * through WindowFixture's window, actions and named children. initTestCase points the settings at
 * a temporary folder and writes a 1920 × 1080 patterned BMP there. Each test opens that file, runs
 * effects from the menu and keeps a 24-bit copy of the picture after each one. It then compares
 * the document's work and shown pictures with those copies while stepping, clicking panel lines or
 * undoing. The last test limits the history's memory and checks that the oldest pictures are
 * dropped.
 */
#include "app/main_window.h"
#include "codecs/picture_file.h"
#include "recipe/history.h"
#include "ui_helpers.h"
#include "window_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace cpx;

namespace {

// Every pixel different, so that a shifted, mirrored or swapped copy shows.
Bitmap pattern(int width, int height)
{
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, makeRgb(x * 7 + y, y * 11 + x / 3, (x * 3 + y * 5) & 0xFF));
    return picture;
}

// Effects that change every picture and keep its size, so that 30 of them give 30 pictures.
const char* const effectItems[] = {"Negative1", "MirrorLeftRight1", "ColorRotate1", "MirrorUpDown1", "Brighten1", "GrayScale1"};

} // namespace

class HistoryTest : public test::WindowFixture {
    Q_OBJECT

private:
    // Holds both the start picture and this run's settings folder.
    QTemporaryDir m_folder;
    QString m_startFile;

    QListWidget* list() { return child<QListWidget>("lstHistory"); }
    // Opens the start picture as a file given on the command line opens it.
    void openStart()
    {
        window->runCommand([this] { window->editor().openFile(m_startFile.toStdString()); });
    }
    // `count` effects from the menu, with a copy of the picture after each, the opened one
    // first.
    std::vector<Bitmap> runEffects(int count)
    {
        // pictures[0] is the opened file, so pictures[i] is the picture after i effects.
        std::vector<Bitmap> pictures{doc().work};
        for (int i = 0; i < count; ++i) {
            // The six effects repeat in turn: effect i is effectItems[i % 6].
            action(effectItems[i % std::size(effectItems)])->trigger();
            Bitmap copy;
            copyTo24Bit(copy, doc().work);
            copy.detach();
            pictures.push_back(copy);
        }
        return pictures;
    }
    void showPanel()
    {
        action("History1")->trigger();
        QVERIFY(child<QDockWidget>("dockHistory")->isVisible());
    }
    void clickLine(int row)
    {
        QListWidget* lines = list();
        // Scrolled first so that the item's rectangle lies in the viewport and the click lands on
        // it.
        lines->scrollToItem(lines->item(row));
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, lines->visualItemRect(lines->item(row)).center());
    }
    // Written before openWindow in the budget test, so the window opened there starts after it is
    // set.
    void setBudgetMiB(int mebibytes) { QSettings("chromaplex", "chromaplex").setValue("History/BudgetMiB", mebibytes); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // The settings of this run only.
        qputenv("XDG_CONFIG_HOME", m_folder.filePath("config").toLocal8Bit());
        m_startFile = m_folder.filePath("start.bmp");
        // A large picture, so that a few dozen history pictures are enough to press against the
        // budget.
        writePictureFile(m_startFile.toStdString(), pattern(1920, 1080), PictureFormat::Bmp);
    }

    void menuItemsAndKeys()
    {
        QCOMPARE(action("StepBack1")->shortcut(), QKeySequence("Ctrl+Shift+Z"));
        QCOMPARE(action("StepForward1")->shortcut(), QKeySequence("Ctrl+Alt+Z"));
        QVERIFY(action("History1")->isCheckable());
        QVERIFY(!child<QDockWidget>("dockHistory")->isVisible());
        QVERIFY(!action("StepBack1")->isEnabled());
        showPanel();
        QCOMPARE(list()->count(), 1);
        // Before any file is opened, the history has a single line for the black 256 × 256 start
        // picture.
        QCOMPARE(list()->item(0)->text(), QString("Start: black 256 × 256"));
        action("History1")->trigger();
        QVERIFY(!child<QDockWidget>("dockHistory")->isVisible());
    }

    void stepsBackAndForthThroughThirtyActions()
    {
        openStart();
        const std::vector<Bitmap> pictures = runEffects(30);
        QVERIFY(!action("StepForward1")->isEnabled());
        // Thirty Ctrl+Shift+Z presses walk back from pictures[29] to pictures[0], checking both
        // the work and the shown picture.
        for (int i = 29; i >= 0; --i) {
            QVERIFY(action("StepBack1")->isEnabled());
            QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QVERIFY2(doc().work == pictures[static_cast<std::size_t>(i)], qPrintable(QString("step back to %1").arg(i)));
            QVERIFY(doc().shown == pictures[static_cast<std::size_t>(i)]);
        }
        // Once more goes to the black start picture, before the file.
        action("StepBack1")->trigger();
        QCOMPARE(text("lWidth"), QString("256"));
        QCOMPARE(text("lblSize"), QString("256 × 256"));
        QVERIFY(!action("StepBack1")->isEnabled());
        // One step forward from the start picture brings back the opened file, 1920 wide.
        action("StepForward1")->trigger();
        QCOMPARE(text("lWidth"), QString("1920"));
        for (std::size_t i = 1; i <= 30; ++i) {
            QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
            QVERIFY2(doc().work == pictures[i], qPrintable(QString("step forward to %1").arg(i)));
        }
        QVERIFY(!action("StepForward1")->isEnabled());
    }

    void clickingALineShowsItsPicture()
    {
        openStart();
        const std::vector<Bitmap> pictures = runEffects(4);
        showPanel();
        // Rows: 0 Start, 1 Open, 2 to 5 the four effects; row k ≥ 2 holds pictures[k - 1], so
        // clicking row 3 shows pictures[2].
        QCOMPARE(list()->count(), 6);
        QCOMPARE(list()->item(1)->text(), QString("Open start.bmp"));
        QCOMPARE(list()->item(2)->text(), QString("Negative"));
        // The current row is the newest line, and is the only bold one.
        QCOMPARE(list()->currentRow(), 5);
        clickLine(3);
        QVERIFY(doc().work == pictures[2]);
        QVERIFY(doc().shown == pictures[2]);
        QCOMPARE(list()->currentRow(), 3);
        QVERIFY(list()->item(3)->font().bold());
        QVERIFY(!list()->item(5)->font().bold());
        QVERIFY(action("StepForward1")->isEnabled());
        // Edit > Undo then takes the picture before that line.
        action("Undo1")->trigger();
        // Row 3 was Mirror L/R, the second effect, so undoing it gives pictures[1]; rows 4 and 5
        // go and the Undo line takes row 4.
        QVERIFY(doc().work == pictures[1]);
        QCOMPARE(list()->count(), 5);
        QCOMPARE(list()->item(4)->text(), QString("Undo Mirror L/R"));
    }

    void theEyedropperAndAGradientDesignHaveLinesThatSteppingPutsBack()
    {
        openStart();
        action("Negative1")->trigger();
        showPanel();
        const Rgb pen = window->editor().penColor();
        QTest::mouseClick(child<QToolButton>("bEyeDrop"), Qt::LeftButton);
        // A press at (30, 40) on the picture with the eyedropper picks the pen colour and adds a
        // line as row 3.
        QTest::mouseClick(child<QWidget>("imSine"), Qt::LeftButton, {}, QPoint(30, 40));
        const Rgb picked = window->editor().penColor();
        QVERIFY(picked != pen);
        QCOMPARE(list()->count(), 4);
        QVERIFY2(list()->item(3)->text().startsWith("Eyedropper at "), qPrintable(list()->item(3)->text()));
        // Answers only a dialog named "fGradient": it picks Elliptic and presses OK.
        test::whenDialogShows("fGradient", [](QWidget* dialog) {
            auto* styles = dialog->findChild<QComboBox*>("cbStyle");
            styles->setCurrentIndex(styles->findText("Elliptic"));
            QTest::mouseClick(dialog->findChild<QPushButton*>("bOK"), Qt::LeftButton);
        });
        action("Design1")->trigger();
        QCOMPARE(list()->count(), 5);
        // The gradient line names the style, the begin and end colours in hex and the angle.
        QCOMPARE(list()->item(4)->text(), QString("Gradient: Design Elliptic, 800080–00FFFF, angle 45"));
        const Bitmap designed = window->editor().thumbnails().gradient;

        action("StepBack1")->trigger();
        // The first step back undoes only the gradient: the style is VertCenter again while the
        // pen keeps the picked colour.
        QVERIFY(window->editor().gradient().gradient.gradientStyle() == GradientStyle::VertCenter);
        QCOMPARE(window->editor().penColor(), picked);
        action("StepBack1")->trigger();
        // The second step back undoes the eyedropper.
        QCOMPARE(window->editor().penColor(), pen);
        // The designer opens on the gradient stepped back to.
        QString shownStyle;
        test::whenDialogShows("fGradient", [&shownStyle](QWidget* dialog) {
            shownStyle = dialog->findChild<QComboBox*>("cbStyle")->currentText();
            qobject_cast<QDialog*>(dialog)->reject();
        });
        action("Design1")->trigger();
        QCOMPARE(shownStyle, QString("VertCenter"));
        // Cancelling the designer adds no line.
        QCOMPARE(list()->count(), 5);
        // Clicking the gradient line restores both later steps at once: the picked pen and the
        // designed gradient.
        clickLine(4);
        QCOMPARE(window->editor().penColor(), picked);
        QVERIFY(window->editor().thumbnails().gradient == designed);
    }

    void anActionAfterSteppingBackDropsTheLaterLines()
    {
        openStart();
        runEffects(5);
        showPanel();
        // Rows: Start, Open and five effects; the current row is 6 until three steps back make it
        // 3.
        QCOMPARE(list()->count(), 7);
        action("StepBack1")->trigger();
        action("StepBack1")->trigger();
        action("StepBack1")->trigger();
        QCOMPARE(list()->count(), 7);
        QCOMPARE(list()->currentRow(), 3);
        action("Rotate901")->trigger();
        // The rotation drops rows 4 to 6 and becomes the new row 4.
        QCOMPARE(list()->count(), 5);
        QCOMPARE(list()->item(4)->text(), QString("Rotate 90 Clockwise"));
        QCOMPARE(list()->currentRow(), 4);
        QVERIFY(!action("StepForward1")->isEnabled());
        // Rotating 90 degrees makes the 1920 × 1080 picture 1080 wide.
        QCOMPARE(text("lWidth"), QString("1080"));
    }

    void theBudgetDropsTheOldestPictures()
    {
        // Room for about seven pictures of 1920 × 1080: the opened one (Reset's), the undo
        // snapshot of the oldest entry kept and five entries.
        setBudgetMiB(48);
        // Opened again so the window starts after the budget has been written.
        openWindow();
        openStart();
        const std::vector<Bitmap> pictures = runEffects(12);
        showPanel();
        QCOMPARE(list()->item(0)->text(), QString("Older steps dropped to stay within memory"));
        // 48 << 20 is 50,331,648 bytes.
        QVERIFY(window->editor().history()->bytes() <= std::size_t{48} << 20);
        // The lines stay for the recipe; the dropped ones cannot be chosen.
        QCOMPARE(list()->item(1)->text(), QString("Open start.bmp"));
        QVERIFY(!(list()->item(1)->flags() & Qt::ItemIsEnabled));
        // The note takes row 0 where Start was; then Open and the twelve effects, so 1 + 13 lines.
        QCOMPARE(list()->count(), 1 + 13);
        int steps = 0;
        while (action("StepBack1")->isEnabled()) {
            action("StepBack1")->trigger();
            ++steps;
        }
        // Only the kept pictures can be stepped back to: at least three, but fewer than all twelve
        // effects.
        QVERIFY(steps >= 3);
        QVERIFY(steps < 12);
        // After `steps` steps back the picture is pictures[12 - steps], e.g. 5 steps give
        // pictures[7].
        QVERIFY(doc().work == pictures[12 - static_cast<std::size_t>(steps)]);
        QVERIFY(list()->item(list()->currentRow())->flags() & Qt::ItemIsEnabled);
        // The current line is the oldest reachable one: the line above it is disabled.
        QVERIFY(!(list()->item(list()->currentRow() - 1)->flags() & Qt::ItemIsEnabled));
        // Removes the budget from the settings so it does not limit later windows.
        QSettings("chromaplex", "chromaplex").clear();
    }
};

QTEST_MAIN(HistoryTest)
#include "history_test.moc"
