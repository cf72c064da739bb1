/*
 * Checks the table of tool kinds and the History steps the tools write. The first test walks the
 * rows. Each row's index must equal its tool's value, and its name must be unique and non-empty. A
 * row has a step exactly when it has a line. The step that `strokeStep` writes must parse back to
 * that row's kind and tool. The second test drags every tool across a patterned picture with
 * history kept. It then runs the resulting entry's steps on a fresh editor and expects the same
 * picture and pen colour.
 */
#include "editor/tool_kinds.h"
#include "editor_fixture.h"
#include "recipe/history.h"
#include "recipe/recipe_runner.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

namespace cpx {
namespace {

using test::pattern;

// Steps drawing text in the scripted host's block font, as the hand-made text was drawn.
class BlockFontStepHost : public StepHost {
public:
    // Measures and draws text with a scripted host's font, so replayed text steps produce the same
    // glyphs as the dragging editor's host.
    Size textExtent(const TextStyle& style, const std::string& text) override { return m_font.textExtent(style, text); }
    void drawText(Bitmap& target, int x, int y, const TextStyle& style, const std::string& text) override
    {
        m_font.drawText(target, x, y, style, text);
    }

private:
    test::ScriptedHost m_font;
};

TEST(ToolKindsTest, EveryRowIsCompleteAndItsStepNamesItsTool)
{
    const std::span<const ToolKind> rows = toolKinds();
    ASSERT_EQ(rows.size(), drawToolCount);
    std::set<std::string> names;
    // Every stroke step in the loop is written for a stroke from (1, 2) to (30, 40).
    const Point points[] = {{1, 2}, {30, 40}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ToolKind& row = rows[i];
        SCOPED_TRACE(row.name);
        // Row i must belong to tool i, so looking up by tool and indexing the span reach the same
        // row.
        EXPECT_EQ(static_cast<std::size_t>(row.tool), i);
        EXPECT_EQ(&toolKind(row.tool), &row);
        EXPECT_TRUE(names.insert(row.name).second) << "a name of its own";
        EXPECT_FALSE(std::string(row.name).empty());
        EXPECT_NE(row.draws, nullptr);
        // A stroke with a step has a line too, and one without has neither.
        EXPECT_EQ(row.step.has_value(), row.line != nullptr);
        if (!row.step) {
            // A tool with no step, such as the eyedropper case, cannot write a stroke step, and
            // asking for one throws.
            EXPECT_THROW(recipe::strokeStep(row.tool, MouseButton::Left, points), std::logic_error);
            continue;
        }
        const StepText step = splitStep(recipe::strokeStep(row.tool, MouseButton::Left, points));
        EXPECT_EQ(step.name, stepKind(*row.step).name);
        // Looks the step up by name and argument count, so a step with the wrong number of
        // arguments would find no kind.
        const StepKindInfo* kind = stepKindOf(step.name, step.args.size());
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->kind, *row.step);
        // Compares addresses, so the step must lead back to this exact table row, not to an equal
        // copy.
        EXPECT_EQ(&toolRepeatedBy(kind->kind), &row) << "the step runs the tool that made it";
    }
}

// Each tool, dragged across the picture by hand, draws, picks or is handled; its History entry
// bears its name, and the entry's steps, run on the picture it started from, make what the
// hand made.
TEST(ToolKindsTest, EveryToolActsOnADragAndItsEntryRepeatsIt)
{
    const Bitmap start = pattern(24, 18);
    for (const ToolKind& row : toolKinds()) {
        SCOPED_TRACE(row.name);
        test::ScriptedHost host;
        // Queues one text design and one Crop answer, so the Text and Selection tools' dialogs
        // each get an answer during the drag.
        host.textDesigns.push_back(TextDesign{"ab", {"Block", 5, false, false, makeRgb(0xFF, 0xFF, 0)}});
        host.selectionActions.push_back(SelectionAction::Crop);
        Editor editor(host);
        test::loadInto(editor, start);
        editor.setPenColor(makeRgb(0x10, 0x20, 0x30));
        editor.keepHistory();

        tools::selectTool(editor, row.tool);
        tools::mouseDown(editor, MouseButton::Left, {3, 4});
        tools::mouseMove(editor, {9, 6});
        tools::mouseMove(editor, {15, 11});
        tools::mouseUp(editor, MouseButton::Left, {15, 11});
        // The text tool's first press and release only place the text, and a second click is
        // needed to stamp it.
        if (editor.tools().textPlaced) {
            tools::mouseDown(editor, MouseButton::Left, {15, 11});
            tools::mouseUp(editor, MouseButton::Left, {15, 11});
        }
        // The eyedropper leaves the picture unchanged and alters only the pen colour, so either
        // may show the drag's effect.
        EXPECT_TRUE(editor.doc().onScreen() != start || editor.penColor() != makeRgb(0x10, 0x20, 0x30)) << "the drag did nothing";

        const HistoryEntry& entry = editor.history()->entries().back();
        EXPECT_TRUE(entry.name.starts_with(row.name)) << entry.name;
        EXPECT_TRUE(entry.line.starts_with(row.name)) << entry.line;

        BlockFontStepHost stepHost;
        Editor replay(stepHost);
        test::loadInto(replay, start);
        StepRunner runner(replay, stepHost);
        // Sets the same pen colour the dragging editor was given before its steps run.
        runner.run(parseStep(splitStep(recipe::penStep(makeRgb(0x10, 0x20, 0x30)))));
        for (const std::string& step : entry.steps)
            runner.run(parseStep(splitStep(step)));
        EXPECT_EQ(replay.doc().onScreen(), editor.doc().onScreen());
        EXPECT_EQ(replay.penColor(), editor.penColor());
    }
}

} // namespace
} // namespace cpx
