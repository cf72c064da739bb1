#include "editor/tools.h"

#include "codecs/limits.h"
#include "editor/conversions.h"
#include "editor/editor.h"
#include "error.h"

#include <algorithm>
#include <array>

namespace cpx {

RasterMode penModeAt(int penModeIndex)
{
    static constexpr std::array<RasterMode, 12> modes = {
        RasterMode::CopyPen,     RasterMode::MaskNotPen, RasterMode::MaskPen,     RasterMode::MaskPenNot,
        RasterMode::MergeNotPen, RasterMode::MergePen,   RasterMode::MergePenNot, RasterMode::NotCopyPen,
        RasterMode::NotMaskPen,  RasterMode::NotMergePen, RasterMode::NotXorPen,  RasterMode::XorPen,
    };
    if (penModeIndex < 0 || penModeIndex >= static_cast<int>(modes.size()))
        return RasterMode::CopyPen;
    return modes[static_cast<std::size_t>(penModeIndex)];
}

namespace tools {

namespace {

const char* const defaultText = "Chromaplex";

// The shown picture's canvas.
Canvas& canvasOf(Editor& editor)
{
    editor.doc().drawOnBlankArea();
    return editor.tools().canvas;
}

// A tool that works by dragging. The handlers around it have already done what every tool
// shares: the drag's corners, the pen width and the current position.
class Tool {
public:
    virtual ~Tool() = default;
    virtual void press(ToolState&) {}
    virtual void move(ToolState&, Point) {}
    // Before the drag ends at `at`: brings the drag up to the release point.
    virtual void follow(ToolState&, Point) {}
    // After the drag ended at dragTo.
    virtual void release(Editor&, ToolState&) {}
};

class FreeHandTool final : public Tool {
public:
    void move(ToolState& state, Point at) override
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
    void press(ToolState& state) override { drawBand(state); }

    void move(ToolState& state, Point at) override
    {
        drawBand(state);
        state.dragTo = at;
        drawBand(state);
    }

    // The last outline was drawn at the last move; a release elsewhere moves it first, so
    // that removing it leaves no trace.
    void follow(ToolState& state, Point at) override
    {
        if (at != state.dragTo)
            move(state, at);
    }

    void release(Editor& editor, ToolState& state) override
    {
        removeBandAndFinish(editor, state);
    }

protected:
    virtual void figure(Canvas& canvas, Point from, Point to) const = 0;
    virtual void removeBandAndFinish(Editor& editor, ToolState& state)
    {
        drawBand(state);
        finish(editor, state);
    }
    virtual void finish(Editor&, ToolState&) {}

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
    explicit ShapeTool(Shape shape) : m_shape(shape) {}

private:
    void figure(Canvas& canvas, Point from, Point to) const override { (canvas.*m_shape)(from.x, from.y, to.x, to.y); }

    void finish(Editor& editor, ToolState& state) override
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
    void finish(Editor& editor, ToolState& state) override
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
    void removeBandAndFinish(Editor& editor, ToolState& state) override
    {
        Document& doc = editor.doc();
        const Rect picture{0, 0, doc.shown.width(), doc.shown.height()};
        const Rect region = clipped(Rect{state.dragFrom.x, state.dragFrom.y, state.dragTo.x, state.dragTo.y}.normalized(), picture);
        const SelectionAction action = region.isEmpty() ? SelectionAction::Cancel : editor.host().askSelectionAction();
        drawBand(state);
        state.canvas.setPenStyle(PenStyle::Solid);
        if (action == SelectionAction::Cancel)
            return;

        // The region in the same orientation, so the copy is never mirrored.
        doc.texture.reset(region.right - region.left, region.bottom - region.top);
        Canvas(doc.texture).copyRect({0, 0, doc.texture.width(), doc.texture.height()}, doc.shown, region);
        switch (action) {
        case SelectionAction::CopyToClipboard:
            editor.host().setClipboardPicture(doc.texture);
            break;
        case SelectionAction::Crop:
            copyTo24Bit(doc.work, doc.texture);
            doc.showWork();
            doc.fitPanelToShown();
            doc.labelSizeOf(doc.shown);
            break;
        case SelectionAction::CopyToBuffer:
            editor.fillBuffer(doc.texture);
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

Tool* dragTool(DrawTool tool)
{
    static FreeHandTool freeHand;
    static ShapeTool ellipse(&Canvas::ellipse);
    static ShapeTool rectangle(&Canvas::rectangle);
    static LineTool line;
    static SelectionTool selection;
    switch (tool) {
    case DrawTool::FreeHand: return &freeHand;
    case DrawTool::Ellipse: return &ellipse;
    case DrawTool::Rectangle: return &rectangle;
    case DrawTool::Line: return &line;
    case DrawTool::Selection: return &selection;
    case DrawTool::Text:
    case DrawTool::FloodFill:
    case DrawTool::EyeDropper: break;
    }
    return nullptr;
}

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

} // namespace

void selectTool(Editor& editor, ToolButton button)
{
    ToolState& state = editor.tools();
    state.fillMode = button == ToolButton::Fill;
    if (button != ToolButton::Fill)
        state.textMode = button == ToolButton::Text;
    static constexpr std::array<DrawTool, 8> codes = {DrawTool::FreeHand,  DrawTool::Ellipse, DrawTool::Rectangle,
                                                      DrawTool::Line,      DrawTool::FloodFill, DrawTool::Text,
                                                      DrawTool::Selection, DrawTool::EyeDropper};
    state.drawTool = codes[static_cast<std::size_t>(button)];
}

void mouseDown(Editor& editor, MouseButton button, Point at)
{
    ToolState& state = editor.tools();
    if (state.textPlaced) {
        stampText(editor);
        return;
    }
    editor.doc().snapshot();
    Canvas& canvas = canvasOf(editor);
    canvas.setPenColor(editor.penColor());
    canvas.setBrushColor(editor.brushColor());

    if (state.drawTool == DrawTool::EyeDropper) {
        if (std::optional<Rgb> color = canvas.pixel(at.x, at.y))
            editor.setPenColor(*color);
        return;
    }
    if (state.fillMode) {
        if (std::optional<Rgb> surface = canvas.pixel(at.x, at.y))
            canvas.floodFill(at.x, at.y, *surface);
        return;
    }
    if (state.textMode) {
        placeText(editor, at);
        return;
    }
    if (button != MouseButton::Left)
        return;

    // Converted before the drag is marked as begun: a width that is not a number starts none.
    const int penWidth = integerFromText(state.penSizeText);
    state.dragging = true;
    state.dragFrom = at;
    state.dragTo = at;
    canvas.setPenWidth(penWidth);
    canvas.moveTo(at.x, at.y);
    if (Tool* tool = dragTool(state.drawTool))
        tool->press(state);
}

void mouseMove(Editor& editor, Point at)
{
    ToolState& state = editor.tools();
    if (state.textPlaced) {
        textFollow(editor, at);
        return;
    }
    state.positionLabels = at;
    if (!state.dragging)
        return;
    if (Tool* tool = dragTool(state.drawTool))
        tool->move(state, at);
}

void mouseUp(Editor& editor, MouseButton, Point at)
{
    ToolState& state = editor.tools();
    if (state.dragging || state.fillMode) {
        Tool* tool = state.dragging ? dragTool(state.drawTool) : nullptr;
        if (tool)
            tool->follow(state, at);
        state.dragging = false;
        state.dragTo = at;
        if (tool)
            tool->release(editor, state);
    }
    editor.doc().takeShownPicture();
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
    editor.host().drawText(editor.doc().shown, state.textOverlayAt.x, state.textOverlayAt.y, state.text.style, state.text.text);
    state.textPlaced = false;
    state.dragging = false;
    editor.doc().takeShownPicture();
}

void cancelText(Editor& editor)
{
    ToolState& state = editor.tools();
    state.textPlaced = false;
    state.textFollows = false;
    state.dragging = false;
}

} // namespace tools

} // namespace cpx
