#include "app/effect_tree.h"
#include "app/live_preview.h"
#include "app/main_window.h"
#include "codecs/picture_file.h"
#include "compose_helpers.h"
#include "editor/preview.h"
#include "ui_helpers.h"
#include "widgets/picture_view.h"
#include "window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <vector>

using namespace cpx;

namespace {

Bitmap startPicture()
{
    Bitmap picture(90, 70);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
            picture.setPixel(x, y, makeRgb(x * 3, y * 5 + x, (x * y) & 0xFF));
    return picture;
}

bool errorBoxShown()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(widget) && widget->isVisible())
            return true;
    return false;
}

} // namespace

class PreviewTest : public test::WindowFixture {
    Q_OBJECT

private:
    // Waits until no preview is pending: for the signal that says so, never for a time.
    void waitForPreview()
    {
        LivePreview& preview = window->livePreview();
        if (!preview.pending())
            return;
        QSignalSpy settled(&preview, &LivePreview::settled);
        // The limit only stops a broken run from hanging.
        QVERIFY(settled.wait(120000));
        QVERIFY(!preview.pending());
    }
    void selectWithValues(const QString& label, const QStringList& fields, const QStringList& texts)
    {
        setPicture(startPicture());
        window->editor().doc().undo = startPicture();
        pressInTree(label);
        for (qsizetype i = 0; i < fields.size(); ++i)
            typeInto(fields[i].toUtf8().constData(), texts[i]);
    }

private slots:
    // Preview, then Execute, gives what Execute alone gives from the same state with the same
    // values and seed; while previewing the picture, undo and remembered values stay.
    void previewThenExecuteIsExecuteAlone_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("random");
        QTest::newRow("Color Noise") << "Color Noise" << QStringList{"eAmtMain"} << QStringList{"80"} << true;
        QTest::newRow("Plasma Cloud") << "Plasma Cloud" << QStringList{"eAmtMain"} << QStringList{"300"} << true;
        QTest::newRow("Marble") << "Marble" << QStringList{"eAmtMain", "eAmtSecond", "ePeaks2"} << QStringList{"500", "3.5", "60"} << true;
        QTest::newRow("SineWave Both") << "SineWave Both" << QStringList{"eAmtMain", "eAmtSecond", "ePeaks2", "eHeight2"}
                                       << QStringList{"2", "9", "4", "5"} << false;
        QTest::newRow("Twist") << "Twist" << QStringList{"eAmtMain"} << QStringList{"40"} << false;
        QTest::newRow("Negative") << "Negative" << QStringList{} << QStringList{} << false;
    }
    void previewThenExecuteIsExecuteAlone()
    {
        QFETCH(QString, label);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, texts);
        QFETCH(bool, random);

        child<QCheckBox>("ckbxPreview")->click();
        selectWithValues(label, fields, texts);
        waitForPreview();
        const EffectSettings settings = window->editor().settings();
        auto* view = child<PictureView>("imSine");
        QVERIFY(view->previewing());
        const Bitmap previewed = view->paintedPicture();
        QVERIFY(previewed != startPicture());
        QCOMPARE(doc().work, startPicture());
        QCOMPARE(doc().shown, startPicture());
        QCOMPARE(doc().undo, startPicture());
        QVERIFY(window->editor().settings() == settings);
        const QString seed = child<QLineEdit>("eSeed")->text();
        QCOMPARE(child<QLineEdit>("eSeed")->isVisible(), random);
        QCOMPARE(!seed.isEmpty(), random);

        execute();
        const Bitmap withPreview = doc().onScreen();
        QCOMPARE(withPreview, previewed);
        if (random) {
            QCOMPARE(child<QLineEdit>("eSeed")->text(), seed);
        }

        openWindow();
        selectWithValues(label, fields, texts);
        if (random)
            typeInto("eSeed", seed);
        execute();
        QCOMPARE(doc().onScreen(), withPreview);
    }

    // A value that would fail shows its message on the help line and no box; a dialog effect
    // says it is not previewed; unticking shows the picture and the help text again.
    void failingValuesAndDialogsSayWhyOnTheHelpLine()
    {
        child<QCheckBox>("ckbxPreview")->click();
        selectWithValues("Twist", {"eAmtMain"}, {"abc"});
        waitForPreview();
        QCOMPARE(text("lblHelp"), QString("'abc' is not a valid integer value"));
        QVERIFY(!errorBoxShown());
        QVERIFY(!child<PictureView>("imSine")->previewing());
        typeInto("eAmtMain", "30");
        waitForPreview();
        QCOMPARE(text("lblHelp"), QString("Range: 1 - 500"));
        QVERIFY(child<PictureView>("imSine")->previewing());

        pressInTree("Tint");
        waitForPreview();
        QCOMPARE(text("lblHelp"), QString(previewTexts::asksDialog));
        QVERIFY(!child<PictureView>("imSine")->previewing());

        pressInTree("Twist");
        waitForPreview();
        QVERIFY(child<PictureView>("imSine")->previewing());
        child<QCheckBox>("ckbxPreview")->click();
        QVERIFY(!child<PictureView>("imSine")->previewing());
        QCOMPARE(text("lblHelp"), QString("Range: 1 - 500"));
    }

    // Every new picture is previewed: after Execute, Undo, a step in the history, Reset, a
    // stroke and Open the view shows the effect on the new picture, which Execute then gives.
    // A refresh that changes nothing starts no preview.
    void everyNewPictureIsPreviewed_data()
    {
        QTest::addColumn<QString>("change");
        for (const char* change : {"Execute", "Undo", "Step Back", "Step Forward", "Reset", "stroke", "eyedropper", "Open"})
            QTest::newRow(change) << change;
    }
    void everyNewPictureIsPreviewed()
    {
        QFETCH(QString, change);
        QTemporaryDir folder;
        const QString file = folder.filePath("opened.bmp");
        writePictureFile(file.toStdString(), test::testPattern(60, 50, 3), PictureFormat::Bmp);
        window->editor().doc().orig = test::testPattern(80, 40, 4);
        child<QCheckBox>("ckbxPreview")->click();
        selectWithValues("Twist", {"eAmtMain"}, {"40"});
        waitForPreview();
        auto* view = child<PictureView>("imSine");
        QVERIFY(view->previewing());
        // Twice, so that a step back shows a picture the effect changes.
        execute();
        execute();
        if (change == "Step Forward")
            action("StepBack1")->trigger();
        waitForPreview();
        const Bitmap before = doc().onScreen();

        if (change == "Execute") {
            execute();
        } else if (change == "Undo") {
            action("Undo1")->trigger();
        } else if (change == "Step Back") {
            action("StepBack1")->trigger();
        } else if (change == "Step Forward") {
            action("StepForward1")->trigger();
        } else if (change == "Reset") {
            action("Reset1")->trigger();
        } else if (change == "stroke") {
            QTest::mouseClick(child<QToolButton>("bRect"), Qt::LeftButton);
            QTest::mousePress(view, Qt::LeftButton, {}, {5, 6});
            QTest::mouseMove(view, {30, 40});
            // While the tool draws, the view shows the picture it draws on.
            QVERIFY(!view->previewing());
            QTest::mouseRelease(view, Qt::LeftButton, {}, {30, 40});
        } else if (change == "eyedropper") {
            // A press that leaves the picture as it was brings the preview back as well.
            QTest::mouseClick(child<QToolButton>("bEyeDrop"), Qt::LeftButton);
            QTest::mouseClick(view, Qt::LeftButton, {}, {5, 6});
        } else {
            window->runCommand([&] { window->editor().openFile(file.toStdString()); });
        }
        QVERIFY(change == "eyedropper" || !(doc().onScreen() == before));
        waitForPreview();
        QVERIFY(view->previewing());
        const Bitmap previewed = view->paintedPicture();
        QVERIFY(previewed != doc().onScreen());
        window->refresh();
        QVERIFY(!window->livePreview().pending());
        QVERIFY(view->previewing());
        execute();
        QCOMPARE(doc().onScreen(), previewed);
    }

    // The Seed box: run, note the seed, run again for another picture, type the first seed and
    // Execute for the first picture again; effects that are not random have no Seed box.
    void aTypedSeedRepeatsAnEarlierRun()
    {
        setPicture(startPicture());
        pressInTree("Spray");
        execute();
        const Bitmap first = doc().onScreen();
        const QString firstSeed = child<QLineEdit>("eSeed")->text();
        QVERIFY(!firstSeed.isEmpty());
        setPicture(startPicture());
        execute();
        QVERIFY(doc().onScreen() != first);
        QVERIFY(child<QLineEdit>("eSeed")->text() != firstSeed);
        setPicture(startPicture());
        typeInto("eSeed", firstSeed);
        execute();
        QCOMPARE(doc().onScreen(), first);

        pressInTree("Twist");
        QVERIFY(!child<QLineEdit>("eSeed")->isVisible());
        QVERIFY(!child<QLabel>("lblSeed")->isVisible());
    }

    // The largest seed shows whole: with the cursor at its end the box has not scrolled, and
    // the box lies inside the panel.
    void theSeedBoxShowsTheLargestSeedWhole()
    {
        pressInTree("Spray");
        auto* seed = child<QLineEdit>("eSeed");
        QVERIFY(seed->isVisible());
        typeInto(seed, "4294967295");
        seed->setCursorPosition(10);
        // The box scrolls its text as it paints.
        seed->repaint();
        QCOMPARE(seed->cursorPositionAt({seed->contentsRect().left() + 3, seed->height() / 2}), 0);
        // In the window, above the status bar.
        auto* panel = child<QWidget>("pnlInput");
        QVERIFY(panel->rect().contains(seed->geometry()));
        QVERIFY(panel->parentWidget()->rect().contains(panel->geometry()));
    }
};

QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
