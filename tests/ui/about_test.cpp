/*
 * Tests the about window as a whole. Its two ChromaFade layers and the credits panel start hidden,
 * with the colours, rates and stored pictures they are given. Showing the window plays the first
 * fade, then the second, then puts the credits over the second fade's starting picture. Hiding
 * resets it, so a later show replays the whole sequence. Its links pass their addresses to the
 * desktop's handlers. init gives each test a fresh window that records its pauses instead of
 * waiting them out and runs its frames without delay, so the whole sequence finishes inside
 * test::waitFor. The last two tests check FadeLabel on its own: the bar it paints and the back
 * colour it takes.
 */
#include "about/about_window.h"
#include "about/fade_label.h"
#include "about/project_info.h"
#include "ui_helpers.h"
#include "widgets/qt_bitmap.h"

#include <QDesktopServices>
#include <QLabel>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

#include <vector>

using namespace cpx;

namespace {

// Stands in for the desktop's handlers of web and mail addresses.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Addresses in the order open received them; linksOpenTheProjectsAddresses compares the whole
    // list, so order and repeats both count.
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by its name as the handler for a scheme, so it must stay a slot
    // taking a QUrl.
    void open(const QUrl& url) { urls.append(url); }
};

// What the window looked like at one moment of its sequence.
struct Moment {
    // Read from inside a frameShown handler, so they tell which layers were up while that frame
    // was on screen.
    bool hf2Visible, chromaFade1Visible, panelVisible;
    QImage shown;
};

// Loads a picture from the resources under the about prefix; a wrong name gives a null image, and
// the size checks then fail.
QImage resourcePicture(const char* name) { return QImage(QStringLiteral(":/about/") + QLatin1String(name)); }

// The colour a label draws its text in, taken from the WindowText role of its palette.
QColor textColor(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }

} // namespace

class AboutTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void windowIsLaidOutAsDesigned();
    void creditsNameTheProductAndItsHelpers();
    void showingPlaysBothFadesThenShowsTheCredits();
    void hidingResetsTheWindowAndReopeningReplaysIt();
    void modalShowingEndsWithTheCredits();
    void linksOpenTheProjectsAddresses();
    void fadeLabelPaintsABarFadingIntoTheBackColour();
    void fadeLabelFollowsItsParentsColourUntilGivenItsOwn();

private:
    // Rebuilt by init before each test, so no test sees a sequence another one played or a layer
    // another one hid.
    std::unique_ptr<AboutWindow> m_about;
    // Every pause the window asked for, in milliseconds and in order; cleared by init.
    std::vector<int> m_pauses;
};

void AboutTest::init()
{
    m_pauses.clear();
    m_about = std::make_unique<AboutWindow>();
    // The window calls this instead of waiting, so the test learns each pause's length and carries
    // on at once.
    m_about->setPause([this](int milliseconds) { m_pauses.push_back(milliseconds); });
    // With no gap between frames the fades advance as fast as the event loop turns, which keeps
    // the tests short.
    m_about->setFrameInterval(0);
}

void AboutTest::windowIsLaidOutAsDesigned()
{
    AboutWindow& about = *m_about;
    QCOMPARE(about.windowTitle(), QStringLiteral("Chromaplex"));
    QCOMPARE(about.size(), QSize(256, 184));

    auto* hf2 = about.findChild<ChromaFade*>(QStringLiteral("hf2"));
    auto* chromaFade1 = about.findChild<ChromaFade*>(QStringLiteral("ChromaFade1"));
    auto* panel1 = about.findChild<QWidget*>(QStringLiteral("Panel1"));
    QVERIFY(hf2 && chromaFade1 && panel1);
    // hf2 is one row taller than the window, and chromaFade1 is also one column wider; the stored
    // pictures checked below have these same sizes.
    QCOMPARE(hf2->geometry(), QRect(0, 0, 256, 185));
    QCOMPARE(chromaFade1->geometry(), QRect(0, 0, 257, 185));
    QCOMPARE(panel1->geometry(), QRect(3, 4, 249, 177));
    // All three layers stay hidden until the window is shown.
    QVERIFY(hf2->isHidden() && chromaFade1->isHidden() && panel1->isHidden());

    QCOMPARE(hf2->colorFrom(), QColor(192, 192, 192));
    QCOMPARE(hf2->colorTo(), QColor(192, 192, 192));
    QCOMPARE(hf2->disolvRate(), 40);
    QCOMPARE(hf2->blendRate(), 200);
    QVERIFY(hf2->autoReverse() && hf2->swapOnReverse());
    QCOMPARE(hf2->swapDelay(), 1);
    QCOMPARE(chromaFade1->colorFrom(), QColor(Qt::black));
    QCOMPARE(chromaFade1->colorTo(), QColor(Qt::white));
    QCOMPARE(chromaFade1->disolvRate(), 50);
    QCOMPARE(chromaFade1->blendRate(), 200);
    QVERIFY(chromaFade1->autoReverse());

    // The pictures are stored with the window, of their kinds and at their controls' sizes.
    const struct {
        const ChromaFade* fade;
        const char* from;
        const char* to;
        QSize size;
    } pictures[] = {{hf2, "plasma_title.jpg", "marble_title.jpg", {256, 185}},
                    {chromaFade1, "rippled_gradient.bmp", "fire_plasma.jpg", {257, 185}}};
    for (const auto& p : pictures) {
        const QImage from = resourcePicture(p.from), to = resourcePicture(p.to);
        QCOMPARE(from.size(), p.size);
        QCOMPARE(to.size(), p.size);
        // The controls hold pictures equal, pixel for pixel, to the resources converted by
        // bitmapFromImage.
        QVERIFY(p.fade->picFrom() == cpx::bitmapFromImage(from));
        QVERIFY(p.fade->picTo() == cpx::bitmapFromImage(to));
    }
}

void AboutTest::creditsNameTheProductAndItsHelpers()
{
    QWidget* panel1 = m_about->panel1();
    auto* product = panel1->findChild<QLabel*>(QStringLiteral("lblProduct"));
    auto* thanks = panel1->findChild<QLabel*>(QStringLiteral("lblThanks"));
    auto* label2 = panel1->findChild<FadeLabel*>(QStringLiteral("Label2"));
    auto* maker = panel1->findChild<QLabel*>(QStringLiteral("lblMaker"));
    auto* group = panel1->findChild<QLabel*>(QStringLiteral("lblGroup"));
    QVERIFY(product && thanks && label2 && maker && group);

    // The product label is built from the two version constants; the next check requires the full
    // version string to begin with 1.0.
    QCOMPARE(product->text(), QStringLiteral("Chromaplex v%1.%2").arg(cpx::project::versionMajor).arg(cpx::project::versionMinor));
    QVERIFY(QString::fromLatin1(cpx::project::version).startsWith(QStringLiteral("1.0")));
    QCOMPARE(textColor(product), QColor(Qt::blue));
    QCOMPARE(textColor(maker), QColor(Qt::red));
    QCOMPARE(thanks->text(), QStringLiteral("The Following People Deserve Thanks:"));
    QCOMPARE(textColor(thanks), QColor(128, 0, 128));
    QCOMPARE(textColor(group), QColor(0, 255, 0));
    QVERIFY(group->text().contains(QStringLiteral("github.com/chromaplex/chromaplex")));

    QStringList names;
    for (const char* name : {"lblName1", "lblName2", "lblName3"}) {
        auto* label = panel1->findChild<QLabel*>(QLatin1String(name));
        QVERIFY(label);
        QCOMPARE(textColor(label), QColor(Qt::blue));
        names << label->text();
    }
    // The three helper names are joined before searching, so it does not matter which label holds
    // which name.
    QVERIFY(names.join(QLatin1Char(' ')).contains(QStringLiteral("Qt")));
    QVERIFY(names.join(QLatin1Char(' ')).contains(QStringLiteral("libjpeg-turbo")));
    QVERIFY(names.join(QLatin1Char(' ')).contains(QStringLiteral("GoogleTest")));

    QCOMPARE(label2->color(), QColor(Qt::white));
    QCOMPARE(label2->backColor(), QColor(Qt::black));
    QCOMPARE(textColor(label2), QColor(Qt::red));
    QCOMPARE(label2->alignment(), Qt::AlignCenter);
    // Label2 shows its caption with one space before it and ten after it.
    QCOMPARE(label2->text(), QLatin1Char(' ') + label2->caption() + QString(10, QLatin1Char(' ')));
    // Each of the three clickable labels shows the pointing-hand cursor.
    for (QWidget* link : std::initializer_list<QWidget*>{maker, label2, group})
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
}

void AboutTest::showingPlaysBothFadesThenShowsTheCredits()
{
    AboutWindow& about = *m_about;
    ChromaFade* hf2 = about.hf2();
    ChromaFade* chromaFade1 = about.chromaFade1();
    QSignalSpy hf2Frames(hf2, &ChromaFade::frameShown);
    QSignalSpy fade1Frames(chromaFade1, &ChromaFade::frameShown);

    std::vector<Moment> hf2Moments, fade1Moments;
    auto record = [&](std::vector<Moment>& into, ChromaFade* fade) {
        // Records the visibility of all three layers together with the frame the given fade is
        // showing.
        into.push_back({hf2->isVisible(), chromaFade1->isVisible(), about.panel1()->isVisible(), fade->shownImage()});
    };
    connect(hf2, &ChromaFade::frameShown, this, [&] { record(hf2Moments, hf2); });
    connect(chromaFade1, &ChromaFade::frameShown, this, [&] { record(fade1Moments, chromaFade1); });

    about.show();
    // The sequence starts from a posted message, after the window has been drawn.
    QCOMPARE(hf2Frames.count(), 0);
    QVERIFY(!hf2->isVisible());

    // Runs the event loop until the credits appear, which happens only at the end of the sequence.
    QVERIFY(test::waitFor([&] { return about.panel1()->isVisible(); }));
    // Each fade: 201 blend frames, then the dissolve's steps and its closing frame.
    QCOMPARE(hf2Frames.count(), 201 + 40 + 1);
    QCOMPARE(fade1Frames.count(), 201 + 50 + 1);
    // The pause before each way back, and the second between the two fades.
    QCOMPARE(m_pauses, (std::vector<int>{1000, 1000, 1000}));

    // Converted to BGR888 so they compare with shownImage() as exact images.
    const QImage hf2Start = resourcePicture("plasma_title.jpg").convertToFormat(QImage::Format_BGR888);
    const QImage hf2Target = resourcePicture("marble_title.jpg").convertToFormat(QImage::Format_BGR888);
    const Moment& first = hf2Moments.front();
    QVERIFY(first.hf2Visible && !first.chromaFade1Visible && !first.panelVisible);
    QCOMPARE(first.shown, hf2Start);
    // Frame 100 lies halfway through the 201 blend frames, so it should match neither end picture.
    const Moment& middle = hf2Moments[100];
    QVERIFY(middle.hf2Visible && !middle.chromaFade1Visible);
    QVERIFY(middle.shown != hf2Start && middle.shown != hf2Target);
    // The last blend frame shows the target, and after the dissolve the way back ends on the start
    // picture.
    QCOMPARE(hf2Moments[200].shown, hf2Target);
    QCOMPARE(hf2Moments.back().shown, hf2Start);

    // By the second fade's first frame, hf2 has already been hidden and the credits are not up
    // yet.
    QVERIFY(!fade1Moments.front().hf2Visible && fade1Moments.front().chromaFade1Visible && !fade1Moments.front().panelVisible);
    QCOMPARE(fade1Moments[200].shown, resourcePicture("fire_plasma.jpg").convertToFormat(QImage::Format_BGR888));
    QCOMPARE(fade1Moments.back().shown, resourcePicture("rippled_gradient.bmp").convertToFormat(QImage::Format_BGR888));

    // The credits lie over the second fade's starting picture.
    QVERIFY(!hf2->isVisible());
    QVERIFY(chromaFade1->isVisible());
    QCOMPARE(chromaFade1->colorFrom(), QColor(Qt::black));
}

void AboutTest::hidingResetsTheWindowAndReopeningReplaysIt()
{
    AboutWindow& about = *m_about;
    QSignalSpy hf2Frames(about.hf2(), &ChromaFade::frameShown);
    QSignalSpy fade1Ends(about.chromaFade1(), &ChromaFade::blendEnded);
    about.show();
    QVERIFY(test::waitFor([&] { return about.panel1()->isVisible(); }));

    about.hide();
    QVERIFY(about.panel1()->isHidden());
    QVERIFY(about.chromaFade1()->isHidden());
    QVERIFY(about.hf2()->isHidden());

    bool firstVisibleOnReplay = false;
    // Each showing emits 242 hf2 frames, so frame 243 is the first one of the replay. At that
    // moment only hf2 should be up, which shows that hide reset the other layers.
    connect(about.hf2(), &ChromaFade::frameShown, this, [&] {
        if (hf2Frames.count() == 243)
            firstVisibleOnReplay = about.hf2()->isVisible() && about.chromaFade1()->isHidden() && about.panel1()->isHidden();
    });
    about.show();
    QVERIFY(test::waitFor([&] { return about.panel1()->isVisible(); }));
    // Two complete runs: 242 frames each, and chromaFade1 ended once per run.
    QCOMPARE(hf2Frames.count(), 2 * 242);
    QCOMPARE(fade1Ends.count(), 2);
    QVERIFY(firstVisibleOnReplay);
    // Three pauses per run, over two runs.
    QCOMPARE(m_pauses.size(), 6u);
}

void AboutTest::modalShowingEndsWithTheCredits()
{
    AboutWindow& about = *m_about;
    bool creditsSeen = false;
    // Once the second fade has ended and shown the credits.
    connect(
        about.chromaFade1(), &ChromaFade::blendEnded, this,
        [&] {
            creditsSeen = about.panel1()->isVisible();
            about.accept();
        },
        Qt::QueuedConnection);
    QCOMPARE(about.exec(), int(QDialog::Accepted));
    QVERIFY(creditsSeen);
    // Ending the dialog with accept hides the credits, just as hide does.
    QVERIFY(about.panel1()->isHidden());
}

void AboutTest::linksOpenTheProjectsAddresses()
{
    UrlCatcher catcher;
    // Both schemes the links use go to the catcher. They are unset afterwards because these
    // handlers apply to the whole process.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");

    AboutWindow& about = *m_about;
    about.show();
    QVERIFY(test::waitFor([&] { return about.panel1()->isVisible(); }));
    for (const char* name : {"lblMaker", "Label2", "lblGroup"}) {
        auto* link = about.panel1()->findChild<QWidget*>(QLatin1String(name));
        QVERIFY(link);
        QTest::mouseClick(link, Qt::LeftButton);
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));

    // lblMaker and lblGroup open the project's web page, and Label2 opens a mail address; the
    // clicks were made in that order.
    QCOMPARE(catcher.urls, (QList<QUrl>{QUrl(QStringLiteral("https://github.com/chromaplex/chromaplex")),
                                        QUrl(QStringLiteral("mailto:chromaplex@users.noreply.github.com")),
                                        QUrl(QStringLiteral("https://github.com/chromaplex/chromaplex"))}));
}

void AboutTest::fadeLabelPaintsABarFadingIntoTheBackColour()
{
    QWidget parent;
    auto* label = new FadeLabel(&parent);
    label->setColor(QColor(40, 200, 90));
    label->setBackColor(QColor(10, 20, 30));
    // An empty caption keeps the text off the pixels sampled below.
    label->setCaption(QString());
    label->setGeometry(0, 0, 200, 20);
    // Converted to RGB32 so pixel() returns plain colours that compare exactly.
    const QImage image = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(200, 20));

    QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::black));    // the dark top line and left edge
    QCOMPARE(QColor(image.pixel(0, 10)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(5, 10)), QColor(40, 200, 90)); // the tint on the left
    QCOMPARE(QColor(image.pixel(60, 10)), QColor(40, 200, 90));
    // The far right of the bar comes within 2 of the back colour in each channel.
    const QColor right(image.pixel(199, 10));
    QVERIFY2(qAbs(right.red() - 10) <= 2 && qAbs(right.green() - 20) <= 2 && qAbs(right.blue() - 30) <= 2,
             qPrintable(right.name()));
    // The fading half runs from the tint toward the back colour.
    QVERIFY(QColor(image.pixel(120, 10)).green() > QColor(image.pixel(180, 10)).green());
    // Already at x = 120 the green has dropped below the tint's 200, so the fade has begun by
    // then.
    QVERIFY(QColor(image.pixel(120, 10)).green() < 200);

    // A new tint shows at once.
    label->setColor(QColor(250, 250, 0));
    // The label is grabbed again because a change of tint must repaint at once.
    QCOMPARE(QColor(label->grab().toImage().pixel(5, 10)), QColor(250, 250, 0));
}

void AboutTest::fadeLabelFollowsItsParentsColourUntilGivenItsOwn()
{
    QWidget parent;
    auto* label = new FadeLabel(&parent);
    // A new label follows its parent; until the parent's palette changes, that gives the
    // application's Button colour.
    QVERIFY(label->followsParentColor());
    QCOMPARE(label->backColor(), QApplication::palette().color(QPalette::Button));

    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 200));
    parent.setPalette(palette);
    QCOMPARE(label->backColor(), QColor(0, 0, 200));
    // Changing the parent's Window colour changes backColor() and the fourth tinted map; that
    // map's pixel (255, 0) takes the new colour.
    QCOMPARE(label->tintedMaps()[3].pixelColor(255, 0), QColor(0, 0, 200));

    // Setting a colour of its own stops the following, so the later palette change leaves the
    // label alone.
    label->setBackColor(QColor(1, 2, 3));
    QVERIFY(!label->followsParentColor());
    palette.setColor(QPalette::Window, QColor(200, 0, 0));
    parent.setPalette(palette);
    QCOMPARE(label->backColor(), QColor(1, 2, 3));
}

// Creates the application the widgets need and runs every private slot as a test.
QTEST_MAIN(AboutTest)
#include "about_test.moc"
