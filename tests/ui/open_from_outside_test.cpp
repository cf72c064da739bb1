/*
 * Tests the ways a picture gets into the editor from outside its menus: the command-line parser's
 * cases, the window icon, a file opened at start, and files dragged onto the window. Each slot
 * works on the window that WindowFixture provides and writes its input files as BMPs into a
 * temporary folder owned by the test object. Drags go through dropActions, which sends enter, move
 * and drop in that order and waits for the posted command before it reports. dragAndDrop reduces
 * that report to yes or no. Error boxes are answered by handlers registered before the action that
 * shows them, so no modal box blocks the test.
 */
#include "app/command_line.h"
#include "codecs/picture_file.h"
#include "codecs/png.h"
#include "compose_helpers.h"
#include "widgets/picture_view.h"

#include "ui_helpers.h"
#include "window_fixture.h"

#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <utility>
#include <vector>

using namespace cpx;
using test::testPattern;

namespace {

using Action = EditorCommandLine::Action;

// Sends a whole drag to the window from a source that offers `possible`, with the keys held
// that choose the proposed action: enter, a move to `point`, and the drop when the move was
// accepted. Returns the action the window took for each event (Qt::IgnoreAction for a
// refusal), drop last.
QList<Qt::DropAction> dropActions(QWidget* window, QPoint point, const QList<QUrl>& urls, Qt::DropActions possible = Qt::CopyAction,
                                  Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    // The events only point at this mime data, so it must live on the stack until all three events
    // have been sent.
    QMimeData data;
    data.setUrls(urls);
    // An event that was not accepted counts as IgnoreAction, whatever dropAction it carries.
    auto taken = [](const QDropEvent& event) { return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction; };
    // Enter and move carry the same point, offered actions and keys. Qt derives the proposed
    // action from `possible` and `keys`, as aDropIsTakenAsACopyOrRefused checks.
    QDragEnterEvent enter(point, possible, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(window, &enter);
    QDragMoveEvent move(point, possible, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(window, &move);
    // As with a real drag source, the drop is sent only when both enter and move were accepted. A
    // refusal therefore returns two entries and a taken drag returns three.
    if (!enter.isAccepted() || !move.isAccepted())
        return {taken(enter), taken(move)};
    QDropEvent drop(point, possible, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(window, &drop);
    // The drop's command is posted, to run once the drop has ended.
    if (!test::waitForPosted(window))
        return {taken(enter), taken(move), Qt::IgnoreAction};
    // This is reached only after the posted work has run, so the drop's action is read after its
    // command has opened the file.
    return {taken(enter), taken(move), taken(drop)};
}

// Whether the window took the whole drag.
bool dragAndDrop(QWidget* window, QPoint point, const QList<QUrl>& urls)
{
    // Uses the default offer, Copy only, with no keys held.
    const QList<Qt::DropAction> actions = dropActions(window, point, urls);
    // True only for three entries, none of them IgnoreAction. Two entries mean the drop was never
    // sent, and an IgnoreAction in third place means the posted command never ran.
    return actions.size() == 3 && !actions.contains(Qt::IgnoreAction);
}

// The events go to the window, not to the widget under the point, so the widget's centre is given
// in window coordinates.
QPoint centreOf(QWidget* window, const QWidget* widget)
{
    return widget->mapTo(window, widget->rect().center());
}

// Answers the next error box, keeping its message.
void answerErrorBox(std::shared_ptr<QString> message)
{
    // Registering the handler before the action keeps the modal box from blocking: it is read and
    // then closed with Ok. The message is shared so its text outlives this call and reaches the
    // test body.
    test::whenDialogShows("ErrorBox", [message](QWidget* box) {
        *message = qobject_cast<QMessageBox*>(box)->text();
        test::clickMessageBoxButton(box, QMessageBox::Ok);
    });
}

} // namespace

// The folder lives as long as the test object. A name written twice, as dropped.bmp is in
// aDropIsTakenAsACopyOrRefused, is overwritten in place.
class OpenFromOutsideTest : public test::WindowFixture {
    Q_OBJECT

private:    QTemporaryDir folder;

    // Writes the picture as a BMP under `name` in the folder and returns its full path.
    QString file(const char* name, const Bitmap& picture)
    {
        QString path = folder.filePath(name);
        writePictureFile(path.toStdString(), picture, PictureFormat::Bmp);
        return path;
    }
    // Writes a file that begins with the BMP signature but holds no bitmap. The tests expect it to
    // be reported as "Bitmap image is not valid." rather than as a file that cannot be opened.
    // Every call rewrites the same damaged.bmp.
    QString damagedFile()
    {
        QString path = folder.filePath("damaged.bmp");
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write("BM but no bitmap");
        return path;
    }

private slots:
    // Each row pairs an argument list with the expected action, file and error. An argument after
    // -- is a file even if it starts with - or is --help, and a lone - is a file too. -h after a
    // file still asks for help. --version wins over an earlier unknown option, but an unknown
    // option next to a file is a usage error. Two files are refused, and the error names their
    // count.
    void commandLineTakesOneFileHelpAndVersion()
    {
        struct Case {
            std::vector<std::string> args;
            Action action;
            std::string file;
            std::string error;
        };
        const Case cases[] = {
            {{}, Action::Run, "", ""},
            {{"tile.bmp"}, Action::Run, "tile.bmp", ""},
            {{"--", "-odd name.jpg"}, Action::Run, "-odd name.jpg", ""},
            {{"-"}, Action::Run, "-", ""},
            {{"--help"}, Action::Help, "", ""},
            {{"tile.bmp", "-h"}, Action::Help, "", ""},
            {{"--bogus", "--version"}, Action::Version, "", ""},
            {{"--", "--help"}, Action::Run, "--help", ""},
            {{"--bogus", "tile.bmp"}, Action::UsageError, "", "unknown option '--bogus'"},
            {{"-style"}, Action::UsageError, "", "unknown option '-style'"},
            {{"a.bmp", "b.bmp"}, Action::UsageError, "", "one FILE at most, not 2"},
        };
        for (const Case& c : cases) {
            EditorCommandLine parsed = parseEditorCommandLine(c.args);
            QCOMPARE(parsed.action, c.action);
            QCOMPARE(parsed.file, c.file);
            QCOMPARE(parsed.error, c.error);
        }
    }

    // The icon must have a pixmap at each listed square size. At 32 pixels its corner must be
    // fully transparent and its centre fully opaque, which a blank or solid square would fail.
    void theWindowHasItsIconAtEverySize()
    {
        const QIcon icon = window->windowIcon();
        QVERIFY(!icon.isNull());
        for (int size : {16, 32, 48, 64, 128, 256})
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
        // The drawn icon, not a blank: its purple-to-cyan tile shows in the middle.
        const QImage image = icon.pixmap(QSize(32, 32)).toImage();
        QCOMPARE(image.size(), QSize(32, 32));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(16, 16)), 255);
    }

    // runCommand runs the same editor call a start-up file goes through. Undo then returns to the
    // 256-wide start picture, and Reset brings back the opened picture, so the opened file became
    // the original.
    void aFileGivenAtStartOpensAsFileOpenDoes()
    {
        const QString path = file("start.bmp", testPattern(30, 20));
        window->runCommand([&] { window->editor().openFile(path.toStdString()); });
        QCOMPARE(child<PictureView>("imSine")->picture(), testPattern(30, 20));
        QCOMPARE(text("lWidth"), QString("30"));
        QCOMPARE(text("lHeight"), QString("20"));
        // The undo snapshot holds the start picture and Reset the opened one.
        child<QAction>("Undo1")->trigger();
        QCOMPARE(text("lWidth"), QString("256"));
        child<QAction>("Reset1")->trigger();
        QCOMPARE(doc().work, testPattern(30, 20));
    }

    // The expected text joins the full path with the system's reason. The picture is left as it
    // was: 256 wide and black at its corner.
    void aFileThatCannotBeOpenedShowsTheErrorBox()
    {
        auto message = std::make_shared<QString>();
        answerErrorBox(message);
        const std::string missing = folder.filePath("missing.bmp").toStdString();
        window->runCommand([&] { window->editor().openFile(missing); });
        QCOMPARE(*message, QString::fromStdString("Cannot open file " + missing + ": No such file or directory."));
        QCOMPARE(text("lWidth"), QString("256"));
        QCOMPARE(doc().work.pixel(0, 0), colors::black);
    }

    // The second drop lands 5 pixels inside the scroll area's bottom-right corner, away from the
    // 40x10 picture, and must still open. One Undo returns to the first dropped picture, so each
    // drop takes its own snapshot; the buffer stays empty.
    void aFileDroppedOnThePictureIsOpened()
    {
        const QString first = file("first.bmp", testPattern(40, 10, 1));
        const QString second = file("second.bmp", testPattern(12, 34, 2));
        QWidget* picture = child<QScrollArea>("sbPicture");
        QVERIFY(dragAndDrop(window.get(), centreOf(window.get(), picture), {QUrl::fromLocalFile(first)}));
        QCOMPARE(child<PictureView>("imSine")->picture(), testPattern(40, 10, 1));
        QCOMPARE(text("lWidth"), QString("40"));
        // Anywhere in the picture area, also beside a small picture.
        const QPoint corner = picture->mapTo(window.get(), QPoint(picture->width() - 5, picture->height() - 5));
        QVERIFY(dragAndDrop(window.get(), corner, {QUrl::fromLocalFile(second)}));
        QCOMPARE(doc().orig, testPattern(12, 34, 2));
        QCOMPARE(text("lHeight"), QString("34"));
        // As with File > Open, Undo goes back to the picture before the last opening.
        child<QAction>("Undo1")->trigger();
        QCOMPARE(doc().work, testPattern(40, 10, 1));
        QVERIFY(doc().buffer.isEmpty());
    }

    // A good picture is opened first. Then a damaged drop shows the error, work is unchanged, and
    // undo already holds that same picture.
    void aDamagedFileDroppedOnThePictureShowsTheErrorAfterTheSnapshot()
    {
        const QString good = file("good.bmp", testPattern(8, 8, 3));
        QWidget* picture = child<QScrollArea>("sbPicture");
        QVERIFY(dragAndDrop(window.get(), centreOf(window.get(), picture), {QUrl::fromLocalFile(good)}));
        auto message = std::make_shared<QString>();
        answerErrorBox(message);
        QVERIFY(dragAndDrop(window.get(), centreOf(window.get(), picture), {QUrl::fromLocalFile(damagedFile())}));
        QCOMPARE(*message, QString("Bitmap image is not valid."));
        // The picture stays; the undo snapshot was taken before the file was read, as Open does.
        QCOMPARE(doc().work, testPattern(8, 8, 3));
        QCOMPARE(doc().undo, testPattern(8, 8, 3));
    }

    // While the buffer is empty, Paste Buffer to Image is disabled. The drop on the Buffer
    // thumbnail fills the buffer and enables it. A damaged file dropped there afterwards leaves
    // the buffer as it was.
    void aFileDroppedOnTheBufferThumbnailFillsTheBuffer()
    {
        const QString path = file("buffer.bmp", testPattern(9, 7, 4));
        QVERIFY(!child<QAction>("PasteBuffertoImage1")->isEnabled());
        QVERIFY(dragAndDrop(window.get(), centreOf(window.get(), child<PictureView>("imBuffer")), {QUrl::fromLocalFile(path)}));
        QCOMPARE(doc().buffer, testPattern(9, 7, 4));
        QCOMPARE(child<PictureView>("imBuffer")->picture(), testPattern(9, 7, 4));
        QVERIFY(child<QAction>("PasteBuffertoImage1")->isEnabled());
        // The picture and its undo snapshot are not touched.
        QCOMPARE(text("lWidth"), QString("256"));
        QCOMPARE(doc().undo.width(), 256);
        QCOMPARE(doc().work.pixel(0, 0), colors::black);

        auto message = std::make_shared<QString>();
        answerErrorBox(message);
        QVERIFY(dragAndDrop(window.get(), centreOf(window.get(), child<PictureView>("imBuffer")), {QUrl::fromLocalFile(damagedFile())}));
        QCOMPARE(*message, QString("Bitmap image is not valid."));
        QCOMPARE(doc().buffer, testPattern(9, 7, 4));
    }

    // Tries each of the six reading paths with two broken files and checks the error box. Its main
    // text must be the reader's message and its informative text the file's path. Since none of
    // the twelve readings succeeds, the picture and buffer must be unchanged at the end.
    void anUnreadableFileIsNamedUnderTheMessage()
    {
        std::vector<std::uint8_t> png = encodePng(testPattern(40, 30));
        // Only the first half of the encoded bytes is kept, and the message expected for the
        // result is the PNG reader's short-IDAT error.
        png.resize(png.size() / 2);
        const QString cut = folder.filePath("cut.png");
        QFile out(cut);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<qint64>(png.size()));
        out.close();
        const QString damaged = damagedFile();

        QWidget* picture = child<QScrollArea>("sbPicture");
        // Each entry pairs a label, used in failure messages, with a function that reads a path
        // along that route. The dialogs each route opens are answered by handlers registered
        // before its trigger.
        const std::pair<const char*, std::function<void(const QString&)>> roads[] = {
            {"File > Open",
             [this](const QString& path) {
                 test::answerFileDialog("OpenPictureDialog1", path);
                 action("Open1")->trigger();
             }},
            {"Load Buffer from File",
             [this](const QString& path) {
                 test::answerFileDialog("OpenPictureDialog1", path);
                 action("LoadBufferfromFile1")->trigger();
             }},
            {"a file given at start", [this](const QString& path) { window->runCommand([&] { window->editor().openFile(path.toStdString()); }); }},
            {"a drop on the picture", [&](const QString& path) { QVERIFY(dragAndDrop(window.get(), centreOf(window.get(), picture), {QUrl::fromLocalFile(path)})); }},
            {"a drop on the Buffer",
             [this](const QString& path) {
                 QVERIFY(dragAndDrop(window.get(), centreOf(window.get(), child<PictureView>("imBuffer")), {QUrl::fromLocalFile(path)}));
             }},
            {"Map Texture's texture",
             [this](const QString& path) {
                 // The texture dialog's own file dialog is armed only once fTexture shows. Then
                 // bLoadTexur and BitBtn2 are clicked, in that order.
                 test::whenDialogShows("fTexture", [&path](QWidget* dialog) {
                     test::answerFileDialog("OPD1", path);
                     QTest::mouseClick(test::childNamed<QPushButton>(dialog, "bLoadTexur"), Qt::LeftButton);
                     QTest::mouseClick(test::childNamed<QPushButton>(dialog, "BitBtn2"), Qt::LeftButton);
                 });
                 action("MapTexture1")->trigger();
             }},
        };
        const std::pair<QString, QString> files[] = {{damaged, "Bitmap image is not valid."}, {cut, "PNG error: IDAT stream too short."}};
        for (const auto& [road, read] : roads) {
            for (const auto& [path, message] : files) {
                // Starts as "no error box", so a route that shows no box fails the check with that
                // text in its message.
                QString shown = "no error box";
                QString under;
                // Registered again on every pass, because each handler answers just one box.
                test::whenDialogShows("ErrorBox", [&](QWidget* box) {
                    shown = qobject_cast<QMessageBox*>(box)->text();
                    under = qobject_cast<QMessageBox*>(box)->informativeText();
                    test::clickMessageBoxButton(box, QMessageBox::Ok);
                });
                read(path);
                // Adds the route's label, so a failure tells which route showed the wrong text.
                QVERIFY2(shown == message, qPrintable(QString("%1: %2").arg(road, shown)));
                QVERIFY2(under == path, qPrintable(QString("%1: %2").arg(road, under)));
            }
        }
        QCOMPARE(doc().work.pixel(0, 0), colors::black);
        QVERIFY(doc().buffer.isEmpty());
    }

    // Each case first checks that Qt proposes the expected action for the offered set and held
    // keys. Whenever Copy is offered, the window must answer Copy at all three stages. When only
    // Move is offered, enter and move must be refused, so the drop is never sent. The source file
    // must still exist in every case.
    void aDropIsTakenAsACopyOrRefused()
    {
        struct Case {
            const char* what;
            Qt::DropActions possible;
            Qt::KeyboardModifiers keys;
            Qt::DropAction proposed;
            QList<Qt::DropAction> taken;
        };
        const QList<Qt::DropAction> copied{Qt::CopyAction, Qt::CopyAction, Qt::CopyAction};
        const Case cases[] = {
            {"Move proposed, Copy offered", Qt::MoveAction | Qt::CopyAction, Qt::ShiftModifier, Qt::MoveAction, copied},
            {"Move proposed, Copy and Link offered", Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, Qt::ShiftModifier, Qt::MoveAction, copied},
            {"Link proposed, Copy offered", Qt::LinkAction | Qt::CopyAction, Qt::AltModifier, Qt::LinkAction, copied},
            {"Copy only", Qt::CopyAction, Qt::NoModifier, Qt::CopyAction, copied},
            // Telling the source Copy would break its protocol, and Move would delete its file.
            {"Move only", Qt::MoveAction, Qt::NoModifier, Qt::MoveAction, {Qt::IgnoreAction, Qt::IgnoreAction}},
        };
        const QPoint overPicture = centreOf(window.get(), child<QScrollArea>("sbPicture"));
        // Goes from 2 to 6 across the cases, so each dropped picture differs from the last. A
        // refused drop is then seen to leave the previous picture in place.
        int width = 1;
        for (const Case& c : cases) {
            QMimeData data;
            QCOMPARE(QDropEvent(overPicture, c.possible, &data, Qt::LeftButton, c.keys).proposedAction(), c.proposed);
            const QString path = file("dropped.bmp", testPattern(++width, 3));
            QCOMPARE(dropActions(window.get(), overPicture, {QUrl::fromLocalFile(path)}, c.possible, c.keys), c.taken);
            // Only a taken drag has three entries, and only then must work equal the new pattern.
            const bool opened = c.taken.size() == 3;
            QVERIFY2((doc().work == testPattern(width, 3)) == opened, c.what);
            QVERIFY2(QFileInfo::exists(path), c.what);
        }
    }

    // Refused cases: two URLs (even of one file), a remote URL, an empty list, and drops on the
    // effect tree or the Gradient thumbnail. Afterwards the picture is still 256 wide and the
    // buffer empty.
    void otherDragsAndPlacesAreRefused()
    {
        const QString path = file("refused.bmp", testPattern(5, 5));
        const QPoint overPicture = centreOf(window.get(), child<QScrollArea>("sbPicture"));
        QVERIFY(!dragAndDrop(window.get(), overPicture, {QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)}));
        QVERIFY(!dragAndDrop(window.get(), overPicture, {QUrl("https://example.org/picture.bmp")}));
        QVERIFY(!dragAndDrop(window.get(), overPicture, {}));
        // The effect tree and the Gradient thumbnail are no places to drop a file.
        QVERIFY(!dragAndDrop(window.get(), centreOf(window.get(), child<QWidget>("TreeView1")), {QUrl::fromLocalFile(path)}));
        QVERIFY(!dragAndDrop(window.get(), centreOf(window.get(), child<QWidget>("frGrad")), {QUrl::fromLocalFile(path)}));
        QCOMPARE(text("lWidth"), QString("256"));
        QVERIFY(doc().buffer.isEmpty());
    }
};

QTEST_MAIN(OpenFromOutsideTest)
#include "open_from_outside_test.moc"
