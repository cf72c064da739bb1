/*
 * Checks that the titles the window manager publishes in _NET_WM_VISIBLE_NAME match the window's
 * own text, for the main window, a floating paste, the start-up dialogs and the save prompt.
 * initTestCase opens one X display connection, which shownTitle uses for every query and
 * cleanupTestCase closes. It also fails early unless a window manager owns the screen's selection
 * and actually names a probe window. Each test function gets a fresh main window from init and
 * loses it in cleanup.
 */
#include "about/about_window.h"
#include "app/application.h"
#include "app/main_window.h"
#include "ui_helpers.h"
#include "widgets/qt_bitmap.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include <X11/Xlib.h>

using namespace cpx;

// The captions a window manager (openbox) shows for the editor's windows: each is exactly the
// window's own text, with nothing appended.
class CaptionsX11Test : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window;
    // Valid from initTestCase to cleanupTestCase; shownTitle queries through it.
    Display* display = nullptr;

    // The title the window manager shows for the window, which it publishes once it manages
    // the window.
    QString shownTitle(const QWidget* widget)
    {
        // winId gives the widget's native X window, creating it if needed.
        const auto id = static_cast<Window>(widget->winId());
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        QString value;
        // The length argument counts 32-bit units, so up to 4096 bytes of UTF8_STRING are read.
        // With 8-bit format, count is the byte count. A missing property leaves the result empty,
        // which is why callers poll.
        if (XGetWindowProperty(display, id, XInternAtom(display, "_NET_WM_VISIBLE_NAME", False), 0, 1024, False, XInternAtom(display, "UTF8_STRING", False),
                               &actualType, &format, &count, &after, &data) == Success &&
            data)
            value = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(count));
        if (data)
            XFree(data);
        return value;
    }

private slots:
    void initTestCase()
    {
        setUpApplication();
        display = XOpenDisplay(nullptr);
        QVERIFY(display);
        // The WM_S0 selection is held by the window manager of screen 0, so no owner means no
        // window manager.
        QVERIFY2(XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False)) != None, "no window manager runs on the display");
        // The script that starts openbox waits until it manages windows.
        QWidget probe;
        probe.setWindowTitle("probe");
        probe.show();
        // Once openbox names a throwaway window, titles published for later windows can be
        // trusted.
        QVERIFY2(test::waitFor([&] { return !shownTitle(&probe).isEmpty(); }), "openbox does not manage windows");
    }
    void cleanupTestCase() { XCloseDisplay(display); }
    void init()
    {
        test::watchDialogs();
        window = std::make_unique<MainWindow>();
        window->show();
        QVERIFY(test::waitExposed(window.get()));
    }
    void cleanup()
    {
        test::checkEveryDialogAnswered();
        window.reset();
    }

    void mainWindowAndFloatingPaste()
    {
        QVERIFY(test::waitFor([this] { return shownTitle(window.get()) == "Chromaplex"; }));
        // The clipboard takes ownership of the QMimeData, so it is not deleted here.
        auto* data = new QMimeData;
        data->setImageData(imageView(Bitmap(20, 10)).copy());
        QApplication::clipboard()->setMimeData(data);
        // The paste is triggered only after the clipboard reports an image, so the action finds
        // one.
        QVERIFY(test::waitFor([] { return QApplication::clipboard()->mimeData()->hasImage(); }));
        window->findChild<QAction*>("AsSelection1")->trigger();
        // A floating selection's caption is its position, here the top-left corner.
        QVERIFY(test::waitFor([this] { return shownTitle(window.get()) == "Left: 0 Top: 0"; }));
    }

    // Every dialog the window made at start-up.
    void dialogs()
    {
        const QList<QDialog*> dialogs = window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
        // At least seven dialogs are expected as direct children of the window.
        QVERIFY(dialogs.size() >= 7);
        for (QDialog* dialog : dialogs) {
            // The About window's fades would hold the test up for seconds.
            if (auto* about = qobject_cast<AboutWindow*>(dialog)) {
                // A pause that does nothing and a zero frame interval let the About window appear
                // at once.
                about->setPause([](int) {});
                about->setFrameInterval(0);
            }
            test::showDialog(dialog);
            QVERIFY(test::waitExposed(dialog));
            QVERIFY(!dialog->windowTitle().isEmpty());
            // On failure, the message shows the title the window manager did publish.
            QVERIFY2(test::waitFor([&] { return shownTitle(dialog) == dialog->windowTitle(); }), qPrintable(shownTitle(dialog)));
            // Each dialog is hidden before the next one is shown.
            dialog->hide();
        }
    }

    void savePrompt()
    {
        // The picture is changed first, so New has an unsaved change to ask about.
        window->findChild<QAction*>("Negative1")->trigger();
        QString name;
        // The handler is registered before New is triggered, because the prompt appears during
        // that trigger.
        test::whenDialogShows([&](QWidget* prompt) {
            QVERIFY(test::waitFor([&] { return shownTitle(prompt) == "SAVE?"; }));
            name = shownTitle(prompt);
            test::clickMessageBoxButton(prompt, QMessageBox::Cancel);
        });
        window->findChild<QAction*>("New1")->trigger();
        // The title is copied out of the handler so that it can be compared after the prompt is
        // answered.
        QCOMPARE(name, QString("SAVE?"));
    }
};

QTEST_MAIN(CaptionsX11Test)
#include "captions_x11_test.moc"
