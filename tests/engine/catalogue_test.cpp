#include "editor/catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace cpx;

TEST(Catalogue, HasEveryEffectInGroupOrder)
{
    EXPECT_EQ(effectCatalogue().size(), 52u);
    const int counts[] = {14, 15, 8, 8, 7};
    for (const EffectGroupInfo& group : effectGroups()) {
        int count = effectCount(group.group);
        EXPECT_EQ(count, counts[static_cast<int>(group.group)]) << group.label;
        for (int c = 0; c < count; ++c)
            EXPECT_NE(findEffect(firstEffectId(group.group) + c), nullptr) << group.label << " " << c;
        EXPECT_EQ(findEffect(firstEffectId(group.group) + count), nullptr);
    }
    EXPECT_EQ(findEffect(0), nullptr);
}

TEST(Catalogue, NamesAndShortcutsAreUnique)
{
    std::set<std::string> cliNames, menuItems, shortcuts;
    for (const EffectInfo& info : effectCatalogue()) {
        EXPECT_TRUE(cliNames.insert(info.cliName).second) << info.cliName;
        EXPECT_TRUE(menuItems.insert(info.menuItem).second) << info.menuItem;
        if (*info.shortcut) {
            EXPECT_TRUE(shortcuts.insert(info.shortcut).second) << info.shortcut;
        }
        EXPECT_EQ(findEffectByName(info.cliName), &info);
        EXPECT_EQ(findEffectByName(std::to_string(info.id)), &info);
    }
    EXPECT_EQ(shortcuts.size(), 51u); // Exchange Color has none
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
        int defaultValue;
        const char* cliName;
    };
    const Case cases[] = {
        {100, "Soften More", "Soften More", "Ctrl+Alt+Y", 0, "soften-more"},
        {106, "Classic Emboss", "Classic Emboss", "Ctrl+Alt+E", 250, "classic-emboss"},
        {107, "Hi Pass", "HiPass", "Ctrl+I", 0, "hi-pass"},
        {113, "Gaussian Blur", "Gaussian Blur", "Ctrl+G", 2, "gaussian-blur"},
        {200, "SineWave U/D", "SineWave Up/Down", "Ctrl+D", 50, "sinewave-u-d"},
        {201, "SineWave L/R", "SineWave Left/Right", "Ctrl+E", 64, "sinewave-l-r"},
        {204, "Fisheye", "FishEye", "Ctrl+F", 0, "fisheye"},
        {213, "Map Texture", "Map Texture", "Ctrl+F2", 18, "map-texture"},
        {214, "Marble", "Marble", "Ctrl+F3", 700, "marble"},
        {301, "Negative", "Negative", "Ctrl+N", 0, "negative"},
        {305, "Gray Scale", "GrayScale", "Ctrl+Alt+V", 0, "gray-scale"},
        {307, "Exchange Color", "Exchange Color", "", 25, "exchange-color"},
        {402, "Rotate 90 Clockwise", "Rotate 90", "Ctrl+Alt+X", 0, "rotate-90-clockwise"},
        {407, "Scroll", "Scroll", "Ctrl+Alt+K", 64, "scroll"},
        {502, "Gradient", "Draw Gradient", "Ctrl+J", 0, "gradient"},
        {506, "Plasma Cloud", "Plasma Cloud", "Ctrl+F4", 700, "plasma-cloud"},
    };
    for (const Case& c : cases) {
        const EffectInfo* info = findEffect(c.id);
        ASSERT_NE(info, nullptr) << c.id;
        EXPECT_STREQ(info->treeLabel, c.treeLabel) << c.id;
        EXPECT_STREQ(info->menuName, c.menuName) << c.id;
        EXPECT_STREQ(info->shortcut, c.shortcut) << c.id;
        EXPECT_EQ(info->defaultValue, c.defaultValue) << c.id;
        EXPECT_STREQ(info->cliName, c.cliName) << c.id;
    }
}

TEST(Catalogue, CommandLineNamesComeFromTheTreeLabels)
{
    // The tree label in lower case, each run of other characters one hyphen.
    for (const EffectInfo& info : effectCatalogue()) {
        std::string expected;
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
        if (info.id == 502)
            expected = "gradient";
        EXPECT_EQ(expected, info.cliName) << info.id;
    }
}
