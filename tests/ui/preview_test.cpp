#include "app/effect_tree.h"
#include "app/live_preview.h"
#include "app/main_window.h"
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
#include <QTest>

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
    // Waits until no preview is pending.
    void waitForPreview()
    {
        QVERIFY(test::waitFor([this] { return !window->livePreview().pending(); }));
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

    // After Execute the view shows the picture, not the effect applied to it once more, until
    // the values are edited; a refresh that changes no value starts no preview.
    void executeShowsThePictureUntilTheValuesChange()
    {
        child<QCheckBox>("ckbxPreview")->click();
        selectWithValues("Twist", {"eAmtMain"}, {"40"});
        waitForPreview();
        auto* view = child<PictureView>("imSine");
        QVERIFY(view->previewing());

        execute();
        window->refresh();
        QVERIFY(!window->livePreview().pending());
        QVERIFY(!view->previewing());
        QCOMPARE(view->paintedPicture(), doc().onScreen());

        typeInto("eAmtMain", "41");
        waitForPreview();
        QVERIFY(view->previewing());
        QVERIFY(view->paintedPicture() != doc().onScreen());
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
};

QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
