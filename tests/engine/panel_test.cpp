/*
 * Tests how the Editor fills its PanelModel when an effect is chosen from the menu or the tree,
 * and how execute reads the panel's text back into EffectSettings. A scripted host stands in for
 * the user interface. Each test selects an effect id, types into fields as a user would, then
 * calls execute or restoreDefaults. It checks captions, visibility, stored settings and the work
 * bitmap. A failed text conversion comes back as an Error whose message quotes the bad text, and
 * the tests check which values were stored before it.
 */
#include "catalogue/catalogue.h"
#include "editor/editor.h"
#include "error.h"
#include "test_host.h"

#include <gtest/gtest.h>

using namespace cpx;

namespace {

// Members are built in declaration order: host first, then the editor that uses it, then panel, a
// reference into that editor's own panel.
struct PanelTest : ::testing::Test {
    test::ScriptedHost host;
    Editor editor{host};
    PanelModel& panel = editor.panel();

    // This passes the catalogue's tree label, as the tree would, so the panel shows the longer
    // tree name rather than the menu name.
    void selectInTree(int id) { editor.selectFromTree(id, findEffect(id)->treeLabel); }
    // Returns the message of the Error thrown by execute, or an empty string when execute
    // succeeds.
    std::string executeError()
    {
        try {
            editor.execute();
        } catch (const Error& error) {
            return error.what();
        }
        return {};
    }
};

} // namespace

TEST_F(PanelTest, StartsWithOnlyTheHint)
{
    EXPECT_EQ(panel.lblHelp.text, "Choose an effect...");
    EXPECT_TRUE(panel.lblHelp.visible);
    for (const PanelEdit* edit : {&panel.amtMain, &panel.amtSecond, &panel.peaks2, &panel.height2})
        EXPECT_FALSE(edit->visible);
    EXPECT_FALSE(panel.btnDefaultVisible);
    EXPECT_TRUE(panel.ckbxWrap.checked);
    EXPECT_TRUE(panel.ckbxPeaks.checked);
    // With no effect chosen, execute must leave the picture as it was.
    Bitmap before = editor.doc().work;
    editor.execute();
    EXPECT_TRUE(editor.doc().work == before);
}

TEST_F(PanelTest, MenuCommandRunsThenSelectsWithTheMenuName)
{
    // From the menu, 301 runs at once and also becomes the selected effect, showing its menu name.
    editor.runFromMenu(301);
    EXPECT_EQ(editor.doc().work.pixel(0, 0), colors::white);
    EXPECT_EQ(editor.curEffect(), 301);
    EXPECT_EQ(editor.effectName(), "Negative");
    EXPECT_EQ(panel.lblHelp.text, "No User Settings");
    EXPECT_EQ(panel.lblEfct, "Negative");
    EXPECT_FALSE(panel.btnDefaultVisible);

    // selectFromMenu only selects and shows the short menu name. The tree selection of the same id
    // shows the tree label.
    editor.selectFromMenu(402);
    EXPECT_EQ(panel.lblEfct, "Rotate 90");
    selectInTree(402);
    EXPECT_EQ(panel.lblEfct, "Rotate 90 Clockwise");
    EXPECT_EQ(editor.doc().work.pixel(0, 0), colors::white); // the tree never runs anything
}

TEST_F(PanelTest, ScrollFromTheMenuShowsTheAmountAndArrowsOnly)
{
    Bitmap before = editor.doc().work;
    // Scroll run from the menu leaves the picture alone. It shows the amount field and both arrow
    // pairs instead.
    editor.runFromMenu(407);
    EXPECT_TRUE(editor.doc().work == before);
    EXPECT_EQ(panel.lblMain.text, "Scroll Amt");
    EXPECT_EQ(panel.amtMain.text, "64");
    EXPECT_TRUE(panel.udUDVisible && panel.udLRVisible);
    EXPECT_TRUE(panel.btnDefaultVisible);
    panel.amtMain.text = "10";
    // Executing Scroll only stores the typed amount; the picture still does not change.
    editor.execute();
    EXPECT_EQ(editor.settings().val(407), 10);
    EXPECT_TRUE(editor.doc().work == before);
}

TEST_F(PanelTest, LayoutsShowTheirFields)
{
    struct Case {
        int id;
        const char* help;
        const char* mainCaption;
        const char* mainText;
        bool second, third, fourth, checks, note;
    };
    // Each row gives the hint, the main caption, the default text and which extra controls show.
    // The Peaks and Wrap check boxes share the one checks flag.
    const Case cases[] = {
        {106, "Range: 1 - 510", "Lightness", "250", false, false, false, false, false},
        {200, "Range: 1 - Height", "Peaks", "3", true, false, false, true, false},
        {201, "Range: 1 - Width", "Peaks", "2", true, false, false, true, false},
        {202, "", "Peaks U/D", "3", true, true, true, false, false},
        {204, "Range: 0.01 - 5.00", "Magnification", "0.75", false, false, false, false, false},
        {214, "Marble Ctls", "Graininess", "700", true, true, false, false, false},
        {307, "Exchg Pen < Brush", "Tolerance Amt", "25", false, false, false, false, false},
        {505, "Range: 1 - 45", "Edge Size", "20", false, false, false, false, true},
        {506, "Lower = Smoother", "Graininess", "700", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        selectInTree(c.id);
        EXPECT_EQ(panel.lblHelp.text, c.help) << c.id;
        EXPECT_EQ(panel.lblMain.text, c.mainCaption) << c.id;
        EXPECT_EQ(panel.amtMain.text, c.mainText) << c.id;
        EXPECT_TRUE(panel.amtMain.visible) << c.id;
        EXPECT_EQ(panel.amtSecond.visible, c.second) << c.id;
        EXPECT_EQ(panel.peaks2.visible, c.third) << c.id;
        EXPECT_EQ(panel.height2.visible, c.fourth) << c.id;
        EXPECT_EQ(panel.ckbxPeaks.visible, c.checks) << c.id;
        EXPECT_EQ(panel.ckbxWrap.visible, c.checks) << c.id;
        EXPECT_EQ(panel.lblBtn.visible, c.note) << c.id;
        EXPECT_TRUE(panel.btnDefaultVisible) << c.id;
        EXPECT_EQ(panel.lblEfct, findEffect(c.id)->treeLabel) << c.id;
    }
    // Marble fills three fields: graininess 700, scale 2 and turbulence 120, under the caption
    // Turbulence.
    selectInTree(214);
    EXPECT_EQ(panel.amtSecond.text, "2");
    EXPECT_EQ(panel.peaks2.text, "120");
    EXPECT_EQ(panel.lblPeaks2.text, "Turbulence");
}

TEST_F(PanelTest, GroupNodeSelectsNothingAndClearsTheName)
{
    editor.runFromMenu(301);
    // Id 0 is a group node, so the selection is cleared and the panel goes back to the starting
    // hint.
    editor.selectFromTree(0, "Distortions");
    EXPECT_EQ(editor.curEffect(), 0);
    EXPECT_EQ(panel.lblHelp.text, "Choose an effect...");
    EXPECT_EQ(panel.lblEfct, "");
    EXPECT_FALSE(panel.btnDefaultVisible);
}

TEST_F(PanelTest, GaussianBlurAboveFiveBecomesOne)
{
    selectInTree(113);
    // For Gaussian blur a value above 5 is replaced by 1, both in the field and in the stored
    // setting.
    panel.amtMain.text = "9";
    editor.execute();
    EXPECT_EQ(panel.amtMain.text, "1");
    EXPECT_EQ(editor.settings().val(113), 1);
    // 0 is still stored even if execute then throws, which is why the error is swallowed here.
    panel.amtMain.text = "0";
    try {
        editor.execute();
    } catch (const Error&) {
    }
    EXPECT_EQ(editor.settings().val(113), 0);
}

TEST_F(PanelTest, AstroidThicknessIsMadeOddAndAtMostSeven)
{
    struct Case {
        const char* typed;
        int stored;
    };
    // Even values move up one (4→5, -2→-1, 0→1) and anything above 7 is stored as 7 (8 and 9). The
    // field keeps the typed text in every case.
    const Case cases[] = {{"4", 5}, {"8", 7}, {"-2", -1}, {"0", 1}, {"5", 5}, {"9", 7}, {"-3", -3}};
    selectInTree(206);
    for (const Case& c : cases) {
        panel.amtMain.text = c.typed;
        try {
            // Some of these values may make the effect itself throw; only the stored setting is
            // checked.
            editor.execute();
        } catch (const Error&) {
        }
        EXPECT_EQ(editor.settings().val(206), c.stored) << c.typed;
        EXPECT_EQ(panel.amtMain.text, c.typed);
    }
}

TEST_F(PanelTest, FishEyeStoresASingle)
{
    selectInTree(204);
    panel.amtMain.text = "0.3";
    editor.execute();
    EXPECT_EQ(panel.amtMain.text, "0.3");
    selectInTree(204);
    // 0.3 is kept as a float, so selecting again shows that float widened and printed to 15
    // significant digits.
    EXPECT_EQ(panel.amtMain.text, "0.300000011920929");
    editor.restoreDefaults();
    EXPECT_EQ(panel.amtMain.text, "0.75");
}

TEST_F(PanelTest, UsePeaksSwitchesBetweenPeaksAndWavelength)
{
    selectInTree(200);
    EXPECT_EQ(panel.lblMain.text, "Peaks");
    EXPECT_EQ(panel.amtMain.text, "3");
    EXPECT_EQ(panel.amtSecond.text, "50");
    // Switching off peaks for 200 relabels the main field Wavelength and fills it from a separate
    // wavelength setting, 32.
    editor.setUsePeaks(false);
    EXPECT_EQ(panel.lblMain.text, "Wavelength");
    EXPECT_EQ(panel.amtMain.text, "32");
    panel.amtMain.text = "20";
    panel.amtSecond.text = "70";
    // Execute stores 20 in waveLenUD and leaves peaksUD at 3. The second field goes into val(200).
    editor.execute();
    EXPECT_EQ(editor.settings().waveLenUD, 20.0f);
    EXPECT_EQ(editor.settings().peaksUD, 3.0f);
    EXPECT_EQ(editor.settings().val(200), 70);
    // restoreDefaults puts the second field back to 50 but leaves the wavelength at 20.
    editor.restoreDefaults();
    EXPECT_EQ(panel.amtSecond.text, "50");
    EXPECT_EQ(panel.amtMain.text, "20");
    selectInTree(201);
    // 201 reads its own wavelength setting, which shows 17.
    EXPECT_EQ(panel.amtMain.text, "17");
}

TEST_F(PanelTest, DefaultButtonRestoresSineBothAndMarble)
{
    EffectSettings& s = editor.settings();
    s.peaksUD = 9;
    s.peaksLR = 8;
    s.val(200) = 1;
    s.val(201) = 2;
    // 202 combines both directions: its four fields map to peaksUD, val(200), peaksLR and
    // val(201), and its hint is empty.
    selectInTree(202);
    EXPECT_EQ(panel.lblHelp.text, "");
    EXPECT_TRUE(panel.btnDefaultVisible);
    editor.restoreDefaults();
    EXPECT_EQ(s.peaksUD, 3.0f);
    EXPECT_EQ(s.peaksLR, 2.0f);
    EXPECT_EQ(s.val(200), 50);
    EXPECT_EQ(s.val(201), 64);
    EXPECT_EQ(panel.height2.text, "64");

    s.val(214) = 1;
    s.marbleScale = 5;
    s.marbleTurb = 6;
    selectInTree(214);
    // For Marble, restoreDefaults resets graininess, scale and turbulence together.
    editor.restoreDefaults();
    EXPECT_EQ(panel.amtMain.text, "700");
    EXPECT_EQ(panel.amtSecond.text, "2");
    EXPECT_EQ(panel.peaks2.text, "120");
}

TEST_F(PanelTest, RebuildOverwritesTypedText)
{
    selectInTree(203);
    panel.amtMain.text = "77";
    // Selecting again rebuilds the panel from the stored settings, so the unsaved 77 gives way to
    // the stored 100.
    selectInTree(203);
    EXPECT_EQ(panel.amtMain.text, "100");
}

TEST_F(PanelTest, FailedConversionsKeepWhatWasStoredBefore)
{
    // Fields are converted and stored one by one. For 202, 4 and 33 are kept before "x" fails,
    // while peaksLR and val(201) keep their defaults.
    selectInTree(202);
    panel.amtMain.text = "4";
    panel.amtSecond.text = "33";
    panel.peaks2.text = "x";
    panel.height2.text = "44";
    EXPECT_EQ(executeError(), "'x' is not a valid floating point value");
    EXPECT_EQ(editor.settings().peaksUD, 4.0f);
    EXPECT_EQ(editor.settings().val(200), 33);
    EXPECT_EQ(editor.settings().peaksLR, 2.0f);
    EXPECT_EQ(editor.settings().val(201), 64);

    // For Marble, 500 and the float 1.5 are stored before the integer turbulence field fails, so
    // turbulence stays 120.
    selectInTree(214);
    panel.amtMain.text = "500";
    panel.amtSecond.text = "1.5";
    panel.peaks2.text = "zz";
    EXPECT_EQ(executeError(), "'zz' is not a valid integer value");
    EXPECT_EQ(editor.settings().val(214), 500);
    EXPECT_EQ(editor.settings().marbleScale, 1.5f);
    EXPECT_EQ(editor.settings().marbleTurb, 120);

    // For 200 the second field is stored before the main field is converted, so 12 survives the
    // failure of "abc".
    selectInTree(200);
    panel.amtSecond.text = "12";
    panel.amtMain.text = "abc";
    EXPECT_EQ(executeError(), "'abc' is not a valid floating point value");
    EXPECT_EQ(editor.settings().val(200), 12);
}

TEST_F(PanelTest, LettersInTwistLeaveThePictureAlone)
{
    // Letters in Twist raise an Error before any drawing. The picture, the selection and the
    // stored 100 all stay as they were.
    selectInTree(203);
    panel.amtMain.text = "abc";
    Bitmap before = editor.doc().work;
    EXPECT_EQ(executeError(), "'abc' is not a valid integer value");
    EXPECT_TRUE(editor.doc().work == before);
    EXPECT_EQ(editor.curEffect(), 203);
    EXPECT_EQ(editor.settings().val(203), 100);
}

TEST_F(PanelTest, ExchangeColorByExecuteStoresTheTolerance)
{
    selectInTree(307);
    // With tolerance 0 the pixel at (0,0) takes the brush colour, red, in place of the pen colour.
    editor.setPenColor(colors::black);
    editor.setBrushColor(colors::red);
    panel.amtMain.text = "0";
    editor.execute();
    EXPECT_EQ(editor.settings().val(307), 0);
    EXPECT_EQ(editor.doc().work.pixel(0, 0), colors::red);
}

TEST_F(PanelTest, MergeEntriesAreGated)
{
    Bitmap before = editor.doc().work;
    // In a fresh editor both merge commands leave the selection, the hint and the picture
    // untouched.
    editor.mergeGradientWithImage();
    editor.mergeBufferWithImage();
    EXPECT_EQ(editor.curEffect(), 0);
    EXPECT_EQ(panel.lblHelp.text, "Choose an effect...");
    EXPECT_TRUE(editor.doc().work == before);
}
