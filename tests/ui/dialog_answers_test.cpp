#include "ui_helpers.h"

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace cpx;

namespace {

// Starts its work from an event it posts to itself when it shows, as the About window does.
class StartsWhenShown : public QDialog {
public:
    bool started = false;

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    void customEvent(QEvent*) override { started = true; }
};

} // namespace

// The window tests' answers to modal dialogs: they run when the dialog shows, however long
// that takes, and a dialog or an answer left over fails the test instead of hanging it.
class DialogAnswersTest : public QObject {
    Q_OBJECT

private slots:
    void init() { test::watchDialogs(); }
    void cleanup() { test::checkEveryDialogAnswered(); }

    void theAnswerRunsInTheDialogsOwnEventLoop()
    {
        QDialog dialog;
        bool shownAndModal = false;
        test::whenDialogShows([&](QWidget* shown) {
            shownAndModal = shown == &dialog && dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
            dialog.accept();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(shownAndModal);
    }

    // An answer may wait for what the dialog does once it shows.
    void anAnswerCanWaitForWhatTheDialogPostsToItself()
    {
        QDialog dialog;
        bool handled = false;
        connect(&dialog, &QObject::objectNameChanged, this, [&] { handled = true; });
        test::whenDialogShows([&](QWidget*) {
            QMetaObject::invokeMethod(&dialog, [&dialog] { dialog.setObjectName("named"); }, Qt::QueuedConnection);
            QVERIFY(test::waitFor([&] { return handled; }));
            dialog.accept();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    }

    void anAnswerCanWaitForWhatTheDialogStartsWhenShown()
    {
        StartsWhenShown dialog;
        test::whenDialogShows([&](QWidget*) {
            QVERIFY(test::waitFor([&] { return dialog.started; }));
            dialog.accept();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    }

    // Named answers go to their own dialogs: one opened from inside another's answer, too.
    void aNamedAnswerWaitsForItsDialog()
    {
        QDialog outer, inner;
        outer.setObjectName("outer");
        inner.setObjectName("inner");
        QStringList order;
        test::whenDialogShows("inner", [&](QWidget* dialog) {
            order << dialog->objectName();
            inner.accept();
        });
        test::whenDialogShows("outer", [&](QWidget* dialog) {
            order << dialog->objectName();
            QCOMPARE(inner.exec(), int(QDialog::Accepted));
            outer.accept();
        });
        QCOMPARE(outer.exec(), int(QDialog::Accepted));
        QCOMPARE(order, (QStringList{"outer", "inner"}));
    }

    // Once the dialog is active its name box has the focus, and QFileDialog::selectFile()
    // then leaves the box as it is: the answer must still choose the file.
    void aFileDialogIsAnsweredOnceActiveToo()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("chosen.bmp");
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        test::whenDialogShows([&](QWidget* shown) {
            dialog.activateWindow();
            QVERIFY(test::waitActive(&dialog));
            QVERIFY(dialog.findChild<QLineEdit*>("fileNameEdit")->hasFocus());
            test::chooseFileIn(shown, path);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.selectedFiles(), QStringList{path});
    }

    void aDialogNobodyAnswersFailsTheTestAndIsClosed()
    {
        QDialog dialog;
        QEXPECT_FAIL("", "a dialog with no answer waiting fails the test", Continue);
        const int result = dialog.exec();
        QCOMPARE(result, int(QDialog::Rejected));
    }

    void anAnswerLeftWaitingFailsTheTest()
    {
        test::whenDialogShows("never", [](QWidget*) {});
        QEXPECT_FAIL("", "no dialog came for the answer", Continue);
        test::checkEveryDialogAnswered();
        // Forgotten: it answers no later dialog.
        QDialog dialog;
        dialog.setObjectName("never");
        test::ClosingEveryDialog closing;
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }

    void anAnswerThatLeavesItsDialogOpenFailsTheTest()
    {
        QDialog dialog;
        test::whenDialogShows([](QWidget*) {});
        QEXPECT_FAIL("", "the answer left the dialog open", Continue);
        const int result = dialog.exec();
        QCOMPARE(result, int(QDialog::Rejected));
    }

    void waitingForAStateRunsTheEventLoopUntilItHolds()
    {
        int step = 0;
        for (int i = 0; i < 5; ++i)
            QMetaObject::invokeMethod(this, [&step] { ++step; }, Qt::QueuedConnection);
        QVERIFY(test::waitFor([&] { return step == 5; }));
        QObject receiver;
        bool before = false;
        QMetaObject::invokeMethod(&receiver, [&before] { before = true; }, Qt::QueuedConnection);
        QVERIFY(test::waitForPosted(&receiver));
        QVERIFY(before);
    }
};

QTEST_MAIN(DialogAnswersTest)
#include "dialog_answers_test.moc"
