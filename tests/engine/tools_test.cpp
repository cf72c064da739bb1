/*
 * Drives the drawing tools through an editor whose dialogs are answered by a scripted host. The
 * fixture's `start` loads a picture as after opening a file. Its press, move, release and drag
 * helpers forward mouse events to the tool functions. The tests cover the tool state set by each
 * button, the pen modes, the undo snapshot every press takes, the eyedropper and flood fill, and
 * the shapes with their outlines that follow the pointer. They also cover lines, free hand, pen
 * width text, the selection actions, drawing after New, and text placement and stamping. Most
 * expectations are built by drawing the same figure with a `Canvas` on a copy of the start picture
 * and comparing whole bitmaps.
 */
#include "canvas_test_support.h"
#include "editor/editor.h"
#include "editor/tools.h"
#include "error.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

using namespace cpx;
using test::bitmapOf;
using test::rowsOf;

namespace {

// A picture where every pixel differs from its neighbours, so any stray pixel an outline
// leaves behind shows.
Bitmap patterned(int width, int height)
{
    // For example, pixel (2, 1) gets the colour makeRgb(15, 11, 9).
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, makeRgb(x * 7 + y, y * 5 + 3 * x, (x ^ y) * 3));
    return picture;
}

Bitmap filled(int width, int height, Rgb color)
{
    Bitmap picture(width, height);
    picture.fill(color);
    return picture;
}

// A host that looks at the picture while the Selection Action dialog is open.
struct WatchingHost : test::ScriptedHost {
    // An optional hook that runs when the Selection Action dialog is asked for. It is used to
    // capture the shown picture while the dashed outline is on it.
    std::function<void()> onSelectionDialog;
    SelectionAction askSelectionAction() override
    {
        if (onSelectionDialog)
            onSelectionDialog();
        // After the hook, the answer still comes from the scripted queue, so a test must queue
        // one.
        return ScriptedHost::askSelectionAction();
    }
};

struct ToolsTest : ::testing::Test {
    WatchingHost host;
    // Declared after `host`, so the host exists before the editor is built with a reference to it.
    Editor editor{host};

    Document& doc() { return editor.doc(); }
    ToolState& state() { return editor.tools(); }

    // The working picture, shown, with its snapshot, as after opening a file.
    void start(const Bitmap& picture)
    {
        // Original, working picture and undo snapshot all start equal, so any later difference
        // comes from the tool under test.
        copyTo24Bit(doc().orig, picture);
        copyTo24Bit(doc().work, picture);
        copyTo24Bit(doc().undo, picture);
        // Shows the working picture, then sizes the panel and the size labels from it, as opening
        // a file would.
        doc().showWork();
        doc().fitPanelToShown();
        doc().labelSizeOf(doc().work);
    }
    void choose(ToolButton button) { tools::selectTool(editor, button); }

    void press(int x, int y, MouseButton button = MouseButton::Left) { tools::mouseDown(editor, button, {x, y}); }
    void move(int x, int y) { tools::mouseMove(editor, {x, y}); }
    void release(int x, int y, MouseButton button = MouseButton::Left) { tools::mouseUp(editor, button, {x, y}); }
    // Press at the first point, move through all the others and release at the last.
    void drag(std::initializer_list<Point> points, MouseButton button = MouseButton::Left)
    {
        // A list of one point presses and releases at the same spot, which makes a click.
        const Point* p = points.begin();
        press(p->x, p->y, button);
        for (++p; p != points.end(); ++p)
            move(p->x, p->y);
        // The release uses the last point even when it equals the press point.
        release((points.end() - 1)->x, (points.end() - 1)->y, button);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// State

TEST_F(ToolsTest, ToolButtonsSetTheToolState)
{
    // Expected `drawTool`, `fillMode` and `textMode` after choosing each button.
    struct Case {
        ToolButton button;
        DrawTool tool;
        bool fillMode;
        bool textMode;
    };
    // Each button starts from the text tool, which shows that only the fill keeps TextMode.
    const Case cases[] = {
        {ToolButton::Free, DrawTool::FreeHand, false, false},   {ToolButton::Ellipse, DrawTool::Ellipse, false, false},
        {ToolButton::Rectangle, DrawTool::Rectangle, false, false}, {ToolButton::Line, DrawTool::Line, false, false},
        {ToolButton::Fill, DrawTool::FloodFill, true, true},     {ToolButton::Text, DrawTool::Text, false, true},
        {ToolButton::Select, DrawTool::Selection, false, false}, {ToolButton::EyeDrop, DrawTool::EyeDropper, false, false},
    };
    for (const Case& c : cases) {
        // Choosing Text first turns `textMode` on, so each case shows whether its own button
        // clears it.
        choose(ToolButton::Text);
        choose(c.button);
        EXPECT_EQ(state().drawTool, c.tool) << static_cast<int>(c.button);
        EXPECT_EQ(state().fillMode, c.fillMode) << static_cast<int>(c.button);
        EXPECT_EQ(state().textMode, c.textMode) << static_cast<int>(c.button);
    }
}

TEST_F(ToolsTest, StartState)
{
    // The defaults the other tests rely on: free hand, copy pen mode, pen width text "2", filled
    // shapes, and position labels at (128, 128).
    EXPECT_EQ(state().drawTool, DrawTool::FreeHand);
    EXPECT_FALSE(state().fillMode || state().textMode || state().textPlaced || state().dragging);
    EXPECT_EQ(state().penModeIndex, 0);
    EXPECT_EQ(state().penSizeText, "2");
    EXPECT_TRUE(state().fillShape);
    EXPECT_EQ(state().positionLabels, (Point{128, 128}));
}

TEST_F(ToolsTest, PenModesFollowTheMenuOrder)
{
    using Rule = std::function<int(int p, int d)>;
    // One bitwise rule per entry of the pen menu, in order, of pen value p and destination d. For
    // example, index 1 with p = 0x0F and d = 0x33 gives 0x33 & ~0x0F = 0x30.
    const Rule rules[12] = {
        [](int p, int) { return p; },            [](int p, int d) { return d & ~p; },   [](int p, int d) { return d & p; },
        [](int p, int d) { return p & ~d; },     [](int p, int d) { return d | ~p; },   [](int p, int d) { return d | p; },
        [](int p, int d) { return p | ~d; },     [](int p, int) { return ~p; },         [](int p, int d) { return ~(d & p); },
        [](int p, int d) { return ~(d | p); },   [](int p, int d) { return ~(d ^ p); }, [](int p, int d) { return d ^ p; },
    };
    for (int index = 0; index < 12; ++index)
        for (int p : {0x00, 0x0F, 0x5A, 0xFF})
            for (int d : {0x00, 0x33, 0xC6, 0xFF})
                EXPECT_EQ(applyRasterMode(penModeAt(index), static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(d)),
                          rules[index](p, d) & 0xFF)
                    << "index " << index << " p " << p << " d " << d;
}

// ---------------------------------------------------------------------------------------------
// Every press

TEST_F(ToolsTest, EveryPressTakesTheSnapshotWithAnyToolAndButton)
{
    const ToolButton buttons[] = {ToolButton::Free, ToolButton::Ellipse, ToolButton::Rectangle, ToolButton::Line,
                                  ToolButton::Fill, ToolButton::Text,    ToolButton::Select,    ToolButton::EyeDrop};
    for (ToolButton button : buttons)
        for (MouseButton mouse : {MouseButton::Left, MouseButton::Right}) {
            // A blue 3 by 3 snapshot differs from the red picture in size and colour, so the test
            // can see whether the press replaced it.
            start(filled(8, 6, colors::red));
            doc().undo = filled(3, 3, colors::blue);
            choose(button);
            // A Text press opens the designer, and a null answer cancels it so the press draws
            // nothing.
            if (button == ToolButton::Text)
                host.textDesigns.push_back(std::nullopt);
            press(2, 2, mouse);
            // The press alone must copy the working picture into undo, whatever the tool or button
            // does afterwards.
            EXPECT_EQ(doc().undo, filled(8, 6, colors::red)) << static_cast<int>(button) << " " << static_cast<int>(mouse);
            release(2, 2, mouse);
        }
}

TEST_F(ToolsTest, MovingWithoutAButtonShowsThePositionAndDrawsNothing)
{
    start(patterned(20, 10));
    move(7, 3);
    // Coordinates outside the picture, even negative ones, are reported unchanged.
    move(-4, 12);
    EXPECT_EQ(state().positionLabels, (Point{-4, 12}));
    EXPECT_EQ(doc().shown, patterned(20, 10));
}

// ---------------------------------------------------------------------------------------------
// Eyedropper and flood fill

TEST_F(ToolsTest, EyedropperSetsThePenColourWithAnyButton)
{
    // The red pixel is at (1, 1) and the white one at (2, 1), and the two picks use different
    // mouse buttons.
    start(bitmapOf({"....", ".o#.", "...."}));
    choose(ToolButton::EyeDrop);
    press(1, 1);
    release(1, 1);
    EXPECT_EQ(editor.penColor(), colors::red);
    press(2, 1, MouseButton::Right);
    release(2, 1, MouseButton::Right);
    EXPECT_EQ(editor.penColor(), colors::white);
    // Picking a colour must leave both the shown and the working picture untouched.
    EXPECT_EQ(rowsOf(doc().shown), (std::vector<std::string>{"....", ".o#.", "...."}));
    EXPECT_EQ(doc().work, doc().shown);
}

TEST_F(ToolsTest, FloodFillWithAnyButtonNeverPassesADiagonal)
{
    // A red diagonal divides the black area, and the black cells on either side touch only at
    // corners.
    start(bitmapOf({"....o.", "...o..", "..o...", ".o....", "o....."}));
    choose(ToolButton::Fill);
    press(0, 0, MouseButton::Right);
    // At the press the fill is already shown but not yet in work; the release then copies it over.
    EXPECT_EQ(rowsOf(doc().shown), (std::vector<std::string>{"####o.", "###o..", "##o...", "#o....", "o....."}));
    EXPECT_EQ(rowsOf(doc().work), (std::vector<std::string>{"....o.", "...o..", "..o...", ".o....", "o....."}));
    release(0, 0, MouseButton::Right);
    EXPECT_EQ(doc().work, doc().shown);
}

TEST_F(ToolsTest, FloodFillWithAWhiteBrushWhitensTheBlackStartPicture)
{
    choose(ToolButton::Fill);
    // Without `start`, the document is the default 256 by 256 black picture, and a one-point drag
    // is a click that fills it.
    drag({{100, 50}});
    EXPECT_EQ(doc().work, filled(256, 256, colors::white));
}

// ---------------------------------------------------------------------------------------------
// Ellipse, rectangle and line

struct ShapeCase {
    ToolButton button;
    bool fillShape;
    int penModeIndex;
};

void PrintTo(const ShapeCase& c, std::ostream* out)
{
    *out << (c.button == ToolButton::Ellipse ? "ellipse" : "rectangle") << (c.fillShape ? " filled" : " outlined")
         << " pen mode " << c.penModeIndex;
}

class ShapeToolTest : public ToolsTest, public ::testing::WithParamInterface<ShapeCase> {};

// The shape in plain copy mode with the pen and (when ticked) the brush, whatever the pen
// menu says, and nothing left of the outlines that followed the pointer, also outside.
TEST_P(ShapeToolTest, DrawsTheShapeInNormalModeWithNoTraceOfTheOutline)
{
    const ShapeCase c = GetParam();
    start(patterned(64, 40));
    state().fillShape = c.fillShape;
    state().penModeIndex = c.penModeIndex;
    choose(c.button);
    // The path runs outside the picture, at (70, -5), and back. Only the press (10, 10) and the
    // release (50, 30) set the box; every intermediate outline must be erased.
    drag({{10, 10}, {30, 20}, {70, -5}, {45, 33}, {5, 5}, {50, 30}});

    Bitmap expected = patterned(64, 40);
    Canvas canvas(expected);
    // Pen blue, width 2 and brush white are the editor's defaults, as used throughout these tests.
    canvas.setPenColor(colors::blue);
    canvas.setPenWidth(2);
    canvas.setBrushColor(colors::white);
    // When filling is off, the clear brush leaves the inside of the shape as the pattern.
    canvas.setBrushStyle(c.fillShape ? BrushStyle::Solid : BrushStyle::Clear);
    if (c.button == ToolButton::Ellipse)
        canvas.ellipse(10, 10, 50, 30);
    else
        canvas.rectangle(10, 10, 50, 30);
    EXPECT_EQ(doc().shown, expected);
    EXPECT_EQ(doc().work, expected);
    EXPECT_FALSE(state().dragging);
}

// Pen mode indices 7 and 11 select the inverting and XOR rules, which the shape must ignore and
// draw in copy mode.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapeToolTest,
                         ::testing::Values(ShapeCase{ToolButton::Ellipse, true, 0}, ShapeCase{ToolButton::Ellipse, false, 0},
                                           ShapeCase{ToolButton::Ellipse, true, 11}, ShapeCase{ToolButton::Rectangle, true, 0},
                                           ShapeCase{ToolButton::Rectangle, false, 7}, ShapeCase{ToolButton::Rectangle, true, 11}));

TEST_F(ToolsTest, FilledEllipseHasThePenOutlineAndTheBrushInside)
{
    choose(ToolButton::Ellipse);
    drag({{10, 10}, {50, 30}});
    // No `start` here, so the picture is the default black one.
    const Bitmap& shown = doc().shown;
    EXPECT_EQ(shown.pixel(30, 20), colors::white);  // inside
    EXPECT_EQ(shown.pixel(30, 10), colors::blue);   // top of the outline, two pixels thick
    EXPECT_EQ(shown.pixel(30, 11), colors::blue);
    EXPECT_EQ(shown.pixel(30, 12), colors::white);
    EXPECT_EQ(shown.pixel(30, 29), colors::blue);   // the bottom row is the box's last
    EXPECT_EQ(shown.pixel(30, 30), colors::black);
    EXPECT_EQ(shown.pixel(10, 10), colors::black);  // corners of the box stay
    EXPECT_EQ(shown.pixel(10, 20), colors::blue);
    EXPECT_EQ(shown.pixel(50, 20), colors::black);

    // The second drag keeps the Ellipse tool and draws only an outline, so the inside stays black.
    start(Bitmap(256, 256));
    state().fillShape = false;
    drag({{10, 10}, {50, 30}});
    EXPECT_EQ(doc().shown.pixel(30, 20), colors::black);
    EXPECT_EQ(doc().shown.pixel(30, 11), colors::blue);
}

TEST_F(ToolsTest, ReversedDragsGiveTheSameShapes)
{
    for (ToolButton button : {ToolButton::Ellipse, ToolButton::Rectangle}) {
        choose(button);
        start(patterned(60, 40));
        // Only the ends of each drag matter. The reversed drag swaps press and release, and both
        // must give the same box from (10, 10) to (50, 30).
        drag({{10, 10}, {30, 30}, {50, 30}});
        const Bitmap forwards = doc().work;
        start(patterned(60, 40));
        drag({{50, 30}, {20, 15}, {10, 10}});
        EXPECT_EQ(doc().work, forwards) << static_cast<int>(button);
        EXPECT_NE(forwards, patterned(60, 40));
    }
}

TEST_F(ToolsTest, TheOutlineFollowsThePointerWhileDragging)
{
    start(patterned(40, 30));
    // Width 1 makes the outline match a single-pixel XOR rectangle.
    state().penSizeText = "1";
    choose(ToolButton::Rectangle);
    press(5, 5);
    move(15, 12);
    // While dragging, the shown picture carries a white XOR outline and the working picture is
    // untouched.
    Bitmap expected = patterned(40, 30);
    Canvas band(expected);
    band.setPenColor(colors::white);
    band.setRasterMode(RasterMode::XorPen);
    band.setBrushStyle(BrushStyle::Clear);
    band.rectangle(5, 5, 15, 12);
    EXPECT_EQ(doc().shown, expected);
    EXPECT_EQ(doc().work, patterned(40, 30));
}

// The outline is where the last move put it; a release elsewhere must not leave it behind.
TEST_F(ToolsTest, AReleaseAwayFromTheLastMoveLeavesNoOutline)
{
    start(patterned(60, 40));
    state().fillShape = false;
    choose(ToolButton::Rectangle);
    // The last move puts the outline at (45, 35). The release at (30, 20) must erase that outline
    // and then draw the final box.
    press(10, 10);
    move(45, 35);
    release(30, 20);
    Bitmap expected = patterned(60, 40);
    Canvas canvas(expected);
    canvas.setPenColor(colors::blue);
    canvas.setPenWidth(2);
    canvas.setBrushStyle(BrushStyle::Clear);
    canvas.rectangle(10, 10, 30, 20);
    EXPECT_EQ(doc().work, expected);
}

// The other button's press loads the swatch colours into the canvas in the middle of the drag.
TEST_F(ToolsTest, AnotherButtonPressedDuringADragLeavesNoOutline)
{
    start(patterned(60, 40));
    state().fillShape = false;
    choose(ToolButton::Ellipse);
    press(10, 10);
    move(30, 25);
    // The right press comes mid-drag. After it, the drag still ends at the left release, and the
    // shape spans the press (10, 10) to (50, 30).
    press(30, 25, MouseButton::Right);
    move(50, 30);
    release(50, 30);
    Bitmap expected = patterned(60, 40);
    Canvas canvas(expected);
    canvas.setPenColor(colors::blue);
    canvas.setPenWidth(2);
    canvas.setBrushStyle(BrushStyle::Clear);
    canvas.ellipse(10, 10, 50, 30);
    EXPECT_EQ(doc().work, expected);
}

TEST_F(ToolsTest, RightButtonDragsWithShapeToolsDrawNothing)
{
    for (ToolButton button : {ToolButton::Free, ToolButton::Ellipse, ToolButton::Rectangle, ToolButton::Line, ToolButton::Select}) {
        start(patterned(30, 20));
        choose(button);
        // Only the left button draws with these tools. A right-button drag must neither start
        // dragging nor change the picture.
        drag({{3, 3}, {10, 12}, {20, 15}}, MouseButton::Right);
        EXPECT_FALSE(state().dragging);
        EXPECT_EQ(doc().work, patterned(30, 20)) << static_cast<int>(button);
    }
}

TEST_F(ToolsTest, LineUsesTheTickedModeAndLeavesOutItsLastPoint)
{
    // The red run at columns 2 and 3 of row 1 shows the XOR result apart from the black pixels.
    start(bitmapOf({"......", "..oo..", "......"}));
    editor.setPenColor(colors::white);
    state().penSizeText = "1";
    state().penModeIndex = 11; // XORPen
    choose(ToolButton::Line);
    // The line runs from the press (0, 1) to the release (5, 1), and the middle point (3, 2) is
    // not visited.
    drag({{0, 1}, {3, 2}, {5, 1}});
    // Black turns white, red turns cyan under an XOR with white; the last point stays.
    EXPECT_EQ(doc().work.pixel(0, 1), colors::white);
    EXPECT_EQ(doc().work.pixel(1, 1), colors::white);
    EXPECT_EQ(doc().work.pixel(2, 1), makeRgb(0, 255, 255));
    EXPECT_EQ(doc().work.pixel(3, 1), makeRgb(0, 255, 255));
    EXPECT_EQ(doc().work.pixel(4, 1), colors::white);
    EXPECT_EQ(doc().work.pixel(5, 1), colors::black);
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(doc().work.pixel(x, 0), colors::black);
        EXPECT_EQ(doc().work.pixel(x, 2), colors::black);
    }
}

TEST_F(ToolsTest, LineInNormalModeMatchesTheCanvasLine)
{
    start(patterned(50, 40));
    choose(ToolButton::Line);
    // Only the first point (40, 30) and the last point (5, 8) set the line, even though the path
    // leaves the picture.
    drag({{40, 30}, {10, 5}, {0, 0}, {-10, 50}, {5, 8}});
    Bitmap expected = patterned(50, 40);
    Canvas canvas(expected);
    canvas.setPenColor(colors::blue);
    canvas.setPenWidth(2);
    canvas.moveTo(40, 30);
    canvas.lineTo(5, 8);
    EXPECT_EQ(doc().work, expected);
}

TEST_F(ToolsTest, AClickWithTheLineToolDrawsNothing)
{
    start(patterned(20, 20));
    choose(ToolButton::Line);
    // A press and release at the same point make a zero-length line, which draws no pixel.
    drag({{5, 5}});
    EXPECT_EQ(doc().work, patterned(20, 20));
}

// ---------------------------------------------------------------------------------------------
// Free hand

TEST_F(ToolsTest, FreeHandInXorWithAWhitePenInvertsThePixelsUnderThePath)
{
    start(bitmapOf({"......", ".oooo.", "......", "......"}));
    editor.setPenColor(colors::white);
    state().penSizeText = "1";
    state().penModeIndex = 11;
    // Free hand draws a segment to each point in turn, so the joint at (4, 1) ends one segment and
    // starts the next.
    drag({{0, 1}, {4, 1}, {4, 3}});
    const Rgb cyan = makeRgb(0, 255, 255);
    // The joint (4, 1) is changed once; the end (4, 3) is left out.
    EXPECT_EQ(doc().work.pixel(0, 1), colors::white);
    for (int x = 1; x <= 4; ++x)
        EXPECT_EQ(doc().work.pixel(x, 1), cyan) << x;
    EXPECT_EQ(doc().work.pixel(5, 1), colors::black);
    EXPECT_EQ(doc().work.pixel(4, 2), colors::white);
    EXPECT_EQ(doc().work.pixel(4, 3), colors::black);
    // After the stroke the canvas returns to copy mode, so later drawing does not inherit the XOR
    // mode.
    EXPECT_EQ(state().canvas.rasterMode(), RasterMode::CopyPen);
}

TEST_F(ToolsTest, FreeHandDrawsAConnectedPathInThePenColourAndWidth)
{
    start(patterned(40, 40));
    state().penSizeText = "3";
    // The expected picture is one polyline through every point of the drag, drawn with pen width
    // 3.
    drag({{5, 5}, {20, 8}, {25, 30}});
    Bitmap expected = patterned(40, 40);
    Canvas canvas(expected);
    canvas.setPenColor(colors::blue);
    canvas.setPenWidth(3);
    canvas.moveTo(5, 5);
    canvas.lineTo(20, 8);
    canvas.lineTo(25, 30);
    EXPECT_EQ(doc().work, expected);
}

// ---------------------------------------------------------------------------------------------
// Pen width

TEST_F(ToolsTest, APenWidthThatIsNoNumberIsReportedAndStartsNoDrag)
{
    start(patterned(30, 20));
    doc().undo = Bitmap(2, 2);
    // Pen width text that is not an integer makes the press throw `ConversionError` with the
    // message checked below.
    state().penSizeText = "2x";
    try {
        press(5, 5);
        FAIL() << "no error";
    } catch (const ConversionError& error) {
        EXPECT_STREQ(error.what(), "'2x' is not a valid integer value");
    }
    EXPECT_FALSE(state().dragging);
    EXPECT_EQ(doc().undo, patterned(30, 20)); // the press took its snapshot
    // No drag was started, so the move and release that follow change nothing.
    move(20, 15);
    release(20, 15);
    EXPECT_EQ(doc().work, patterned(30, 20));
}

TEST_F(ToolsTest, PenWidthZeroIsThinnestAndANegativeWidthKeepsThePreviousOne)
{
    start(patterned(30, 20));
    state().penSizeText = "5";
    drag({{1, 1}, {2, 2}});
    state().penSizeText = "-3";
    // With "-3" the drag still draws, but the canvas keeps the width 5 set by the drag before.
    drag({{1, 1}, {2, 2}});
    EXPECT_EQ(state().canvas.penWidth(), 5);

    state().penSizeText = "0";
    start(bitmapOf({"....", "....", "...."}));
    // Width 0 draws one pixel thick. The line from (0, 1) to (4, 1) leaves out its end, so columns
    // 0 to 3 turn blue.
    drag({{0, 1}, {4, 1}});
    EXPECT_EQ(rowsOf(doc().work), (std::vector<std::string>{"....", "bbbb", "...."}));
}

// ---------------------------------------------------------------------------------------------
// Selection

TEST_F(ToolsTest, CropKeepsTheSelectedRegionAndCanBeUndone)
{
    const Bitmap picture = patterned(256, 256);
    // The same box is selected forwards and backwards: from (10, 10) to (110, 60), a 100 by 50
    // region whose corner is (10, 10).
    for (std::initializer_list<Point> path : {std::initializer_list<Point>{{10, 10}, {60, 40}, {110, 60}},
                                              std::initializer_list<Point>{{110, 60}, {30, 30}, {10, 10}}}) {
        start(picture);
        choose(ToolButton::Select);
        host.selectionActions.push_back(SelectionAction::Crop);
        drag(path);
        ASSERT_EQ(doc().work.width(), 100);
        ASSERT_EQ(doc().work.height(), 50);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(doc().work.pixel(x, y), picture.pixel(x + 10, y + 10)) << x << "," << y;
        EXPECT_EQ(doc().shown, doc().work);
        EXPECT_EQ(doc().sizeLabels, (Size{100, 50}));
        EXPECT_EQ(doc().panelSize, (Size{100, 50}));
        // The dashed outline of the selection must not leave the pen dashed for later tools.
        EXPECT_EQ(state().canvas.penStyle(), PenStyle::Solid);

        // Undo must restore the picture, its size labels and its panel size to 256 by 256.
        editor.undo();
        EXPECT_EQ(doc().shown, picture);
        EXPECT_EQ(doc().sizeLabels, (Size{256, 256}));
        EXPECT_EQ(doc().panelSize, (Size{256, 256}));
    }
}

TEST_F(ToolsTest, TheDashedOutlineShowsWhileTheDialogIsOpenAndGoesAfterwards)
{
    start(patterned(40, 30));
    choose(ToolButton::Select);
    Bitmap during;
    // Captures the shown picture at the moment the dialog is asked for, while the dashed outline
    // is still on it.
    host.onSelectionDialog = [&] { during = doc().shown; };
    host.selectionActions.push_back(SelectionAction::Cancel);
    press(30, 20);
    move(12, 9);
    release(5, 4);

    Bitmap expected = patterned(40, 30);
    Canvas band(expected);
    band.setPenColor(colors::white);
    band.setRasterMode(RasterMode::XorPen);
    band.setBrushStyle(BrushStyle::Clear);
    band.setPenStyle(PenStyle::Dash);
    // The outline joins the press (30, 20) to the release (5, 4), not to the last move (12, 9).
    band.rectangle(30, 20, 5, 4);
    EXPECT_EQ(during, expected);
    EXPECT_EQ(doc().shown, patterned(40, 30));
    EXPECT_EQ(doc().work, patterned(40, 30));
    EXPECT_EQ(state().canvas.penStyle(), PenStyle::Solid);
    // Cancel copies nothing to the clipboard and leaves both pictures as they were.
    EXPECT_FALSE(host.clipboard.has_value());
}

TEST_F(ToolsTest, CopyToClipboardAndToBufferTakeTheRegion)
{
    const Bitmap picture = patterned(30, 20);
    // Copies the width by height block whose top-left is (left, top) out of the start picture.
    auto region = [&](int left, int top, int width, int height) {
        Bitmap part(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                part.setPixel(x, y, picture.pixel(left + x, top + y));
        return part;
    };
    start(picture);
    choose(ToolButton::Select);
    host.selectionActions.push_back(SelectionAction::CopyToClipboard);
    // From (12, 15) to (4, 3), the region's corner is (4, 3) and its size is 8 by 12.
    drag({{12, 15}, {4, 3}});
    ASSERT_TRUE(host.clipboard.has_value());
    EXPECT_EQ(*host.clipboard, region(4, 3, 8, 12));
    EXPECT_EQ(doc().work, picture);
    // Copying to the clipboard leaves the buffer empty.
    EXPECT_FALSE(editor.bufferFilled());

    host.selectionActions.push_back(SelectionAction::CopyToBuffer);
    drag({{2, 2}, {7, 5}});
    EXPECT_EQ(doc().buffer, region(2, 2, 5, 3));
    EXPECT_EQ(editor.thumbnails().buffer, region(2, 2, 5, 3));
    // Filling the buffer enables the three buffer menu items.
    EXPECT_TRUE(editor.menus().pasteBufferToImage);
    EXPECT_TRUE(editor.menus().mergeBufferWithImage);
    EXPECT_TRUE(editor.menus().copyBufferToClipboard);
    EXPECT_EQ(doc().work, picture);
    // The clipboard still holds the first region, since copying to the buffer does not touch it.
    EXPECT_EQ(*host.clipboard, region(4, 3, 8, 12));
}

TEST_F(ToolsTest, ASelectionReachingOutsideThePictureIsClippedToIt)
{
    const Bitmap picture = patterned(30, 20);
    start(picture);
    choose(ToolButton::Select);
    host.selectionActions.push_back(SelectionAction::Crop);
    // The box spans x 20 to 45 and y -8 to 12. Clipped to the 30 by 20 picture, that is x 20 to 30
    // and y 0 to 12, a 10 by 12 region.
    drag({{20, 12}, {45, -8}});
    ASSERT_EQ(doc().work.width(), 10);
    ASSERT_EQ(doc().work.height(), 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(doc().work.pixel(x, y), picture.pixel(20 + x, y));
    EXPECT_EQ(doc().sizeLabels, (Size{10, 12}));
}

// A click, a flat drag or a drag off the picture's edge selects no pixel: no question, no change.
TEST_F(ToolsTest, ASelectionWithoutPixelsIsACancel)
{
    const Bitmap picture = patterned(30, 20);
    // A click, a flat horizontal drag, a flat vertical drag, and a drag leftwards from the left
    // edge, where x runs from 0 to -9.
    for (std::initializer_list<Point> path : {std::initializer_list<Point>{{5, 5}}, std::initializer_list<Point>{{5, 5}, {25, 5}},
                                              std::initializer_list<Point>{{5, 5}, {5, 15}},
                                              std::initializer_list<Point>{{0, 5}, {-9, 15}}}) {
        start(picture);
        // A 1 by 1 texture stands in for the document's other state, to show that a selection
        // without pixels leaves it alone.
        doc().texture = Bitmap(1, 1);
        choose(ToolButton::Select);
        drag(path); // the scripted host fails on an unexpected dialog
        EXPECT_EQ(doc().work, picture);
        EXPECT_EQ(doc().sizeLabels, (Size{30, 20}));
        EXPECT_EQ(doc().texture, Bitmap(1, 1));
        EXPECT_EQ(state().canvas.penStyle(), PenStyle::Solid);
    }
}

TEST_F(ToolsTest, ShapesAfterASelectionHaveASolidOutline)
{
    start(patterned(40, 30));
    choose(ToolButton::Select);
    host.selectionActions.push_back(SelectionAction::Cancel);
    // The cancelled selection has drawn a dashed outline, and the rectangle drawn next must not
    // inherit the dashes.
    drag({{2, 2}, {20, 20}});
    choose(ToolButton::Rectangle);
    state().penSizeText = "1";
    drag({{5, 5}, {35, 25}});
    // Every pixel along the top edge from x 5 to 34 is blue; a dashed pen would leave gaps.
    for (int x = 5; x < 35; ++x)
        EXPECT_EQ(doc().work.pixel(x, 5), colors::blue) << x;
}

// ---------------------------------------------------------------------------------------------
// Drawing on the blank area after New

TEST_F(ToolsTest, AfterNewAnsweredNoToolsDrawOnAWhitePictureOfTheAreasSize)
{
    start(patterned(40, 30));
    // The answer No to the save question lets New go ahead and empty the shown picture.
    host.saveAnswers.push_back(SaveAnswer::No);
    editor.newPicture();
    ASSERT_TRUE(doc().shown.isEmpty());
    state().penSizeText = "1";
    // Drawing on the blank area first makes a white picture the size of the previous panel, 40 by
    // 30, then draws on it.
    drag({{0, 0}, {5, 0}});
    Bitmap expected = filled(40, 30, colors::white);
    for (int x = 0; x < 5; ++x)
        expected.setPixel(x, 0, colors::blue);
    EXPECT_EQ(doc().shown, expected);
    EXPECT_EQ(doc().work, expected);
}

TEST_F(ToolsTest, TheEyedropperOnTheBlankAreaPicksWhite)
{
    host.saveAnswers.push_back(SaveAnswer::No);
    editor.newPicture();
    choose(ToolButton::EyeDrop);
    // The blank area counts as white for the eyedropper.
    press(3, 3);
    EXPECT_EQ(editor.penColor(), colors::white);
}

// ---------------------------------------------------------------------------------------------
// Text

namespace {

// The text designer's answer, with only its text, point size and colour set.
TextDesign design(const std::string& text, Rgb color, int size = 5)
{
    TextDesign d;
    d.text = text;
    d.style.pointSize = size;
    d.style.color = color;
    return d;
}

} // namespace

TEST_F(ToolsTest, TextIsPlacedAtTheClickFollowsThePointerAndIsStampedAtTheNextPress)
{
    const Bitmap picture = filled(30, 20, colors::blue);
    start(picture);
    doc().undo = Bitmap(1, 1);
    choose(ToolButton::Text);
    host.textDesigns.push_back(design("A B", colors::red));
    press(20, 3);
    release(20, 3);
    // The press that opens the designer still takes the snapshot.
    EXPECT_EQ(doc().undo, picture);
    ASSERT_TRUE(state().textPlaced);
    EXPECT_TRUE(state().textFollows);
    EXPECT_EQ(state().textOverlayAt, (Point{20, 3}));
    // The overlay: the text on white, the background its overlay leaves out.
    EXPECT_EQ(rowsOf(state().textOverlay), (std::vector<std::string>(5, "ooo#####ooo#")));

    doc().undo = Bitmap(1, 1);
    move(10, 9);
    // Moving to (10, 9) puts the overlay's corner at (4, 7), six to the left of and two above the
    // pointer. The position labels report that corner.
    EXPECT_EQ(state().textOverlayAt, (Point{4, 7}));
    EXPECT_EQ(state().positionLabels, (Point{4, 7}));
    // The overlay is kept apart and is not drawn into the shown picture.
    EXPECT_EQ(doc().shown, picture);

    // Any button's press stamps the placed text rather than starting a new placement.
    press(0, 0, MouseButton::Right);
    EXPECT_FALSE(state().textPlaced);
    EXPECT_FALSE(state().textFollows);
    EXPECT_EQ(doc().undo, Bitmap(1, 1)); // the stamp is not a new press on the picture
    Bitmap expected = picture;
    // The red columns 4 to 6 and 12 to 14 are the overlay's text columns at offsets 0 to 2 and 8
    // to 10, shifted by x = 4, for rows 7 to 11.
    for (int y = 7; y < 12; ++y)
        for (int x : {4, 5, 6, 12, 13, 14})
            expected.setPixel(x, y, colors::red);
    EXPECT_EQ(doc().shown, expected);
    EXPECT_EQ(doc().work, expected);
    // After stamping, the brush is left clear.
    EXPECT_EQ(state().canvas.brushStyle(), BrushStyle::Clear);
}

TEST_F(ToolsTest, WhiteTextHasABlackOverlayBackgroundAndIsStampedWithoutOne)
{
    start(filled(20, 10, colors::red));
    choose(ToolButton::Text);
    host.textDesigns.push_back(design("AB", colors::white, 3));
    press(2, 2);
    // For white text the overlay background is black instead of white.
    EXPECT_EQ(rowsOf(state().textOverlay), (std::vector<std::string>(3, "###.###.")));
    press(2, 2);
    // The stamp must leave out the black background, so no pixel of the red picture turns black.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_NE(doc().work.pixel(x, y), colors::black) << x << "," << y;
}

TEST_F(ToolsTest, AnEmptyTextBecomesChromaplex)
{
    choose(ToolButton::Text);
    host.textDesigns.push_back(design("", colors::red));
    press(0, 0);
    // An empty text is replaced by this ten-character word, so the overlay is ten glyph advances
    // wide.
    EXPECT_EQ(state().text.text, "Chromaplex");
    EXPECT_EQ(state().textOverlay.width(), 10 * test::ScriptedHost::glyphAdvance);
}

TEST_F(ToolsTest, TextPastTheRightEdgeIsStampedWithItsVisiblePart)
{
    start(filled(10, 6, colors::blue));
    choose(ToolButton::Text);
    host.textDesigns.push_back(design("ABC", colors::red, 2));
    press(6, 1);
    press(6, 1);
    // The text starts at x = 6 on a picture 10 wide. The stamp keeps only the part inside the
    // picture and leaves the rest of the picture blue.
    EXPECT_EQ(rowsOf(doc().work), (std::vector<std::string>{"bbbbbbbbbb", "bbbbbbooob", "bbbbbbooob", "bbbbbbbbbb",
                                                             "bbbbbbbbbb", "bbbbbbbbbb"}));
}

TEST_F(ToolsTest, CancellingTheDesignerPlacesNothingButKeepsTheSnapshot)
{
    start(filled(10, 6, colors::blue));
    doc().undo = Bitmap(1, 1);
    choose(ToolButton::Text);
    host.textDesigns.push_back(std::nullopt);
    // The designer's null answer places nothing, but the press has already refreshed the snapshot.
    press(3, 3);
    release(3, 3);
    EXPECT_FALSE(state().textPlaced);
    EXPECT_EQ(doc().undo, filled(10, 6, colors::blue));
    EXPECT_EQ(doc().work, filled(10, 6, colors::blue));
}

TEST_F(ToolsTest, CancellingAPlacedTextLeavesThePictureAndTheNextPressPlacesAgain)
{
    start(filled(10, 6, colors::blue));
    choose(ToolButton::Text);
    host.textDesigns.push_back(design("A", colors::red, 2));
    press(3, 3);
    ASSERT_TRUE(state().textPlaced);
    const Bitmap undo = doc().undo;
    // Cancelling drops the placed text and leaves the shown picture, the working picture and the
    // snapshot as they were.
    tools::cancelText(editor);
    EXPECT_FALSE(state().textPlaced);
    EXPECT_FALSE(state().textFollows);
    EXPECT_EQ(doc().shown, filled(10, 6, colors::blue));
    EXPECT_EQ(doc().work, filled(10, 6, colors::blue));
    EXPECT_EQ(doc().undo, undo);
    // The next press on the picture opens the designer again instead of stamping.
    host.textDesigns.push_back(design("B", colors::red, 2));
    press(1, 1);
    EXPECT_TRUE(state().textPlaced);
    EXPECT_EQ(state().textOverlayAt, (Point{1, 1}));
    EXPECT_EQ(doc().work, filled(10, 6, colors::blue));
}

TEST_F(ToolsTest, ATextTooLargeForAPictureIsRefused)
{
    choose(ToolButton::Text);
    // A 70000-point size makes a text too large for a picture. The press throws `Error` and
    // nothing is placed.
    host.textDesigns.push_back(design("Chromaplex", colors::red, 70000));
    EXPECT_THROW(press(0, 0), Error);
    EXPECT_FALSE(state().textPlaced);
}
