/*
 * Stamps text with the Text Designer on an X display carrying Xft resources, once per data row of
 * font, size, style and text. The test then runs the command line that the window copied.
 * initTestCase fails early unless the display has Xft resources and Qt's device pixel ratio
 * follows Xft.dpi. The copied command runs through /bin/sh in a temporary directory, with the
 * command-line program's directory first on PATH. The out.bmp it writes must match, byte for byte,
 * the BMP encoding of the window's work picture.
 */
#include "app/application.h"
#include "codecs/bmp.h"
#include "tools/text_designer_dialog.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <X11/Xlib.h>

using namespace cpx;

// Text stamped in the editor on an X desktop whose X resources ask for other font rendering
// (run_under_xvfb.sh --resources FILE, with a scaled screen or without): the command line the
// window copies, which chromaplex-cli runs on the offscreen platform, must give the window's
// picture byte for byte.
class TextX11Test : public test::WindowFixture {
    Q_OBJECT

private:
    // The widget the stamping clicks are sent to.
    QWidget* imSine() const { return child<QWidget>("imSine"); }
    void click(QPoint at)
    {
        QTest::mousePress(imSine(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(imSine(), Qt::LeftButton, {}, at);
    }

private slots:
    void initTestCase()
    {
        setUpApplication();
        Display* display = XOpenDisplay(nullptr);
        QVERIFY(display);
        // fromUtf8 of a null pointer gives an empty string, which then fails the Xft check below.
        const QString resources = QString::fromUtf8(XResourceManagerString(display));
        XCloseDisplay(display);
        QVERIFY2(resources.contains("Xft.hintstyle"), "the display has no Xft resources");
        // Qt read them: Xft.dpi scales the screen.
        const QRegularExpressionMatch dpi = QRegularExpression("Xft.dpi:\\s*(\\d+)").match(resources);
        // Xft.dpi: 144 means a ratio of 144 / 96 = 1.5; without Xft.dpi the ratio must be 1.
        QCOMPARE(QApplication::primaryScreen()->devicePixelRatio(), dpi.hasMatch() ? dpi.captured(1).toDouble() / 96 : 1.0);
    }

    void copiedCommandLineRepeatsTheStampedText_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("text");
        // Five rows, varying the font, the size, bold and italic, and including punctuation and
        // digits in the text.
        QTest::newRow("the dialogs' font at its size") << "MS Sans Serif" << "8" << false << false << "The small print, 8 pt";
        QTest::newRow("sans bold") << "Liberation Sans" << "18" << true << false << "Hello, world";
        QTest::newRow("serif") << "Liberation Serif" << "12" << false << false << "Quick brown fox";
        QTest::newRow("italic") << "Comic Neue" << "10" << false << true << "Wave & tile 123";
        QTest::newRow("bold italic, large") << "DejaVu Sans" << "36" << true << true << "Ag%$Wq";
    }
    void copiedCommandLineRepeatsTheStampedText()
    {
        QFETCH(QString, font);
        QFETCH(QString, size);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QString, text);

        // A white picture, so that the Text Designer's starting colour shows.
        action("Negative1")->trigger();
        QTest::mouseClick(child<QToolButton>("bText"), Qt::LeftButton);
        // The handler fills in every designer field from the current row and confirms with OK.
        test::whenDialogShows([&](QWidget* dialog) {
            auto* designer = qobject_cast<TextDesignerDialog*>(dialog);
            QVERIFY(designer);
            child<QComboBox>("cbFontName", designer)->setEditText(font);
            child<QComboBox>("cbFontSize", designer)->setEditText(size);
            child<QCheckBox>("cBold", designer)->setChecked(bold);
            child<QCheckBox>("cItal", designer)->setChecked(italic);
            QTest::mouseClick(child<QLabel>("lText", designer), Qt::LeftButton);
            auto* edit = child<QLineEdit>("eText", designer);
            edit->clear();
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::mouseClick(child<QPushButton>("bOK", designer), Qt::LeftButton);
        });
        click({60, 40});
        QTest::mouseMove(imSine(), {70, 60});
        click({70, 60});
        // A reference, so encodeBmp later reads the work picture as it stands then.
        const Bitmap& picture = doc().work;
        bool drawn = false;
        // Both loops stop at the first pixel that is not white.
        for (int y = 0; y < picture.height() && !drawn; ++y)
            for (int x = 0; x < picture.width() && !drawn; ++x)
                drawn = picture.pixel(x, y) != colors::white;
        QVERIFY2(drawn, "no text was stamped");

        action("CopyCommandLine1")->trigger();
        const QString command = QApplication::clipboard()->text();
        // On failure, the message shows whatever the clipboard actually held.
        QVERIFY2(command.contains("text="), qPrintable(command));
        QTemporaryDir folder;
        QProcess process;
        // The command writes out.bmp relative to its working directory, and the temporary folder
        // keeps that file apart and removes it afterwards.
        process.setWorkingDirectory(folder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Prepending the directory of CHROMAPLEX_CLI makes the command's program name resolve to
        // the program under test.
        environment.insert("PATH", QFileInfo(CHROMAPLEX_CLI).absolutePath() + ":" + environment.value("PATH"));
        process.setProcessEnvironment(environment);
        // Running the line through sh -c parses its quoting as a user's shell would.
        process.start("/bin/sh", {"-c", command});
        QVERIFY(process.waitForFinished(test::patienceMs));
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 qPrintable(command + ": " + process.readAllStandardError()));
        QFile out(folder.filePath("out.bmp"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        // The expected bytes come from encodeBmp on the window's picture, so any difference in the
        // letters fails the byte comparison.
        const std::vector<std::uint8_t> bytes = encodeBmp(picture);
        QVERIFY2(out.readAll() == QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
                 qPrintable(command + ": the letters differ from the window's"));
    }
};

QTEST_MAIN(TextX11Test)
#include "text_x11_test.moc"
