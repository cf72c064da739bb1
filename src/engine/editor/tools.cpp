#include "editor/tools.h"

#include "catalogue/conversions.h"
#include "editor/editor.h"
#include "editor/tool_kinds.h"
#include "error.h"
#include "image/picture_limits.h"
#include "recipe/history.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cpx {

std::span<const PenMode> penModes()
{
    static constexpr PenMode modes[] = {
        {"Normal1", "Normal", RasterMode::CopyPen},
        {"MaskNotPen1", "MaskNotPen", RasterMode::MaskNotPen},
        {"MaskPen1", "MaskPen", RasterMode::MaskPen},
        {"MaskPenNot1", "MaskPenNot", RasterMode::MaskPenNot},
        {"MergeNotPen1", "MergeNotPen", RasterMode::MergeNotPen},
        {"MergePen1", "MergePen", RasterMode::MergePen},
        {"MergePenNot1", "MergePenNot", RasterMode::MergePenNot},
        {"NotCopyPen1", "NotCopyPen", RasterMode::NotCopyPen},
        {"NotMaskPen1", "NotMaskPen", RasterMode::NotMaskPen},
        {"NotMergePen1", "NotMergePen", RasterMode::NotMergePen},
        {"NotXORPen1", "NotXORPen", RasterMode::NotXorPen},
        {"XORPen1", "XORPen", RasterMode::XorPen},
    };
    return modes;
}

RasterMode penModeAt(int penModeIndex)
{
    const std::span<const PenMode> modes = penModes();
    if (penModeIndex < 0 || penModeIndex >= static_cast<int>(modes.size()))
        return RasterMode::CopyPen;
    return modes[static_cast<std::size_t>(penModeIndex)].mode;
}

namespace tools {

void Tool::choose(ToolState& state) const
{
    state.fillMode = false;
    state.textMode = false;
}

void Tool::down(Editor&, ToolState& state, MouseButton button, Point at) const
{
    if (button != MouseButton::Left)
        return;
    // Converted before the drag is marked as begun: a width that is not a number starts none.
    const int penWidth = integerFromText(state.penSizeText);
    state.dragging = true;
    state.dragFrom = at;
    state.dragTo = at;
    state.canvas.setPenWidth(penWidth);
    state.canvas.moveTo(at.x, at.y);
    press(state);
}

namespace {

const char* const defaultText = "Chromaplex";

// The shown picture's canvas.
Canvas& canvasOf(Editor& editor)
{
    editor.doc().drawOnBlankArea();
    return editor.tools().canvas;
}

// A point of the centre copy's frame where the canvas draws: moved onto the copies while a
// press lasts in the tiled view.
Point onCanvas(const ToolState& state, Point at)
{
    return state.wrap ? Point{at.x + state.wrap->shift().x, at.y + state.wrap->shift().y} : at;
}

Point offCanvas(const ToolState& state, Point at)
{
    return state.wrap ? Point{at.x - state.wrap->shift().x, at.y - state.wrap->shift().y} : at;
}

// What the tool drew on the copies goes onto the picture, so each event shows at once and the
// next one draws over it.
void foldWrap(Editor& editor)
{
    ToolState& state = editor.tools();
    if (state.wrap)
        state.wrap->foldInto(editor.doc().shown);
}

void endWrap(Editor& editor)
{
    ToolState& state = editor.tools();
    if (!state.wrap)
        return;
    foldWrap(editor);
    const Point position = offCanvas(state, state.canvas.penPosition());
    state.dragFrom = offCanvas(state, state.dragFrom);
    state.dragTo = offCanvas(state, state.dragTo);
    state.wrap.reset();
    state.canvas.retarget(editor.doc().shown);
    state.canvas.moveTo(position.x, position.y);
}

// Without folding: the copies of a press that failed, or whose release never came, while the
// picture may have changed since.
void dropWrap(Editor& editor)
{
    ToolState& state = editor.tools();
    state.wrap.reset();
    state.canvas.retarget(editor.doc().shown);
}

void beginWrap(Editor& editor)
{
    ToolState& state = editor.tools();
    dropWrap(editor);
    const Bitmap& picture = editor.doc().shown;
    if (!state.tiled || picture.isEmpty())
        return;
    state.wrap.emplace(picture);
    state.canvas.retarget(state.wrap->copies());
}

class FreeHandTool final : public Tool {
public:
    void move(ToolState& state, Point at) const override
    {
        Canvas& canvas = state.canvas;
        canvas.setRasterMode(penModeAt(state.penModeIndex));
        canvas.lineTo(at.x, at.y);
        canvas.setRasterMode(RasterMode::CopyPen);
    }
};

// Tools that show their figure while dragging as an outline that inverts what lies under it,
// so drawing the same outline again removes it.
class RubberBandTool : public Tool {
public:
    void press(ToolState& state) const override { drawBand(state); }

    void move(ToolState& state, Point at) const override
    {
        drawBand(state);
        state.dragTo = at;
        drawBand(state);
    }

    // The last outline was drawn at the last move; a release elsewhere moves it first, so
    // that removing it leaves no trace.
    void follow(ToolState& state, Point at) const override
    {
        if (at != state.dragTo)
            move(state, at);
    }

    void release(Editor& editor, ToolState& state) const override
    {
        removeBandAndFinish(editor, state);
    }

    // The figure goes from the press to the release, whatever the moves between.
    std::vector<Point> stepPoints(const ToolState& state) const override { return {state.dragFrom, state.dragTo}; }

protected:
    virtual void figure(Canvas& canvas, Point from, Point to) const = 0;
    virtual void removeBandAndFinish(Editor& editor, ToolState& state) const
    {
        drawBand(state);
        finish(editor, state);
    }
    virtual void finish(Editor&, ToolState&) const {}

    // The rubber-band pen is set for every outline: a press with another button during the
    // drag loads the swatch colours into the canvas and must not spoil the outline.
    virtual void setBandPen(Canvas& canvas) const
    {
        canvas.setPenColor(colors::white);
        canvas.setRasterMode(RasterMode::XorPen);
        canvas.setBrushStyle(BrushStyle::Clear);
    }

    void drawBand(ToolState& state) const
    {
        setBandPen(state.canvas);
        figure(state.canvas, state.dragFrom, state.dragTo);
    }
};

// Ellipse and rectangle: the shape in plain copy mode with the pen, filled with the brush when
// "Fill Shape" is ticked.
class ShapeTool final : public RubberBandTool {
public:
    using Shape = void (Canvas::*)(int, int, int, int);
    constexpr explicit ShapeTool(Shape shape) : m_shape(shape) {}

private:
    void figure(Canvas& canvas, Point from, Point to) const override { (canvas.*m_shape)(from.x, from.y, to.x, to.y); }

    void finish(Editor& editor, ToolState& state) const override
    {
        Canvas& canvas = state.canvas;
        canvas.setPenColor(editor.penColor());
        canvas.setRasterMode(RasterMode::CopyPen);
        canvas.setBrushColor(editor.brushColor());
        canvas.setBrushStyle(state.fillShape ? BrushStyle::Solid : BrushStyle::Clear);
        figure(canvas, state.dragFrom, state.dragTo);
    }

    Shape m_shape;
};

class LineTool final : public RubberBandTool {
private:
    void figure(Canvas& canvas, Point from, Point to) const override { canvas.polyline({from, to}); }

    // The line starts at the current position, which the outlines leave at the drag's start.
    void finish(Editor& editor, ToolState& state) const override
    {
        Canvas& canvas = state.canvas;
        canvas.setPenColor(editor.penColor());
        canvas.setRasterMode(RasterMode::CopyPen);
        canvas.setBrushColor(editor.brushColor());
        canvas.setRasterMode(penModeAt(state.penModeIndex));
        canvas.lineTo(state.dragTo.x, state.dragTo.y);
        canvas.setRasterMode(RasterMode::CopyPen);
    }
};

class SelectionTool final : public RubberBandTool {
private:
    void figure(Canvas& canvas, Point from, Point to) const override { canvas.rectangle(from.x, from.y, to.x, to.y); }

    void setBandPen(Canvas& canvas) const override
    {
        RubberBandTool::setBandPen(canvas);
        canvas.setPenWidth(1);
        canvas.setPenStyle(PenStyle::Dash);
    }

    // The outline stays while the dialog is open. A region without pixels on the picture
    // needs no question: it is a cancel.
    void removeBandAndFinish(Editor& editor, ToolState& state) const override
    {
        Document& doc = editor.doc();
        // In the tiled view the region is taken from the copies around the picture, so a
        // selection across an edge holds what the view shows there.
        const Bitmap& source = state.canvas.bitmap();
        const Rect picture{0, 0, source.width(), source.height()};
        const Rect region = clipped(Rect{state.dragFrom.x, state.dragFrom.y, state.dragTo.x, state.dragTo.y}.normalized(), picture);
        const SelectionAction action = region.isEmpty() ? SelectionAction::Cancel : editor.host().askSelectionAction();
        drawBand(state);
        state.canvas.setPenStyle(PenStyle::Solid);
        // Folded first: a band larger than the tile leaves its other copies on the region.
        foldWrap(editor);
        if (action == SelectionAction::Cancel)
            return;

        // The region in the same orientation, so the copy is never mirrored.
        doc.texture.reset(region.right - region.left, region.bottom - region.top);
        Canvas(doc.texture).copyRect({0, 0, doc.texture.width(), doc.texture.height()}, source, region);
        endWrap(editor);
        switch (action) {
        case SelectionAction::CopyToClipboard:
            editor.host().setClipboardPicture(doc.texture);
            break;
        case SelectionAction::Crop:
            copyTo24Bit(doc.work, doc.texture);
            doc.showWork();
            doc.fitPanelToShown();
            doc.labelSizeOf(doc.shown);
            recordAction(editor, roundTheEdges(selectionAction(state.dragFrom, state.dragTo, true), state.tiled));
            break;
        case SelectionAction::CopyToBuffer:
            editor.fillBuffer(doc.texture);
            recordAction(editor, roundTheEdges(selectionAction(state.dragFrom, state.dragTo, false), state.tiled));
            break;
        case SelectionAction::Cancel:
            break;
        }
    }

    static Rect clipped(const Rect& rect, const Rect& bounds)
    {
        return {std::max(rect.left, bounds.left), std::max(rect.top, bounds.top), std::min(rect.right, bounds.right),
                std::min(rect.bottom, bounds.bottom)};
    }
};

// The text's picture for the floating overlay: the text on a background of its own that the
// overlay leaves out, black behind white text and white behind any other colour.
void renderText(Editor& editor)
{
    ToolState& state = editor.tools();
    const Size extent = editor.host().textExtent(state.text.style, state.text.text);
    if (extent.width <= 0 || extent.height <= 0) {
        state.textOverlay.clear();
        return;
    }
    if (!pictureSizeAllowed(extent.width, extent.height))
        throw Error("The text is too large to place");
    state.textOverlay.reset(extent.width, extent.height);
    state.textOverlay.fill(state.text.style.color == colors::white ? colors::black : colors::white);
    editor.host().drawText(state.textOverlay, 0, 0, state.text.style, state.text.text);
}

void placeText(Editor& editor, Point at)
{
    std::optional<TextDesign> design = editor.host().designText();
    if (!design)
        return;
    if (design->text.empty())
        design->text = defaultText;
    ToolState& state = editor.tools();
    state.text = std::move(*design);
    renderText(editor);
    state.textOverlayAt = at;
    state.textPlaced = true;
    state.textFollows = true;
}

// The eyedropper, the flood fill and the text act on the press alone, with any button.
class PressTool : public Tool {
public:
    std::vector<Point> stepPoints(const ToolState& state) const override { return {state.stroke.front()}; }
};

class EyeDropperTool final : public PressTool {
public:
    void down(Editor& editor, ToolState& state, MouseButton, Point at) const override
    {
        if (state.wrap) {
            const Bitmap& picture = editor.doc().shown;
            const Point pixel = wrappedPoint(offCanvas(state, at), picture.width(), picture.height());
            editor.setPenColor(picture.pixel(pixel.x, pixel.y));
        } else if (std::optional<Rgb> color = state.canvas.pixel(at.x, at.y)) {
            editor.setPenColor(*color);
        }
    }
};

class FloodFillTool final : public PressTool {
public:
    // TextMode stays as it was.
    void choose(ToolState& state) const override { state.fillMode = true; }

    void down(Editor& editor, ToolState& state, MouseButton, Point at) const override
    {
        // On the torus the area joins across the edges, also where the copies around the
        // picture would not join it.
        if (state.wrap) {
            if (state.canvas.brushStyle() != BrushStyle::Clear)
                state.wrap->floodFill(editor.doc().shown, offCanvas(state, at), state.canvas.brushColor());
        } else if (std::optional<Rgb> surface = state.canvas.pixel(at.x, at.y)) {
            state.canvas.floodFill(at.x, at.y, *surface);
        }
    }
};

class TextTool final : public PressTool {
public:
    void choose(ToolState& state) const override
    {
        state.fillMode = false;
        state.textMode = true;
    }

    void down(Editor& editor, ToolState& state, MouseButton, Point at) const override { placeText(editor, offCanvas(state, at)); }
};

// Made at compile time, so that every row is whole before any code runs.
constinit const FreeHandTool freeHandTool;
constinit const ShapeTool ellipseTool(&Canvas::ellipse);
constinit const ShapeTool rectangleTool(&Canvas::rectangle);
constinit const LineTool lineTool;
constinit const TextTool textTool;
constinit const SelectionTool selectionTool;
constinit const FloodFillTool floodFillTool;
constinit const EyeDropperTool eyeDropperTool;

std::string shapeLine(const StrokeText& s)
{
    return s.name + " " + s.dragged + ", " + s.width + ", " + s.pen + s.filling;
}

// Choosing a tool sets its code and its flags together, so the code alone finds the row, by
// its place, that a press goes to.
constexpr ToolKind kindTable[] = {
    {DrawTool::FreeHand, "Free Hand", &freeHandTool, PenUse::Draws, StepKind::FreeHand,
     [](const StrokeText& s) { return s.name + ": " + s.count + " points from " + s.press + ", " + s.mode + ", " + s.width + ", " + s.pen; }},
    {DrawTool::Ellipse, "Ellipse", &ellipseTool, PenUse::Draws, StepKind::Ellipse, shapeLine},
    {DrawTool::Rectangle, "Rectangle", &rectangleTool, PenUse::Draws, StepKind::Rectangle, shapeLine},
    {DrawTool::Line, "Line", &lineTool, PenUse::Draws, StepKind::Line,
     [](const StrokeText& s) { return s.name + " " + s.dragged + ", " + s.mode + ", " + s.width + ", " + s.pen; }},
    {DrawTool::Text, "Text", &textTool, PenUse::None, std::nullopt, nullptr},
    {DrawTool::Selection, "Selection", &selectionTool, PenUse::None, std::nullopt, nullptr},
    {DrawTool::FloodFill, "Flood Fill", &floodFillTool, PenUse::None, StepKind::Fill,
     [](const StrokeText& s) { return s.name + " at " + s.press + ", " + s.brush; }},
    // The step picks the pen itself.
    {DrawTool::EyeDropper, "Eyedropper", &eyeDropperTool, PenUse::Picks, StepKind::EyeDropper,
     [](const StrokeText& s) { return s.name + " at " + s.press + ": " + s.pen; }},
};

constexpr bool inToolOrder()
{
    for (std::size_t i = 0; i < std::size(kindTable); ++i)
        if (static_cast<std::size_t>(kindTable[i].tool) != i)
            return false;
    return std::size(kindTable) == drawToolCount;
}
static_assert(inToolOrder(), "one row per tool, in the order of the codes");

} // namespace

void selectTool(Editor& editor, DrawTool tool)
{
    ToolState& state = editor.tools();
    toolKind(tool).draws->choose(state);
    state.drawTool = tool;
}

void mouseDown(Editor& editor, MouseButton button, Point at)
{
    ToolState& state = editor.tools();
    if (state.textPlaced) {
        stampText(editor);
        return;
    }
    editor.doc().snapshot();
    state.stroke = {at};
    state.strokeButton = button;
    state.penAtPress = editor.penColor();
    state.pressedOnBlank = editor.doc().shown.isEmpty();
    Canvas& canvas = canvasOf(editor);
    canvas.setPenColor(editor.penColor());
    canvas.setBrushColor(editor.brushColor());
    beginWrap(editor);
    try {
        toolKind(state.drawTool).draws->down(editor, state, button, onCanvas(state, at));
    } catch (...) {
        dropWrap(editor);
        throw;
    }
    foldWrap(editor);
}

void mouseMove(Editor& editor, Point at)
{
    ToolState& state = editor.tools();
    if (state.textPlaced) {
        textFollow(editor, at);
        return;
    }
    state.positionLabels = at;
    if (state.dragging) {
        toolKind(state.drawTool).draws->move(state, onCanvas(state, at));
        state.stroke.push_back(at);
        foldWrap(editor);
    }
}

// A release ends a drag, and the flood fill's press as if it were one; only a drag has
// anything to finish.
void mouseUp(Editor& editor, MouseButton, Point at)
{
    ToolState& state = editor.tools();
    const bool finishing = state.dragging || state.fillMode;
    if (finishing) {
        const Tool& tool = *toolKind(state.drawTool).draws;
        tool.follow(state, onCanvas(state, at));
        foldWrap(editor);
        state.dragging = false;
        state.dragTo = onCanvas(state, at);
        tool.release(editor, state);
    }
    endWrap(editor);
    editor.doc().takeShownPicture();
    // The selection records what its dialog chose itself. The eyedropper changes the pen, and
    // the picture only where it makes the blank area white.
    const bool picked = state.drawTool == DrawTool::EyeDropper;
    if ((finishing || picked) && state.drawTool != DrawTool::Selection && !state.stroke.empty()) {
        state.stroke.push_back(at);
        recordAction(editor, [&](History&) { return strokeAction(editor); });
    }
    // A press that drew nothing (a cancelled dialog, the right button of a drag) still made the
    // blank area white; a placed text's step makes it so itself.
    if (state.pressedOnBlank && !state.stroke.empty() && !state.textPlaced)
        recordAction(editor, blankPressAction(state.stroke.front()));
    state.stroke.clear();
    state.pressedOnBlank = false;
}

void textFollow(Editor& editor, Point pointer)
{
    ToolState& state = editor.tools();
    if (!state.textFollows)
        return;
    state.textOverlayAt = {pointer.x - state.textOverlay.width() / 2, pointer.y - state.textOverlay.height() / 2};
    state.positionLabels = state.textOverlayAt;
}

void stampText(Editor& editor)
{
    ToolState& state = editor.tools();
    if (!state.textPlaced)
        return;
    state.textFollows = false;
    Canvas& canvas = canvasOf(editor);
    canvas.setBrushStyle(BrushStyle::Clear);
    Bitmap& picture = editor.doc().shown;
    if (state.tiled && !picture.isEmpty()) {
        WrappedDrawing wrap(picture);
        const Point at{state.textOverlayAt.x + wrap.shift().x, state.textOverlayAt.y + wrap.shift().y};
        editor.host().drawText(wrap.copies(), at.x, at.y, state.text.style, state.text.text);
        wrap.foldInto(picture);
    } else {
        editor.host().drawText(picture, state.textOverlayAt.x, state.textOverlayAt.y, state.text.style, state.text.text);
    }
    state.textPlaced = false;
    state.dragging = false;
    editor.doc().takeShownPicture();
    // The step names the family drawn, so that a replay draws the same letters wherever the
    // name typed was a substitute's.
    recordAction(editor, [&](History&) {
        TextDesign drawn = state.text;
        drawn.style.fontName = editor.host().textFamily(state.text.style);
        return roundTheEdges(textAction(state.textOverlayAt, drawn), state.tiled);
    });
}

void cancelText(Editor& editor)
{
    ToolState& state = editor.tools();
    state.textPlaced = false;
    state.textFollows = false;
    state.dragging = false;
}

} // namespace tools

std::span<const ToolKind> toolKinds()
{
    return tools::kindTable;
}

const ToolKind& toolKind(DrawTool tool)
{
    return tools::kindTable[static_cast<std::size_t>(tool)];
}

const ToolKind& toolRepeatedBy(StepKind step)
{
    for (const ToolKind& kind : tools::kindTable)
        if (kind.step == step)
            return kind;
    throw std::logic_error("no tool's strokes are repeated by that step");
}

} // namespace cpx
