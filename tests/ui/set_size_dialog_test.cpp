/*
 * Exercises the Set Size dialog through real mouse and key events, reading back both the size that
 * `ask` returns and what the dialog keeps afterwards in `newWidth`, `newHeight` and `itemIndex`.
 * Each test builds its actions as a callback that `ask` runs once the modal dialog is up and
 * active, so all clicks happen inside the dialog's own event loop. `RecordingSizer` catches the
 * dialog's input-error messages in a list, so a refusal is checked through `reports`, focus and
 * visibility. `init` starts dialog watching before making a fresh dialog, and `cleanup` checks the
 * watched dialogs before destroying it. Some tests call `ask` twice on one dialog to see what it
 * carries from one showing to the next.
 */
#include "app/set_size_dialog.h"

#include "ui_helpers.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

using namespace cpx;

namespace {

// The dialog with its error box replaced by a list, so that refusals can be checked without
// a second modal window.
class RecordingSizer : public SetSizeDialog {
public:
    // Messages handed to `reportInputError`, in the order the dialog raised them; it stays empty
    // while no input is refused.
    QStringList reports;

protected:
    // Only records the message and shows nothing, so the tests go on to check where focus went and
    // that the dialog is still open.
    void reportInputError(const QString& message) override { reports << message; }
};

} // namespace

class SetSizeDialogTest : public QObject {
    Q_OBJECT

private:
    // Made anew in `init` for every test, so values the dialog remembers never leak from one test
    // into the next.
    std::unique_ptr<RecordingSizer> dialog;

    template <typename T>
    T* child(const char* name)
    {
        // Searches the dialog held at the time of the call, so it only finds widgets while
        // `dialog` is set.
        return test::childNamed<T>(dialog.get(), name);
    }
    QLineEdit* meWidth() { return child<QLineEdit>("meWidth"); }
    QLineEdit* meHeight() { return child<QLineEdit>("meHeight"); }
    // The four size choices are named `rgSizerItem0` to `rgSizerItem3`, and index 3 is
    // "Custom...". The `qPrintable` temporary lives to the end of the full expression, which
    // covers the lookup.
    QRadioButton* item(int index) { return child<QRadioButton>(qPrintable(QString("rgSizerItem%1").arg(index))); }
    void clickOK() { QTest::mouseClick(child<QPushButton>("btnOK"), Qt::LeftButton); }
    // Presses 4 pixels in from the left edge at half height, which is a point inside the edit. The
    // press moves focus into that edit, which is what commits or reloads values in the tests
    // below.
    void clickInto(QLineEdit* edit) { QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2)); }
    void retype(QLineEdit* edit, const QString& typed)
    {
        // The edit is entered first so that the dialog's handling of focus moving into it runs
        // before the text changes.
        clickInto(edit);
        edit->selectAll();
        // Under the "9000;_" mask, Delete on the whole selection blanks every place, e.g. "256_"
        // becomes "____", rather than shortening the text.
        QTest::keyClick(edit, Qt::Key_Delete);
        // Puts the caret on the first blank so the typed digits fill the mask from the left.
        edit->home(false);
        QTest::keyClicks(edit, typed);
    }

    // Shows the dialog for a picture of `shown` and runs `actions` once it is up and active,
    // as the clicks into its boxes need. Whatever leaves the dialog open is then cancelled, so
    // a failing test cannot hang.
    std::optional<Size> ask(Size shown, const std::function<void()>& actions)
    {
        // `ask` blocks until the dialog closes, so the actions can only run from this show-time
        // callback.
        test::whenDialogShows([this, actions](QWidget*) {
            dialog->activateWindow();
            // Clicks into the edits move focus only in an active window, so the actions wait for
            // activation.
            QVERIFY(test::waitActive(dialog.get()));
            actions();
            if (dialog->isVisible())
                dialog->reject();
        });
        // Holds a value only when the dialog ended with OK; a dialog that was cancelled, or that
        // `ask` rejected after the actions, yields nothing.
        return dialog->ask(shown);
    }

private slots:
    void init()
    {
        // Watching starts before the dialog exists, so every dialog shown during the test is seen.
        test::watchDialogs();
        dialog = std::make_unique<RecordingSizer>();
    }
    void cleanup()
    {
        // Runs while the dialog still exists and before it is destroyed.
        test::checkEveryDialogAnswered();
        dialog.reset();
    }

    // Checks the dialog as built, before any showing. Equal minimum and maximum sizes mean the
    // size cannot be changed, and with no close button or system menu only OK or Cancel end the
    // dialog. "Custom..." starts checked.
    void layoutAndCaptions()
    {
        QCOMPARE(dialog->windowTitle(), QString("Set Size"));
        QCOMPARE(dialog->size(), QSize(162, 231));
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->palette().color(QPalette::Window), QColor(Qt::black));
        QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(dialog->windowFlags() & Qt::WindowSystemMenuHint));
        auto* group = child<QGroupBox>("rgSizer");
        QCOMPARE(group->title(), QString("Select Size"));
        QCOMPARE(group->palette().color(QPalette::Window), QColor(Qt::red));
        const QStringList captions{"640 X 480", "800 X 600", "1024 X 768", "Custom..."};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(item(i)->text(), captions[i]);
        QVERIFY(item(3)->isChecked());
        QCOMPARE(child<QLabel>("Label1")->text(), QString("Width"));
        QCOMPARE(child<QLabel>("Label2")->text(), QString("Height"));
        QCOMPARE(child<QPushButton>("btnOK")->text(), QString("OK"));
        QCOMPARE(child<QPushButton>("btnCancel")->text(), QString("Cancel"));
        // One required digit and three optional ones, in both edits.
        QCOMPARE(meWidth()->inputMask(), QString("9000;_"));
        QCOMPARE(meHeight()->inputMask(), QString("9000;_"));
    }

    // On a first showing with Custom selected, the edits are filled from the picture's size, and
    // OK hands them back unchanged.
    void firstShowLoadsTheShownSizeAndOkReturnsIt()
    {
        auto size = ask({256, 200}, [this] {
            QCOMPARE(meWidth()->text(), QString("256"));
            QCOMPARE(meHeight()->text(), QString("200"));
            QVERIFY(item(3)->isChecked());
            clickOK();
        });
        QVERIFY(size.has_value());
        QCOMPARE(size->width, 256);
        QCOMPARE(size->height, 200);
    }

    void presetGives800x600()
    {
        auto size = ask({256, 256}, [this] {
            // Choosing a preset writes its numbers into both edits at once.
            QTest::mouseClick(item(1), Qt::LeftButton);
            QCOMPARE(meWidth()->text(), QString("800"));
            QCOMPARE(meHeight()->text(), QString("600"));
            clickOK();
        });
        QVERIFY(size.has_value());
        QCOMPARE(size->width, 800);
        QCOMPARE(size->height, 600);
        // The choice is still readable from the dialog after it has closed.
        QCOMPARE(dialog->newWidth(), 800);
        QCOMPARE(dialog->newHeight(), 600);
    }

    void reopeningAfterAPresetShowsCustomAndTheCurrentSize()
    {
        ask({256, 256}, [this] {
            QTest::mouseClick(item(0), Qt::LeftButton);
            clickOK();
        });
        // After the first close the dialog still reports the 640 x 480 choice.
        QCOMPARE(dialog->itemIndex(), int(SetSizeDialog::Size640x480));
        auto size = ask({1000, 500}, [this] {
            // On the next showing Custom is selected again, and the new picture's 1000 x 500
            // replaces the preset's numbers.
            QVERIFY(item(3)->isChecked());
            QCOMPARE(meWidth()->text(), QString("1000"));
            QCOMPARE(meHeight()->text(), QString("500"));
            clickOK();
        });
        QVERIFY(size.has_value());
        QCOMPARE(size->width, 1000);
        QCOMPARE(size->height, 500);
    }

    void reopeningAfterCustomKeepsTheLastValues()
    {
        ask({256, 256}, [this] {
            retype(meWidth(), "300");
            clickOK();
        });
        QCOMPARE(dialog->newWidth(), 300);
        // The shown 999 x 111 is ignored: after OK on Custom, the next showing keeps the typed 300
        // and the 256 that went with it.
        auto size = ask({999, 111}, [this] {
            QCOMPARE(meWidth()->text(), QString("300"));
            QCOMPARE(meHeight()->text(), QString("256"));
            clickOK();
        });
        QVERIFY(size.has_value());
        QCOMPARE(size->width, 300);
        QCOMPARE(size->height, 256);
    }

    void clickingIntoAnEditAfterAPresetReloadsTheCurrentSize()
    {
        auto size = ask({256, 128}, [this] {
            QTest::mouseClick(item(2), Qt::LeftButton);
            QCOMPARE(meWidth()->text(), QString("1024"));
            // Entering an edit while a preset is selected switches back to Custom and reloads the
            // picture's 256 x 128 over the preset's 1024 x 768.
            clickInto(meHeight());
            QVERIFY(item(3)->isChecked());
            QCOMPARE(meWidth()->text(), QString("256"));
            QCOMPARE(meHeight()->text(), QString("128"));
            clickOK();
        });
        QVERIFY(size.has_value());
        QCOMPARE(size->width, 256);
        QCOMPARE(size->height, 128);
    }

    void typedValuesCountOnceTheEditIsLeft()
    {
        auto size = ask({256, 256}, [this] {
            retype(meWidth(), "512");
            // While the caret is still in the width edit the typed 512 has not been taken.
            QCOMPARE(dialog->newWidth(), 256);
            clickInto(meHeight());
            // Moving focus to the height edit commits the width.
            QCOMPARE(dialog->newWidth(), 512);
            retype(meHeight(), "77");
            // The height is never left for another edit, yet OK still returns 77.
            clickOK();
        });
        QVERIFY(size.has_value());
        QCOMPARE(size->width, 512);
        QCOMPARE(size->height, 77);
    }

    void tallAndWidePicturesShowTheirRealSize()
    {
        ask({640, 4096}, [this] {
            // 4096 fills all four places of the mask, so the text and the displayed text both show
            // it with no blank.
            QCOMPARE(meHeight()->text(), QString("4096"));
            QCOMPARE(meHeight()->displayText(), QString("4096"));
            clickOK();
        });
        QCOMPARE(dialog->newHeight(), 4096);

        // Sides beyond four digits get the places they need.
        dialog = std::make_unique<RecordingSizer>();
        // A fresh dialog is needed here, because the previous one would keep the 640 x 4096 it
        // accepted on Custom and ignore the new size. Five digits do not fit the four-place mask
        // checked in `layoutAndCaptions`.
        auto size = ask({12000, 3000}, [this] {
            QCOMPARE(meWidth()->text(), QString("12000"));
            clickOK();
        });
        QVERIFY(size.has_value());
        QCOMPARE(size->width, 12000);
        QCOMPARE(size->height, 3000);
    }

    void zeroIsRefusedAndTheDialogStaysOpen()
    {
        auto size = ask({256, 256}, [this] {
            // "0" satisfies the mask's one required digit, so only OK refuses it.
            retype(meHeight(), "0");
            clickOK();
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->reports, QStringList{"Width and height must be at least 1"});
            // After a refusal, focus goes back to the edit at fault.
            QCOMPARE(QApplication::focusWidget(), meHeight());
            retype(meHeight(), "9");
            // The corrected height is accepted while the width keeps its 256.
            clickOK();
        });
        QVERIFY(size.has_value());
        QCOMPARE(size->width, 256);
        QCOMPARE(size->height, 9);
    }

    void anEmptiedEditIsRefusedAndEscapeRestoresIt()
    {
        auto size = ask({256, 256}, [this] {
            clickInto(meWidth());
            meWidth()->selectAll();
            QTest::keyClick(meWidth(), Qt::Key_Delete);
            // An edit with every place blank fails the mask's required first digit.
            QVERIFY(!meWidth()->hasAcceptableInput());
            // Leaving the invalid edit is refused: the message is raised and focus stays in the
            // width edit.
            clickInto(meHeight());
            QCOMPARE(dialog->reports, QStringList{"Invalid input value.  Use escape key to abandon changes"});
            QCOMPARE(QApplication::focusWidget(), meWidth());
            // Escape brings back the last accepted value, 256, without closing the dialog.
            QTest::keyClick(meWidth(), Qt::Key_Escape);
            QVERIFY(dialog->isVisible());
            QCOMPARE(meWidth()->text(), QString("256"));
            clickOK();
        });
        QVERIFY(size.has_value());
        QCOMPARE(size->width, 256);
    }

    void aBlankBetweenDigitsIsAConversionError()
    {
        auto size = ask({256, 256}, [this] {
            clickInto(meWidth());
            meWidth()->setCursorPosition(1);
            // Delete at caret position 1 blanks the "5" in place instead of moving the "6" left,
            // so `text()` reads "2 6" and `displayText()` reads "2_6_".
            QTest::keyClick(meWidth(), Qt::Key_Delete);
            QCOMPARE(meWidth()->displayText(), QString("2_6_"));
            clickOK();
            QVERIFY(dialog->isVisible());
            // The blank passes the mask but is not a number, so OK is refused and the stored width
            // stays 256.
            QCOMPARE(dialog->reports, QStringList{"'2 6' is not a valid integer value"});
            QCOMPARE(dialog->newWidth(), 256);
        });
        // The dialog was still open when the actions ended, so `ask` rejected it and nothing came
        // back.
        QVERIFY(!size.has_value());
    }

    void cancelGivesNothing()
    {
        auto size = ask({256, 256}, [this] {
            // The typed 64 is discarded by Cancel, and no error is reported for it.
            retype(meWidth(), "64");
            QTest::mouseClick(child<QPushButton>("btnCancel"), Qt::LeftButton);
        });
        QVERIFY(!size.has_value());
        QVERIFY(dialog->reports.isEmpty());
    }
};

// Creates the application and runs every private slot as a test, with `init` and `cleanup` around
// each one.
QTEST_MAIN(SetSizeDialogTest)
#include "set_size_dialog_test.moc"
