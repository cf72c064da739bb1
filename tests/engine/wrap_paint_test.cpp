#include "editor/editor.h"
#include "editor/paste_commands.h"
#include "editor/tool_kinds.h"
#include "editor/tools.h"
#include "editor_fixture.h"
#include "image/canvas.h"
#include "image/wrapped_drawing.h"
#include "recipe/history.h"
#include "recipe/recipe_export.h"
#include "recipe/recipe_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace cpx;
using test::pattern;

namespace {

constexpr int W = 24;
constexpr int H = 18;

Bitmap tiled3x3(const Bitmap& tile)
{
    Bitmap big(3 * tile.width(), 3 * tile.height());
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, tile.pixel(x % tile.width(), y % tile.height()));
    return big;
}

// The tile a drawing on its 3 × 3 copies leaves: each pixel takes the copy that changed it.
// The shapes here are smaller than the tile, so at most one copy may change a pixel.
Bitmap folded(const Bitmap& big, const Bitmap& tile)
{
    Bitmap result = tile;
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x) {
            int changes = 0;
            for (int cy = 0; cy < 3; ++cy)
                for (int cx = 0; cx < 3; ++cx) {
                    const Rgb value = big.pixel(x + cx * tile.width(), y + cy * tile.height());
                    if (value != tile.pixel(x, y)) {
                        result.setPixel(x, y, value);
                        ++changes;
                    }
                }
            EXPECT_LE(changes, 1) << x << "," << y;
        }
    return result;
}

struct Stroke {
    DrawTool tool;
    int penMode; // in penModes()
    std::vector<Point> points;
};

struct WrapPaintTest : test::EditorFixture {
    Document& doc() { return editor.doc(); }
    ToolState& state() { return editor.tools(); }

    void draw(const Stroke& stroke, Point shift = {0, 0}, MouseButton button = MouseButton::Left)
    {
        tools::selectTool(editor, stroke.tool);
        state().penModeIndex = stroke.penMode;
        std::vector<Point> points = stroke.points;
        for (Point& p : points)
            p = {p.x + shift.x, p.y + shift.y};
        tools::mouseDown(editor, button, points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            tools::mouseMove(editor, points[i]);
        tools::mouseUp(editor, button, points.back());
    }

    // The stroke drawn outside the tiled view on the 3 × 3 copies, from the centre copy's
    // frame, and folded onto the tile.
    Bitmap expected(const Bitmap& tile, const Stroke& stroke)
    {
        state().tiled = false;
        load(tiled3x3(tile));
        draw(stroke, {tile.width(), tile.height()});
        return folded(doc().work, tile);
    }

    Bitmap drawnTiled(const Bitmap& tile, const Stroke& stroke)
    {
        load(tile);
        state().tiled = true;
        draw(stroke);
        state().tiled = false;
        return doc().work;
    }
};

constexpr int xorPen = 11;

} // namespace

// A stroke across each edge and across a corner goes on at the opposite side, as the same
// stroke drawn on the 3 × 3 copies and folded: every tool, in normal and XOR mode.
TEST_F(WrapPaintTest, StrokesAcrossTheEdgesEqualTheStrokeOnTheCopiesFolded)
{
    const Bitmap tile = pattern(W, H);
    const std::vector<Point> crossings[] = {
        {{W - 4, 5}, {W + 3, 9}, {W + 6, 7}},     // the right edge
        {{3, 6}, {-5, 8}, {-7, 10}},              // the left edge
        {{10, 2}, {13, -4}, {15, -6}},            // the top edge
        {{8, H - 3}, {5, H + 4}, {4, H + 6}},     // the bottom edge
        {{W - 3, H - 2}, {W + 2, H + 3}, {W + 5, H + 4}}, // the bottom right corner
        {{-6, -5}, {-2, -1}, {3, 4}},             // from the top left neighbour
    };
    editor.setPenColor(makeRgb(250, 20, 40));
    editor.setBrushColor(makeRgb(10, 200, 90));
    for (const std::vector<Point>& points : crossings)
        for (const Stroke& stroke : {Stroke{DrawTool::FreeHand, 0, points}, Stroke{DrawTool::FreeHand, xorPen, points},
                                     Stroke{DrawTool::Line, 0, points}, Stroke{DrawTool::Line, xorPen, points},
                                     Stroke{DrawTool::Rectangle, 0, points}, Stroke{DrawTool::Ellipse, 0, points}})
            for (const char* width : {"1", "3"}) {
                state().penSizeText = width;
                const Bitmap want = expected(tile, stroke);
                const Bitmap got = drawnTiled(tile, stroke);
                EXPECT_NE(got, tile);
                EXPECT_EQ(got, want) << toolKind(stroke.tool).name << " mode " << stroke.penMode << " width " << width << " from "
                                     << points.front().x << "," << points.front().y;
            }
}

// Literally: the shape drawn at each of the nine offsets, each clipped to the tile.
TEST_F(WrapPaintTest, ACopyModeShapeIsTheShapeAtTheNineOffsetsClippedToTheTile)
{
    const Bitmap tile = pattern(W, H, 3);
    state().penSizeText = "2";
    const Stroke stroke{DrawTool::Ellipse, 0, {{W - 6, H - 5}, {W + 5, H + 4}}};
    load(tile);
    for (int dy : {-H, 0, H})
        for (int dx : {-W, 0, W})
            draw(stroke, {dx, dy});
    const Bitmap nine = doc().work;
    EXPECT_EQ(drawnTiled(tile, stroke), nine);
}

// An XOR line longer than the tile covers some pixels with two of its copies: each is still
// inverted once.
TEST_F(WrapPaintTest, XorLongerThanTheTileInvertsEachPixelOnce)
{
    const Bitmap tile = pattern(W, H, 5);
    editor.setPenColor(colors::white);
    state().penSizeText = "1";
    const Bitmap got = drawnTiled(tile, {DrawTool::Line, xorPen, {{-6, 4}, {W + 7, 4}}});
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(got.pixel(x, y), y == 4 ? tile.pixel(x, y) ^ 0xFFFFFF : tile.pixel(x, y)) << x << "," << y;
}

// The fill floods across the edges, as on a torus, also into parts that join only through
// the wrap. A press on a neighbour copy fills the area it shows.
TEST_F(WrapPaintTest, FloodFillJoinsAreasAcrossTheEdges)
{
    const Rgb walls = colors::black, ground = colors::white, paint = makeRgb(200, 30, 30);
    // Two walls: the columns left of the first and right of the second are one area.
    Bitmap columns(12, 6);
    columns.fill(ground);
    for (int y = 0; y < 6; ++y) {
        columns.setPixel(4, y, walls);
        columns.setPixel(8, y, walls);
    }
    // A stair from the top left corner to the bottom right one; its last step, (0, 5), joins
    // it only across the left and the bottom edges.
    Bitmap stair(6, 6);
    stair.fill(walls);
    for (int i = 0; i < 6; ++i) {
        stair.setPixel(i, i, ground);
        stair.setPixel((i + 1) % 6, i, ground);
    }
    // The ground painted where `painted` says.
    auto paintedWhere = [&](const Bitmap& tile, auto painted) {
        Bitmap result = tile;
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                if (tile.pixel(x, y) == ground && painted(x))
                    result.setPixel(x, y, paint);
        return result;
    };
    const Bitmap outerColumns = paintedWhere(columns, [](int x) { return x < 4 || x > 8; });
    const Bitmap middleColumns = paintedWhere(columns, [](int x) { return x > 4 && x < 8; });
    const Bitmap wholeStair = paintedWhere(stair, [](int) { return true; });
    struct Case {
        const char* name;
        const Bitmap& tile;
        Point press;
        const Bitmap& filled;
    };
    for (const Case& c : {Case{"columns", columns, {1, 1}, outerColumns}, Case{"columns from the right copy", columns, {12 + 10, 3}, outerColumns},
                          Case{"middle columns", columns, {6, 2}, middleColumns}, Case{"stair", stair, {0, 0}, wholeStair},
                          Case{"stair from the top left copy", stair, {-1, -1}, wholeStair}}) {
        load(c.tile);
        editor.setBrushColor(paint);
        state().tiled = true;
        draw({DrawTool::FloodFill, 0, {c.press}});
        state().tiled = false;
        EXPECT_EQ(doc().work, c.filled) << c.name;
    }
}

TEST_F(WrapPaintTest, TheEyedropperPicksTheWrappedPixel)
{
    const Bitmap tile = pattern(W, H, 7);
    load(tile);
    state().tiled = true;
    for (Point at : {Point{-1, -1}, Point{W + 2, 3}, Point{5, 2 * H - 1}, Point{4, 6}}) {
        draw({DrawTool::EyeDropper, 0, {at}});
        const Point pixel{(at.x + W) % W, (at.y + H) % H};
        EXPECT_EQ(editor.penColor(), tile.pixel(pixel.x, pixel.y)) << at.x << "," << at.y;
    }
    EXPECT_EQ(doc().work, tile);
}

// A drag that lies wholly on a neighbour copy draws on the picture, and Undo takes back that
// drag, not the one before it.
TEST_F(WrapPaintTest, ADragOnANeighbourCopyDrawsAndUndoTakesBackThatDrag)
{
    const Bitmap tile = pattern(W, H, 9);
    load(tile);
    state().tiled = true;
    state().penSizeText = "1";
    draw({DrawTool::Line, 0, {{2, 3}, {9, 3}}});
    const Bitmap afterFirst = doc().work;
    ASSERT_NE(afterFirst, tile);
    draw({DrawTool::Line, 0, {{W + 2, 2 * H - 5}, {W + 9, 2 * H - 5}}});
    EXPECT_EQ(doc().work.pixel(2, H - 5), editor.penColor());
    EXPECT_EQ(doc().work.pixel(8, H - 5), editor.penColor());
    editor.undo();
    EXPECT_EQ(doc().work, afterFirst);
}

// A selection across an edge is taken from the wrapped picture, as the tiled view shows it.
TEST_F(WrapPaintTest, ASelectionAcrossAnEdgeTakesTheWrappedPicture)
{
    const Bitmap tile = pattern(W, H, 11);
    load(tile);
    state().tiled = true;
    host.selectionActions.push_back(SelectionAction::Crop);
    draw({DrawTool::Selection, 0, {{W - 3, -2}, {W + 4, 5}}});
    ASSERT_EQ(doc().work.width(), 7);
    ASSERT_EQ(doc().work.height(), 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(doc().work.pixel(x, y), tile.pixel((W - 3 + x) % W, (H - 2 + y) % H)) << x << "," << y;
    // The canvas draws on the cropped picture again.
    state().tiled = false;
    editor.setPenColor(colors::white);
    draw({DrawTool::Line, 0, {{0, 0}, {3, 0}}});
    EXPECT_EQ(doc().work.pixel(1, 0), colors::white);
}

TEST_F(WrapPaintTest, APasteAndATextAcrossAnEdgeGoOnAtTheOppositeSide)
{
    const Bitmap tile = pattern(W, H, 13);
    const Bitmap pasted = pattern(6, 4, 40);
    load(tile);
    state().tiled = true;
    host.clipboard = pasted;
    commands::startFloatingPaste(editor);
    commands::moveFloatingPaste(editor, {W - 2, H - 1});
    commands::grabFloatingPaste(editor);
    commands::floatingPasteMouseMove(editor);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(doc().work.pixel((W - 2 + x) % W, (H - 1 + y) % H), pasted.pixel(x, y)) << x << "," << y;

    load(tile);
    host.textDesigns.push_back(TextDesign{"AB", {"Sans", 5, false, false, colors::white}});
    draw({DrawTool::Text, 0, {{0, 0}}});
    tools::textFollow(editor, {W, 4});
    tools::stampText(editor);
    const Bitmap wrapped = doc().work;
    state().tiled = false;
    load(tiled3x3(tile));
    host.textDesigns.push_back(TextDesign{"AB", {"Sans", 5, false, false, colors::white}});
    draw({DrawTool::Text, 0, {{0, 0}}});
    tools::textFollow(editor, {2 * W, H + 4});
    tools::stampText(editor);
    EXPECT_NE(wrapped, tile);
    EXPECT_EQ(wrapped, folded(doc().work, tile));
}

// The History's recipe switches the tiled drawing on before the strokes that wrapped, and the
// command line's run of it gives the picture to the pixel.
TEST_F(WrapPaintTest, TheRecipeRepeatsWrappedStrokes)
{
    const std::string file = writeBmp("tile.bmp", pattern(W, H, 17));
    editor.keepHistory();
    editor.openFile(file);
    state().penSizeText = "3";
    draw({DrawTool::Line, 0, {{2, 2}, {5, 5}}});
    state().tiled = true;
    draw({DrawTool::FreeHand, xorPen, {{W - 3, 4}, {W + 4, 6}, {W + 6, -3}}});
    draw({DrawTool::FloodFill, 0, {{-2, 7}}});
    draw({DrawTool::Rectangle, 0, {{-4, H - 3}, {5, H + 4}}});
    state().tiled = false;
    draw({DrawTool::Line, 0, {{-4, 9}, {5, 9}}});

    // The History's lines tell the strokes that went round the edges.
    const std::vector<HistoryEntry>& entries = editor.history()->entries();
    ASSERT_EQ(entries.size(), 7u); // the start, the file opened, the strokes
    for (std::size_t i = 2; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].line.ends_with(", round the edges"), i >= 3 && i <= 5) << entries[i].line;
    EXPECT_EQ(entries[5].line, "Rectangle (-4, " + std::to_string(H - 3) + ")–(5, " + std::to_string(H + 4) + "), width 3, pen 0000FF, filled with FFFFFF, round the edges");

    const Recipe recipe = editor.history()->recipe();
    std::vector<std::string> steps;
    for (const RecipeLine& line : recipeLines([&] {
             const std::string path = (folder / "replay.txt").string();
             writeRecipe(recipe, path);
             std::ifstream in(path);
             std::stringstream text;
             text << in.rdbuf();
             return text.str();
         }()))
        steps.push_back(line.step);
    const auto on = std::ranges::find(steps, "tiled=on");
    const auto off = std::ranges::find(steps, "tiled=off");
    ASSERT_NE(on, steps.end());
    ASSERT_NE(off, steps.end());
    EXPECT_LT(on, off);
    EXPECT_NE(std::ranges::find(steps, "free-hand=left," + std::to_string(W - 3) + ",4," + std::to_string(W + 4) + ",6," + std::to_string(W + 6) + ",-3," +
                                           std::to_string(W + 6) + ",-3"),
              steps.end());

    StepHost host;
    Editor replay(host);
    test::loadInto(replay, readPictureFile(recipe.input));
    StepRunner runner(replay, host);
    for (const std::string& step : steps)
        runner.run(parseStep(splitStep(step)), folder.string());
    EXPECT_EQ(replay.doc().onScreen(), editor.doc().onScreen());
}

// The fold notes only the area the figure changed, so a view of the picture repaints that.
TEST(WrappedDrawing, TheFoldNotesOnlyTheChangedArea)
{
    Bitmap tile = pattern(W, H, 19);
    WrappedDrawing wrap(tile);
    Canvas canvas(wrap.copies());
    canvas.setBrushColor(colors::white);
    // Two pixels right of the right edge: (0, 5) and (1, 5).
    canvas.fillRect({W + W, H + 5, W + W + 2, H + 6});
    const ChangeStamp stamp = tile.changeStamp();
    wrap.foldInto(tile);
    EXPECT_EQ(tile.changedSince(stamp), (Rect{0, 5, 2, 6}));
    EXPECT_EQ(tile.pixel(1, 5), colors::white);
    // The copies follow: a fold with nothing new drawn changes nothing.
    const ChangeStamp again = tile.changeStamp();
    wrap.foldInto(tile);
    const std::optional<Rect> changed = tile.changedSince(again);
    ASSERT_TRUE(changed);
    EXPECT_TRUE(changed->isEmpty());
    EXPECT_EQ(wrap.copies().pixel(1, 5 + 2 * H), colors::white);
}
