#include "catalogue/catalogue.h"
#include "catalogue/conversions.h"
#include "editor/editor.h"
#include "editor/preview.h"
#include "error.h"
#include "numeric/random.h"
#include "run_effect.h"
#include "test_host.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace cpx;

namespace {

// Puts the shared generator back as the test found it.
struct KeepGenerator {
    std::uint32_t state = randomGenerator().seed();
    std::optional<std::uint32_t> clock = randomGenerator().fixedClock();
    ~KeepGenerator()
    {
        randomGenerator().setSeed(state);
        randomGenerator().setFixedClock(clock);
    }
};

// An editor on a noise picture with an undo snapshot of another picture, a filled Buffer and
// a designed gradient.
struct PanelEditor {
    test::AnsweringHost host;
    Editor editor{host};
    PanelEditor()
    {
        editor.loadPicture(test::noise(64, 48, 5));
        editor.doc().undo = test::noise(64, 48, 6);
        editor.setPenColor(editor.doc().work.pixel(3, 4));
        editor.fillBuffer(test::noise(20, 30, 7));
        editor.designGradient();
    }
    void select(const EffectInfo& effect) { editor.selectFromTree(effect.id, effect.treeLabel); }
};

// Every panel field of the selected effect typed with a value other than its remembered one.
void typeOtherValues(Editor& editor, const EffectInfo& effect)
{
    for (const EffectField& field : effect.fields) {
        if (!onPanel(field.place))
            continue;
        PanelEdit& edit = editor.panel().edit(field.place);
        const Value shown = valueFromText(field, edit.text);
        Value other = shown;
        if (field.kind == FieldKind::Real)
            other = std::get<float>(shown) * 1.25f;
        else
            other = std::get<std::int32_t>(shown) + 1 + std::get<std::int32_t>(shown) / 5;
        edit.text = textFromValue(field, other);
    }
}

std::string previewMessage(Editor& editor)
{
    PreviewPlan plan = editor.planPreview();
    if (plan.job)
        return runPreview(std::move(*plan.job)).message;
    return plan.message;
}

} // namespace

// For every effect with typed values: the preview leaves the picture, undo, the remembered
// values and the generator alone, and Execute then shows exactly the previewed picture. Only
// effects that ask in a dialog are not previewed, and say so.
TEST(Preview, ExecuteGivesThePreviewedPictureAndThePreviewChangesNothing)
{
    KeepGenerator keep;
    for (const EffectInfo& effect : effectCatalogue()) {
        SCOPED_TRACE(effect.cliName);
        for (std::optional<std::uint32_t> clock : {std::optional<std::uint32_t>(4242u), std::optional<std::uint32_t>()}) {
            randomGenerator().setSeed(0xABCDEFu);
            randomGenerator().setFixedClock(clock);
            PanelEditor p;
            p.select(effect);
            typeOtherValues(p.editor, effect);
            const EffectSettings settings = p.editor.settings();
            const Document before = p.editor.doc();

            PreviewPlan plan = p.editor.planPreview();
            const bool asksInField = std::any_of(effect.fields.begin(), effect.fields.end(), [](const EffectField& field) {
                return field.place == FieldPlace::ColorDialog || field.place == FieldPlace::SizeDialog;
            });
            if (asksInField) {
                EXPECT_FALSE(plan.job.has_value());
                EXPECT_EQ(plan.message, previewTexts::asksDialog);
                continue;
            }
            if (!plan.job) {
                // Scroll: Execute only stores the amount.
                EXPECT_EQ(effect.cliName, std::string("scroll"));
                continue;
            }
            EXPECT_EQ(p.editor.panel().seedTyped, effect.random());
            const PreviewResult result = runPreview(std::move(*plan.job));
            EXPECT_TRUE(p.editor.settings() == settings);
            EXPECT_TRUE(p.editor.doc().work == before.work);
            EXPECT_TRUE(p.editor.doc().shown == before.shown);
            EXPECT_TRUE(p.editor.doc().undo == before.undo);
            EXPECT_EQ(randomGenerator().seed(), 0xABCDEFu);
            EXPECT_EQ(randomGenerator().fixedClock(), clock);
            if (result.message == previewTexts::asksDialog) {
                EXPECT_TRUE(effect.cliName == std::string("map-texture") || effect.cliName == std::string("gradient") ||
                            effect.cliName == std::string("circular"));
                continue;
            }
            ASSERT_FALSE(result.picture.isEmpty()) << result.message;
            // The generator moves on between the preview and Execute, as other work may move it.
            randomGenerator().setSeed(0x13579u);
            randomGenerator().setFixedClock(clock ? std::optional<std::uint32_t>(*clock + 1) : std::nullopt);
            p.editor.execute();
            EXPECT_TRUE(p.editor.doc().onScreen() == result.picture);
        }
    }
}

// A value that does not convert, or a seed that is none, comes back as the message the error
// box would show, and nothing is stored.
TEST(Preview, AValueThatFailsGivesItsMessageAndStoresNothing)
{
    struct Case {
        const char* effect;
        FieldPlace place;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"twist", FieldPlace::Main, "abc", "'abc' is not a valid integer value"},
        {"marble", FieldPlace::Second, "1.2.3", "'1.2.3' is not a valid floating point value"},
        {"plasma-cloud", FieldPlace::Main, "", "'' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        PanelEditor p;
        p.select(*findEffectByName(c.effect));
        p.editor.panel().edit(FieldPlace::Main).text = "7";
        p.editor.panel().edit(c.place).text = c.text;
        const EffectSettings settings = p.editor.settings();
        EXPECT_EQ(previewMessage(p.editor), c.message);
        EXPECT_TRUE(p.editor.settings() == settings);
    }
    PanelEditor p;
    p.select(*findEffectByName("color-noise"));
    p.editor.panel().seed.text = "-5";
    p.editor.panel().seedTyped = true;
    EXPECT_EQ(previewMessage(p.editor), "'-5' is not a valid seed");
}

// The Seed box shows the seed of the effect's last run; a typed seed runs the next Execute
// and repeats the picture it gave; an untouched box lets Execute take a fresh seed.
TEST(SeedBox, ATypedSeedRepeatsTheRunThatShowedIt)
{
    KeepGenerator keep;
    randomGenerator().setFixedClock(1000u);
    PanelEditor p;
    const EffectInfo& plasma = *findEffectByName("plasma-cloud");
    p.select(plasma);
    PanelModel& panel = p.editor.panel();
    EXPECT_TRUE(panel.seed.visible);
    EXPECT_TRUE(panel.lblSeed.visible);
    EXPECT_EQ(panel.seed.text, "");

    p.editor.execute();
    EXPECT_EQ(panel.seed.text, "1000");
    const Bitmap first = p.editor.doc().work;
    randomGenerator().setFixedClock(2000u);
    p.editor.execute();
    EXPECT_EQ(panel.seed.text, "2000");
    EXPECT_TRUE(p.editor.doc().work != first);

    panel.seed.text = " 1000 ";
    panel.seedTyped = true;
    p.editor.execute();
    EXPECT_TRUE(p.editor.doc().work == first);
    EXPECT_EQ(panel.seed.text, "1000");
    EXPECT_FALSE(panel.seedTyped);

    // The menu's run is shown when the effect is selected again.
    randomGenerator().setFixedClock(3000u);
    p.editor.runFromMenu(plasma.id);
    EXPECT_EQ(panel.seed.text, "3000");

    // Another effect has no Seed box; coming back shows the last seed again.
    p.select(*findEffectByName("twist"));
    EXPECT_FALSE(panel.seed.visible);
    EXPECT_FALSE(panel.lblSeed.visible);
    p.select(plasma);
    EXPECT_EQ(panel.seed.text, "3000");
}

TEST(SeedBox, ASeedThatIsNoneStopsExecute)
{
    PanelEditor p;
    p.select(*findEffectByName("spray"));
    const Bitmap before = p.editor.doc().work;
    for (const char* text : {"abc", "-1", "4294967296", "12 34", "0x10"}) {
        p.editor.panel().seed.text = text;
        p.editor.panel().seedTyped = true;
        try {
            p.editor.execute();
            ADD_FAILURE() << text << " ran";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.what(), "'" + std::string(text) + "' is not a valid seed");
        }
        EXPECT_TRUE(p.editor.doc().work == before);
    }
    EXPECT_EQ(seedFromText("4294967295"), 4294967295u);
    EXPECT_EQ(seedFromText("  "), std::nullopt);
}
