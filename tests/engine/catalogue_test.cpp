/*
 * Checks the effect catalogue against the Editor and the argument code. It checks that IDs run in
 * contiguous blocks per group, that names and shortcuts are unique, that sampled rows and
 * command-line names are right, and what a freshly selected effect shows on the panel. It also
 * checks that panel text, stored settings and argument text give each value back, that start
 * values lie in the range the help text states, and that changing any one field changes the
 * picture. shownTexts and shownCaptions read the panel's visible fields in a fixed top-to-bottom
 * order.
 */
#include "catalogue/catalogue.h"
#include "editor/editor.h"
#include "error.h"
#include "numeric/random.h"
#include "run_effect.h"
#include "test_host.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace cpx;

namespace {

// A host that cancels every dialog and accepts every warning.
struct QuietHost : Host {
    // Answers yes to every confirmation, so no run stops to wait for the user.
    bool confirm(const std::string&) override { return true; }
};

// Hidden fields are skipped, so an effect with two parameters yields exactly two texts, in the
// order amtMain, amtSecond, peaks2, height2.
std::vector<std::string> shownTexts(const PanelModel& p)
{
    std::vector<std::string> texts;
    for (const PanelEdit* edit : {&p.amtMain, &p.amtSecond, &p.peaks2, &p.height2})
        if (edit->visible)
            texts.push_back(edit->text);
    return texts;
}

std::vector<std::string> shownCaptions(const PanelModel& p)
{
    std::vector<std::string> captions;
    for (const PanelLabel* label : {&p.lblMain, &p.lblSecond, &p.lblPeaks2, &p.lblHeight2})
        if (label->visible)
            captions.push_back(label->text);
    return captions;
}

} // namespace

TEST(Catalogue, IdsFollowTheGroupsWithoutGaps)
{
    std::map<int, std::vector<int>> idsByGroup;
    // Starting at 0 requires the first ID to be positive, and the strict check rules out duplicate
    // IDs.
    int previous = 0;
    for (const EffectInfo& info : effectCatalogue()) {
        EXPECT_GT(info.id, previous) << "rows in ID order";
        previous = info.id;
        // The group index is the hundreds digit minus one, so 106 goes to 0 and 213 to 1, and a
        // group's enum value must match that.
        idsByGroup[info.id / 100 - 1].push_back(info.id);
    }
    // Equal sizes mean no ID falls outside the known groups and no group is left empty.
    ASSERT_EQ(idsByGroup.size(), effectGroups().size());
    for (const EffectGroupInfo& group : effectGroups()) {
        const std::vector<int>& ids = idsByGroup[static_cast<int>(group.group)];
        EXPECT_EQ(effectCount(group.group), static_cast<int>(ids.size())) << group.label;
        for (std::size_t c = 0; c < ids.size(); ++c) {
            // Each group's IDs must run without gaps from its first ID, so the third one must be
            // firstEffectId + 2.
            EXPECT_EQ(ids[c], firstEffectId(group.group) + static_cast<int>(c)) << group.label;
            EXPECT_EQ(findEffect(ids[c])->id, ids[c]);
        }
        // The ID just past a group's last one must not resolve.
        EXPECT_EQ(findEffect(firstEffectId(group.group) + static_cast<int>(ids.size())), nullptr) << group.label;
    }
    EXPECT_EQ(findEffect(0), nullptr);
}

TEST(Catalogue, NamesAndShortcutsAreUnique)
{
    std::set<std::string> cliNames, menuItems, shortcuts;
    for (const EffectInfo& info : effectCatalogue()) {
        EXPECT_TRUE(cliNames.insert(info.cliName).second) << info.cliName;
        EXPECT_TRUE(menuItems.insert(info.menuItem).second) << info.menuItem;
        // An empty shortcut string means the effect has none, so only non-empty shortcuts must be
        // unique.
        if (*info.shortcut) {
            EXPECT_TRUE(shortcuts.insert(info.shortcut).second) << info.shortcut;
        }
        EXPECT_EQ(findEffectByName(info.cliName), &info);
        // Name lookup also accepts the ID written in decimal.
        EXPECT_EQ(findEffectByName(std::to_string(info.id)), &info);
    }
    for (const EffectInfo& command : seamlessCommands()) {
        // Commands go into the same set as effect names, so a command may not reuse an effect's
        // command-line name.
        EXPECT_TRUE(cliNames.insert(command.cliName).second) << command.cliName;
        EXPECT_EQ(findEffectByName(command.cliName), &command);
    }
    EXPECT_EQ(findEffectByName("no-such-effect"), nullptr);
    EXPECT_EQ(findEffectByName("99"), nullptr);
}

TEST(Catalogue, SamplesOfTheTable)
{
    struct Case {
        int id;
        const char* treeLabel;
        const char* menuName;
        const char* shortcut;
        const char* cliName;
    };
    // The tree label and the menu name can differ, as for 107 and 204.
    const Case cases[] = {
        {100, "Soften More", "Soften More", "Ctrl+Alt+Y", "soften-more"},
        {106, "Classic Emboss", "Classic Emboss", "Ctrl+Alt+E", "classic-emboss"},
        {107, "Hi Pass", "HiPass", "Ctrl+I", "hi-pass"},
        {113, "Gaussian Blur", "Gaussian Blur", "Ctrl+G", "gaussian-blur"},
        {200, "SineWave U/D", "SineWave Up/Down", "Ctrl+D", "sinewave-u-d"},
        {201, "SineWave L/R", "SineWave Left/Right", "Ctrl+E", "sinewave-l-r"},
        {204, "Fisheye", "FishEye", "Ctrl+F", "fisheye"},
        {213, "Map Texture", "Map Texture", "Ctrl+F2", "map-texture"},
        {214, "Marble", "Marble", "Ctrl+F3", "marble"},
        {301, "Negative", "Negative", "Ctrl+N", "negative"},
        {305, "Gray Scale", "GrayScale", "Ctrl+Alt+V", "gray-scale"},
        {307, "Exchange Color", "Exchange Color", "", "exchange-color"},
        {402, "Rotate 90 Clockwise", "Rotate 90", "Ctrl+Alt+X", "rotate-90-clockwise"},
        {407, "Scroll", "Scroll", "Ctrl+Alt+K", "scroll"},
        {502, "Gradient", "Draw Gradient", "Ctrl+J", "gradient"},
        {506, "Plasma Cloud", "Plasma Cloud", "Ctrl+F4", "plasma-cloud"},
    };
    for (const Case& c : cases) {
        const EffectInfo* info = findEffect(c.id);
        ASSERT_NE(info, nullptr) << c.id;
        EXPECT_STREQ(info->treeLabel, c.treeLabel) << c.id;
        EXPECT_STREQ(info->menuName, c.menuName) << c.id;
        EXPECT_STREQ(info->shortcut, c.shortcut) << c.id;
        EXPECT_STREQ(info->cliName, c.cliName) << c.id;
    }
}

TEST(Catalogue, CommandLineNamesComeFromTheTreeLabels)
{
    // The tree label in lower case, each run of other characters one hyphen.
    for (const EffectInfo& info : effectCatalogue()) {
        std::string expected;
        // Separators only set a flag, and the hyphen is added before the next letter or digit.
        // "SineWave U/D" becomes "sinewave-u-d", and leading or trailing separators add nothing.
        bool pendingHyphen = false;
        for (const char* c = info.treeLabel; *c; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c))) {
                if (pendingHyphen && !expected.empty())
                    expected += '-';
                pendingHyphen = false;
                expected += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
            } else {
                pendingHyphen = true;
            }
        }
        // Effect 502 is held to the fixed name "gradient" rather than the derived one.
        if (info.id == 502)
            expected = "gradient";
        EXPECT_EQ(expected, info.cliName) << info.id;
    }
}

// The parameter table of the catalogue as a fresh editor shows it: the help text, the captions
// and texts of the panel's fields from the top (with "Use Peaks" ticked and not), and EffectDef.
TEST(Catalogue, StartValuesAreTheParameterTable)
{
    struct Case {
        int id;
        const char* help;
        std::vector<std::string> captions;
        std::vector<std::string> texts;
        // When this is empty, the texts are the same with Use Peaks unticked.
        std::vector<std::string> textsWithoutPeaks; // where they differ
        // The value settings().def reports for the effect. 202 and 204 have panel fields but
        // report 0.
        std::int32_t effectDef;
    };
    const std::vector<Case> cases = {
        {106, "Range: 1 - 510", {"Lightness"}, {"250"}, {}, 250},
        {113, "Range: 1 - 5", {"Blurriness"}, {"2"}, {}, 2},
        {200, "Range: 1 - Height", {"Peaks", "Height"}, {"3", "50"}, {"32", "50"}, 50},
        {201, "Range: 1 - Width", {"Peaks", "Height"}, {"2", "64"}, {"17", "64"}, 64},
        {202, "", {"Peaks U/D", "Height", "Peaks L/R", "Height"}, {"3", "50", "2", "64"}, {}, 0},
        {203, "Range: 1 - 500", {"Looseness"}, {"100"}, {}, 100},
        {204, "Range: 0.01 - 5.00", {"Magnification"}, {"0.75"}, {}, 0},
        {206, "Range: 1 - 7 (Odd)", {"Thickness"}, {"5"}, {}, 5},
        {207, "Range: 1 - 100", {"Size Difference"}, {"25"}, {}, 25},
        {208, "Range: 2 - 30", {"Size of Cell"}, {"3"}, {}, 3},
        {209, "Range: 4 - 40", {"Size of Circle"}, {"6"}, {}, 6},
        {210, "Range: 1 - 500", {"Noisiness"}, {"50"}, {}, 50},
        {211, "Range: 1 - 250", {"Scatterosity"}, {"15"}, {}, 15},
        {212, "Range: 1 - 200", {"SwizzleWidth"}, {"64"}, {}, 64},
        {213, "Range: 10 - 30", {"Brightness"}, {"18"}, {}, 18},
        {214, "Marble Ctls", {"Graininess", "Scale", "Turbulence"}, {"700", "2", "120"}, {}, 700},
        {307, "Exchg Pen < Brush", {"Tolerance Amt"}, {"25"}, {}, 25},
        {405, "Range: 1 - 359", {"Angle"}, {"45"}, {}, 45},
        {407, "Range: 1 - 100", {"Scroll Amt"}, {"64"}, {}, 64},
        {500, "Range: 3 - 30", {"Size of Cell"}, {"3"}, {}, 3},
        {501, "Range: 1 - 50", {"Number of Bars"}, {"3"}, {}, 3},
        {503, "Range: 1 - 99", {"% of Gradient"}, {"50"}, {}, 50},
        {504, "Range: 1 - 99", {"% of Buffer"}, {"50"}, {}, 50},
        {505, "Range: 1 - 45", {"Edge Size"}, {"20"}, {}, 20},
        {506, "Lower = Smoother", {"Graininess"}, {"700"}, {}, 700},
    };
    QuietHost host;
    // IDs covered here are skipped by the loop over the rest of the catalogue below.
    std::set<int> withParameters;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        withParameters.insert(c.id);
        // Each case gets a fresh editor, so nothing remembered from an earlier selection leaks in.
        Editor editor(host);
        const EffectInfo& info = *findEffect(c.id);
        editor.selectFromTree(c.id, info.treeLabel);
        EXPECT_EQ(editor.panel().lblHelp.text, c.help);
        EXPECT_EQ(shownCaptions(editor.panel()), c.captions);
        EXPECT_EQ(shownTexts(editor.panel()), c.texts);
        EXPECT_EQ(editor.settings().def(c.id), c.effectDef);
        // For 200 and 201 only the first field's text changes (3 to 32 and 2 to 17). Height keeps
        // its text.
        editor.setUsePeaks(false);
        EXPECT_EQ(shownTexts(editor.panel()), c.textsWithoutPeaks.empty() ? c.texts : c.textsWithoutPeaks);
    }
    EXPECT_EQ(EffectSettings().marbleTurb, 120);

    // Every other effect has no parameters on the panel and EffectDef 0.
    Editor editor(host);
    for (const EffectInfo& info : effectCatalogue()) {
        if (withParameters.count(info.id))
            continue;
        editor.selectFromTree(info.id, info.treeLabel);
        EXPECT_EQ(editor.panel().lblHelp.text, "No User Settings") << info.id;
        EXPECT_TRUE(shownTexts(editor.panel()).empty()) << info.id;
        EXPECT_EQ(editor.settings().def(info.id), 0) << info.id;
    }
}

// A value other than the field's start value, or a value for a required one.
Value otherValue(const EffectField& field, const Value& start)
{
    // An integer goes up by one (25 becomes 26), a real is scaled by 1.5 (0.75 becomes 1.125), a
    // color becomes a fixed color, and a choice takes its last option.
    switch (field.kind) {
    case FieldKind::Integer:
        return std::get<std::int32_t>(start) + 1;
    case FieldKind::Real:
        return std::get<float>(start) * 1.5f;
    case FieldKind::Color:
        return makeRgb(0x12, 0x34, 0xAB);
    case FieldKind::Choice:
        return field.choices.back().value;
    }
    // Reached only for a kind outside the four cases.
    return start;
}

// Every field of every effect: a value typed into the panel is what Execute stores and what
// the panel shows again, and every field's ARG text gives its value back.
TEST(Catalogue, EveryFieldRoundTripsPanelSettingsAndArguments)
{
    QuietHost host;
    // Fields whose range is given as Width or Height resolve against this 24 by 20 picture.
    const Size picture{24, 20};
    const std::vector<const EffectInfo*> everything = test::everyEffectAndCommand();
    for (const EffectInfo* effect : everything) {
        const EffectInfo& info = *effect;
        for (bool usePeaks : {true, false}) {
            SCOPED_TRACE(std::string(info.cliName) + (usePeaks ? " peaks" : " wavelength"));
            Editor editor(host);
            editor.loadPicture(test::noise(picture.width, picture.height, 5));
            editor.setUsePeaks(usePeaks);
            editor.selectFromTree(info.id, info.treeLabel);
            PanelModel& panel = editor.panel();

            Values values;
            for (const EffectField& field : info.fields) {
                // A field may have no start value. Its test value then comes from otherValue
                // applied to a default-constructed Value.
                const std::optional<Value> start = startValue(field, usePeaks, picture);
                if (start) {
                    EXPECT_EQ(valueFromText(field, textFromValue(field, *start)), *start) << field.arg;
                    // Only fields remembered somewhere have a default in the settings to compare.
                    if (field.slotFor(usePeaks).where != Remembered::Nowhere) {
                        EXPECT_EQ(editor.settings().defaultOf(field.slotFor(usePeaks)), *start) << field.arg;
                    }
                }
                // The expected value is the corrected one, while the panel gets the uncorrected
                // text below, so execute must apply the same correction before storing.
                const Value value = corrected(field, otherValue(field, start.value_or(Value{})));
                values.push_back(value);
                if (onPanel(field.place)) {
                    PanelEdit& edit = panel.edit(field.place);
                    ASSERT_TRUE(edit.visible) << field.arg;
                    edit.text = textFromValue(field, otherValue(field, *start));
                }
            }
            // Argument texts come in argument order and valuesFromArguments returns them in field
            // order. An empty argumentsProblem means the arguments raise no complaint.
            const std::vector<std::string> arguments = argumentsFromValues(info, values);
            EXPECT_EQ(valuesFromArguments(info, arguments, usePeaks, picture), values);
            EXPECT_EQ(argumentsProblem(info, arguments), "");
            // Effects without panel fields stop after the argument checks, since execute has
            // nothing to read from the panel.
            if (!info.hasPanelFields())
                continue;

            // A thrown Error is recorded as a failure so the settings checks below still run.
            try {
                editor.execute();
            } catch (const Error& error) {
                ADD_FAILURE() << error.what();
            }
            std::vector<std::string> shown;
            // order[k] is the field index of argument k. The panel must therefore show the same
            // text as arguments[k], with fields in argument order.
            const std::vector<std::size_t> order = info.argumentOrder();
            for (std::size_t k = 0; k < order.size(); ++k) {
                const EffectField& field = info.fields[order[k]];
                if (!onPanel(field.place))
                    continue;
                EXPECT_EQ(editor.settings().get(field.slotFor(usePeaks)), values[order[k]]) << field.arg;
                shown.push_back(arguments[k]);
            }
            // Selecting again rebuilds the panel from the stored settings. `panel` still refers to
            // the editor's panel model.
            editor.selectFromTree(info.id, info.treeLabel);
            EXPECT_EQ(shownTexts(panel), shown);
        }
    }
}

namespace {

// The numbers of a range as the help text gives it: "1 - 510", "0.01 - 5.00", "1 - Height",
// "1 - 7 (Odd)"; Width and Height stand for the picture's.
struct Range {
    // The number before " - ".
    double low = 0;
    // The number after " - ", or the picture's width or height when the text says Width or Height.
    double high = 0;
    // Set when the text ends in " (Odd)", meaning only odd values are allowed.
    bool odd = false;
};

// "1 - 7 (Odd)" gives low 1, then " (Odd)" (6 characters) is cut from "7 (Odd)", giving high 7 and
// odd true. "1 - Height" on a 256 by 256 picture gives high 256.
Range parseRange(std::string_view text, Size picture)
{
    Range range;
    const std::size_t dash = text.find(" - ");
    EXPECT_NE(dash, std::string_view::npos) << text;
    range.low = std::stod(std::string(text.substr(0, dash)));
    std::string high(text.substr(dash + 3));
    if (high.ends_with(" (Odd)")) {
        range.odd = true;
        high.resize(high.size() - 6);
    }
    range.high = high == "Width" ? picture.width : high == "Height" ? picture.height : std::stod(high);
    return range;
}

double number(const Value& value)
{
    // Integers and reals both become doubles for the range checks. Any other alternative makes
    // std::get throw.
    if (const auto* integer = std::get_if<std::int32_t>(&value))
        return *integer;
    return std::get<float>(value);
}

} // namespace

// The range of a field is the one its effect's help line gives, and its start value lies in
// it, already corrected.
TEST(Catalogue, EveryStartValueLiesInTheRangeTheHelpGives)
{
    const Size picture{256, 256};
    for (const EffectInfo& info : effectCatalogue()) {
        for (const EffectField& field : info.fields) {
            SCOPED_TRACE(std::string(info.cliName) + " " + field.arg);
            for (bool usePeaks : {true, false}) {
                const std::optional<Value> start = startValue(field, usePeaks, picture);
                if (start) {
                    // Correction must leave a start value as it is, in both Use Peaks modes.
                    EXPECT_EQ(corrected(field, *start), *start);
                }
            }
            // An empty range text means the field states no range.
            if (!*field.range)
                continue;
            // The whole help line must be "Range: " followed by this field's range, so a ranged
            // field belongs to an effect whose help states only that range.
            EXPECT_EQ(std::string(info.helpText), std::string("Range: ") + field.range);
            const Range range = parseRange(field.range, picture);
            const double start = number(field.start);
            EXPECT_GE(start, range.low);
            EXPECT_LE(start, range.high);
            if (range.odd) {
                // An odd start leaves remainder 1 when divided by 2, e.g. 5.
                EXPECT_EQ(std::fmod(start, 2.0), 1.0);
            }
        }
    }
}

namespace {

// A value far enough from `start` to change what any effect makes of it.
Value changed(const EffectField& field, const Value& start)
{
    switch (field.kind) {
    case FieldKind::Integer: {
        const std::int32_t value = std::get<std::int32_t>(start);
        // The step grows with the value, so 18 becomes 23 and 3 becomes 4, then the result is
        // corrected into the field's range.
        return corrected(field, value + 1 + value / 4);
    }
    case FieldKind::Real:
        return std::get<float>(start) * 1.5f;
    case FieldKind::Color:
        return makeRgb(0x20, 0xA0, 0x50);
    case FieldKind::Choice:
        // A choice flips between its first and last options, whichever the start is not.
        return field.choices.front().value == std::get<std::int32_t>(start) ? field.choices.back().value : field.choices.front().value;
    }
    return start;
}

} // namespace

// Each field of every effect and command reaches the code that runs it: with one value
// changed, the picture comes out different.
TEST(Catalogue, EveryFieldChangesWhatItsEffectMakes)
{
    // Large enough for several of Concentric Rects' copies.
    const Bitmap picture = test::noise(160, 160, 9);
    const std::vector<const EffectInfo*> everything = test::everyEffectAndCommand();
    // Every run starts from the same picture, pen color, buffer and gradient. Fixing the clock and
    // seed makes random effects repeat exactly, so only the changed value can make the outputs
    // differ.
    auto runWith = [&picture](const EffectInfo& effect, bool usePeaks, const Values& values) {
        test::AnsweringHost host;
        Editor editor(host);
        editor.loadPicture(picture);
        editor.setUsePeaks(usePeaks);
        editor.setPenColor(picture.pixel(10, 10));
        editor.fillBuffer(test::noise(31, 45, 4));
        editor.designGradient();
        randomGenerator().setFixedClock(1234);
        randomGenerator().setSeed(99);
        editor.run(effect, values);
        // The clock is released after the run so later tests are not pinned to it.
        randomGenerator().setFixedClock(std::nullopt);
        return editor.doc().work;
    };
    for (const EffectInfo* effect : everything) {
        for (bool usePeaks : {true, false}) {
            SCOPED_TRACE(std::string(effect->cliName) + (usePeaks ? " peaks" : " wavelength"));
            // A complete set of start values the effect can run with on this picture.
            const Values start = test::runnableStartValues(*effect, usePeaks, {picture.width(), picture.height()});
            const Bitmap atStart = runWith(*effect, usePeaks, start);
            for (std::size_t i = 0; i < effect->fields.size(); ++i) {
                Values other = start;
                // Only field i changes, so a difference in the output can be put down to that
                // field.
                other[i] = changed(effect->fields[i], start[i]);
                EXPECT_TRUE(runWith(*effect, usePeaks, other) != atStart) << effect->fields[i].arg;
            }
        }
    }
}
