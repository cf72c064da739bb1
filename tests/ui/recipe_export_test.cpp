/*
 * Works sessions through the main window's menus, tools, panel and dialogs. It then checks that
 * the recipe written by File > Export Recipe names the session's steps and that, run by
 * chromaplex-cli from the same INPUT, it gives the same bytes as the BMP the window saves. Each
 * dialog answer is registered with test::whenDialogShows or test::answerFileDialog before the
 * action that opens that dialog. sessions() builds the table of named sessions; the data function
 * turns its rows into indices, and the test body rebuilds the table to run one. Other tests cover
 * the new menu entries, Edit > Copy Command Line run through /bin/sh, a recipe that cannot be
 * written and an empty recipe.
 */
#include "app/effect_tree.h"
#include "app/main_window.h"
#include "tools/text_designer_dialog.h"
#include "ui_helpers.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

using namespace cpx;

// Sessions worked through the window: the recipe it exports, run by chromaplex-cli, must give
// the bytes of the picture the window saves.
class RecipeExportTest : public test::WindowFixture {
    Q_OBJECT

private:
    // One folder for the whole test case: initTestCase writes opened.bmp and tile.bmp here,
    // fresh() names files in it, and the cache that XDG_CACHE_HOME points to lies under it.
    QTemporaryDir m_folder;
    // Counter behind fresh(). It is never reset, so names stay distinct across every test function
    // run on this object.
    int m_files = 0;

    QWidget* imSine() { return child<QWidget>("imSine"); }
    void chooseTool(const char* button) { QTest::mouseClick(child<QToolButton>(button), Qt::LeftButton); }
    void chooseColorIn(QWidget* dialog, QColor color)
    {
        // Sets the colour and then accepts, so the dialog ends as if the user had chosen it; a
        // dialog that is not a QColorDialog fails the QVERIFY and is not answered.
        auto* colorDialog = qobject_cast<QColorDialog*>(dialog);
        QVERIFY(colorDialog);
        colorDialog->setCurrentColor(color);
        colorDialog->accept();
    }
    void chooseColor(const char* button, QColor color)
    {
        // The handler is registered before the click because the click opens the colour dialog and
        // does not return until the dialog is answered.
        test::whenDialogShows([this, color](QWidget* dialog) { chooseColorIn(dialog, color); });
        QTest::mouseClick(child<QToolButton>(button), Qt::LeftButton);
    }
    void drag(std::initializer_list<QPoint> points, Qt::MouseButton button = Qt::LeftButton)
    {
        // points must hold at least one point: the press uses the first, the release the last, and
        // the loop moves through all of them, the first included, with the button held.
        QTest::mousePress(imSine(), button, {}, *points.begin());
        for (QPoint point : points)
            QTest::mouseMove(imSine(), point);
        QTest::mouseRelease(imSine(), button, {}, *(points.end() - 1));
    }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(imSine(), button, {}, at);
        QTest::mouseRelease(imSine(), button, {}, at);
    }
    // The effect chosen in the tree, its main value typed, then Execute.
    void execute(const QString& label, const QString& amount)
    {
        pressInTree(label);
        typeInto("eAmtMain", amount);
        // Qualified because these two overloads hide the fixture's own execute.
        WindowFixture::execute();
    }
    // The effect chosen in the tree, the panel's boxes typed, then Execute.
    void execute(const QString& label, std::initializer_list<std::pair<const char*, QString>> typed)
    {
        pressInTree(label);
        // Boxes are typed in list order, e.g. eAmtMain 4 and then eAmtSecond 30 for SineWave U/D.
        for (const auto& [box, value] : typed)
            typeInto(box, value);
        WindowFixture::execute();
    }
    // A check box of the panel clicked on its indicator, which must change it.
    void toggle(const char* name)
    {
        auto* box = child<QCheckBox>(name);
        const bool before = box->isChecked();
        // The click lands 6 pixels from the box's left edge at half its height; the QVERIFY fails
        // the test if that spot did not flip the box.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QVERIFY(box->isChecked() != before);
    }
    // The next question box of that name answered with `button`.
    void answerBox(const char* name, QMessageBox::StandardButton button)
    {
        // Keyed by the box's name, as ConfirmBox and SavePrompt are below, and answered with the
        // given standard button.
        test::whenDialogShows(name, [button](QWidget* box) { test::clickMessageBoxButton(box, button); });
    }
    // A picture with a block of each colour given, on a pattern that holds none of them, the
    // first colour also in its lower-left corner.
    static QImage clipboardPicture(int width, int height, std::initializer_list<QRgb> blocks)
    {
        // Every background channel is odd: x*2+1, y*4+1 and (x+y)|1 stay odd even after qRgb keeps
        // only their low 8 bits, e.g. y 89 gives 357, and 357 & 255 is 101. Each block colour the
        // sessions pass has an even channel, so none of them can turn up in the background.
        QImage picture(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.setPixel(x, y, qRgb(x * 2 + 1, y * 4 + 1, (x + y) | 1));
        // Blocks run left to right, each width/4 wide over the lower half. For 120 x 80 with three
        // colours they cover x 0-29, 30-59 and 60-89 on rows 40-79, so the first block holds the
        // lower-left corner.
        int left = 0;
        for (QRgb color : blocks) {
            for (int y = height / 2; y < height; ++y)
                for (int x = left; x < left + width / 4; ++x)
                    picture.setPixel(x, y, color);
            left += width / 4;
        }
        return picture;
    }
    // The floating paste of Edit > Paste > As Selection grabbed, moved by `by` screen pixels,
    // released, and dropped by the next movement over it.
    void dropFloatingPaste(QPoint by)
    {
        auto* imPaste = child<QWidget>("imPaste");
        QVERIFY(imPaste->isVisible());
        auto send = [imPaste](QEvent::Type type, QPoint global, Qt::MouseButtons held) {
            // Moves carry Qt::NoButton as the event's button, and presses and releases carry the
            // left one; `held` gives the buttons down during the event, none at release.
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            // The local position is mapped from the global one at send time, so after the widget
            // moves with the drag, each event still points at the intended screen spot.
            QMouseEvent event(type, imPaste->mapFromGlobal(QPointF(global)), QPointF(global), button, held, Qt::NoModifier);
            QApplication::sendEvent(imPaste, &event);
        };
        const QPoint grab = imPaste->mapToGlobal(QPoint(5, 5));
        // Grabbed 5 pixels inside the paste's corner, then moved in two steps: half of `by`, then
        // all of it.
        send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
        send(QEvent::MouseMove, grab + by / 2, Qt::LeftButton);
        send(QEvent::MouseMove, grab + by, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, grab + by, Qt::NoButton);
        // The check below expects pPaste to be hidden only after this unbuttoned one-pixel move
        // that follows the release.
        send(QEvent::MouseMove, grab + by + QPoint(1, 0), Qt::NoButton);
        QVERIFY(!child<QWidget>("pPaste")->isVisible());
    }
    // Edit > Paste > Transparent with its dialog answered: the radio button `choice`, the
    // stretch box set to `stretched`, and for Custom Color the swatch's colour dialog.
    void pasteTransparent(const char* choice, bool stretched, std::optional<QColor> custom = std::nullopt)
    {
        // The whole dialog is answered in one handler. The radio is clicked on its indicator; for
        // Custom Color, a nested handler is registered before the Shape1 click that opens the
        // colour dialog; then come the stretch box and OK.
        test::whenDialogShows("fTrans", [this, choice, stretched, custom](QWidget* dialog) {
            auto* radio = dialog->findChild<QRadioButton*>(choice);
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
            QVERIFY(radio->isChecked());
            if (custom) {
                test::whenDialogShows("ColorDialog1", [this, custom](QWidget* colors) { chooseColorIn(colors, *custom); });
                QTest::mouseClick(dialog->findChild<QWidget*>("Shape1"), Qt::LeftButton);
            }
            auto* resize = dialog->findChild<QCheckBox*>("cbReSize");
            // setChecked puts the box at `stretched` directly, whatever state the dialog opened
            // with.
            resize->setChecked(stretched);
            QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        });
        action("Transparent1")->trigger();
    }
    void selectAnswered(QPoint from, QPoint to, const char* answer)
    {
        // The handler is registered before the drag, so the question the selection brings up is
        // answered with the named button: bCrop2, bCopyBufr2 or bCancel2 in the sessions.
        chooseTool("bSelect");
        test::whenDialogShows([answer](QWidget* dialog) { QTest::mouseClick(dialog->findChild<QPushButton*>(answer), Qt::LeftButton); });
        // Dragged through the midpoint, e.g. from (20, 30) to (150, 200) by way of (85, 115).
        drag({from, (from + to) / 2, to});
    }
    // Gives f1<suffix>, f2<suffix> and so on in m_folder.
    QString fresh(const QString& suffix) { return m_folder.filePath(QString("f%1%2").arg(++m_files).arg(suffix)); }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as an empty array, which is why the session test
        // checks that the window's saved bytes are not empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The window's picture as File > Save As writes it in BMP.
    QByteArray savedFromWindow()
    {
        const QString path = fresh(".bmp");
        test::answerFileDialog("SavePictureDialog1", path);
        action("SaveAs1")->trigger();
        return contents(path);
    }
    // Runs a command to its end; its output and status are reported on failure.
    static bool run(const QString& program, const QStringList& args, const QString& folder, QString& report)
    {
        QProcess process;
        process.setWorkingDirectory(folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The folder that holds CHROMAPLEX_CLI goes first on PATH, so a copied command line that
        // names chromaplex-cli bare runs that executable.
        environment.insert("PATH", QFileInfo(CHROMAPLEX_CLI).absolutePath() + ":" + environment.value("PATH"));
        process.setProcessEnvironment(environment);
        process.start(program, args);
        // waitForFinished gives up after test::patienceMs. The report is built either way, so a
        // failure shows the command, its exit code and its standard error.
        const bool ended = process.waitForFinished(test::patienceMs);
        report = QString("%1 %2: status %3, %4").arg(program, args.join(' ')).arg(process.exitCode()).arg(QString(process.readAllStandardError()));
        // Passes only when the process ended in time, did not crash and exited with 0.
        return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    // Edit > Copy Command Line, and what it put on the clipboard.
    QString copiedCommand()
    {
        action("CopyCommandLine1")->trigger();
        return QApplication::clipboard()->text();
    }
    // The command, run by the shell in an empty folder, writes out.bmp as the window saves it.
    void checkCommandRepeatsTheWindow(const QString& command)
    {
        // A fresh empty folder, so out.bmp can only be what the command wrote there.
        QTemporaryDir folder;
        QString report;
        QVERIFY2(run("/bin/sh", {"-c", command}, folder.path(), report), qPrintable(report));
        // savedFromWindow runs after the command, on the same window state the command was copied
        // from.
        QCOMPARE(contents(folder.filePath("out.bmp")), savedFromWindow());
    }

    // The sessions, each on a fresh window that starts black 256 x 256.
    struct Session {
        const char* name;
        // Steps the recipe must hold, so that a session the window ignored cannot pass.
        QStringList steps;
        std::function<void()> work;
        // The picture the window started from, as chromaplex-cli's INPUT.
        QString input = "black:256x256";
    };
    // A picture file written for the session to load.
    QString writePicture(const QString& name, int width, int height)
    {
        // Channels wrap with % 256, e.g. x 40 gives 280 % 256 = 24 red. QImage::save picks the
        // format from the name's suffix, and an empty path reports a failed save.
        QImage picture(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x * y) % 256));
        const QString path = m_folder.filePath(name);
        return picture.save(path) ? path : QString();
    }
    // Map Texture run with its dialog answered: a texture file loaded first (or, cancelled,
    // only loaded), or the texture left as it is.
    void mapTexture(const QString& textureFile, bool ok = true)
    {
        // The texture file dialog is answered before bLoadTexur is clicked, since that click opens
        // it from inside the Map Texture dialog; BitBtn1 or BitBtn2 then closes the Map Texture
        // dialog, as ok says.
        test::whenDialogShows("fTexture", [this, textureFile, ok](QWidget* dialog) {
            if (!textureFile.isEmpty()) {
                test::answerFileDialog("OPD1", textureFile);
                QTest::mouseClick(dialog->findChild<QPushButton*>("bLoadTexur"), Qt::LeftButton);
            }
            QTest::mouseClick(dialog->findChild<QPushButton*>(ok ? "BitBtn1" : "BitBtn2"), Qt::LeftButton);
        });
        action("MapTexture1")->trigger();
    }
    // The designer's text in `font`, placed at `at` and stamped where the pointer moved to.
    void stampText(const QString& font, QPoint at, QPoint to)
    {
        chooseTool("bText");
        // The handler is registered after the tool is chosen and before the click on the picture
        // that brings the designer up. It types the font into the editable name box and picks size
        // 20 from the list.
        test::whenDialogShows([font](QWidget* dialog) {
            auto* designer = qobject_cast<TextDesignerDialog*>(dialog);
            QVERIFY(designer);
            designer->findChild<QComboBox*>("cbFontName")->setEditText(font);
            auto* sizes = designer->findChild<QComboBox*>("cbFontSize");
            sizes->setCurrentIndex(sizes->findText("20"));
            QTest::mouseClick(designer->findChild<QPushButton*>("bOK"), Qt::LeftButton);
        });
        click(at);
        // The pointer is moved to `to` before the second click, which stamps the text there.
        QTest::mouseMove(imSine(), to);
        click(to);
    }
    std::vector<Session> sessions()
    {
        // The table is rebuilt on each call. Its lambdas capture this, so a copy is only good
        // while this test object lives.
        std::vector<Session> sessions{
            {"effects of several families from the menu", {"color-rotate", "negative", "mirror-l-r"}, [this] {
                 action("ColorRotate1")->trigger();
                 action("Negative1")->trigger();
                 action("MirrorLeftRight1")->trigger();
             }},
            {"effects through Execute with typed values", {"plasma-cloud=37", "color-noise=120", "mosaic=9", "twist=33"}, [this] {
                 execute("Plasma Cloud", "37");
                 execute("Color Noise", "120");
                 execute("Mosaic", "9");
                 execute("Twist", "33");
             }},
            {"random effects", {"seed", "color-noise", "plasma-cloud"}, [this] {
                 action("ColorNoise1")->trigger();
                 action("Plasma1")->trigger();
             }},
            {"drawing tools, pen modes and colours", {"free-hand=left", "pen-mode=xorpen", "pen=C81E5A", "line", "rectangle", "pen-mode=mergepen", "ellipse", "brush=0ADC28", "fill=left", "fill=right"}, [this] {
                 action("Plasma1")->trigger();
                 chooseTool("bFree");
                 drag({{10, 10}, {40, 25}, {60, 70}, {20, 90}});
                 action("XORPen1")->trigger();
                 chooseColor("bPen", QColor(200, 30, 90));
                 chooseTool("bLine");
                 drag({{5, 200}, {100, 150}, {180, 60}});
                 chooseTool("bRect");
                 drag({{30, 30}, {90, 120}});
                 action("MergePen1")->trigger();
                 chooseTool("bEllip");
                 drag({{100, 100}, {220, 180}}, Qt::LeftButton);
                 chooseTool("bFree");
                 drag({{200, 10}, {250, 40}, {210, 60}});
                 chooseColor("bBrush", QColor(10, 220, 40));
                 chooseTool("bFill");
                 click({128, 250});
                 // The right-button click is what the fill=right step records.
                 click({250, 5}, Qt::RightButton);
             }},
            {"a text stamp", {"text"}, [this] {
                 action("ColorRotate1")->trigger();
                 chooseTool("bText");
                 test::whenDialogShows([this](QWidget* dialog) {
                     auto* designer = qobject_cast<TextDesignerDialog*>(dialog);
                     QVERIFY(designer);
                     auto* sizes = designer->findChild<QComboBox*>("cbFontSize");
                     sizes->setCurrentIndex(sizes->findText("24"));
                     QTest::mouseClick(designer->findChild<QLabel*>("lText"), Qt::LeftButton);
                     auto* edit = designer->findChild<QLineEdit*>("eText");
                     QTest::keyClick(edit, Qt::Key_Backspace);
                     // The typed text holds a comma, # and $, which the recipe has to carry
                     // through even though its step arguments are split at commas.
                     QTest::keyClicks(edit, "Hi, #$ there");
                     QTest::keyClick(edit, Qt::Key_Return);
                     QTest::mouseClick(designer->findChild<QPushButton*>("bOK"), Qt::LeftButton);
                 });
                 click({40, 50});
                 QTest::mouseMove(imSine(), {60, 120});
                 click({60, 120});
             }},
            {"a selection cropped", {"select=20,30,150,200,crop"}, [this] {
                 action("Plasma1")->trigger();
                 selectAnswered({20, 30}, {150, 200}, "bCrop2");
             }},
            {"the Buffer copied and pasted", {"select=10,10,100,90,buffer", "paste-buffer"}, [this] {
                 action("Plasma1")->trigger();
                 selectAnswered({10, 10}, {100, 90}, "bCopyBufr2");
                 // Negative between copy and paste makes the pasted Buffer differ from the picture
                 // around it.
                 action("Negative1")->trigger();
                 action("PasteBuffertoImage1")->trigger();
             }},
            {"a gradient pasted", {"gradient", "paste-gradient"}, [this] {
                 test::whenDialogShows("fGradient", [](QWidget* dialog) {
                     auto* styles = dialog->findChild<QComboBox*>("cbStyle");
                     styles->setCurrentIndex(styles->findText("Elliptic"));
                     QTest::mouseClick(dialog->findChild<QPushButton*>("bOK"), Qt::LeftButton);
                 });
                 // The gradient is designed through Design1 and only then pasted, giving the
                 // gradient and paste-gradient steps.
                 action("Design1")->trigger();
                 action("PastetoImage1")->trigger();
             }},
            {"Set Size, Scroll and Tint", {"resize-smooth=300,170", "scroll=23", "tint=FF8000"}, [this] {
                 action("Plasma1")->trigger();
                 // The size dialog is answered with 300 x 170, the values the resize-smooth step
                 // must hold.
                 test::whenDialogShows("frmSizer", [this](QWidget* dialog) {
                     typeInto(dialog->findChild<QLineEdit*>("meWidth"), "300");
                     typeInto(dialog->findChild<QLineEdit*>("meHeight"), "170");
                     QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
                 });
                 action("ReSizeSmooth1")->trigger();
                 action("Scroll1")->trigger();
                 typeInto(child<QLineEdit>("eAmtMain"), "23");
                 // The next arrow of udLR applies the 23 typed into eAmtMain.
                 QTest::mouseClick(child<QToolButton>("next", child<QWidget>("udLR")), Qt::LeftButton);
                 test::whenDialogShows([this](QWidget* dialog) { chooseColorIn(dialog, QColor(255, 128, 0)); });
                 action("Tint1")->trigger();
             }},
            {"a clipboard picture pasted", {"paste"}, [this] {
                 QImage picture(90, 60, QImage::Format_RGB32);
                 for (int y = 0; y < 60; ++y)
                     for (int x = 0; x < 90; ++x)
                         picture.setPixel(x, y, qRgb(x * 2, y * 4, (x + y) & 0xFF));
                 // The clipboard picture exists in no file, so the recipe's paste step must name a
                 // file written beside the recipe, which the fileStep check holds it to.
                 QApplication::clipboard()->setImage(picture);
                 action("ReplaceImage1")->trigger();
                 action("Negative1")->trigger();
             }},
            {"Map Texture with textures from files and the Buffer", {"texture", "map-texture"}, [this] {
                 // Textures are written at sizes unlike the picture's: 70 x 45 and 33 x 90.
                 const QString bark = writePicture("bark.png", 70, 45);
                 const QString cloth = writePicture("cloth.bmp", 33, 90);
                 action("Plasma1")->trigger();
                 mapTexture(bark);
                 mapTexture({});
                 // The texture a cancelled dialog loaded is the next run's.
                 mapTexture(cloth, false);
                 mapTexture({});
                 // The Buffer becomes the texture at the first run that has one.
                 action("CopyImagetoBuffer1")->trigger();
                 action("ColorRotate1")->trigger();
                 mapTexture({});
             }},
            {"a session from an opened file, with a Buffer and a pen from before", {"buffer", "merge-buffer", "pen=3264C8", "line", "undo"},
             [this] {
                 action("Plasma1")->trigger();
                 action("CopyImagetoBuffer1")->trigger();
                 chooseColor("bPen", QColor(50, 100, 200));
                 // The Buffer and pen colour set before Open must carry over into the recipe, as
                 // the buffer and pen=3264C8 steps require.
                 test::answerFileDialog("OpenPictureDialog1", m_folder.filePath("opened.bmp"));
                 action("Open1")->trigger();
                 action("Negative1")->trigger();
                 action("Undo1")->trigger();
                 action("MergeBufferwithImage1")->trigger();
                 chooseTool("bLine");
                 drag({{5, 5}, {120, 90}});
                 mapTexture({});
             },
             m_folder.filePath("opened.bmp")},
            {"wrap-around painting in the tiled view", {"tiled=on", "line", "free-hand", "rectangle", "fill", "tiled=off"},
             [this] {
                 test::answerFileDialog("OpenPictureDialog1", m_folder.filePath("tile.bmp"));
                 action("Open1")->trigger();
                 action("Tiled1")->trigger();
                 // The centre copy starts at (40, 30) of the view.
                 chooseTool("bLine");
                 drag({{40 + 30, 30 + 5}, {40 + 45, 30 + 12}});
                 action("XORPen1")->trigger();
                 chooseTool("bFree");
                 drag({{40 + 35, 30 + 25}, {40 + 44, 30 + 33}, {40 + 50, 30 + 36}});
                 chooseTool("bRect");
                 // This rectangle lies left of and above the centre copy at (40, 30), so it is
                 // drawn on a neighbouring copy and has to wrap into the picture.
                 drag({{6, 4}, {20, 16}});
                 chooseTool("bFill");
                 click({40 + 38, 30 + 2});
                 // Tiled is turned off again before the last line, giving the tiled=off step.
                 action("Tiled1")->trigger();
                 chooseTool("bLine");
                 drag({{5, 5}, {30, 20}});
             },
             m_folder.filePath("tile.bmp")},
            {"filters from the menu and through Execute", {"blur", "edge-emboss-more", "hi-pass", "classic-emboss=300", "gaussian-blur=4"}, [this] {
                 action("Plasma1")->trigger();
                 action("Blur1")->trigger();
                 action("EdgeEmbossMore1")->trigger();
                 action("HiPass1")->trigger();
                 execute("Classic Emboss", "300");
                 execute("Gaussian Blur", "4");
             }},
            {"sine waves and ChromaSwizzle with Use Peaks and Wrap changed between runs", {"sinewave-u-d=4,30", "wrap=off", "sinewave-l-r=3,20", "peaks=off", "sinewave-u-d=40,25", "sinewave-both=2,12,5,9", "chromaswizzle=30"}, [this] {
                 action("Plasma1")->trigger();
                 execute("SineWave U/D", {{"eAmtMain", "4"}, {"eAmtSecond", "30"}});
                 pressInTree("SineWave L/R");
                 // Toggled with SineWave L/R chosen; the recipe must show the change as wrap=off.
                 toggle("ckbxWrap");
                 execute("SineWave L/R", {{"eAmtMain", "3"}, {"eAmtSecond", "20"}});
                 pressInTree("SineWave U/D");
                 // Use Peaks is toggled the same way, for the peaks=off step.
                 toggle("ckbxPeaks");
                 execute("SineWave U/D", {{"eAmtMain", "40"}, {"eAmtSecond", "25"}});
                 execute("SineWave Both", {{"eAmtMain", "2"}, {"eAmtSecond", "12"}, {"ePeaks2", "5"}, {"eHeight2", "9"}});
                 // ChromaSwizzle's wave follows both boxes too.
                 execute("ChromaSwizzle", "30");
             }},
            {"polar effects, Circular's warning answered OK", {"fisheye=1.5", "astroid=3", "select=1,2,200,170,crop", "circular"}, [this] {
                 action("Plasma1")->trigger();
                 execute("Fisheye", "1.5");
                 execute("Astroid", "3");
                 selectAnswered({1, 2}, {200, 170}, "bCrop2");
                 // Answered before Circular1 is triggered, since its warning box is ConfirmBox.
                 answerBox("ConfirmBox", QMessageBox::Ok);
                 action("Circular1")->trigger();
             }},
            {"cells: Spray, Concentric Rects and Circle Mosaic", {"seed", "spray", "concentric-rects=12", "circle-mosaic=10"}, [this] {
                 action("Plasma1")->trigger();
                 action("Spray1")->trigger();
                 execute("Concentric Rects", "12");
                 execute("Circle Mosaic", "10");
             }},
            {"patterns: Gradient Bars, Cycloid Mosaic and Buttonize in the pen and brush colours", {"gradient-bars=5", "cycloid-mosaic=7", "pen=204060", "brush=F0E0A0", "buttonize=15"}, [this] {
                 // Gradient Bars runs on the black start, before Plasma.
                 execute("Gradient Bars", "5");
                 action("Plasma1")->trigger();
                 execute("Cycloid Mosaic", "7");
                 chooseColor("bPen", QColor(0x20, 0x40, 0x60));
                 chooseColor("bBrush", QColor(0xF0, 0xE0, 0xA0));
                 execute("Buttonize", "15");
             }},
            {"Marble from the menu and through Execute", {"seed", "marble", "marble=300,3.5,60"}, [this] {
                 action("Marble1")->trigger();
                 execute("Marble", {{"eAmtMain", "300"}, {"eAmtSecond", "3.5"}, {"ePeaks2", "60"}});
             }},
            {"colour: Brighten, Lighten, Gray Scale and Exchange Color", {"brighten", "lighten", "gray-scale", "pen=808080", "brush=FF0000", "exchange-color=60"}, [this] {
                 action("Plasma1")->trigger();
                 action("Brighten1")->trigger();
                 action("Lighten1")->trigger();
                 action("GrayScale1")->trigger();
                 chooseColor("bPen", QColor(128, 128, 128));
                 chooseColor("bBrush", QColor(255, 0, 0));
                 execute("Exchange Color", "60");
             }},
            {"size: Rotate Seamless, Mirror U/D, Rotate Angle and Rotate 90", {"rotate-seamless", "mirror-u-d", "rotate-angle=30", "select=3,1,220,130,crop", "rotate-90-clockwise"}, [this] {
                 action("Plasma1")->trigger();
                 action("RotateSeamless1")->trigger();
                 action("MirrorUpDown1")->trigger();
                 execute("Rotate Angle", "30");
                 selectAnswered({3, 1}, {220, 130}, "bCrop2");
                 action("Rotate901")->trigger();
             }},
            {"Image > Seamless: Edge Merge and 4 Way Flip", {"edge-merge=8", "4-way-flip", "edge-merge=4"}, [this] {
                 action("Plasma1")->trigger();
                 action("N181")->trigger();
                 action("N4WayFlip1")->trigger();
                 action("N141")->trigger();
             }},
            {"Image > Seamless: Offset Half", {"offset-half", "edge-merge=16"}, [this] {
                 action("Plasma1")->trigger();
                 action("OffsetHalf1")->trigger();
                 action("N1161")->trigger();
             }},
            {"Image > Seamless: Make Tileable with its seed", {"seed", "make-tileable=32,48"}, [this] {
                 action("Plasma1")->trigger();
                 action("MakeTileable1")->trigger();
             }},
            {"the Buffer merged from the menu and through Execute", {"copy-image-to-buffer", "mirror-l-r", "merge-buffer=50", "negative", "merge-buffer=30"}, [this] {
                 action("Plasma1")->trigger();
                 action("CopyImagetoBuffer1")->trigger();
                 action("MirrorLeftRight1")->trigger();
                 action("MergeBufferwithImage1")->trigger();
                 action("Negative1")->trigger();
                 execute("Merge Buffer", "30");
             }},
            {"the eyedropper with either button, then drawing with its colour", {"eyedropper=left", "free-hand=left", "eyedropper=right", "rectangle=left"}, [this] {
                 action("Plasma1")->trigger();
                 chooseTool("bEyeDrop");
                 click({30, 40});
                 chooseTool("bFree");
                 drag({{10, 10}, {120, 60}, {60, 200}});
                 chooseTool("bEyeDrop");
                 click({200, 100}, Qt::RightButton);
                 chooseTool("bRect");
                 drag({{140, 140}, {240, 230}});
             }},
            {"Edit > Paste > Transparent leaving out the corner's, the pen's and a custom colour", {"pen=00C040", "paste-transparent"}, [this] {
                 action("Plasma1")->trigger();
                 // The three blocks give each choice a colour to leave out: the first sits in the
                 // lower-left corner, the second equals the pen chosen next, and the third is the
                 // custom colour.
                 QApplication::clipboard()->setImage(clipboardPicture(120, 80, {qRgb(200, 10, 10), qRgb(0, 0xC0, 0x40), qRgb(10, 10, 230)}));
                 pasteTransparent("rbNorm", true);
                 chooseColor("bPen", QColor(0, 0xC0, 0x40));
                 pasteTransparent("rbPen", false);
                 action("MirrorLeftRight1")->trigger();
                 pasteTransparent("rbCustom", false, QColor(10, 10, 230));
             }},
            {"Edit > Paste > As Selection moved and dropped, with an Undo between", {"paste-selection", "undo", "mirror-l-r"}, [this] {
                 action("Plasma1")->trigger();
                 QApplication::clipboard()->setImage(clipboardPicture(70, 50, {qRgb(250, 250, 0)}));
                 action("AsSelection1")->trigger();
                 dropFloatingPaste({37, 21});
                 action("AsSelection1")->trigger();
                 dropFloatingPaste({-20, 190});
                 action("Undo1")->trigger();
                 action("MirrorLeftRight1")->trigger();
                 action("AsSelection1")->trigger();
                 dropFloatingPaste({-10, -10});
             }},
            {"the Buffer loaded from a file, merged and pasted", {"buffer", "merge-buffer=50", "paste-buffer", "negative", "merge-buffer=70"}, [this] {
                 // The Buffer file is written as PNG under a fresh name; the recipe must then name
                 // a file of its own beside itself.
                 const QString file = fresh(".png");
                 QVERIFY(clipboardPicture(120, 80, {qRgb(30, 200, 90)}).save(file));
                 action("Plasma1")->trigger();
                 test::answerFileDialog("OpenPictureDialog1", file);
                 action("LoadBufferfromFile1")->trigger();
                 action("MergeBufferwithImage1")->trigger();
                 action("PasteBuffertoImage1")->trigger();
                 action("Negative1")->trigger();
                 // Plasma runs again before the Merge Buffer Execute, so the merge at 70 works on
                 // a picture unlike the one merged at 50.
                 action("Plasma1")->trigger();
                 execute("Merge Buffer", "70");
             }},
            {"Undo in the middle of a session", {"negative", "twist", "undo", "mirror-l-r"}, [this] {
                 action("Plasma1")->trigger();
                 action("Negative1")->trigger();
                 action("Twist1")->trigger();
                 action("Undo1")->trigger();
                 action("MirrorLeftRight1")->trigger();
             }},
            {"Reset back to the pasted picture, then Undo", {"paste", "negative", "reset", "twist", "undo"}, [this] {
                 QApplication::clipboard()->setImage(clipboardPicture(100, 90, {qRgb(1, 2, 3)}));
                 action("ReplaceImage1")->trigger();
                 action("Negative1")->trigger();
                 action("Reset1")->trigger();
                 action("Twist1")->trigger();
                 action("Reset1")->trigger();
                 action("Undo1")->trigger();
             }},
            {"New answered No, then drawing on the blank area", {"new", "ellipse", "free-hand"}, [this] {
                 QApplication::clipboard()->setImage(clipboardPicture(100, 90, {qRgb(1, 2, 3)}));
                 action("ReplaceImage1")->trigger();
                 action("Plasma1")->trigger();
                 answerBox("SavePrompt", QMessageBox::No);
                 action("New1")->trigger();
                 chooseTool("bEllip");
                 drag({{10, 10}, {70, 60}});
                 chooseTool("bFree");
                 drag({{5, 80}, {90, 5}});
             }},
            {"Undo of a scroll after a click that changed nothing", {"negative", "scroll=23,right", "paste-buffer"}, [this] {
                 action("Plasma1")->trigger();
                 action("Negative1")->trigger();
                 selectAnswered({10, 10}, {60, 50}, "bCancel2");
                 action("Scroll1")->trigger();
                 typeInto(child<QLineEdit>("eAmtMain"), "23");
                 QTest::mouseClick(child<QToolButton>("next", child<QWidget>("udLR")), Qt::LeftButton);
                 action("Undo1")->trigger();
             }},
            {"a selection cancelled on the blank area after New", {"new", "free-hand=right", "negative"}, [this] {
                 QApplication::clipboard()->setImage(clipboardPicture(100, 90, {qRgb(1, 2, 3)}));
                 action("ReplaceImage1")->trigger();
                 answerBox("SavePrompt", QMessageBox::No);
                 action("New1")->trigger();
                 selectAnswered({10, 10}, {60, 50}, "bCancel2");
                 action("Negative1")->trigger();
             }},
            {"the eyedropper on the blank area after New, then drawing with it", {"new", "eyedropper=left", "negative", "free-hand=left"}, [this] {
                 QApplication::clipboard()->setImage(clipboardPicture(100, 90, {qRgb(1, 2, 3)}));
                 action("ReplaceImage1")->trigger();
                 answerBox("SavePrompt", QMessageBox::No);
                 action("New1")->trigger();
                 chooseTool("bEyeDrop");
                 click({40, 30});
                 action("Negative1")->trigger();
                 chooseTool("bFree");
                 drag({{5, 80}, {90, 5}});
             }},
            {"the Buffer from a file pasted after New, then Undo twice and Reset", {"buffer", "new", "paste-buffer", "negative", "undo", "reset"}, [this] {
                 const QString file = fresh(".png");
                 QVERIFY(clipboardPicture(120, 80, {qRgb(30, 200, 90)}).save(file));
                 action("Plasma1")->trigger();
                 test::answerFileDialog("OpenPictureDialog1", file);
                 action("LoadBufferfromFile1")->trigger();
                 answerBox("SavePrompt", QMessageBox::No);
                 action("New1")->trigger();
                 action("PasteBuffertoImage1")->trigger();
                 action("Negative1")->trigger();
                 action("Undo1")->trigger();
                 action("Undo1")->trigger();
                 action("Reset1")->trigger();
             }},
            {"a negative PenSize after a selection drag", {"pen-size=6", "line", "pen-size=1", "ellipse"}, [this] {
                 action("Plasma1")->trigger();
                 typeInto("ePenSize", "6");
                 chooseTool("bLine");
                 drag({{5, 200}, {180, 60}});
                 selectAnswered({10, 10}, {60, 50}, "bCancel2");
                 // -3 is typed, yet the steps expect pen-size=1 before the ellipse, so the recipe
                 // must record the size the window draws with, not the typed text.
                 typeInto("ePenSize", "-3");
                 child<QCheckBox>("cFill")->setChecked(false);
                 chooseTool("bEllip");
                 drag({{20, 30}, {200, 220}});
             }},
            {"a negative PenSize after a step back", {"pen-size=9", "free-hand", "pen-size=-2", "negative", "pen-size=4", "rectangle"}, [this] {
                 action("Plasma1")->trigger();
                 typeInto("ePenSize", "9");
                 chooseTool("bFree");
                 drag({{10, 10}, {120, 60}, {60, 200}});
                 typeInto("ePenSize", "4");
                 drag({{200, 10}, {250, 40}, {210, 160}});
                 action("StepBack1")->trigger();
                 // Here the typed -2 must appear as pen-size=-2, unlike the -3 of the session
                 // before, which the steps expect as pen-size=1.
                 typeInto("ePenSize", "-2");
                 action("Negative1")->trigger();
                 child<QCheckBox>("cFill")->setChecked(false);
                 chooseTool("bRect");
                 drag({{40, 40}, {220, 230}});
             }},
            {"Draw Gradient designed at other sizes, then merged", {"gradient=Radial1,800080,00FFFF,45,180,120", "merge-gradient=40", "gradient=Radial1,800080,00FFFF,45,90,200"}, [this] {
                 test::whenDialogShows("fGradient", [this](QWidget* dialog) {
                     auto* styles = dialog->findChild<QComboBox*>("cbStyle");
                     styles->setCurrentIndex(styles->findText("Radial1"));
                     // Designed at 180 x 120 while the picture is 256 x 256, as the first gradient
                     // step records.
                     typeInto(dialog->findChild<QLineEdit*>("meWide"), "180");
                     typeInto(dialog->findChild<QLineEdit*>("meHigh"), "120");
                     QTest::mouseClick(dialog->findChild<QPushButton*>("bOK"), Qt::LeftButton);
                 });
                 action("Gradient2")->trigger();
                 action("Plasma1")->trigger();
                 execute("Merge Gradient", "40");
                 // Closed without OK, the designer's gradient is drawn all the same.
                 test::whenDialogShows("fGradient", [this](QWidget* dialog) {
                     typeInto(dialog->findChild<QLineEdit*>("meWide"), "90");
                     typeInto(dialog->findChild<QLineEdit*>("meHigh"), "200");
                     qobject_cast<QDialog*>(dialog)->reject();
                 });
                 action("Gradient2")->trigger();
             }},
        };
        // Names no installed font has, the designer's "Default" among them: the letters are the
        // substitute's the font system chose.
        const std::pair<const char*, const char*> substituted[] = {
            {"text in Arial", "Arial"}, {"text in Helvetica", "Helvetica"}, {"text in Sans", "Sans"}, {"text in Default", "Default"}};
        // Each row adds a session for one font name, captured by value in its lambda, that stamps
        // the text twice.
        for (const auto& row : substituted)
            sessions.push_back({row.first, {"text"}, [this, font = row.second] {
                                    action("ColorRotate1")->trigger();
                                    stampText(font, {30, 40}, {120, 100});
                                    stampText(font, {10, 200}, {90, 210});
                                }});
        return sessions;
    }

private slots:
    void initTestCase()
    {
        // Input files are written once here; sessions and the opened-file test read them by path.
        QVERIFY(m_folder.isValid());
        QVERIFY(!writePicture("opened.bmp", 200, 150).isEmpty());
        QVERIFY(!writePicture("tile.bmp", 40, 30).isEmpty());
        // XDG_CACHE_HOME is pointed into m_folder, so the recipe that Copy Command Line stores
        // lands under cache/chromaplex, as the copied-command test checks.
        qputenv("XDG_CACHE_HOME", m_folder.filePath("cache").toLocal8Bit());
    }

    void menuItems()
    {
        // Each new entry must be the last of its menu, compared by identity with the action found
        // by name.
        QCOMPARE(child<QMenu>("File1")->actions().last(), action("ExportRecipe1"));
        QCOMPARE(action("ExportRecipe1")->text(), QString("Export &Recipe..."));
        QCOMPARE(child<QMenu>("Edit1")->actions().last(), action("CopyCommandLine1"));
        QCOMPARE(action("CopyCommandLine1")->shortcut(), QKeySequence("Ctrl+Shift+C"));
        QCOMPARE(child<QMenu>("Seamless1")->actions().last(), action("MakeTileable1"));
        QCOMPARE(action("MakeTileable1")->text(), QString("Make &Tileable..."));
    }

    // Rows carry an index rather than the Session with its std::function; the test body rebuilds
    // the table and picks that row.
    void exportedRecipeRepeatsTheSession_data()
    {
        QTest::addColumn<int>("row");
        int row = 0;
        for (const Session& session : sessions())
            QTest::newRow(session.name) << row++;
    }

    void exportedRecipeRepeatsTheSession()
    {
        QFETCH(int, row);
        const Session session = sessions().at(static_cast<std::size_t>(row));
        const char* name = session.name;
        session.work();
        // A QVERIFY inside a session's lambda returns only from that lambda, so a failure there is
        // caught here, before any recipe is written.
        if (QTest::currentTestFailed())
            return;
        const QString recipe = fresh(".txt");
        test::answerFileDialog("SaveRecipeDialog1", recipe);
        action("ExportRecipe1")->trigger();
        // Each step must start a line and be followed by =, a comma or a newline, so
        // color-noise=120 is not matched by a recorded color-noise=1200, and a name is not matched
        // by a longer name it begins.
        const QString text = contents(recipe);
        for (const QString& step : session.steps)
            QVERIFY2(text.contains(QRegularExpression("(^|\\n)" + QRegularExpression::escape(step) + "[=,\\n]")),
                     qPrintable(QString("%1: no %2 in\n%3").arg(name, step, text)));
        // Its pictures are named after it, beside it.
        const QRegularExpression fileStep("(?:^|\\n)(?:buffer|paste|paste-transparent|paste-selection|texture)=([^,\\n]*)");
        // Every step that takes a file has its argument checked: the name must start with the
        // recipe's base name and a dash, e.g. f12- for f12.txt, and must exist in the recipe's
        // folder.
        for (const QRegularExpressionMatch& match : fileStep.globalMatch(text)) {
            QVERIFY2(match.captured(1).startsWith(QFileInfo(recipe).completeBaseName() + "-"), qPrintable(match.captured(0)));
            QVERIFY2(QFileInfo::exists(QFileInfo(recipe).dir().filePath(match.captured(1))), qPrintable(match.captured(0)));
        }
        const QString out = fresh(".bmp");
        QString report;
        // The first line names the INPUT, e.g. made from black:256x256 for a session that starts
        // black.
        QVERIFY2(text.startsWith("# chromaplex-cli recipe; made from " + session.input + "\n"), qPrintable(text));
        // Run in m_folder, where the recipe and the files it names lie.
        QVERIFY2(run(CHROMAPLEX_CLI, {"--recipe", recipe, session.input, out}, m_folder.path(), report), qPrintable(report));
        // Saved after the CLI run; the emptiness check matters because an unwritten out.bmp also
        // reads as empty and would match a failed save.
        const QByteArray expected = savedFromWindow();
        QVERIFY2(!expected.isEmpty(), name);
        QVERIFY2(contents(out) == expected, qPrintable(QString("%1 differs; recipe:\n%2").arg(name, QString(contents(recipe)))));
    }

    void copiedCommandLineRepeatsTheSession()
    {
        // The pasted picture goes to a file, so the command names a recipe in the cache.
        for (const Session& session : sessions())
            if (session.name == std::string_view("a clipboard picture pasted"))
                session.work();
        const QString command = copiedCommand();
        // The recipe sits in the cache set up in initTestCase, under chromaplex with a session-
        // prefix.
        QVERIFY2(command.startsWith("chromaplex-cli --recipe " + m_folder.filePath("cache/chromaplex/session-")), qPrintable(command));
        checkCommandRepeatsTheWindow(command);
    }

    void copiedCommandLineStartsFromWhatTheOpenedFileHeld()
    {
        // Opened here and overwritten in red after the Negative, so only a command that kept what
        // the file held at Open reproduces the window.
        const QString opened = writePicture("saved-over.bmp", 80, 60);
        test::answerFileDialog("OpenPictureDialog1", opened);
        action("Open1")->trigger();
        // Negative gives the window a step to repeat on top of the opened picture.
        action("Negative1")->trigger();
        // Saved over since: the command must not start from what the file holds now.
        QImage later(80, 60, QImage::Format_RGB32);
        later.fill(Qt::red);
        QVERIFY(later.save(opened));
        const QString command = copiedCommand();
        // The file's name must not appear at all, so the command cannot read the file back in any
        // form.
        QVERIFY2(!command.contains("saved-over"), qPrintable(command));
        checkCommandRepeatsTheWindow(command);
    }

    void copiedCommandLineWithoutFilesHoldsTheSteps()
    {
        action("Negative1")->trigger();
        const QString command = copiedCommand();
        // With nothing from files, the whole session fits on one line: the INPUT, the output, then
        // the steps.
        QCOMPARE(command, QString("chromaplex-cli black:256x256 out.bmp negative"));
        checkCommandRepeatsTheWindow(command);
    }

    void aRecipeThatCannotBeWrittenShowsTheErrorBox()
    {
        action("Negative1")->trigger();
        // No code here creates missing inside m_folder, so writing the recipe there fails and the
        // error box is expected.
        test::answerFileDialog("SaveRecipeDialog1", m_folder.filePath("missing/look.txt"));
        QString message;
        test::whenDialogShows("ErrorBox", [&message](QWidget* box) {
            message = qobject_cast<QMessageBox*>(box)->text();
            test::clickMessageBoxButton(box, QMessageBox::Ok);
        });
        action("ExportRecipe1")->trigger();
        // The message must name the file that could not be written.
        QVERIFY2(message.contains("look.txt"), qPrintable(message));
    }

    void anEmptyRecipeIsWritten()
    {
        // No work is done before the export, so the recipe holds no steps and the CLI must still
        // reproduce the black 256 x 256 start.
        const QString recipe = fresh(".txt");
        test::answerFileDialog("SaveRecipeDialog1", recipe);
        action("ExportRecipe1")->trigger();
        const QString out = fresh(".bmp");
        QString report;
        QVERIFY2(run(CHROMAPLEX_CLI, {"--recipe", recipe, "black:256x256", out}, m_folder.path(), report), qPrintable(report));
        QCOMPARE(contents(out), savedFromWindow());
    }
};

QTEST_MAIN(RecipeExportTest)
#include "recipe_export_test.moc"
