/*
 * Qt Test suite for the Gradient Designer dialog and its ChromaGradient preview control. Each test
 * gets a fresh dialog and GradientState from init, and design() opens the modal dialog on that
 * state. The user's actions are queued with test::whenDialogShows before the blocking call,
 * because that call returns only once the queued callback closes the dialog. Inside the callback
 * the tests type into fields, pick styles and press buttons, then check the gradient renderer, its
 * rendered bitmap and the painted pixels. The last test runs the same dialog behind an Editor
 * through DesignerHost.
 */
#include "../engine/test_host.h"
#include "catalogue/gradient_state.h"
#include "compose/chroma_gradient.h"
#include "compose/gradient_designer_dialog.h"
#include "editor/editor.h"
#include "ui_helpers.h"
#include "widgets/qt_bitmap.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace cpx;

namespace {

// The editor with the real designer as its Gradient Designer.
class DesignerHost : public test::ScriptedHost {
public:
    // Holds a reference only, so the dialog must outlive the host; in the test the dialog is a
    // fixture member and the host a local.
    explicit DesignerHost(GradientDesignerDialog& dialog) : m_dialog(dialog) {}
    // Hands the Editor's request straight to the real dialog, so the Editor sees the same
    // true-on-OK, false-otherwise result the other tests check.
    bool designGradient(GradientRenderer& gradient, Size pictureSize) override { return m_dialog.design(gradient, pictureSize); }

private:
    GradientDesignerDialog& m_dialog;
};

// Answers the next modal dialog, which must be of kind T (the designer itself is modal while
// it opens the colour dialog or the error box).
template <typename T>
void whenShown(std::function<void(T*)> answer)
{
    // QVERIFY inside the lambda returns from the lambda alone, so a dialog of the wrong kind skips
    // `answer` but the failure is still recorded.
    test::whenDialogShows([answer](QWidget* dialog) {
        // qobject_cast yields null when the shown widget is not a T.
        auto* modal = qobject_cast<T*>(dialog);
        QVERIFY(modal);
        answer(modal);
    });
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    // Counting starts at construction; earlier paints are not seen.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false passes the paint event on, so the widget still paints and the counter
        // only observes.
        return false;
    }
};

// The designer's starting colours, checked in layoutAndStartState and as the colour dialog's first
// colours.
constexpr Rgb purple = makeRgb(0x80, 0x00, 0x80);
constexpr Rgb aqua = makeRgb(0x00, 0xFF, 0xFF);

} // namespace

class GradientDesignerTest : public QObject {
    Q_OBJECT

private:
    // Recreated in init, so no test sees settings a previous test left in the dialog.
    std::unique_ptr<GradientDesignerDialog> dialog;
    // Reset in init; `gradient` is the renderer handed to design() and bitmap() is the picture it
    // renders.
    GradientState state;

    template <typename T>
    T* child(const char* name)
    {
        return test::childNamed<T>(dialog.get(), name);
    }
    ChromaGradient* hGrad() { return child<ChromaGradient>("hGrad"); }
    // Selecting and deleting first empties the field, so the typed text replaces rather than joins
    // the old value; each key goes through the field's own handling as a user's would.
    void typeInto(const char* edit, const QString& typed)
    {
        auto* line = child<QLineEdit>(edit);
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, typed);
    }
    // Clicking OK ends design()'s modal loop with true.
    void clickOk() { QTest::mouseClick(child<QPushButton>("bOK"), Qt::LeftButton); }

    // Opens the designer on `state` for a picture of `size`; `inside` plays the user.
    bool design(Size size, std::function<void()> inside)
    {
        // The state is sized before opening because the dialog shows the gradient at the picture's
        // size.
        state.gradient.setSize(size.width, size.height);
        // Queued before design() because design() blocks in the modal dialog until `inside` closes
        // it.
        test::whenDialogShows([inside](QWidget*) { inside(); });
        // True only when the dialog was closed with OK, as closingOtherwiseIsCancel shows.
        return dialog->design(state.gradient, size);
    }

private slots:
    void init()
    {
        test::watchDialogs();
        dialog = std::make_unique<GradientDesignerDialog>();
        state = GradientState();
    }
    void cleanup()
    {
        // A queued dialog answer that no dialog used fails the test here, before the dialog is
        // destroyed.
        test::checkEveryDialogAnswered();
        dialog.reset();
    }

    void layoutAndStartState()
    {
        QCOMPARE(dialog->windowTitle(), QString("Gradient Designer"));
        // A fixed opening size; maximisingShowsMoreOfALargeGradient compares against the width
        // 454.
        QCOMPARE(dialog->size(), QSize(454, 409));
        QVERIFY(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
        QCOMPARE(dialog->palette().color(QPalette::Window), QColor(Qt::black));

        QCOMPARE(child<QLineEdit>("meWide")->text(), QString("256"));
        QCOMPARE(child<QLineEdit>("meHigh")->text(), QString("256"));
        QCOMPARE(child<QLineEdit>("meAngle")->text(), QString("45"));
        for (const char* name : {"meWide", "meHigh", "meAngle"}) {
            QCOMPARE(child<QLineEdit>(name)->maxLength(), 4);
            // Only that each field has some input mask is checked, not which mask.
            QVERIFY(!child<QLineEdit>(name)->inputMask().isEmpty());
        }
        QStringList captions;
        // Only direct children are collected, so labels inside other widgets of the dialog are not
        // counted.
        for (QLabel* label : dialog->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            captions << label->text();
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::red));
        }
        // Sorted so the comparison does not depend on the order the labels were created in.
        captions.sort();
        QCOMPARE(captions, (QStringList{"Angle", "Height", "Style", "Width"}));

        auto* style = child<QComboBox>("cbStyle");
        QCOMPARE(style->currentText(), QString("VertCenter"));
        QStringList items;
        for (int i = 0; i < style->count(); ++i)
            items << style->itemText(i);
        QCOMPARE(items, (QStringList{"Vertical", "VertCenter", "Horizontal", "HorizCenter", "Rectangle", "Elliptic", "Radial1", "Radial2"}));
        QCOMPARE(child<QPushButton>("bFromCl")->text(), QString("From Color..."));
        QCOMPARE(child<QPushButton>("bClTo")->text(), QString("To Color..."));
        QCOMPARE(child<QPushButton>("bOK")->text(), QString("OK"));
        QVERIFY(dialog->findChild<QColorDialog*>("cDlg"));

        // The preview sits at (8, 80) and, before any picture is given, is 256 × 256 like the
        // default field values.
        QCOMPARE(hGrad()->geometry(), QRect(8, 80, 256, 256));
        QCOMPARE(fromQColor(hGrad()->beginColor()), purple);
        QCOMPARE(fromQColor(hGrad()->endColor()), aqua);
        QCOMPARE(hGrad()->gradientStyle(), GradientStyle::VertCenter);
        QCOMPARE(hGrad()->startAngle(), 45);
        QCOMPARE(hGrad()->steps(), 255);
    }

    void opensAtThePictureSizeAndShowsTheGradient()
    {
        bool ok = design({640, 480}, [this] {
            QCOMPARE(child<QLineEdit>("meWide")->text(), QString("640"));
            QCOMPARE(child<QLineEdit>("meHigh")->text(), QString("480"));
            // The control takes the full 640 × 480 although the dialog is only 454 wide.
            QCOMPARE(hGrad()->size(), QSize(640, 480));
            QCOMPARE(hGrad()->pos(), QPoint(8, 80));
            // The control paints at its full size; the dialog cuts it off at its edge.
            QVERIFY(test::waitFor([this] { return hGrad()->paintCount() > 0; }));
            // Checked only after a paint, when the gradient has been rendered at the picture's
            // size.
            QCOMPARE(state.bitmap().width(), 640);
            QCOMPARE(state.bitmap().height(), 480);
            // Pixel (3, 0) at the top edge shows the begin colour, purple.
            QCOMPARE(hGrad()->grab().toImage().pixelColor(3, 0), QColor(0x80, 0x00, 0x80));
            clickOk();
        });
        QVERIFY(ok);
    }

    void fieldsChangeTheGradient()
    {
        bool ok = design({640, 480}, [this] {
            typeInto("meWide", "100");
            // The width field resizes the preview as soon as the digits are typed, before OK.
            QCOMPARE(hGrad()->width(), 100);
            typeInto("meHigh", "1");
            // Unlike the width, the typed heights "1" and "0" leave the gradient's height at 480,
            // here and after OK.
            QCOMPARE(state.gradient.height(), 480);
            typeInto("meHigh", "0");
            QCOMPARE(state.gradient.height(), 480);
            typeInto("meAngle", "90");
            QCOMPARE(state.gradient.startAngle(), 90);
            auto* style = child<QComboBox>("cbStyle");
            style->setCurrentIndex(2);
            QCOMPARE(state.gradient.gradientStyle(), GradientStyle::Horizontal);
            style->setCurrentIndex(4);
            QCOMPARE(state.gradient.gradientStyle(), GradientStyle::Rectangle);
            // Typed text that names no item changes nothing; an item's name selects it.
            style->setEditText("Diagonal");
            QCOMPARE(state.gradient.gradientStyle(), GradientStyle::Rectangle);
            // The match ignores case: "radial2" selects the Radial2 item.
            style->setEditText("radial2");
            QCOMPARE(state.gradient.gradientStyle(), GradientStyle::Radial2);
            typeInto("meWide", "0");
            // A width of 0 is taken as it is; both the renderer and the preview shrink to nothing.
            QCOMPARE(state.gradient.width(), 0);
            QCOMPARE(hGrad()->width(), 0);
            // Set back to 100 before OK, so the checks after design() see width 100.
            typeInto("meWide", "100");
            clickOk();
        });
        QVERIFY(ok);
        QCOMPARE(state.gradient.width(), 100);
        QCOMPARE(state.gradient.height(), 480);
    }

    void aGapBetweenDigitsIsAConversionError()
    {
        QString message;
        design({64, 48}, [&] {
            auto* angle = child<QLineEdit>("meAngle");
            angle->setFocus();
            angle->selectAll();
            QTest::keyClick(angle, Qt::Key_Delete);
            // Queued before the keystrokes because the bad text opens the error box modally during
            // the third key.
            whenShown<QMessageBox>([&](QMessageBox* box) {
                message = box->text();
                box->button(QMessageBox::Ok)->click();
            });
            QTest::keyClick(angle, '2');
            // The right arrow moves over a blank position of the field's mask, so '5' lands one
            // place on and the text reads "2 5", which fails the integer conversion.
            QTest::keyClick(angle, Qt::Key_Right);
            QTest::keyClick(angle, '5');
            QVERIFY(!message.isEmpty());
            // Rejected, so design() returns false; its result is not needed here.
            dialog->reject();
        });
        QCOMPARE(message, QString("'2 5' is not a valid integer value."));
        // The angle keeps the last value that converted: the "2" typed before the gap.
        QCOMPARE(state.gradient.startAngle(), 2);
    }

    void colourButtonsUseTheColourDialog()
    {
        design({32, 32}, [this] {
            QColor shownFirst;
            // Queued before the click, since the click opens the colour dialog modally and returns
            // only once it closes.
            whenShown<QColorDialog>([&](QColorDialog* colors) {
                QCOMPARE(colors->objectName(), QString("cDlg"));
                shownFirst = colors->currentColor();
                colors->setCurrentColor(Qt::red);
                colors->accept();
            });
            QTest::mouseClick(child<QPushButton>("bFromCl"), Qt::LeftButton);
            // The colour dialog opens on the current begin colour.
            QCOMPARE(shownFirst, QColor(0x80, 0x00, 0x80));
            QCOMPARE(state.gradient.beginColor(), colors::red);

            // Cancelled: the end colour stays.
            whenShown<QColorDialog>([&](QColorDialog* colors) {
                shownFirst = colors->currentColor();
                colors->reject();
            });
            QTest::mouseClick(child<QPushButton>("bClTo"), Qt::LeftButton);
            // The end button opens it on the current end colour.
            QCOMPARE(shownFirst, QColor(0x00, 0xFF, 0xFF));
            QCOMPARE(state.gradient.endColor(), aqua);
            clickOk();
        });
    }

    void closingOtherwiseIsCancel()
    {
        // Closed at once, before anything is typed: design() returns false.
        QVERIFY(!design({32, 32}, [this] { dialog->close(); }));
        // Closed once it has shown (and so rendered) the gradient, which stays rendered.
        QVERIFY(!design({32, 32}, [this] {
            QVERIFY(test::waitFor([this] { return hGrad()->paintCount() > 0; }));
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        }));
        // The cancelled designer leaves the 32-wide bitmap it rendered in place.
        QCOMPARE(state.bitmap().width(), 32);
    }

    void maximisingShowsMoreOfALargeGradient()
    {
        design({1200, 900}, [this] {
            dialog->showMaximized();
            // Waited for because the window manager applies the maximised state after the call
            // returns.
            QVERIFY(test::waitFor([this] { return dialog->width() > 454; }));
            // The preview keeps its position and full 1200 × 900; the larger dialog only reveals
            // more of it.
            QCOMPARE(hGrad()->geometry(), QRect(8, 80, 1200, 900));
            clickOk();
        });
    }

    void everyStyleRenders()
    {
        design({120, 90}, [this] {
            auto* style = child<QComboBox>("cbStyle");
            for (int i = 0; i < style->count(); ++i) {
                style->setCurrentIndex(i);
                // Combo index i maps to gradientStyleItems()[i], so the list order and the combo
                // order must match.
                const GradientStyle expected = gradientStyleItems()[static_cast<std::size_t>(i)].style;
                QCOMPARE(hGrad()->gradientStyle(), expected);
                const QImage shown = hGrad()->grab().toImage();
                Bitmap reference;
                GradientProperties properties = state.gradient.properties();
                // An independent render with the same properties and size is the reference for
                // both the stored bitmap and the screen.
                renderGradient(reference, 120, 90, properties);
                QCOMPARE(state.bitmap(), reference);
                // Corners (0, 0) and (119, 89) plus points around the middle of the 120 × 90
                // picture, where the styles differ most.
                for (QPoint at : {QPoint(0, 0), QPoint(60, 10), QPoint(100, 45), QPoint(61, 46), QPoint(119, 89)})
                    QCOMPARE(fromQColor(shown.pixelColor(at)), reference.pixel(at.x(), at.y()));
            }
            clickOk();
        });
    }

    void repaintsOnlyOnARealChange()
    {
        // Beside a widget that is told to repaint: painting the window paints every part of
        // it that waits for a repaint, so once that widget has painted, so has the control if
        // anything asked it to.
        QWidget window;
        // A bare control, outside any dialog, with only a window and a neighbour widget.
        ChromaGradient control(&window);
        QWidget other(&window);
        other.setGeometry(100, 0, 10, 10);
        PaintCounter otherPaints(&other);
        // Returns once `other` has painted again after update(); per the comment above, any paint
        // the control had waiting has happened by then too.
        auto settled = [&] {
            const int before = otherPaints.count;
            other.update();
            return test::waitFor([&] { return otherPaints.count > before; });
        };
        // The control's size before anything resizes it is 75 × 75.
        QCOMPARE(control.size(), QSize(75, 75));
        window.show();
        QVERIFY(test::waitExposed(&window));
        QVERIFY(test::waitFor([&] { return control.paintCount() > 0; }));
        QVERIFY(settled());
        const int paints = control.paintCount();
        const std::uint64_t renders = control.gradient().renderCount();

        // Each setter is given the value already set, and gradientChanged is raised by hand; none
        // of this may cause a render or a paint.
        control.setBeginColor(control.beginColor());
        control.setEndColor(control.endColor());
        control.setGradientStyle(control.gradientStyle());
        control.setCtl3D(control.ctl3D());
        control.setSteps(control.steps());
        control.setStartAngle(control.startAngle());
        control.gradientChanged();
        QVERIFY(settled());
        QCOMPARE(control.paintCount(), paints);
        QCOMPARE(control.gradient().renderCount(), renders);

        // A real change costs exactly one render and at least one paint.
        control.setCtl3D(true);
        QVERIFY(settled());
        QVERIFY(control.paintCount() > paints);
        QCOMPARE(control.gradient().renderCount(), renders + 1);
        // With ctl3D on, pixel (1, 1) inside the edge becomes black.
        QCOMPARE(control.grab().toImage().pixelColor(1, 1), QColor(Qt::black));
    }

    // The Gradient menu's road through the editor with the real dialog.
    void widthHundredThenPasteAndReset()
    {
        // Made before the Editor, which takes the host by reference for its Gradient Designer
        // calls.
        DesignerHost host(*dialog);
        Editor editor(host);
        Bitmap picture(640, 480);
        editor.doc().work = picture;
        // The editor now shows a 640 × 480 picture, the size the designer must open at.
        editor.doc().showWork();

        test::whenDialogShows([this](QWidget*) {
            QCOMPARE(hGrad()->size(), QSize(640, 480));
            typeInto("meWide", "100");
            clickOk();
        });
        editor.designGradient();
        // A successful design enables the paste menu item and shows the gradient thumbnail.
        QVERIFY(editor.menus().pasteGradientToImage);
        QVERIFY(editor.thumbnails().gradientVisible);
        editor.pasteGradientToImage();
        // Pasting replaces the work picture with the 100 × 480 gradient.
        QCOMPARE(editor.doc().work.width(), 100);
        QCOMPARE(editor.doc().work.height(), 480);
        // 301 is the effect number the main-window tests show as Negative; after reset the work
        // picture equals the gradient again, so the paste was reset's starting picture.
        editor.runFromMenu(301);
        editor.reset();
        QCOMPARE(editor.doc().work, editor.gradient().bitmap());

        // The dialog keeps its settings for the next opening; only the size is the picture's.
        test::whenDialogShows([this](QWidget*) {
            QCOMPARE(child<QLineEdit>("meWide")->text(), QString("100"));
            QCOMPARE(child<QComboBox>("cbStyle")->currentText(), QString("VertCenter"));
            // Closing rather than OK cancels, and the gradient keeps the width 100 from before.
            dialog->close();
        });
        editor.designGradient();
        QCOMPARE(editor.gradient().gradient.width(), 100);
    }
};

// QTEST_MAIN creates the application and runs every private slot; the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(GradientDesignerTest)
#include "gradient_designer_test.moc"
